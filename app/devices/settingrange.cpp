/*
 * Checks a configuration real against its range, falling back to the default with a message, and
 * gives the tools the same test for typed text and the same wording of the range.
 */
#include "settingrange.h"

#include "numbertext.h"
#include "services.h"

#include <charconv>
#include <string>

namespace {

// The shortest text that reads back as the value, whatever the process locale.
std::string Shortest(double value) {
    char buffer[32];
    // to_chars adds no terminating null, so its end pointer sets the string's length; the shortest
    // form of a double takes at most 24 characters.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

} // namespace

double ReadFloatWithin(const tavro::TIniFile& config, std::string_view section, std::string_view key,
                       const TSettingRange& range) {
    const double value = config.ReadFloat(section, key, range.Default);
    if (range.Holds(value)) return value;
    tavro::MessageBox(std::string(key) + " = " + config.ReadString(section, key, "") + " is not a number " +
                          RangeText(range) + ": " + Shortest(range.Default) + " is used",
                      "TAVROPAR.ini");
    return range.Default;
}

std::string RangeText(const TSettingRange& range) {
    return "from " + Shortest(range.Low) + " to " + Shortest(range.High);
}

bool ParseWithin(const std::string& text, const TSettingRange& range, double& value) {
    double read = 0;
    if (!ParseNumber(text, read) || !range.Holds(read)) return false;
    // Written only here, so refused text leaves the caller's value unchanged.
    value = read;
    return true;
}
