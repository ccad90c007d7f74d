#pragma once
// "TAVRO.cfg" in the machine folder: the 153 ticks of the user-interface set-up window in the
// order of its items, one a line as 1 or 0.

#include <array>
#include <filesystem>
#include <iosfwd>

inline constexpr int UISetupTickCount = 153;
using TUITicks = std::array<bool, UISetupTickCount>;

std::filesystem::path UISetupFile();

// Reads the ticks in order, each the word 0 or 1; reading stops at the end or at the first other
// word, and the ticks from there on keep their values. Returns how many were read.
int ReadUISettings(std::istream& in, TUITicks& ticks);
// The 153 lines; false when the stream failed.
bool WriteUISettings(std::ostream& out, const TUITicks& ticks);
