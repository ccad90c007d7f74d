/*
 * Reaches tolerance verdicts on displayed values: each number is formatted, read back and only
 * then compared. JudgeShown uses the global number format through ShownValue, so changing the
 * digits can change a verdict. A shown 1.001 against a shown upper limit of 1.000 is out by about
 * 0.001.
 */
#include "shownvalue.h"

#include "formatfloat.h"
#include "kdmessage.h"

#include <charconv>
#include <cmath>
#include <string>

std::optional<double> ShownValue(std::string_view format, double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const std::string text = tavro::FormatFloat(format, value);
    double shown = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), shown);
    // The whole text must be read: "1,234" would stop at the comma and pass as 1.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(shown))
        return std::nullopt;
    return shown;
}

std::optional<double> ShownValue(double value) {
    return ShownValue(MessageTable().NumberFormat, value);
}

TShownVerdict JudgeShown(double value, std::optional<double> lower, std::optional<double> upper) {
    const std::optional<double> shown = ShownValue(value);
    const std::optional<double> shownLower = lower ? ShownValue(*lower) : std::nullopt;
    const std::optional<double> shownUpper = upper ? ShownValue(*upper) : std::nullopt;
    // A limit that was given but cannot be shown leaves the value unjudged; an absent limit does
    // not.
    if (!shown || (lower && !shownLower) || (upper && !shownUpper)) return {};
    TShownVerdict verdict;
    verdict.Judged = true;
    if (shownUpper && *shown > *shownUpper) {
        verdict.Out = true;
        verdict.Excess = *shown - *shownUpper;
    } else if (shownLower && *shown < *shownLower) {
        verdict.Out = true;
        verdict.Excess = *shown - *shownLower;
    }
    return verdict;
}
