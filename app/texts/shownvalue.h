#pragma once
// The one rule by which every tolerance verdict is reached (element records, the tolerance
// dialog, the result table, the reports, the SPC items and their forms): a value and its limits
// are compared as the operator sees them, each formatted with the display number format and read
// back in double precision. A value shown equal to a limit is inside it; a value one unit of the
// last shown digit beyond it is outside, at any size the display can show.

#include <optional>
#include <string_view>

// The value as the display shows it, read back; empty when it is not finite.
std::optional<double> ShownValue(double value);
// The same under another number format.
std::optional<double> ShownValue(std::string_view format, double value);

struct TShownVerdict {
    // False when the value or a limit given cannot be shown (not finite): nothing was judged.
    bool Judged = false;
    bool Out = false;
    // Shown value minus the shown limit it crossed: positive above the upper limit, negative
    // below the lower one; 0 inside.
    double Excess = 0.0;
};

// Judges a value against the limits given (either may be absent), the upper one first.
TShownVerdict JudgeShown(double value, std::optional<double> lower, std::optional<double> upper);

// A geometric tolerance is a zone from 0: the value is within while it does not exceed the zone.
inline TShownVerdict JudgeZone(double value, double zone) {
    return JudgeShown(value, std::nullopt, zone);
}
