#pragma once
// The reals of the machine configuration that the devices can only use within a range (a scale
// resolution, a screw pitch). Each range is defined once here: the main program reads the value
// against it, and every tool that writes or sets the value refuses what lies outside it.

#include "inifile.h"

#include <string>
#include <string_view>

struct TSettingRange {
    double Low;
    double High;
    double Default; // what the main program uses in place of a value outside the range

    // False for a value that is no number.
    bool Holds(double value) const { return value >= Low && value <= High; }
};

// Millimetres per count of a scale reader ("RulerResolution"; the counter libraries' display
// resolution): readouts divide by it.
inline constexpr TSettingRange kRulerResolutionRange{1e-7, 1.0, 0.001};
// Millimetres per screw turn of an axis ("PitchX".."PitchZ"): pulses are worked out by dividing
// by it.
inline constexpr TSettingRange kPitchRange{1e-3, 1e3, 5.0};
// The counter libraries' multiplication factor of the counts.
inline constexpr TSettingRange kResolutionFactorRange{1e-3, 1e3, 1.0};
// The soft limit margins in millimetres ("SLF_HLFX" and the like).
inline constexpr TSettingRange kLimitMarginRange{-1e6, 1e6, 20.0};

// The key's real; a value outside the range is named to the operator and the range's default used.
double ReadFloatWithin(const tavro::TIniFile& config, std::string_view section, std::string_view key,
                       const TSettingRange& range);
// "from 1e-07 to 1": the range as the messages name it.
std::string RangeText(const TSettingRange& range);
// Text typed by the operator that is one number within the range (classic locale, nothing else).
bool ParseWithin(const std::string& text, const TSettingRange& range, double& value);
