/*
 * Checks a single measured point through its whole use: copying, conversion between pixel, global
 * and local coordinates, drawing, picking, tolerances, the result table and the text form. Pixels
 * and global positions are tied either by a camera calibration or by the grid's image origin
 * together with PixelSize, and the grid's mode then relates global to local. Several tests
 * overwrite one set of coordinates before converting back, so that the result can come only from
 * the conversion. PixelSize, ShowCrossMarks and PointsTaken are shared settings that some tests
 * change before the call they examine.
 */
#include "point2d.h"

#include "calibrate.h"
#include "control.h"
#include "elementglobals.h"
#include "grid.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "recordingcanvas.h"
#include "services.h"
#include "stringgrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

namespace {

using PointTest = ElementGlobalsTest;

// A calibration of 0.01 mm per pixel, image Y downward onto stage Y upward, 0.2 degree of turn,
// with the stage moved away from the reference position.
TCalibrate MovedCalibration() {
    // The six coefficients are the X factor, Y factor and offset, first for stage X, then for
    // stage Y. The determinant is -0.01 * 0.01, so the mapping flips Y and has an inverse, which
    // the way from stage to pixel needs.
    TCalibrate calibration;
    const double t = 0.2 * std::numbers::pi / 180;
    const double a[6] = {0.01 * std::cos(t), 0.01 * std::sin(t),  3.0,
                         0.01 * std::sin(t), -0.01 * std::cos(t), 4.0};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    TImgPoint stage;
    stage.RealX = 12.5;
    stage.RealY = -7.25;
    calibration.SetStagePoint(stage);
    return calibration;
}

// Gives the expected position by asking the calibration itself, which lets the tests compare for
// exact equality. The pixels are doubles, so fractions such as 10.9 are kept.
TImgPoint StageOf(const TCalibrate& calibration, double pixelX, double pixelY) {
    TImgPoint point;
    point.PixelX = pixelX;
    point.PixelY = pixelY;
    calibration.PointToStage(point);
    return point;
}

TEST_F(PointTest, StartsAsARedPointNamedPoint2D) {
    const TPoint2D point;
    EXPECT_EQ(point.GetName(), "Point2D");
    EXPECT_EQ(point.Color, clRed);
    EXPECT_EQ(point.PenWidth, 1);
    EXPECT_EQ(point.Number, -1);
    const TPoint2D picked(7, -3, clBlue);
    EXPECT_EQ(picked.PixelX, 7);
    EXPECT_EQ(picked.PixelY, -3);
    EXPECT_EQ(picked.Color, clBlue);
}

TEST_F(PointTest, AssignCopiesPositionsAndRecordsButNotThePenStyleOrLabel) {
    // Name, pen width, pen style, recall mark and label box get values unlike those of a new
    // point, because the target has to keep its own for these five.
    TPoint2D source(5, 6, clBlue);
    source.Name = "MiddlePointLine";
    source.GlobalX = 1.5;
    source.LocalY = -2.5;
    source.PenWidth = 4;
    source.PenStyle = psDash;
    source.RecallMark = true;
    source.LabelBox = {1, 2, 3, 4};
    source.Number = 8;
    source.Checked = false;
    source.HitPart = 1;
    source.XTolerance().Nominal = 3.25;
    source.XTolerance().NominalSet = true;

    TPoint2D target;
    target = source;
    EXPECT_EQ(target.Name, "Point2D");
    EXPECT_EQ(target.PixelX, 5);
    EXPECT_EQ(target.GlobalX, 1.5);
    EXPECT_EQ(target.LocalY, -2.5);
    EXPECT_EQ(target.Color, clBlue);
    EXPECT_EQ(target.PenWidth, 1);
    EXPECT_EQ(target.Number, 8);
    EXPECT_FALSE(target.Checked);
    EXPECT_EQ(target.HitPart, 1);
    EXPECT_EQ(target.XTolerance().Nominal, 3.25);
    EXPECT_EQ(target.PenStyle, psSolid);
    EXPECT_FALSE(target.RecallMark);
    EXPECT_EQ(target.LabelBox, TRect{});

    // Copy construction follows the same rule as assignment, even for the name.
    const TPoint2D copy(source);
    EXPECT_EQ(copy.Name, "Point2D");
    EXPECT_EQ(copy.GlobalX, 1.5);
    EXPECT_EQ(copy.PenStyle, psSolid);

    // One more than INT_MAX would be signed overflow, so the pixel sum has to saturate; the global
    // positions simply add, 1 + 2.
    TPoint2D a(INT_MAX, 2, clRed), b(1, 3, clRed);
    a.GlobalX = 1;
    b.GlobalX = 2;
    const TPoint2D sum = a + b;
    EXPECT_EQ(sum.PixelX, INT_MAX); // clamped, not wrapped
    EXPECT_EQ(sum.PixelY, 5);
    EXPECT_EQ(sum.GlobalX, 3);
}

TEST_F(PointTest, ToPixelTruncatesTowardZeroClampsAndIgnoresNaN) {
    struct Case {
        double value;
        int expected;
    };
    for (const Case& c :
         {Case{10.9, 10}, Case{-3.7, -3}, Case{-0.5, 0}, Case{1e300, INT_MAX}, Case{-1e300, INT_MIN},
          Case{INFINITY, INT_MAX}, Case{-INFINITY, INT_MIN}, Case{NAN, 77}}) {
        // The 77 survives for NaN alone, where the function also returns false. Infinities and
        // values out of range still count as converted and are clamped, since casting such a
        // double straight to int is undefined in C++.
        int pixel = 77;
        EXPECT_EQ(ToPixel(c.value, pixel), !std::isnan(c.value)) << c.value;
        EXPECT_EQ(pixel, c.expected) << c.value;
    }
}

TEST_F(PointTest, CalibrationMapsPixelToStageAndBackTruncatingTheCameraPixel) {
    TCalibrate calibration = MovedCalibration();
    TCalibrate* cal = &calibration;

    // The stage position of camera pixel (10.9, -3.7) comes back as pixel (10, -3).
    const TImgPoint seen = StageOf(calibration, 10.9, -3.7);
    TPoint2D point;
    point.GlobalX = seen.RealX;
    point.GlobalY = seen.RealY;
    TImgPoint work;
    // The point receives the truncated pixel, -3 rather than -4 for -3.7, while the work record
    // keeps the fractions.
    ASSERT_TRUE(GlobalToPixelByCalibration(work, point, cal));
    EXPECT_EQ(point.PixelX, 10);
    EXPECT_EQ(point.PixelY, -3);
    EXPECT_NEAR(work.PixelX, 10.9, 1e-9);
    EXPECT_NEAR(work.PixelY, -3.7, 1e-9);
    EXPECT_EQ(work.RealX, seen.RealX);

    // And forward: the point's pixel becomes the work record's pixel and its global position.
    TPoint2D picked(320, 240, clRed);
    TImgPoint forward;
    ASSERT_TRUE(PixelToGlobalByCalibration(forward, picked, cal));
    EXPECT_EQ(forward.PixelX, 320);
    EXPECT_EQ(forward.PixelY, 240);
    const TImgPoint expected = StageOf(calibration, 320, 240);
    EXPECT_EQ(picked.GlobalX, expected.RealX);
    EXPECT_EQ(picked.GlobalY, expected.RealY);
    EXPECT_EQ(forward.RealX, expected.RealX);

    // A stage position far off the camera image clamps instead of overflowing.
    TPoint2D far;
    // At 0.01 per pixel 1e12 is about 1e14 pixels. Image Y runs downward, so the large negative
    // stage Y ends at the positive limit too.
    far.GlobalX = 1e12;
    far.GlobalY = -1e12;
    ASSERT_TRUE(GlobalToPixelByCalibration(work, far, cal));
    EXPECT_EQ(far.PixelX, INT_MAX);
    EXPECT_EQ(far.PixelY, INT_MAX);
}

TEST_F(PointTest, ACalibrationThatCannotMapLeavesThePointAsItWas) {
    TCalibrate singular;
    singular.CoeffLinear.Zero(); // no inverse
    TCalibrate unknown;
    unknown.CalibrateMethod = 9; // no mapping at all
    for (TCalibrate* calibration : {static_cast<TCalibrate*>(nullptr), &singular, &unknown}) {
        TPoint2D point(4, 5, clRed);
        point.GlobalX = 1.25;
        point.GlobalY = 2.5;
        TImgPoint work;
        work.RealX = work.RealY = 9;
        work.PixelX = work.PixelY = 8;
        // The forward mapping uses the matrix itself and not its inverse, so a refusal is expected
        // just for the null calibration and the unknown method.
        if (calibration != &singular) {
            EXPECT_FALSE(PixelToGlobalByCalibration(work, point, calibration));
            EXPECT_EQ(work.RealX, 9);
            EXPECT_EQ(point.GlobalX, 1.25);
            EXPECT_EQ(point.GlobalY, 2.5);
        }
        EXPECT_FALSE(GlobalToPixelByCalibration(work, point, calibration));
        EXPECT_EQ(point.PixelX, 4);
        EXPECT_EQ(point.PixelY, 5);
    }
}

TEST_F(PointTest, DrawsACrossInsideTheDrawingAndASinglePixelWithoutCrossMarks) {
    TRecordingCanvas canvas(20, 20);
    TPoint2D point(10, 10, clRed);
    point.UpdatePixelBox();
    // Both strokes run from 6 to 14, four pixels either side of the centre, so 13 is the last one
    // painted.
    point.Draw(&canvas);
    // Each stroke leaves its end pixel unpainted.
    EXPECT_EQ(canvas.GetPixel(6, 10), clRed);
    EXPECT_EQ(canvas.GetPixel(13, 10), clRed);
    EXPECT_EQ(canvas.GetPixel(14, 10), clWhite);
    EXPECT_EQ(canvas.GetPixel(10, 6), clRed);
    EXPECT_EQ(canvas.GetPixel(10, 14), clWhite);

    // Without cross marks Draw uses aqua in place of the point's own red, while DrawColored still
    // takes the colour it is given. Pixel (0, 0) also shows that the first row and column belong
    // to the drawing.
    ShowCrossMarks = false;
    TRecordingCanvas dot(4, 4);
    TPoint2D origin(0, 0, clRed);
    origin.UpdatePixelBox();
    origin.Draw(&dot);
    ASSERT_EQ(dot.Calls().size(), 1u);
    EXPECT_EQ(dot.Calls()[0].Operation, "SetPixel");
    EXPECT_EQ(dot.GetPixel(0, 0), clAqua);
    origin.DrawColored(&dot, clBlue, 10);
    EXPECT_EQ(dot.GetPixel(0, 0), clBlue);
}

TEST_F(PointTest, DrawDualIgnoresTheBordersAndCopesWithoutASecondCanvas) {
    // The centre lies one pixel left of the canvas, but the cross reaches from -5 to 3, so
    // DrawDual still paints pixel (0, 5). Draw leaves out a point whose own pixel is off the
    // drawing.
    TPoint2D point(-1, 5, clRed);
    point.UpdatePixelBox();
    TRecordingCanvas first(10, 10), second(10, 10);
    point.Draw(&first);
    EXPECT_TRUE(first.Calls().empty());

    point.DrawDual(&first, &second);
    EXPECT_EQ(first.GetPixel(0, 5), clRed);
    EXPECT_EQ(second.GetPixel(0, 5), clBlack);
    // The call at(0) throws if no stroke was recorded, so a missing stroke fails the test instead
    // of reading past the list.
    EXPECT_EQ(second.CallsOf("LineTo").at(0).Pen.Color, clBlack);

    TRecordingCanvas only(10, 10);
    point.DrawDual(&only, nullptr);
    EXPECT_EQ(only.CallsOf("LineTo").size(), 2u);

    // No canvas to draw on: the operator is told, once per call.
    tavro::MessageBoxRecorder boxes;
    point.Draw(nullptr);
    point.DrawDual(nullptr, &second);
    point.DrawColored(nullptr, clBlue, 1);
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(0));

    // A position at the end of the pixel range draws without overflow.
    TPoint2D far(INT_MAX, INT_MIN, clRed);
    // There is no result to compare; the case is about adding the cross arm of four to INT_MAX.
    far.DrawDual(&only, nullptr);
}

TEST_F(PointTest, HitTestPicksWithinFivePixelsStrictly) {
    TPoint2D point(100, 100, clRed);
    point.GlobalX = 3;
    point.GlobalY = 4;
    struct Case {
        int dx, dy;
        bool hit;
    };
    for (const Case& c :
         {Case{3, 3, true}, Case{4, 3, false}, Case{0, 0, true}, Case{-4, 2, true}, Case{0, -5, false}}) {
        // The distance has to be below 5: (3, 3) is 4.24 away and hits, (4, 3) is exactly 5 and
        // misses. On a miss the output point keeps its -9 and its global 0.
        TPoint2D hit(-9, -9, clRed);
        const bool result = point.HitTest(TPoint2D(100 + c.dx, 100 + c.dy, clRed), hit);
        EXPECT_EQ(result, c.hit) << c.dx << "," << c.dy;
        EXPECT_EQ(hit.PixelX, c.hit ? 100 : -9);
        EXPECT_EQ(hit.GlobalY, c.hit ? 4.0 : 0.0);
    }
    TPoint2D hit;
    // The difference between 100 and INT_MIN does not fit an int, so a distance computed in int
    // would overflow here.
    EXPECT_FALSE(point.HitTest(TPoint2D(INT_MIN, INT_MAX, clRed), hit));
}

TEST_F(PointTest, NumberLabelWidensWithTheDigits) {
    TRecordingCanvas canvas(100, 100);
    TPoint2D point(10, 20, clRed);
    // The index counts from zero and the label from one, so 9 prints as 10. The box starts 3
    // pixels right of and below the point; it is 12 wide for two digits and 36 for five, and its
    // height stays at 12.
    point.DrawNumber(&canvas, 9);
    EXPECT_EQ(point.LabelBox, (TRect{13, 23, 25, 35}));
    EXPECT_EQ(canvas.CallsOf("TextRect").back().Text, "10");
    point.DrawNumber(&canvas, 9999);
    EXPECT_EQ(point.LabelBox, (TRect{13, 23, 49, 35}));
    EXPECT_EQ(canvas.CallsOf("TextRect").back().Text, "10000");
}

TEST_F(PointTest, PixelAndGlobalConvertThroughTheImageOrigin) {
    TGrid grid;
    grid.SetImageOrigin(-50, 25);
    PixelSize = 0.5;
    // X is -50 + 100 * 0.5 = 0 and Y is 25 - 50 * 0.5 = 0, because global Y rises while pixel Y
    // runs down.
    TPoint2D point(100, 50, clRed);
    point.PixelToGlobal(&grid);
    EXPECT_EQ(point.GlobalX, 0.0);
    EXPECT_EQ(point.GlobalY, 0.0);
    EXPECT_EQ(point.RealBox, (TRealRect{0, 0, 0, 0}));
    // Cleared so that 100 and 50 can come back only through the conversion, which also has to
    // refresh the pixel box.
    point.PixelX = point.PixelY = 0;
    point.GlobalToPixelRaw(&grid);
    EXPECT_EQ(point.PixelX, 100);
    EXPECT_EQ(point.PixelY, 50);
    EXPECT_EQ(point.PixelBox, (TRect{100, 50, 100, 50}));

    // Below the smallest usable scale nothing converts.
    PixelSize = 0;
    // The global X changes but the pixel has to stay at 100, since dividing by a PixelSize of 0
    // gives no usable position.
    point.GlobalX = 7;
    point.GlobalToPixel(&grid);
    EXPECT_EQ(point.PixelX, 100);

    // Far off the drawing: clamped; NaN leaves the coordinate unchanged.
    PixelSize = 1e-6;
    point.GlobalX = 1e9;
    point.GlobalY = std::nan("");
    // X and Y are handled separately: the NaN in Y does not keep X, at about 1e15 pixels, from
    // moving to its limit.
    point.GlobalToPixelRaw(&grid);
    EXPECT_EQ(point.PixelX, INT_MAX);
    EXPECT_EQ(point.PixelY, 50);
}

// Polylines of the elements draw each segment through DrawSegment: zoomed far in, a segment whose
// ends were clamped apart still crosses the canvas along its own direction; segments within the
// pixel range are drawn from their pixels as they are.
TEST_F(PointTest, SegmentsKeepTheirDirectionAtExtremeZoom) {
    PixelSize = 1e-8;
    TGrid grid; // the machine origin at pixel (247, 207)
    grid.SetImageOrigin(-247 * PixelSize, 207 * PixelSize);
    TPoint2D from, to;
    from.GlobalX = from.GlobalY = -30;
    to.GlobalX = to.GlobalY = 30;
    // 30 / 1e-8 is 3e9 pixels, more than an int holds, so both ends clamp and their pixels no
    // longer lie on the true line. DrawSegment has to go back to the global positions for such a
    // pair.
    from.GlobalToPixel(&grid);
    to.GlobalToPixel(&grid);
    TCanvas canvas(495, 414);
    canvas.Pen.Color = clRed;
    DrawSegment(&canvas, from, to);
    for (int k = -200; k <= 200; k += 50)
        EXPECT_EQ(canvas.GetPixel(247 + k, 207 - k), clRed) << k;

    TRecordingCanvas near(495, 414);
    // Built from pixels alone, these points have no matching global positions, so the expected
    // arguments can come only from the pixels. The start at -5000 is passed on unclipped.
    DrawSegment(&near, TPoint2D(-5000, 3, clRed), TPoint2D(10, 20, clRed));
    ASSERT_EQ(near.CallsOf("LineTo").size(), 1u);
    EXPECT_EQ(near.CallsOf("MoveTo")[0].Args, (std::vector<int>{-5000, 3}));
    EXPECT_EQ(near.CallsOf("LineTo")[0].Args, (std::vector<int>{10, 20}));
}

TEST_F(PointTest, RotatedFramesTurnTheDrawingAboutTheirCentreOnly) {
    TGrid grid;
    grid.Rotated = true;
    grid.RotOrigin.SetAngle(std::numbers::pi / 2);
    grid.SetOriginPixel(100, 100);
    TPoint2D point;
    point.GlobalX = 110; // raw pixel (110, 0): 10 right of and 100 above the centre
    point.GlobalY = 0;
    point.GlobalToPixel(&grid);
    // Seen from the centre (100, 100), 10 right and 100 up turns a quarter counterclockwise into
    // 100 left and 10 up, which is pixel (0, 90).
    EXPECT_EQ(point.PixelX, 0);
    EXPECT_EQ(point.PixelY, 90);
    EXPECT_EQ(point.PixelBox, (TRect{0, 90, 0, 90}));

    grid.SetMode(TGridMode::RotatedTranslated);
    // In this mode the centre is the world origin's pixel. It is put on the point itself, so
    // turning leaves the point where it is.
    grid.WorldOrigin.PixelX = 110;
    grid.WorldOrigin.PixelY = 0;
    point.GlobalToPixel(&grid);
    EXPECT_EQ(point.PixelX, 110);
    EXPECT_EQ(point.PixelY, 0);

    // An angle left from an earlier rotated frame does not turn the translated drawing.
    grid.SetMode(TGridMode::Translated);
    point.GlobalX = 30;
    point.GlobalY = -40;
    point.GlobalToPixel(&grid);
    EXPECT_EQ(point.PixelX, 30);
    EXPECT_EQ(point.PixelY, 40);
}

TEST_F(PointTest, RotatedFrameExample) {
    TGrid grid;
    grid.Rotated = true;
    grid.RotOrigin.SetAngle(-std::numbers::pi / 2); // part X axis along global +Y
    TPoint2D point;
    point.GlobalX = 0;
    point.GlobalY = 1;
    point.GlobalToLocal(&grid);
    EXPECT_NEAR(point.LocalX, 1, 1e-15);
    EXPECT_NEAR(point.LocalY, 0, 1e-15);
    // Overwritten so that the way back has to compute the position from the local one.
    point.GlobalX = point.GlobalY = 5;
    point.LocalToGlobal(&grid);
    EXPECT_NEAR(point.GlobalX, 0, 1e-15);
    EXPECT_NEAR(point.GlobalY, 1, 1e-15);
}

TEST_F(PointTest, GlobalAndLocalRoundTripInEveryModeOverRandomAngles) {
    // The fixed seed repeats the same sequence, so a failure can be reproduced. Angles of up to
    // two full turns either way show that they need not be reduced first.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> angle(-4 * std::numbers::pi, 4 * std::numbers::pi);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    for (const TGridMode mode :
         {TGridMode::None, TGridMode::Translated, TGridMode::Rotated, TGridMode::RotatedTranslated}) {
        for (int i = 0; i < 200; ++i) {
            TGrid grid;
            grid.SetMode(mode);
            grid.RotOrigin.SetAngle(angle(random));
            grid.RotOrigin.GlobalX = coordinate(random);
            grid.RotOrigin.GlobalY = coordinate(random);
            grid.PartOrigin.GlobalX = coordinate(random);
            grid.PartOrigin.GlobalY = coordinate(random);
            // Angle and origins are set after the mode and must not change it.
            ASSERT_EQ(grid.Mode(), mode);

            TPoint2D point;
            const double gx = coordinate(random), gy = coordinate(random);
            point.GlobalX = gx;
            point.GlobalY = gy;
            point.GlobalToLocal(&grid);
            // The local position is the global one seen from the part frame: its distance from
            // the part origin is kept.
            if (mode == TGridMode::Translated) {
                EXPECT_NEAR(std::hypot(point.LocalX, point.LocalY),
                            std::hypot(gx - grid.PartOrigin.GlobalX, gy - grid.PartOrigin.GlobalY), 1e-9);
            }
            if (mode == TGridMode::Rotated) {
                // The distance from global zero is kept although both origins hold random
                // positions, so neither of them shifts a frame that is just rotated.
                EXPECT_NEAR(std::hypot(point.LocalX, point.LocalY), std::hypot(gx, gy), 1e-9);
            }
            point.GlobalX = point.GlobalY = 0;
            point.LocalToGlobal(&grid);
            EXPECT_NEAR(point.GlobalX, gx, 1e-9) << int(mode) << " " << grid.RotOrigin.Angle;
            EXPECT_NEAR(point.GlobalY, gy, 1e-9) << int(mode) << " " << grid.RotOrigin.Angle;

            // Rotating about the local origin and back to global keeps the distance from it.
            const double lx = point.LocalX, ly = point.LocalY;
            // Turns the local position by 0.3 radians and derives the global one from it.
            // Converting that global position afresh has to give the same local position, or the
            // two sets would disagree.
            point.RotateToGlobal(&grid, 0.3);
            EXPECT_NEAR(std::hypot(point.LocalX, point.LocalY), std::hypot(lx, ly), 1e-9);
            TPoint2D check;
            check.GlobalX = point.GlobalX;
            check.GlobalY = point.GlobalY;
            check.GlobalToLocal(&grid);
            EXPECT_NEAR(check.LocalX, point.LocalX, 1e-9);
            EXPECT_NEAR(check.LocalY, point.LocalY, 1e-9);
        }
    }
}

TEST_F(PointTest, DefaultNominalsFollowTheLocalPositionUntilEntered) {
    TGrid grid;
    grid.Translated = true;
    grid.PartOrigin.GlobalX = 1;
    TPoint2D point;
    point.GlobalX = 4;
    point.GlobalY = 2;
    point.YTolerance().Nominal = 9;
    point.YTolerance().NominalSet = true;
    point.WriteRecords(); // default nominals are kept in written records
    // The part origin at X 1 makes local X 4 - 1 = 3, which becomes the default nominal. Y was
    // entered as 9 and keeps it, although local Y is 2.
    point.GlobalToLocal(&grid);
    EXPECT_EQ(point.XTolerance().Nominal, 3);
    EXPECT_FALSE(point.XTolerance().NominalSet);
    EXPECT_EQ(point.YTolerance().Nominal, 9);
}

TEST_F(PointTest, TruePositionIsTwiceTheDistanceFromTheNominals) {
    TPoint2D point;
    point.LocalX = 10.003;
    point.LocalY = 20.004;
    point.XTolerance().Nominal = 10;
    point.XTolerance().NominalSet = true;
    point.YTolerance().Nominal = 20;
    point.YTolerance().NominalSet = true;
    point.PositionTolerance().UpperTol = 0.02;
    point.PositionTolerance().UpperSet = true;
    // Deviations of 0.003 and 0.004 make a distance of 0.005, and twice that is 0.01, stored in
    // the record's Nominal. The element list can be empty because no datum is involved.
    point.EvaluateTolerances({});
    EXPECT_NEAR(point.PositionTolerance().Nominal, 0.01, 1e-12);
    EXPECT_TRUE(point.PositionTolerance().NominalSet);
    // Within its zone: no verdict against it, no excess.
    EXPECT_FALSE(point.PositionTolerance().OutOfTolerance);
    EXPECT_EQ(point.PositionTolerance().Excess, 0.0);
    EXPECT_NEAR(point.XTolerance().Deviation, 0.003, 1e-12);
    EXPECT_NEAR(point.YTolerance().Deviation, 0.004, 1e-12);
    // Beyond it by the shown difference; nominals never entered follow the position.
    point.PositionTolerance().UpperTol = 0.008;
    point.EvaluateTolerances({});
    EXPECT_TRUE(point.PositionTolerance().OutOfTolerance);
    EXPECT_NEAR(point.PositionTolerance().Excess, 0.002, 1e-12);
    // Once neither nominal counts as entered, both follow the position, so the distance becomes 0
    // and the earlier rejection has to be cleared.
    point.XTolerance().NominalSet = point.YTolerance().NominalSet = false;
    point.EvaluateTolerances({});
    EXPECT_EQ(point.PositionTolerance().Nominal, 0.0);
    EXPECT_FALSE(point.PositionTolerance().OutOfTolerance);
}

TEST_F(PointTest, ResultRowsFollowTheOutputFlags) {
    TGrid grid;
    TStringGrid table(4, 4);
    // This cell is in the third row's nominal column, which the fill has to leave alone.
    table.SetCell(2, 3, "kept");
    TControl caption;
    OutputQuantityFlags flags;
    // These two flags hide the X and Y rows, yet their cells are still filled in. The checks
    // expect a height of -1 for the first hidden row and 0 for the second, against 24 for the
    // shown one.
    flags.Flags[0] = flags.Flags[1] = false;
    TPoint2D point;
    point.GlobalX = 1.23456;
    point.GlobalY = -2;
    point.XTolerance().Excess = 0.5;
    point.XTolerance().OutOfTolerance = true;
    // Index 4 appears as 5 in the caption, which counts from one.
    point.FillResultGrid(&grid, &table, &caption, 4, flags);

    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(table.RowHeight(1), -1);
    EXPECT_EQ(table.RowHeight(2), 0);
    EXPECT_EQ(table.RowHeight(3), 24);
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "5 : " + MessageTable().Text(2000));
    EXPECT_EQ(table.Cell(0, 1), " X ");
    EXPECT_EQ(table.Cell(1, 1), "1.235");
    EXPECT_EQ(table.Cell(2, 1), "1.235"); // the default nominal is the value
    EXPECT_EQ(table.Cell(3, 1), "0.500");
    EXPECT_EQ(table.Cell(1, 2), "-2.000");
    // The excess is printed for X, which is out of tolerance, and left blank for Y, which is not.
    EXPECT_EQ(table.Cell(3, 2), "");
    EXPECT_EQ(table.Cell(0, 3), MessageTable().Text(2080));
    EXPECT_EQ(table.Cell(1, 3), "0.000");
    EXPECT_EQ(table.Cell(2, 3), "kept");
}

TEST_F(PointTest, TextFormRoundTripsAndAFaultChangesNothing) {
    TPoint2D point(3, 4, clRed);
    point.GlobalX = 12.345678901234;
    point.GlobalY = -0.5;
    point.XTolerance().Nominal = 12.3;
    point.XTolerance().NominalSet = true;
    point.PositionTolerance().UpperTol = 0.05;
    point.PositionTolerance().UpperSet = true;
    point.Number = 6;
    point.Checked = false;
    std::stringstream text;
    // Twelve significant digits shorten 12.345678901234 to 12.3456789012, so the stream's
    // precision decides which value is read back.
    text.precision(12);
    point.Write(text);
    // The 36 characters cover the first six lines, one value to a line, ending with the nominal of
    // X.
    EXPECT_EQ(text.str().substr(0, 36), "Point2D\n12.3456789012\n-0.5\n0\n1\n12.3\n");

    TPoint2D back(70, 80, clRed);
    // Pixels and local position are not part of the text, so 70 and 9 have to outlive the read.
    back.LocalX = 9;
    back.Read(text);
    ASSERT_FALSE(text.fail());
    EXPECT_EQ(back.GetName(), "Point2D");
    EXPECT_EQ(back.GlobalX, 12.3456789012);
    EXPECT_EQ(back.GlobalY, -0.5);
    EXPECT_EQ(back.XTolerance().Nominal, 12.3);
    EXPECT_TRUE(back.XTolerance().NominalSet);
    EXPECT_EQ(back.PositionTolerance().UpperTol, 0.05);
    EXPECT_EQ(back.Number, 6);
    EXPECT_FALSE(back.Checked);
    EXPECT_EQ(back.PixelX, 70);
    EXPECT_EQ(back.LocalX, 9);

    // Every cut of the text, and a non-finite value, fails the stream and changes nothing.
    const std::string whole = [&] {
        std::ostringstream out;
        point.Write(out);
        return out.str();
    }();
    // The loop stops short of the text that lacks just its final newline, because that one still
    // holds all the values.
    for (std::size_t cut = 0; cut + 1 < whole.size(); cut += 3) {
        std::istringstream partial(whole.substr(0, cut));
        TPoint2D target;
        target.GlobalX = 42;
        // In later cuts the position has been parsed before the text ends, so Read may store its
        // values only once the whole text has been accepted.
        target.Read(partial);
        EXPECT_TRUE(partial.fail()) << cut;
        EXPECT_EQ(target.GlobalX, 42) << cut;
        EXPECT_FALSE(target.XTolerance().NominalSet) << cut;
    }
    std::istringstream nan("Point2D\nnan\n1\n");
    TPoint2D target;
    target.Read(nan);
    EXPECT_TRUE(nan.fail());
    EXPECT_EQ(target.GlobalX, 0);
}

TEST_F(PointTest, InputPointWithoutACalibrationTakesNothing) {
    // Set to 1 to show that the count goes back to 0 both when the input is refused and when it
    // succeeds.
    PointsTaken = 1;
    TPoint2D point;
    EXPECT_FALSE(point.InputPoint(10, 20, nullptr, nullptr));
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_EQ(point.GlobalX, 0);

    // Without a set the point still takes the calibrated position.
    TCalibrate calibration = MovedCalibration();
    PointsTaken = 1;
    EXPECT_TRUE(point.InputPoint(10, 20, nullptr, &calibration));
    EXPECT_EQ(PointsTaken, 0);
    const TImgPoint expected = StageOf(calibration, 10, 20);
    EXPECT_EQ(point.GlobalX, expected.RealX);
    EXPECT_EQ(point.GlobalY, expected.RealY);
}

TEST_F(PointTest, MovesAndUnitsChangeOnlyWhatTheyShould) {
    TPoint2D point;
    point.GlobalX = 25.4;
    point.GlobalY = -50.8;
    point.LocalX = 1;
    // Divides the global position by 25.4 and leaves the local one alone.
    point.ToInch();
    EXPECT_NEAR(point.GlobalX, 1, 1e-12);
    EXPECT_NEAR(point.GlobalY, -2, 1e-12);
    EXPECT_EQ(point.LocalX, 1);
    point.ToMillimetre();
    EXPECT_NEAR(point.GlobalX, 25.4, 1e-12);

    // A move shifts both positions alike: local (1, 0) becomes (2, 2). The quarter turn that
    // follows takes it counterclockwise to (-2, 2).
    point.Translate(1, 2);
    EXPECT_NEAR(point.GlobalX, 26.4, 1e-12);
    EXPECT_EQ(point.LocalX, 2);
    EXPECT_EQ(point.LocalY, 2);
    point.Rotate(std::numbers::pi / 2);
    EXPECT_NEAR(point.LocalX, -2, 1e-12);
    EXPECT_NEAR(point.LocalY, 2, 1e-12);

    point.HitPart = 5;
    // Has to bring a leftover HitPart back to 0.
    point.IndexPoints();
    EXPECT_EQ(point.HitPart, 0);
}

} // namespace
