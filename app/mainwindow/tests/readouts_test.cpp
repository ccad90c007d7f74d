// The position readouts: number formats, the polar angle and the captions of one update.

#include "readouts.h"

#include "calibrate.h"
#include "countercard.h"
#include "engine.h"
#include "geometry.h"
#include "grid.h"
#include "testcounter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Checks the position readouts from the scales' coordinates to the caption text. The polar angle
// is tested alone in radians, counted from 0 up towards a full turn; the caption test then runs
// whole updates through MakeDroReadout, where the angle appears in degrees. The last two tests
// cover when a caption needs rewriting and how a reader's position reaches the calibration. Each
// test builds its own objects, so their order does not matter.
constexpr double kPi = std::numbers::pi;

// The expected captions carry two blanks for each character short of ten: "0.000" has five
// characters and gets 10, "-5.000" has six and gets 8, and ten or more get none.
std::string Blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(Readouts, PolarAngleOnTheAxesAndInEveryQuadrant) {
    struct Case {
        double x, y, angle;
    } cases[] = {
        {0, 0, 0},
        {2, 0, 0},
        {0, 3, kPi / 2},
        {-1, 0, kPi},
        {0, -5, 3 * kPi / 2},
        {1, 1, kPi / 4},
        {1, std::sqrt(3.0), kPi / 3},
        {-1, 1, 3 * kPi / 4},
        {-std::sqrt(3.0), 1, 5 * kPi / 6},
        {-1, -1, 5 * kPi / 4},
        {-1, -std::sqrt(3.0), 4 * kPi / 3},
        {1, -1, 7 * kPi / 4},
        {std::sqrt(3.0), -1, 11 * kPi / 6},
        {1e-9, -1, 3 * kPi / 2 + 1e-9},
    };
    // The tolerance is far below the 1e-9 offset of the last case, so an angle snapped to the axis
    // for a tiny x would fail.
    for (const Case& c : cases)
        EXPECT_NEAR(PolarAngle(c.x, c.y), c.angle, 1e-12) << c.x << ", " << c.y;
    // Exactly the double pi on the axes.
    EXPECT_EQ(PolarAngle(-7, 0), kPi);
    EXPECT_EQ(PolarAngle(0, -1), 3 * kPi / 2);
}

TEST(Readouts, CaptionsOverUnitFrameDigitsAngleStyleAndRelativeZeros) {
    TTestCounter zeros;
    zeros.LocalOriginSet = {false, true, false}; // one flag subtracts every axis' zero
    // Each axis has its millimetre zero followed by its inch zero. X 103 mm shows 103 - 100 = 3,
    // while 25.4 mm in inch shows 1 - 0.5 = 0.5.
    zeros.LocalOrigin = {100.0f, 0.5f, 200.0f, 0.25f, 10.0f, 0.125f};
    TGrid part;
    part.SetMode(TGridMode::Translated);
    // The part origin is in millimetres and comes off before the inch conversion: (26.4 - 1) /
    // 25.4 shows 1.0.
    part.PartOrigin.GlobalX = 1.0;
    part.PartOrigin.GlobalY = 2.0;

    struct Case {
        const char* name;
        double x, y, z;
        TDroView view;
        const char* format;
        std::string X, Y, Z, R, A;
        int fontSize;
    } cases[] = {
        // clang-format off
        {"on the negative Y axis", 0, -5, 0, {}, "0.000", Blanks(10) + "0.000", Blanks(8) + "-5.000",
         Blanks(10) + "0.000", Blanks(10) + "5.000", Blanks(6) + "270.000", 26},
        {"degrees, minutes, seconds", 0, -5, 0, {true, false, true}, "0.000", Blanks(10) + "0.000",
         Blanks(8) + "-5.000", Blanks(10) + "0.000", Blanks(10) + "5.000", FormatDegMinSec(270.0), 24},
        {"negative X axis, one digit", -2, 0, 1, {}, "0.0", Blanks(12) + "-2.0", Blanks(14) + "0.0",
         Blanks(14) + "1.0", Blanks(14) + "2.0", Blanks(10) + "180.0", 26},
        {"origin", 0, 0, 0, {}, "0.000", Blanks(10) + "0.000", Blanks(10) + "0.000", Blanks(10) + "0.000",
         Blanks(10) + "0.000", Blanks(10) + "0.000", 26},
        {"millimetre zeros", 103, 204, 11, {true, false, false, &zeros}, "0.000", Blanks(10) + "3.000",
         Blanks(10) + "4.000", Blanks(10) + "1.000", Blanks(10) + "5.000", Blanks(8) + "53.130", 26},
        {"inch subtracts only the inch zeros", 25.4, 25.4, 25.4, {true, true, false, &zeros}, "0.000",
         Blanks(10) + "0.500", Blanks(10) + "0.750", Blanks(10) + "0.875", Blanks(10) + "0.901",
         Blanks(8) + "56.310", 26},
        {"part coordinates ignore the zeros", 4, 6, 3, {false, false, false, &zeros, &part}, "0.000",
         Blanks(10) + "3.000", Blanks(10) + "4.000", Blanks(10) + "3.000", Blanks(10) + "5.000",
         Blanks(8) + "53.130", 26},
        {"part coordinates in inch", 26.4, 2, 0, {false, true, false, &zeros, &part}, "0.0",
         Blanks(14) + "1.0", Blanks(14) + "0.0", Blanks(14) + "0.0", Blanks(14) + "1.0", Blanks(14) + "0.0", 26},
        {"ten characters or more get no blank", 123456.789, -12345.678, 0, {}, "0.000", "123456.789",
         "-12345.678", Blanks(10) + "0.000", "124072.537", Blanks(6) + "354.289", 26},
        // The double as the result table formats it: 2.0005 shows 2.001.
        {"the shown digits of the double", 2.0005, 0, 70685.835, {}, "0.000", Blanks(10) + "2.001",
         Blanks(10) + "0.000", Blanks(2) + "70685.835", Blanks(10) + "2.001", Blanks(10) + "0.000", 26},
        // clang-format on
    };
    for (const Case& c : cases) {
        // R and A follow from the shown X and Y, after zeros and units, and Z has no part in them:
        // 3 and 4 give 5.000 and 53.130 degrees although Z shows 1.
        const TDroReadout r = MakeDroReadout(c.x, c.y, c.z, c.view, c.format);
        EXPECT_EQ(r.XCaption, c.X) << c.name;
        EXPECT_EQ(r.YCaption, c.Y) << c.name;
        EXPECT_EQ(r.ZCaption, c.Z) << c.name;
        EXPECT_EQ(r.RCaption, c.R) << c.name;
        EXPECT_EQ(r.ACaption, c.A) << c.name;
        EXPECT_EQ(r.AFontSize, c.fontSize) << c.name;
    }
}

TEST(Readouts, TheGalilDeadBandRewritesOnlyRealChanges) {
    // A difference of about 0.001 keeps the old caption and one of about 0.002 replaces it; the
    // leading blanks do not hinder the comparison.
    EXPECT_FALSE(DroCaptionChanged("      12.345", 12.346f));
    EXPECT_TRUE(DroCaptionChanged("      12.345", 12.347f));
    // A caption that does not read as a number counts as changed, even when the new value is zero.
    EXPECT_TRUE(DroCaptionChanged("", 0.0f));
    EXPECT_TRUE(DroCaptionChanged("  1.2.3", 1.2f));
}

TEST(Readouts, TheLensCentreIsMappedThroughTheScalesPosition) {
    TTestCounter reader;
    reader.RulerSign = {false, false, false};
    reader.Raw = {10.0f, 20.0f, 3.0f};
    TCalibrate calibrate;
    TMeasure engine;
    const TImgPoint p = LensCentreStagePoint(&reader, &calibrate, &engine);
    EXPECT_EQ(calibrate.StagePoint.RealX, 10.0);
    EXPECT_EQ(calibrate.StagePoint.RealY, 20.0);
    TImgPoint expected;
    // Relies on the call above having left the scales' position in calibrate.StagePoint; a default
    // point mapped from there must land on the same place.
    calibrate.PointToStage(expected);
    EXPECT_EQ(p.RealX, expected.RealX);
    EXPECT_EQ(p.RealY, expected.RealY);
    EXPECT_FLOAT_EQ(ReadoutZ(&reader), 3.0f);
    reader.InchUnits = true;
    EXPECT_FLOAT_EQ(ReadoutZ(&reader), 3.0f * 0.0393700787401574f);
    EXPECT_EQ(ReadoutZ(nullptr), 0.0);

    TImgPoint untouched;
    // A marker value: without a reader the point must keep what it held, whereas ReadoutZ falls
    // back to 0.
    untouched.RealX = 7;
    ReadScalePosition(nullptr, untouched);
    EXPECT_EQ(untouched.RealX, 7);
}

} // namespace
