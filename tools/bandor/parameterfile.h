#pragma once
// Reading "Bandor.sys" for the parameter page: four blocks of 18 whitespace-separated decimal
// integers (X, Y, Z, U). A word that is no integer, or one that is missing, reads as 0.

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>

namespace bandor {

inline constexpr int kParameterEntries = 18;
using ParameterFile = std::array<std::int64_t, 4 * kParameterEntries>;

ParameterFile ParseParameterFile(std::istream& in);
// The file in the machine folder; all 0 when it cannot be opened.
ParameterFile ReadParameterFile();

} // namespace bandor
