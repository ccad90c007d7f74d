/*
 * Exercises the arc element from its sources to its output: an image record, the text form, a
 * least-squares fit or picked points on one side, and drawing, hit testing, tolerance checks and
 * the result table on the other. Most arcs are built from points on a known circle, so the
 * expected centre, radius and angles follow from the inputs. Drawing is checked through the calls
 * a recording canvas keeps, and messages through a recorder. The code under test reads shared
 * settings such as PixelSize, PointsNeeded and AngleInDegMinSec, so tests set those they depend on
 * before acting.
 */
#include "arc.h"

#include "control.h"
#include "curvetest.h"
#include "geometricset.h"
#include "geometry.h"
#include "grid.h"
#include "recordingcanvas.h"
#include "services.h"
#include "stringgrid.h"
#include "treeview.h"

#include <array>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// The helpers prepare arcs without any fit or pick, so that a test can choose which step runs and
// check that step alone.
class ArcTest : public CurveTest {
protected:
    // An arc whose input points lie on the circle of radius r about (cx, cy) at the given
    // directions (degrees): the two ends, then the point between.
    static TArc ArcThrough(double cx, double cy, double r, double end0, double end1, double between) {
        // Only the global positions of the points are set; centre and radius keep their defaults.
        // Tests that draw without a fit therefore use a circle about (0, 0) and set Radius
        // themselves. ArcThrough(0, 0, 10, 0, 90, 45) gives (10, 0), (0, 10) and about (7.07,
        // 7.07).
        TArc arc;
        arc.SetPointCount(3);
        const double angles[3] = {end0, end1, between};
        for (int i = 0; i < 3; ++i) {
            const double a = angles[i] * std::numbers::pi / 180;
            arc.Points[i].GlobalX = cx + r * std::cos(a);
            arc.Points[i].GlobalY = cy + r * std::sin(a);
        }
        return arc;
    }

    // Every position of the arc in drawing pixels, with (0, 0) mm at pixel (40, 40) and 0.5 mm per
    // pixel.
    static void Place(TArc& arc) {
        // Each test that calls this sets PixelSize to 0.5 first. The point (10, 0) mm then lands
        // on pixel (60, 40), and (0, 10) on (40, 20), as pixel rows grow downwards.
        TGrid grid;
        grid.SetImageOrigin(-20, 20);
        arc.GlobalToPixel(&grid);
    }
};

TEST_F(ArcTest, ImageArcGivesThreePointsAndTheRecordsAngles) {
    TImgArc record;
    record.Center = Real(1, 2);
    for (int i = 0; i < 3; ++i)
        record.ArcPoints[i] = Real(10 + i, 20 + i);
    // The length 4.5 does not fit a 90 degree arc of radius 3, which would be about 4.71. Finding
    // 4.5 again shows that the value was copied and not computed anew.
    record.Radius = 3;
    record.Diameter = 6;
    record.ArcLength = 4.5;
    record.PixelRadius = 30;
    record.FirstPointAngle = -10;
    record.SecondPointAngle = 80;
    record.ArcAngle = 90;
    TArc arc;
    arc.SetFromImgArc(record);
    ASSERT_EQ(arc.GetPointCount(), 3);
    EXPECT_EQ(arc.GetPoints()[2].GlobalX, 12);
    EXPECT_EQ(arc.GetCenter().GlobalY, 2);
    EXPECT_EQ(arc.GetRadius(), 3);
    EXPECT_EQ(arc.GetPixelRadius(), 30);
    EXPECT_EQ(arc.StartAngle, -10);
    EXPECT_EQ(arc.EndAngle, 80);
    EXPECT_EQ(arc.ArcLength, 4.5);

    // Local positions are set 100 away from the global ones so that the export below can be told
    // apart: centre X 1 must come out as 101 and the second point's Y 21 as 121.
    for (TPoint2D* p : {&arc.Center, &arc.Points[0], &arc.Points[1], &arc.Points[2]}) {
        p->LocalX = p->GlobalX + 100;
        p->LocalY = p->GlobalY + 100;
    }
    TImgArc local;
    arc.ToImgArc(local, true);
    EXPECT_EQ(local.Center.RealX, 101);
    EXPECT_EQ(local.ArcPoints[1].RealY, 121);
    EXPECT_EQ(local.FirstPointAngle, -10);
    EXPECT_EQ(local.ArcAngle, 90);
    EXPECT_EQ(local.PixelRadius, 30);

    // A unit switch scales lengths and positions, while angles and the pixel radius must stay as
    // they were.
    arc.ToInch();
    EXPECT_DOUBLE_EQ(arc.GetRadius(), MillimetresToInches(3));
    EXPECT_DOUBLE_EQ(arc.ArcLength, MillimetresToInches(4.5));
    EXPECT_DOUBLE_EQ(arc.GetPoints()[0].GlobalX, MillimetresToInches(10));
    EXPECT_EQ(arc.StartAngle, -10);
    EXPECT_EQ(arc.GetPixelRadius(), 30);
    arc.ToMillimetre();
    // Compared with a margin because the way to inches and back may round.
    EXPECT_NEAR(arc.Diameter, 6, 1e-12);
}

TEST_F(ArcTest, TextFormRoundTripsAndADamagedOneChangesNothing) {
    PixelSize = 0.5;
    TArc arc = ArcThrough(3, 4, 10, 0, 90, 45);
    ASSERT_TRUE(arc.FitLeastSquares());
    // Gives one record a value other than its default, so the round trip covers tolerances too.
    arc.Tolerances[TArc::ArcAngleRecord].UpperTol = 0.5;
    arc.Tolerances[TArc::ArcAngleRecord].UpperSet = true;
    arc.Number = 4;
    arc.ShownStartAngle = 33;
    const std::string text = TextOf(arc);
    EXPECT_EQ(text.substr(0, 12), "Arc\nPoint2D\n");

    TArc read;
    std::istringstream in(text);
    read.Read(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(TextOf(read), text);
    // The angles get a wider margin than the length because directions are computed with a
    // shortened pi.
    EXPECT_NEAR(read.StartAngle, 0, 1e-5);
    EXPECT_NEAR(read.EndAngle, 90, 1e-5);
    EXPECT_NEAR(read.ArcLength, arc.ArcLength, 1e-9);
    EXPECT_EQ(read.ShownStartAngle, 0); // not stored

    TArc kept = arc;
    // Set explicitly so that the text comparison below does not depend on whether a copy takes the
    // number along.
    kept.Number = 4;
    // Cutting 30 characters off the end lets most of the text be read before the fault, so an arc
    // that stored values while reading would show a changed text.
    std::istringstream cut(text.substr(0, text.size() - 30));
    kept.Read(cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(TextOf(kept), text);
    // Fewer than three points define no arc.
    std::istringstream none(TextOf(TArc()));
    kept.Read(none);
    EXPECT_FALSE(none);
    EXPECT_EQ(TextOf(kept), text);
}

TEST_F(ArcTest, FitGivesTheAnglesOfTheExamples) {
    PixelSize = 0.5;
    struct Case {
        const char* name;
        double end0, end1, between;
        double start, end, arcAngle, length;
        bool exchanged;
    };
    // Lengths are 2 pi r times the angle over 360: 90 degrees at radius 10 gives 15.708 and 270
    // gives 47.124. In the third case the middle point at 225 lies outside the quarter from 0 to
    // 90, so the arc runs the long way and its end points are exchanged. In the last one 200 and
    // 300 are stored as -160 and -60, still 100 degrees apart.
    const Case cases[] = {
        {"quarter", 0, 90, 45, 0, 90, 90, 15.7079632675, false},
        {"quarter taken the other way", 90, 0, 45, 0, 90, 90, 15.7079632675, false},
        {"three quarters", 0, 90, 225, 0, 90, 270, 47.1238898025, true},
        {"end beyond 180", 200, 300, 250, -160, -60, 100, 17.4532925194, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArc arc = ArcThrough(0, 0, 10, c.end0, c.end1, c.between);
        // Kept from before the fit, since the fit may exchange the end points.
        const TArc taken = arc;
        ASSERT_TRUE(arc.FitLeastSquares());
        EXPECT_NEAR(arc.GetRadius(), 10, 1e-9);
        // Radius 10 mm at 0.5 mm per pixel.
        EXPECT_NEAR(arc.GetPixelRadius(), 20, 1e-9);
        EXPECT_NEAR(arc.StartAngle, c.start, 1e-5);
        EXPECT_NEAR(arc.EndAngle, c.end, 1e-5);
        EXPECT_NEAR(arc.ArcAngle, c.arcAngle, 1e-5);
        EXPECT_NEAR(arc.ArcLength, c.length, 1e-5);
        // With exchanged ends the indices turn round: point 0 is compared with the former point 1
        // and the other way about.
        const int first = c.exchanged ? 1 : 0;
        EXPECT_EQ(arc.Points[0].GlobalX, taken.Points[first].GlobalX);
        EXPECT_EQ(arc.Points[1].GlobalX, taken.Points[1 - first].GlobalX);
    }
}

TEST_F(ArcTest, AShallowArcAtCoarseScaleKeepsItsAngleWherever) {
    // 0.67 mm per camera pixel: the ends and the middle of a 10 degree arc of radius 50 lie less
    // than half a pixel off the chord, so only the machine positions tell the side.
    TCalibrate calibration;
    // The scale is 0.67 along both axes with the sign turned for Y. At that scale the arc's middle
    // stands 50 * (1 - cos 5 degrees) = 0.19 mm off the chord, about 0.28 pixel.
    const std::array a{0.67, 0.0, 0.0, 0.0, -0.67, 0.0};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    PixelSize = 0.67;
    struct Case {
        double cx, cy, middle; // centre (mm) and the direction of the arc's middle (degrees)
    };
    // The directions put ends on both sides of critical axes: 0.01 gives ends at -4.99 and 5.01,
    // and 179.99 gives 174.99 and 184.99, where the stored angle jumps from 180 to -180.
    for (const Case& c : {Case{0, 0, 90}, Case{300, 250, 45}, Case{-120, 80, 0.01}, Case{300, 250, 179.99},
                          Case{5, -7, 270}}) {
        SCOPED_TRACE(c.middle);
        TArc arc = ArcThrough(c.cx, c.cy, 50, c.middle - 5, c.middle + 5, c.middle);
        // Fills in pixel positions as the camera would give them, so the fit is offered the coarse
        // pixels along with the machine positions.
        TImgPoint work;
        for (TPoint2D& p : arc.Points)
            GlobalToPixelByCalibration(work, p, &calibration);
        ASSERT_TRUE(arc.FitLeastSquares());
        // Directions are stored with pi as 3.1415927: 5e-6 degree across the +X axis.
        EXPECT_NEAR(arc.ArcAngle, 10, 1e-5);
        EXPECT_NEAR(arc.GetRadius(), 50, 1e-6);
        EXPECT_NEAR(arc.GetCenter().GlobalX, c.cx, 1e-6);
    }
}

TEST_F(ArcTest, FitFailuresKeepWhatWasWrittenBeforeThem) {
    // Declared before the first failing call so that it records every message of this test; the
    // counts further down are running totals.
    tavro::MessageBoxRecorder boxes;
    PixelSize = 0.5;
    // An arc with a complete fit serves as the start, so any value that a failing operation
    // wrongly writes would differ from it.
    const TArc fitted = [] {
        TArc arc = ArcThrough(0, 0, 10, 0, 90, 45);
        arc.FitLeastSquares();
        return arc;
    }();

    // Fewer than three points: message text 3 from each operation, nothing read or written.
    for (int count : {0, 2}) {
        TArc arc = fitted;
        arc.SetPointCount(count);
        EXPECT_FALSE(arc.FitLeastSquares());
        EXPECT_FALSE(arc.FitPixelArc());
        EXPECT_FALSE(arc.ComputeAngles());
        // The expected text comes from the same fitted arc with the same number of points, so
        // dropping points is the one permitted difference.
        EXPECT_EQ(TextOf(arc), [&] {
            TArc expected = fitted;
            expected.SetPointCount(count);
            return TextOf(expected);
        }());
    }
    // Two point counts times three operations, one message for each.
    ASSERT_EQ(boxes.Calls().size(), 6u);
    for (const auto& call : boxes.Calls())
        EXPECT_EQ(call.text, MessageTable().Text(3));

    // Three points on a line fix no circle: message text 3, the arc unchanged.
    TArc line = fitted;
    for (int i = 0; i < 3; ++i) {
        line.Points[i].GlobalX = i;
        line.Points[i].GlobalY = 1;
    }
    const std::string before = TextOf(line);
    EXPECT_FALSE(line.FitLeastSquares());
    EXPECT_EQ(TextOf(line), before);
    EXPECT_EQ(boxes.Calls().size(), 7u);

    // No pixel size: the centre and radius move, no angles, no message.
    TArc moved = ArcThrough(5, 5, 2, 0, 90, 45);
    // An arbitrary mark: finding 123 afterwards shows that the angles were not written, although
    // the centre and radius already were.
    moved.StartAngle = 123;
    PixelSize = 0;
    EXPECT_FALSE(moved.FitLeastSquares());
    EXPECT_NEAR(moved.GetCenter().GlobalX, 5, 1e-9);
    EXPECT_NEAR(moved.GetRadius(), 2, 1e-9);
    EXPECT_EQ(moved.StartAngle, 123);
    EXPECT_EQ(boxes.Calls().size(), 7u);
}

TEST_F(ArcTest, AngleHousekeeping) {
    TArc arc;
    // Angles above 180 lose a full turn: 200 becomes -160 and 181 becomes -179.
    arc.StartAngle = 200;
    arc.EndAngle = 181;
    arc.NormaliseAngles();
    EXPECT_EQ(arc.StartAngle, -160);
    EXPECT_EQ(arc.EndAngle, -179);
    arc.StartAngle = 10;
    arc.EndAngle = 270;
    // The swap also normalises: the former end 270 becomes the start as -90, and the former start
    // 10 becomes the end.
    arc.SwapAngles();
    EXPECT_EQ(arc.StartAngle, -90);
    EXPECT_EQ(arc.EndAngle, 10);
    // The length must come from Radius and ArcAngle alone, so the points are taken away first.
    arc.SetPointCount(0);
    arc.Radius = 10;
    arc.ArcAngle = 90;
    EXPECT_DOUBLE_EQ(arc.ComputeArcLength(), 6.283185307 * 10 * 90 / 360);
    // The call above has also stored its result, and computing again must give the same value.
    EXPECT_EQ(arc.ArcLength, arc.ComputeArcLength());
}

TEST_F(ArcTest, DrawsFromTheEndWhereTheArcRunsCounterclockwiseThroughTheMiddlePoint) {
    PixelSize = 0.5;
    struct Case {
        const char* name;
        double end0, end1, between;
        bool fromFirst; // the curve starts at input point 0
    };
    // The canvas draws from its start to its end counterclockwise, so the order of the ends
    // decides which part of the circle appears. For ends at 0 and 90 a middle point at 45 starts
    // the curve at point 0, while one at 225 needs the rest of the circle and starts it at point
    // 1.
    const Case cases[] = {
        {"quarter", 0, 90, 45, true},
        {"three quarters", 0, 90, 225, false},
        {"vertical chord, middle point left", 90, 270, 180, true},
        {"vertical chord taken upward", 270, 90, 180, false},
        {"vertical chord, middle point right", 90, 270, 0, false},
        {"exactly vertical chord", 90, 270, 180, true},
        {"exactly vertical chord, middle point right", 90, 270, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArc arc = ArcThrough(0, 0, 10, c.end0, c.end1, c.between);
        // The cosines of 90 and 270 degrees differ by a rounding error, so the chord is not quite
        // vertical unless one X is copied to the other. The case name selects this step; renaming
        // such a case changes what it tests.
        if (std::string(c.name).starts_with("exactly")) arc.Points[1].GlobalX = arc.Points[0].GlobalX;
        arc.Radius = 10;
        Place(arc);
        TRecordingCanvas canvas(100, 100);
        arc.Draw(&canvas);
        const auto arcs = canvas.CallsOf("Arc");
        ASSERT_EQ(arcs.size(), 1u);
        const TPoint2D& from = arc.Points[c.fromFirst ? 0 : 1];
        const TPoint2D& to = arc.Points[c.fromFirst ? 1 : 0];
        // The first four numbers are the circle's box: centre (40, 40) and 10 mm / 0.5 = 20 pixels
        // to each side. The rest are the two ends in drawing order.
        EXPECT_EQ(arcs[0].Args,
                  (std::vector<int>{20, 20, 60, 60, from.PixelX, from.PixelY, to.PixelX, to.PixelY}));
        EXPECT_EQ(arcs[0].Pen.Color, clAqua);
        EXPECT_EQ(arcs[0].Brush.Style, bsClear);
    }
}

TEST_F(ArcTest, DrawingNeedsThreePointsEndsApartAndAPixelSize) {
    PixelSize = 0.5;
    TRecordingCanvas canvas(100, 100);

    TArc shortChord = ArcThrough(0, 0, 10, 0, 20, 10);
    shortChord.Radius = 1;
    Place(shortChord);
    // Puts the second end 4 pixels from the first in both directions, which is too close for a
    // curve even though the ends are distinct.
    shortChord.Points[1].PixelX = shortChord.Points[0].PixelX - 4;
    shortChord.Points[1].PixelY = shortChord.Points[0].PixelY + 4;
    shortChord.Draw(&canvas);
    EXPECT_TRUE(canvas.CallsOf("Arc").empty());
    EXPECT_FALSE(canvas.CallsOf("LineTo").empty()); // the points and the centre still are

    TArc twoPoints = ArcThrough(0, 0, 10, 0, 90, 45);
    twoPoints.Radius = 10;
    twoPoints.SetPointCount(2);
    Place(twoPoints);
    // Earlier calls are cleared so that the check covers just the four ways of drawing that
    // follow.
    canvas.ClearCalls();
    twoPoints.Draw(&canvas);
    twoPoints.DrawDual(&canvas, nullptr);
    twoPoints.DrawColored(&canvas, 3, 10);
    twoPoints.DrawArcCurve(&canvas, {0, 0, 10, 10});
    EXPECT_TRUE(canvas.CallsOf("Arc").empty());

    TArc arc = ArcThrough(0, 0, 10, 0, 90, 45);
    arc.Radius = 10;
    Place(arc);
    // Changed after the positions were placed, so the arc has valid pixels and the tiny pixel size
    // alone stops the drawing. Here even the point marks are left out.
    PixelSize = 1e-9;
    canvas.ClearCalls();
    arc.Draw(&canvas);
    arc.DrawColored(&canvas, 3, 10);
    EXPECT_TRUE(canvas.Calls().empty());

    // DrawDual takes the stored pixel radius whatever the pixel size now is.
    arc.PixelRadius = 8;
    arc.DrawDual(&canvas, nullptr);
    const auto arcs = canvas.CallsOf("Arc");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(std::vector<int>(arcs[0].Args.begin(), arcs[0].Args.begin() + 4),
              (std::vector<int>{32, 32, 48, 48}));

    tavro::MessageBoxRecorder boxes;
    arc.Draw(nullptr);
    // A missing first canvas gives one message, whether or not the second is there; with the calls
    // before and after, that makes three.
    arc.DrawDual(nullptr, &canvas);
    arc.DrawColored(nullptr, 0, 1);
    EXPECT_EQ(boxes.Calls().size(), 3u);
}

TEST_F(ArcTest, NodeHitAndBoxesFollowTheCircle) {
    TArc arc = ArcThrough(0, 0, 10, 0, 90, 45);
    arc.Radius = 10;
    PixelSize = 0.5;
    Place(arc);
    arc.UpdateRealBox();
    // The boxes enclose the full circle and not just the drawn quarter, which would reach from 0
    // to 10.
    EXPECT_EQ(arc.RealBox, (TRealRect{-10, 10, 10, -10}));
    EXPECT_EQ(arc.PixelBox, (TRect{20, 20, 60, 60}));
    TPoint2D hit;
    // The probe is 2 pixels off the second end and must still catch it. Parts of the input points
    // count from 1, so Points[1] is part 2 and Points[2] is part 3.
    EXPECT_TRUE(arc.HitTest(TPoint2D(arc.Points[1].PixelX + 2, arc.Points[1].PixelY, clRed), hit));
    EXPECT_EQ(hit.HitPart, 2);

    TTreeView tree;
    std::vector<TTreeNode*> nodes;
    // The canvas and the first tree may be null here; the node goes into the second tree, and
    // index 0 is shown as 1.
    arc.AddTreeNode(nullptr, nullptr, &tree, nodes, 0);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->Text(), "[ 1 ] " + MessageTable().Text(2015));
    EXPECT_EQ(nodes[0]->ImageIndex(), 5);
    EXPECT_EQ(arc.Points[2].HitPart, 3);
}

// Quantities and the result table

TEST_F(ArcTest, ShownAnglesTurnWithARotatedPartFrameOnly) {
    TArc arc;
    arc.StartAngle = 170;
    arc.EndAngle = -170;
    TGrid grid;
    // The rotation is set before a mode that does not use it, so the first check shows that the
    // mode decides and not the stored angle.
    grid.RotOrigin.SetAngle(0.5);
    grid.SetMode(TGridMode::Translated);
    arc.GlobalToLocal(&grid);
    EXPECT_EQ(arc.ShownStartAngle, 170);
    EXPECT_EQ(arc.ShownEndAngle, -170);

    arc.StartAngle = 250; // outside (-180, 180]: shown as it is without rotation
    arc.GlobalToLocal(nullptr);
    EXPECT_EQ(arc.ShownStartAngle, 250);

    arc.StartAngle = 170;
    arc.WriteRecords(); // default nominals are kept in written records
    for (TGridMode mode : {TGridMode::Rotated, TGridMode::RotatedTranslated}) {
        grid.SetMode(mode);
        arc.GlobalToLocal(&grid);
        // 0.5 radian is 28.6479 degrees: 170 + 28.6479 = 198.6479, which wraps to -161.3521, and
        // -170 becomes -141.3521.
        EXPECT_NEAR(arc.ShownStartAngle, -161.3521103, 1e-6);
        EXPECT_NEAR(arc.ShownEndAngle, -141.3521103, 1e-6);
        // The default nominals follow the angles shown, in the same frame.
        EXPECT_EQ(arc.Tolerances[TArc::StartAngleRecord].Nominal, arc.ShownStartAngle);
        EXPECT_EQ(arc.Tolerances[TArc::EndAngleRecord].Nominal, arc.ShownEndAngle);
    }
}

TEST_F(ArcTest, EndAnglesAreJudgedInThePartFrameTheyAreShownIn) {
    // A 30 degree part frame: the start end lies at 10 degrees in it, judged within one degree.
    TArc arc;
    // The angles are stored in the machine frame: 40 and 110 there are 10 and 80 in the frame
    // turned by 30 degrees.
    arc.StartAngle = 10.0 + 30.0;
    arc.EndAngle = 80.0 + 30.0;
    arc.ArcAngle = 70.0;
    TGrid grid;
    grid.RotOrigin.SetAngle(-30.0 * 3.1415926535 / 180.0);
    grid.SetMode(TGridMode::Rotated);
    for (int r : {TArc::StartAngleRecord, TArc::EndAngleRecord}) {
        arc.Tolerances[r].UpperTol = arc.Tolerances[r].LowerTol = 1.0;
        arc.Tolerances[r].UpperSet = arc.Tolerances[r].LowerSet = true;
    }
    // Has to run before the evaluation: it sets the shown angles and lets the nominals, which were
    // not entered, follow them.
    arc.GlobalToLocal(&grid);
    ASSERT_NEAR(arc.ShownStartAngle, 10.0, 1e-6);
    arc.EvaluateTolerances({});
    for (int r : {TArc::StartAngleRecord, TArc::EndAngleRecord}) {
        EXPECT_FALSE(arc.Tolerances[r].OutOfTolerance) << r;
        EXPECT_NEAR(arc.Tolerances[r].UpperLimit - arc.Tolerances[r].Nominal, 1.0, 1e-9);
    }
    // Nominal 10 plus 1. A limit built on the machine angle would be 41 instead.
    EXPECT_NEAR(arc.Tolerances[TArc::StartAngleRecord].UpperLimit, 11.0, 1e-6);
}

TEST_F(ArcTest, TruePositionIsAZoneFromZero) {
    // The centre is off by 0.03 and 0.04, a distance of 0.05, and the position value is twice
    // that: 0.1. This is within a zone of 0.12 and exceeds one of 0.08 by 0.02.
    for (auto [tolerance, excess] : {std::pair{0.12, 0.0}, std::pair{0.08, 0.02}}) {
        TArc arc;
        arc.Center.LocalX = 5.03;
        arc.Center.LocalY = 6.04;
        arc.Tolerances[TArc::CXRecord].Nominal = 5;
        arc.Tolerances[TArc::CYRecord].Nominal = 6;
        arc.Tolerances[TArc::PositionRecord].UpperTol = tolerance;
        arc.Tolerances[TArc::PositionRecord].UpperSet = true;
        arc.EvaluatePosition();
        EXPECT_NEAR(arc.Tolerances[TArc::PositionRecord].Nominal, 0.1, 1e-12);
        EXPECT_EQ(arc.Tolerances[TArc::PositionRecord].OutOfTolerance, excess > 0);
        EXPECT_NEAR(arc.Tolerances[TArc::PositionRecord].Excess, excess, 1e-12);
        EXPECT_NEAR(arc.Tolerances[TArc::CYRecord].Deviation, 0.04, 1e-12);
    }
}

TEST_F(ArcTest, PlainQuantitiesAreJudgedWithThePosition) {
    TArc arc;
    arc.ArcAngle = 91;
    // The start angle is judged by the shown value, so this is the field to set; StartAngle itself
    // stays at its default.
    arc.ShownStartAngle = 10;
    TStandardValue_Tolerance& angle = arc.Tolerances[TArc::ArcAngleRecord];
    // 91 against 90 with 0.5 allowed is out by 0.5. The start angle, 10 against 10.2, deviates by
    // -0.2 and stays within its limits.
    EnterLimits(angle, 90, 0.5);
    TStandardValue_Tolerance& start = arc.Tolerances[TArc::StartAngleRecord];
    EnterLimits(start, 10.2, 0.5);
    arc.Tolerances[TArc::PositionRecord].UpperTol = 1;
    arc.Tolerances[TArc::PositionRecord].UpperSet = true;
    arc.EvaluateTolerances({});
    EXPECT_TRUE(angle.OutOfTolerance);
    EXPECT_NEAR(angle.Excess, 0.5, 1e-5);
    EXPECT_FALSE(start.OutOfTolerance);
    EXPECT_NEAR(start.Deviation, -0.2, 1e-12);
    // Centre nominals never entered follow the centre: position 0, within its zone.
    EXPECT_FALSE(arc.Tolerances[TArc::PositionRecord].OutOfTolerance);
}

TEST_F(ArcTest, ResultTableRowsFlagsAndAngleFormat) {
    OutputQuantityFlags hidden;
    // Nine flags for nine rows: flag 24 belongs to row 1 and flag 32 to row 9.
    for (int f = 24; f <= 32; ++f)
        hidden.Flags[f] = false;
    TStringGrid table(4, 10);
    TArc arc;
    arc.FillResultGrid(nullptr, &table, nullptr, 0, hidden);
    ASSERT_EQ(table.RowCount(), 10);
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(table.RowHeight(row), -1) << row;
    // A hidden last row is expected at height 0, unlike the rows above it.
    EXPECT_EQ(table.RowHeight(9), 0);

    TGrid machine;
    arc.Center.GlobalX = 1.5;
    arc.StartAngle = 30.5;
    arc.EndAngle = 120.25;
    arc.ArcAngle = 89.75;
    arc.ArcLength = 15.66;
    // The verdict is set by hand, as filling the table shows what the last evaluation left in the
    // records; the excess must appear in column 3.
    arc.Tolerances[TArc::ArcAngleRecord].OutOfTolerance = true;
    arc.Tolerances[TArc::ArcAngleRecord].Excess = 0.5;
    TControl caption;
    arc.FillResultGrid(&machine, &table, &caption, 6, OutputQuantityFlags());
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "7 : " + MessageTable().Text(2015));
    // The same table is filled again with default flags, so the rows hidden before must get their
    // height back.
    EXPECT_EQ(table.RowHeight(1), 24);
    EXPECT_EQ(table.Cell(0, 1), MessageTable().Text(2059));
    EXPECT_EQ(table.Cell(1, 1), "1.500");
    EXPECT_EQ(table.Cell(1, 5), "30.500");
    EXPECT_EQ(table.Cell(3, 7), "0.500");
    EXPECT_EQ(table.Cell(0, 9), MessageTable().Text(2080));

    // Switches the angle rows 5 to 7 to degrees, minutes and seconds, in the value, nominal and
    // excess columns alike. Rows 4 and 8 hold lengths and must stay decimal.
    AngleInDegMinSec = true;
    arc.FillResultGrid(&machine, &table, nullptr, 6, OutputQuantityFlags());
    EXPECT_EQ(table.Cell(1, 5), FormatDegMinSec(30.5));
    // The nominal of the end angle was not entered, so column 2 shows the current value.
    EXPECT_EQ(table.Cell(2, 6), FormatDegMinSec(120.25));
    EXPECT_EQ(table.Cell(1, 7), FormatDegMinSec(89.75));
    EXPECT_EQ(table.Cell(3, 7), FormatDegMinSec(0.5));
    EXPECT_EQ(table.Cell(1, 8), "15.660");
    EXPECT_EQ(table.Cell(1, 4), "0.000");
}

// Point input

class ArcInputTest : public ArcTest {
protected:
    // The base set-up runs first so that the values below stand whatever it sets. One 128th is a
    // power of two, so scaling whole pixels by it is exact in binary.
    void SetUp() override {
        ArcTest::SetUp();
        PixelSize = 1.0 / 128;
        PointsNeeded = 3;
    }

    // Counts the pick before handing it over, as InputPoint expects: a refused pick takes the
    // count back by one, and a finished or failed input resets it to 0. The result is true for the
    // pick that adds the arc.
    bool Pick(int x, int y) {
        ++PointsTaken;
        return set.WorkArc.InputPoint(x, y, &set, &calibration);
    }
    // Needs at least one element, so tests check for success first. An element of another type
    // makes the cast throw, which fails the test.
    const TArc& LastArc() const { return dynamic_cast<const TArc&>(*set.Elements.back()); }

    TCalibrate calibration = ExactCalibration();
    TGeometricSet set;
    tavro::MessageBoxRecorder boxes;
};

TEST_F(ArcInputTest, RefusedPicksStepBackAndTheLastPickAddsTheArc) {
    EXPECT_FALSE(Pick(250, 200));
    EXPECT_FALSE(Pick(250, 200)); // the first point again
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(1));
    // The repeated pick raised the count to 2, and its refusal brought it back to 1.
    EXPECT_EQ(PointsTaken, 1);
    EXPECT_FALSE(Pick(200, 150));
    EXPECT_EQ(PointsTaken, 2);
    EXPECT_FALSE(Pick(150, 100)); // on the line through the first two
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, MessageTable().Text(9));
    EXPECT_EQ(PointsTaken, 2);
    EXPECT_EQ(set.InputPoints.size(), 2u);
    EXPECT_TRUE(set.Elements.empty());

    // All three accepted points lie on the circle of 50 pixels about (200, 200): (230, 160) is 30
    // across and 40 up. The first point lies at 0 degrees and the second at 90, since smaller
    // pixel rows are higher up.
    EXPECT_TRUE(Pick(230, 160));
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_TRUE(set.InputPoints.empty());
    ASSERT_EQ(set.Elements.size(), 1u);
    const TArc& arc = LastArc();
    EXPECT_EQ(arc.GetPointCount(), 3); // the element keeps its points and angles
    const TImgPoint p0 = Stage(calibration, 250, 200);
    EXPECT_EQ(arc.GetPoints()[0].GlobalX, p0.RealX);
    EXPECT_NEAR(arc.StartAngle, 0, 1e-5);
    EXPECT_NEAR(arc.EndAngle, 90, 1e-5);
    EXPECT_NEAR(arc.ArcAngle, 90, 1e-5);
    EXPECT_NEAR(arc.GetCenter().GlobalX, Stage(calibration, 200, 200).RealX, 1e-9);
    EXPECT_NEAR(arc.GetRadius(), 50.0 / 128, 1e-9);
    // The accepted picks added no message to the two refusals.
    EXPECT_EQ(boxes.Calls().size(), 2u);

    // A pick differing from the first by the smallest step is a new point.
    EXPECT_FALSE(Pick(10, 10));
    EXPECT_FALSE(Pick(10, 11));
    EXPECT_EQ(PointsTaken, 2);
}

TEST_F(ArcInputTest, AnInchSetHoldsTheArcInInches) {
    set.InchUnits = true;
    // The same three points as in the test above, without the refused ones, so the radius is again
    // 50 pixels.
    Pick(250, 200);
    Pick(200, 150);
    ASSERT_TRUE(Pick(230, 160));
    EXPECT_NEAR(LastArc().GetRadius(), MillimetresToInches(50.0 / 128), 1e-9);
    EXPECT_NEAR(LastArc().ArcAngle, 90, 1e-5);
    // The working arc stays in millimetres.
    EXPECT_NEAR(set.WorkArc.GetRadius(), 50.0 / 128, 1e-9);
}

TEST_F(ArcInputTest, AFailedFitEndsTheInput) {
    PointsNeeded = 2; // too few for an arc
    EXPECT_FALSE(Pick(250, 200));
    // With two points needed this pick completes the input, so the fit runs and fails for lack of
    // a third point. The input is then cleared rather than stepped back by one.
    EXPECT_FALSE(Pick(200, 150));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(3));
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_TRUE(set.InputPoints.empty());
    EXPECT_TRUE(set.Elements.empty());
}

TEST_F(ArcInputTest, AnImageArcBecomesAnArcOfTheSetInItsUnit) {
    TImgArc record;
    record.Center = Real(1, 2);
    for (int i = 0; i < 3; ++i)
        record.ArcPoints[i] = Real(1 + i, 3);
    // 25.4 mm is exactly one inch, which makes the converted radius easy to check; the angle must
    // pass through unscaled.
    record.Radius = 25.4;
    record.FirstPointAngle = 10;
    set.InchUnits = true;
    set.AddImageElement(record);
    ASSERT_EQ(set.Elements.size(), 1u);
    EXPECT_EQ(LastArc().GetPointCount(), 3);
    EXPECT_NEAR(LastArc().GetRadius(), 1, 1e-12);
    EXPECT_EQ(LastArc().StartAngle, 10);
    EXPECT_NEAR(LastArc().GetPoints()[2].GlobalX, MillimetresToInches(3), 1e-12);
}

} // namespace
