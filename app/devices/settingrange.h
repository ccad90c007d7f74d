#pragma once
// A real of the machine configuration that the devices can only use within a range (a scale
// resolution, a screw pitch): a value outside it is named to the operator and the default used.

#include "inifile.h"

#include <string_view>

double ReadFloatWithin(const tavro::TIniFile& config, std::string_view section, std::string_view key, double fallback,
                       double low, double high);
