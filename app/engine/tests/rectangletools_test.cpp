/*
 * Runs the line tool (code 2) and the arc tool (code 3) on rendered frames whose true geometry is
 * known. Prepare receives the tool code, the frame and two corners of the region; RunTool then
 * leaves its results in RegressionLines or Arcs, and the recorder collects the beeps. Larger
 * outlines are handled first, so the order of records and beeps is part of what is checked. The
 * frames range from hard steps, where results can be worked out by hand, to edges and discs at
 * 0.01 mm per pixel, compared with the scene in real coordinates.
 */
#include "engine.h"
#include "enginetest.h"
#include "services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace enginetest;

namespace {

using Beeps = std::vector<std::pair<int, int>>;
// Radians in one degree: multiply to get radians, divide to get degrees.
constexpr double kDeg = std::numbers::pi / 180;

// An engine with the identity calibration.
struct TRun {
    TMeasure engine;
    TCalibrate calibration = IdentityCalibration();
    // The engine points into this same object, so a TRun must not be copied or moved while in use.
    TRun() { engine.Calibration = &calibration; }
};

} // namespace

TEST(LineTool, HalfFrameEdgeGivesOneRecordAlongItsRow) {
    KzImageC24 frame;
    RenderBlock(frame, 640, 480, 40, 0, 150, 640, 480, 200); // rows from 150 at 200
    TRun run;
    // In this mode the run is expected to settle on 120, midway between the greys 40 and 200.
    run.engine.SetThresholdMode(-1);
    run.engine.Points.resize(4);
    tavro::BeepRecorder beeps;
    Prepare(run.engine, 2, frame, 100, 100, 300, 200);
    run.engine.RunTool();
    EXPECT_EQ(run.engine.Threshold, 120);
    ASSERT_EQ(run.engine.RegressionLines.size(), 1u);
    const TImgRegressionLine& record = run.engine.RegressionLines[0];
    // The region spans columns 100 to 300, and the 198 points fit columns 101 to 298. Refinement
    // keeps column x - 2 for each, so the line runs from 101 - 2 = 99 to 298 - 2 = 296.
    EXPECT_EQ(record.InputPoints.size(), 198u);
    // The vertical scan lines all see the step between rows 149 and 150; the first, column
    // x - 2, is kept for every point.
    EXPECT_NEAR(record.Line.StartPoint.RealX, 99, 1e-9);
    EXPECT_NEAR(record.Line.StartPoint.RealY, 149.5, 1e-4);
    EXPECT_NEAR(record.Line.EndPoint.RealX, 296, 1e-9);
    EXPECT_NEAR(record.Line.EndPoint.RealY, 149.5, 1e-4);
    EXPECT_NEAR(record.Line.StartPoint.PixelX, 99, 1e-9);
    EXPECT_NEAR(record.Line.EndPoint.PixelY, 149.5, 1e-4);
    EXPECT_NEAR(record.Line.MaxDistance, 0, 1e-4);
    // The ends are 197 apart, yet Length stays 0: the tool leaves Length, MiddlePoint and MaxShift
    // unfilled, so code that reads the record cannot rely on them.
    EXPECT_EQ(record.Line.Length, 0);
    EXPECT_EQ(record.Line.MiddlePoint.RealX, 0);
    EXPECT_EQ(record.MaxShift, 0);
    EXPECT_TRUE(run.engine.Points.empty());
    EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}}));
}

TEST(LineTool, ShortOutlinesFailAndCurvesComeLargestFirst) {
    const View view = ViewOf();
    KzImageC24 frame;
    {
        // A long edge, and a disc over the region's top-left corner of which only a short
        // arc is drawn (its boundary, border pixels counted, is long enough).
        RenderInto(
            GrayScene(40, {Shape::Rectangle(At(view, 320, 240, 160, 200), 320, 80, 0, Colour::Gray(200)),
                           Shape::Disc(At(view, 320, 240, 60, 60), 16, Colour::Gray(200))}),
            view, frame, 320, 240);
        TRun run;
        tavro::BeepRecorder beeps;
        Prepare(run.engine, 2, frame, 60, 60, 260, 200);
        run.engine.RunTool();
        ASSERT_EQ(run.engine.RegressionLines.size(), 1u);
        // The rectangle is 80 high around row 200, so its top is at 160 in the scene. Sample i
        // lies at i + 0.5 there, which makes the edge 159.5 in pixel indices.
        EXPECT_NEAR(run.engine.RegressionLines[0].Line.StartPoint.RealY, 159.5, 1e-3);
        // The long edge comes first and succeeds; the short disc arc then fails with its own beep
        // and leaves the finished record in place.
        EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}, {700, 50}}));
    }
    {
        // A tilted edge (its outline holds more pixels) above a level one.
        RenderInto(
            GrayScene(40, {Shape::HalfPlane(At(view, 320, 240, 160, 100), 8 * kDeg, Colour::Gray(200)),
                           Shape::Rectangle(At(view, 320, 240, 160, 210), 320, 60, 0, Colour::Gray(200))}),
            view, frame, 320, 240);
        TRun run;
        tavro::BeepRecorder beeps;
        Prepare(run.engine, 2, frame, 40, 40, 280, 200);
        run.engine.RunTool();
        ASSERT_EQ(run.engine.RegressionLines.size(), 2u);
        const TImgLine& tilted = run.engine.RegressionLines[0].Line;
        const TImgLine& level = run.engine.RegressionLines[1].Line;
        // The identity calibration keeps the pixel axes, so an edge rising by 8 degrees in the
        // scene reads as -8 here.
        EXPECT_NEAR(std::atan2(tilted.EndPoint.RealY - tilted.StartPoint.RealY,
                               tilted.EndPoint.RealX - tilted.StartPoint.RealX) /
                        kDeg,
                    -8, 0.1); // rows grow downward
        EXPECT_NEAR(level.StartPoint.RealY, 179.5, 1e-3);
        EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}, {1000, 50}}));
    }
}

TEST(LineTool, TiltedEdgeWithinAMicrometre) {
    constexpr int w = 320, h = 240;
    const View view = ViewOf(0.01, {12.5, -3.25});
    const TCalibrate calibration = CalibrationOf(view, w, h);
    const double angle = 7 * kDeg;
    // A fractional position, so that the edge does not fall on the pixel grid.
    const Vec2 onEdge = At(view, w, h, 160.37, 120.21);
    KzImageC24 frame;
    RenderInto(GrayScene(30, {Shape::HalfPlane(onEdge, angle, Colour::Gray(220))}), view, frame, w, h,
               {1.0, 1.0, 3});
    TMeasure engine;
    engine.Calibration = const_cast<TCalibrate*>(&calibration);
    Prepare(engine, 2, frame, 40, 40, 280, 200);
    engine.RunTool();
    ASSERT_EQ(engine.RegressionLines.size(), 1u);
    const TImgLine& line = engine.RegressionLines[0].Line;
    // Distances of the ends from the true edge, in millimetres (table Y up).
    const auto offset = [&](const TImgPoint& p) {
        // Projects the vector from onEdge to p onto the edge's normal (-sin, cos), giving a signed
        // distance; at angle 0 it would be just the difference in Y.
        return (p.RealX - onEdge.x) * -std::sin(angle) + (p.RealY - onEdge.y) * std::cos(angle);
    };
    std::printf("7 deg edge: ends %.4f and %.4f px off\n", offset(line.StartPoint) / 0.01,
                offset(line.EndPoint) / 0.01);
    // 0.001 mm is one micrometre, or a tenth of a pixel at this scale.
    EXPECT_LT(std::fabs(offset(line.StartPoint)), 0.001);
    EXPECT_LT(std::fabs(offset(line.EndPoint)), 0.001);
}

TEST(LineTool, NoRegionGivesNothing) {
    KzImageC24 frame;
    RenderBlock(frame, 320, 240, 40, 0, 150, 320, 240, 200);
    TRun run;
    tavro::BeepRecorder beeps;
    // An old record, to show that a region without area still clears the results, though it gives
    // no beep of either kind.
    run.engine.RegressionLines.resize(1);
    Prepare(run.engine, 2, frame, 100, 100, 100, 100);
    run.engine.RunTool();
    EXPECT_TRUE(run.engine.RegressionLines.empty());
    EXPECT_TRUE(beeps.Beeps().empty());
}

namespace {

// A bright disc of r 100 px at (320, 240) on a 640 x 480 frame of 0.01 mm per pixel.
struct TDiscFrame {
    static constexpr int w = 640, h = 480;
    // Must stay declared before calibration and frame, since members are initialised in this order
    // and both are built from it.
    View view = ViewOf(0.01, {3, 2});
    TCalibrate calibration = CalibrationOf(view, w, h);
    KzImageC24 frame;
    // Centres and radii are given in pixels; the factor 0.01 turns a radius of 100 into 1 mm.
    explicit TDiscFrame(std::vector<std::pair<Vec2, double>> discs = {{{320, 240}, 100}}) {
        std::vector<Shape> shapes;
        for (const auto& [c, r] : discs)
            shapes.push_back(Shape::Disc(At(view, w, h, c.x, c.y), r * 0.01, Colour::Gray(210)));
        RenderInto(GrayScene(35, shapes), view, frame, w, h, {0.8, 1.0, 5});
    }
};

// Angle in degrees of the real direction (x, y), in [0, 360).
double Degrees(double x, double y) {
    // atan2 returns -180 to 180, so negative angles move up a turn: (80, -60) gives -36.87 and
    // becomes 323.13.
    const double a = std::atan2(y, x) / kDeg;
    return a < 0 ? a + 360 : a;
}

} // namespace

TEST(ArcTool, VisiblePartOfADisc) {
    TDiscFrame disc;
    const Vec2 centre = At(disc.view, disc.w, disc.h, 320, 240);
    const struct {
        int x1, y1, x2, y2;
        double start, end; // real directions of the visible part, degrees
    } cases[] = {
        // Top right: from the right border cut (y = 230) up to the left border cut (x = 330).
        {330, 100, 460, 230, Degrees(std::sqrt(100 * 100 - 10.0 * 10), 10),
         Degrees(10, std::sqrt(100 * 100 - 10.0 * 10))},
        // Across the direction 0: the walks run.
        {400, 180, 440, 300, Degrees(80, -60), Degrees(80, 60)},
    };
    for (const auto& c : cases) {
        TMeasure engine;
        engine.Calibration = &disc.calibration;
        tavro::BeepRecorder beeps;
        Prepare(engine, 3, disc.frame, c.x1, c.y1, c.x2, c.y2);
        engine.RunTool();
        ASSERT_EQ(engine.Arcs.size(), 1u) << c.x1;
        const TImgArc& arc = engine.Arcs[0];
        // The first case gives 84.26 - 5.74 = 78.52 degrees. The second crosses direction 0, so
        // 36.87 - 323.13 = -286.26 needs a full turn added and becomes 73.74.
        double sweep = c.end - c.start;
        if (sweep <= 0) sweep += 360;
        std::printf(
            "arc in (%d, %d)-(%d, %d): start %.3f (%.3f), end %.3f (%.3f), sweep %.3f (%.3f) deg; centre "
            "(%.3f, %.3f) px off, radius %.3f px off\n",
            c.x1, c.y1, c.x2, c.y2, arc.FirstPointAngle, c.start, arc.SecondPointAngle, c.end, arc.ArcAngle,
            sweep, (arc.Center.RealX - centre.x) / 0.01, (arc.Center.RealY - centre.y) / 0.01,
            arc.PixelRadius - 100);
        EXPECT_NEAR(arc.FirstPointAngle, c.start, 2.0);
        EXPECT_NEAR(arc.SecondPointAngle, c.end, 2.0);
        EXPECT_NEAR(arc.ArcAngle, sweep, 4.0);
        EXPECT_NEAR(arc.Center.RealX, centre.x, 0.015);
        EXPECT_NEAR(arc.Center.RealY, centre.y, 0.015);
        EXPECT_NEAR(arc.Radius, 1.0, 0.015);
        EXPECT_NEAR(arc.PixelRadius, 100, 1.5);
        const TImgPoint &s = arc.ArcPoints[0], &e = arc.ArcPoints[1], &m = arc.ArcPoints[2];
        // Going from the start over the third point to the end must turn the way angles grow, or
        // the record would describe the other part of the circle.
        EXPECT_FALSE(TMeasure::CrossProductNegative(m.RealX - s.RealX, m.RealY - s.RealY, e.RealX - s.RealX,
                                                    e.RealY - s.RealY));
        // The three points lie on the fitted circle itself to 1e-9, much closer than the fit
        // matches the disc.
        for (const TImgPoint* p : {&s, &e, &m})
            EXPECT_NEAR(std::hypot(p->RealX - arc.Center.RealX, p->RealY - arc.Center.RealY), arc.Radius,
                        1e-9);
        EXPECT_NEAR(arc.ArcLength, arc.ArcAngle * kDeg * arc.Radius, 1e-6);
        EXPECT_TRUE(engine.Points.empty());
        // A single arc gives two beeps, where the line tool gives one per line.
        EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}, {1000, 50}}));
    }
}

TEST(ArcTool, FitModesTwoDiscsAndShortCurves) {
    TDiscFrame two({{{200, 240}, 100}, {{470, 240}, 60}});
    // Modes 1 and 3 both fit the discs, while mode 0 yields neither arcs nor beeps.
    for (const std::uint8_t mode : {1, 3, 0}) {
        TMeasure engine;
        engine.Calibration = &two.calibration;
        engine.NoiseFilterMode = mode;
        tavro::BeepRecorder beeps;
        Prepare(engine, 3, two.frame, 20, 20, 620, 460);
        engine.RunTool();
        if (mode == 0) {
            EXPECT_TRUE(engine.Arcs.empty());
            EXPECT_TRUE(beeps.Beeps().empty());
            continue;
        }
        ASSERT_EQ(engine.Arcs.size(), 2u) << int(mode);
        // Both discs lie wholly inside the region, so the tolerance can be much tighter than for
        // the partial arcs above; the larger one comes first.
        EXPECT_NEAR(engine.Arcs[0].PixelRadius, 100, 0.2) << int(mode);
        EXPECT_NEAR(engine.Arcs[1].PixelRadius, 60, 0.2);
        EXPECT_NEAR(engine.Arcs[0].ArcAngle, 360, 2.0); // a whole circle
        EXPECT_EQ(beeps.Beeps().size(), 4u);
    }

    // Discs over two corners of the region: only short arcs are drawn, the first of them ends
    // the examination.
    KzImageC24 frame;
    const View view = ViewOf();
    RenderInto(GrayScene(35, {Shape::Disc(At(view, 320, 240, 60, 60), 16, Colour::Gray(210)),
                              Shape::Disc(At(view, 320, 240, 260, 200), 15, Colour::Gray(210))}),
               view, frame, 320, 240);
    TMeasure engine;
    const TCalibrate identity = IdentityCalibration();
    engine.Calibration = const_cast<TCalibrate*>(&identity);
    Prepare(engine, 3, frame, 60, 60, 260, 200);
    std::vector<TBoundaryCurve> curves;
    // Looked up separately before the run, to prove that two curves exist and that the first is
    // short. Otherwise the empty result below could just mean that nothing was found.
    engine.FindBoundaryCurves(curves);
    ASSERT_EQ(curves.size(), 2u);
    ASSERT_LE(curves[0].tracedCount, 50u);
    tavro::BeepRecorder beeps;
    engine.RunTool();
    EXPECT_TRUE(engine.Arcs.empty());
    // Unlike the line tool, which beeps 700 for a short outline, the arc tool stops silently.
    EXPECT_TRUE(beeps.Beeps().empty());
}
