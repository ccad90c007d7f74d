/*
 * Checks the geometry helpers against tables of inputs and expected results. Exact comparison is
 * used where the result must match to the last bit or character, and a tolerance where acos, sin
 * or cos rounds.
 */
#include "geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Covers the four axes, the four quadrants, the zero vector and NaN. The 1e-7 tolerance absorbs
// the gap between kPi and the pi that acos works with.
TEST(Geometry, VectorAngleByQuadrant) {
    struct Case {
        double x, y, angle;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, 0},
        {0, 1, 1.57079635},
        {-1, 0, 3.1415927},
        {0, -1, 4.71238905},
        {1, -1, 2 * 3.1415927 - 0.7853981634}, // about 5.497787
        {1, 1, 0.7853981634},
        {-1, 1, 2.3561944902},
        {-1, -1, 3.1415927 + 0.7853981634},
        {1, -std::sqrt(3.0), 3.1415927 * 2 - 1.0471975512},
        {1e-200, 1e-200, 0.7853981634}, // squares underflow; the direction still exists
        {nan, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(VectorAngle(c.x, c.y), c.angle, 1e-7) << c.x << ", " << c.y;
    // The axes give the stored pi's multiples exactly.
    EXPECT_EQ(VectorAngle(-2, 0), 3.1415927);
    // The expected value repeats the function's own expression, so both sides round alike.
    EXPECT_EQ(VectorAngle(0, -2), 3 * 3.1415927 / 2);
}

TEST(Geometry, FormatDegMinSecTruncatesEachPartTowardZero) {
    struct Case {
        double degrees;
        const char* text;
    };
    // 45.3 and 0.7 - 0.4 fall on a whole second only through the tolerance or rounding.
    // 12.99999999 is about 0.00004 seconds short of 13 degrees, far outside the tolerance, and so
    // must stay at 59' 59''.
    const Case cases[] = {
        {12.5, "12. 30' 0'' "},
        {-1.5, "-1. -30' 0'' "},
        {45.3, "45. 18' 0'' "},
        {0.1 + 0.2, "0. 18' 0'' "},
        {0.7 - 0.4, "0. 18' 0'' "},
        {10.0 / 3.0, "3. 20' 0'' "},
        {1.0 / 3600.0 * 59, "0. 0' 59'' "},
        {359.999, "359. 59' 56'' "},
        {12.99999999, "12. 59' 59'' "},
        {-0.5, "0. -30' 0'' "},
        {0, "0. 0' 0'' "},
        {-45.3, "-45. -18' 0'' "},
        {std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDegMinSec(c.degrees), c.text) << c.degrees;
}

TEST(Geometry, FormatPaddedNumberPadsTwoBlanksPerMissingCharacter) {
    // 1.500 has five characters, five short of ten, which makes ten blanks; the texts of ten or
    // more characters below get none.
    EXPECT_EQ(FormatPaddedNumber(1.5f, "0.000"), std::string(10, ' ') + "1.500");
    EXPECT_EQ(FormatPaddedNumber(-12345.5f, "0.0000"), "-12345.5000");
    EXPECT_EQ(FormatPaddedNumber(123456.0f, "0.000"), "123456.000");
    EXPECT_EQ(FormatPaddedNumber(0.0f, "0."), std::string(18, ' ') + "0");
    // The double itself: 2.0005 shows as the result table shows it.
    EXPECT_EQ(FormatPaddedNumber(2.0005, "0.000"), std::string(10, ' ') + "2.001");
    EXPECT_EQ(FormatPaddedNumber(70685.835, "0.000"), "  70685.835");
}

TEST(Geometry, RotateXYAllowsAliasedOutputs) {
    double x = 1, y = 0;
    // Passes the same variables as input and output; storing x before y is computed would give y =
    // 0 instead of 1.
    RotateXY(3.14159265358979 / 2, x, y, x, y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    double ox = 0, oy = 0;
    RotateXY(-3.14159265358979 / 6, 2, 0, ox, oy);
    EXPECT_NEAR(ox, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(oy, -1, 1e-12);
}

TEST(Geometry, CrossProduct3NormalisesOrRefuses) {
    struct Case {
        double a[3], b[3];
        bool ok;
        double out[3];
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, true, {0, 0, 1}},           {{0, 2, 0}, {3, 0, 0}, true, {0, 0, -1}},
        {{0, 0, 5}, {0, 7, 0}, true, {-1, 0, 0}},          {{1, 2, 3}, {2, 4, 6}, false, {0, 0, 0}},
        {{1e-5, 0, 0}, {0, 1e-4, 0}, false, {0, 0, 1e-9}}, // too short: left unnormalised
    };
    for (const auto& c : cases) {
        // The nines show that out is written even on refusal: the parallel vectors must leave
        // zeros and the short product its raw 1e-9.
        double out[3] = {9, 9, 9};
        EXPECT_EQ(CrossProduct3(out, c.a, c.b), c.ok);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(out[i], c.out[i]) << i;
    }
}

TEST(Geometry, IsNonNegativeAndTheZeroRecord) {
    EXPECT_TRUE(IsNonNegative(0.0));
    // Negative zero compares equal to zero and so counts as non-negative.
    EXPECT_TRUE(IsNonNegative(-0.0));
    EXPECT_TRUE(IsNonNegative(1e-300));
    EXPECT_FALSE(IsNonNegative(-1e-300));
    EXPECT_FALSE(IsNonNegative(std::numeric_limits<double>::quiet_NaN()));
    const TCoordinateSetup record;
    EXPECT_EQ(record.X, 0.0);
    EXPECT_EQ(record.Y, 0.0);
    EXPECT_EQ(record.Angle, 0.0);
}

} // namespace
