/*
 * Pins the text FormatFloat makes from a value and a pattern, and the text FloatToStr makes from a
 * value alone. Two tests run tables of values through one function each and name the failing row;
 * the third calls both under a changed process locale.
 */
#include "formatfloat.h"

#include <clocale>
#include <gtest/gtest.h>

namespace tavro {
namespace {

struct FormatCase {
    const char* pattern;
    double value;
    const char* expected;
};

TEST(FormatFloat, PatternsOfTheReadoutsAndGrids) {
    // 2.675 is stored slightly below that figure, so rounding the stored value would give 2.67;
    // taken to 15 digits it is a true half and goes up to 2.68.
    const FormatCase cases[] = {
        {"0.000", 10.0105, "10.011"}, // taken to 15 digits first, then half away from zero
        {"0.000", -10.0105, "-10.011"},
        {"0.000", 1.0005, "1.001"},
        {"0.000", 2.675, "2.675"},
        {"0.00", 2.675, "2.68"},
        {"0.000", 0.0, "0.000"},
        {"0.000", -0.0001, "0.000"}, // rounds to zero: no minus sign
        {"0.000", 0.5, "0.500"},
        {"0.000", 123456.78949, "123456.789"},
        {"0.0000", 3.14159265, "3.1416"},
        {"0.00000", 1e-6, "0.00000"},
        {"0.00000", 0.000005, "0.00001"},
        {"0.0", 9.96, "10.0"},
        {"0.", 12.5, "13"},
        {"0.", 0.4, "0"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 1e20, "100000000000000000000"},
        {"#.##", 0.5, ".5"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0.00 mm", 1.234, "1.23 mm"},
        {"000", 7, "007"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
}

TEST(FormatFloat, IgnoresTheProcessLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    // Without the German locale, whose decimal sign is a comma, the checks still run, but under
    // "C" they cannot show a locale leaking in.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) std::setlocale(LC_ALL, "C");
    EXPECT_EQ(FormatFloat("0.000", 1.5), "1.500");
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(FloatToStr, GeneralFormatWithFifteenDigits) {
    // 0.1 + 0.2 is stored just above 0.3, and 15 digits drop the difference. 123456789012345 has
    // 15 digits and stays plain; 1e15 would need 16 and takes an exponent.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {100, "100"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {1.5e20, "1.5E20"},
        {0.1 + 0.2, "0.3"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FloatToStr(value), text) << value;
}

} // namespace
} // namespace tavro
