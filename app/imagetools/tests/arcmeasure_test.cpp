/*
 * Exercises the arc tool through its mouse, search and drawing calls, on a simulated camera and a
 * recording canvas. The geometry tests set angles, circles or edge points by hand and check one
 * step at a time; the mouse tests click an outline first and then press, hover and drag on it. The
 * rendered-image test goes from clicked anchors to the fitted arc and compares it with the known
 * disc. Pixel Y grows downwards and stage Y upwards, which the expected angles depend on.
 */
#include "arcmeasure.h"

#include "services.h"
#include "tooltest.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using tooltest::Click;
namespace sim = tavro::sim;

constexpr int kLeft = 0, kRight = 1;
// This pi is short by about 5e-8, which the 1e-6 tolerances absorb; the checks at 1e-12 use M_PI
// instead.
constexpr double kDeg = 3.1415926 / 180;

struct ArcTool : ::testing::Test {
    tooltest::Camera camera{400, 300, 0.5};
    JxArcMeasure tool;
    ArcTool() { tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor); }

    void Outline(std::initializer_list<std::pair<int, int>> anchors) {
        tool.Reset();
        for (auto [x, y] : anchors)
            Click(tool, x, y);
    }
    // The lower half of the circle of r 50 about (200, 150): from 180 degrees down to 0.
    void Standard() { Outline({{250, 150}, {200, 200}, {150, 150}}); }
};

// The expected sweep runs down from start to end through the middle angle, crossing 0 where
// needed: 350, 10, 30 becomes 30 down to 350, an extent of 40, while 10, 350, 30 goes the long way
// round, 340. With two equal angles, code 0 keeps first and last as they are, and the extent is
// their plain difference, 20.
TEST_F(ArcTool, AngleOrderAndOutlineAngles) {
    struct Case {
        double first, mid, last;
        int code;
        double start, end, extent;
    } cases[] = {
        {10, 60, 120, 1, 120, 10, 110}, {350, 10, 30, 5, 30, 350, 40}, {30, 10, 350, 2, 30, 350, 40},
        {120, 60, 10, 6, 120, 10, 110}, {10, 350, 30, 3, 10, 30, 340}, {30, 10, 60, 2, 30, 60, 330},
        {10, 10, 30, 0, 10, 30, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JxArcMeasure::ClassifyAngleOrder(c.first * kDeg, c.mid * kDeg, c.last * kDeg), c.code)
            << c.first;
        std::vector<TImgPoint> three;
        for (double a : {c.first, c.mid, c.last}) {
            three.emplace_back();
            three.back().PixelX = 100 + 50 * std::cos(a * kDeg);
            three.back().PixelY = 100 + 50 * std::sin(a * kDeg);
        }
        tool.ComputeOutlineAngles(three, 100, 100);
        EXPECT_NEAR(tool.outlineArc.FirstPointAngle, c.start * kDeg, 1e-6) << c.first;
        EXPECT_NEAR(tool.outlineArc.SecondPointAngle, c.end * kDeg, 1e-6) << c.first;
        EXPECT_NEAR(tool.outlineArc.ArcAngle, c.extent * kDeg, 1e-6) << c.first;
        EXPECT_NEAR(tool.midAngle, c.mid * kDeg, 1e-6) << c.first;
    }

    // The middle point: index 1 of four, 2 of five; the caller's points stay as they were.
    for (std::size_t n : {4u, 5u}) {
        std::vector<TImgPoint> points;
        for (std::size_t i = 0; i < n; ++i)
            points.push_back(camera.Point(200 + 50 * std::cos(i * 0.3), 150 + 50 * std::sin(i * 0.3)));
        const std::vector<TImgPoint> kept = points;
        TImgArc arc;
        ASSERT_TRUE(tool.FitArc(points, arc));
        // ArcPoints is not in path order: index 1 takes the last point and index 2 the middle one.
        // The radius is in stage units, 50 pixels at 0.5 each.
        EXPECT_EQ(arc.ArcPoints[2].RealX, points[n == 4 ? 1 : 2].RealX);
        EXPECT_EQ(arc.ArcPoints[1].RealX, points[n - 1].RealX);
        EXPECT_EQ(points[0].RealX, kept[0].RealX);
        EXPECT_NEAR(arc.Radius, 25, 1e-9);
    }
    TImgArc arc;
    arc.Radius = 3;
    // No circle passes through three points on one line; the fit must fail and leave the caller's
    // radius alone.
    EXPECT_FALSE(tool.FitArc({camera.Point(0, 0), camera.Point(1, 1), camera.Point(2, 2)}, arc));
    EXPECT_EQ(arc.Radius, 3);

    // Sweeps the normalisation leaves open are never hit.
    EXPECT_FALSE(JxArcMeasure::AngleInSweep(1, 0.5, 1, 1));
    EXPECT_FALSE(JxArcMeasure::AngleInSweep(2, 2.5, 1, 1.5));
    EXPECT_TRUE(JxArcMeasure::AngleInSweep(2, 1.5, 1, 1.5));
    EXPECT_TRUE(JxArcMeasure::AngleInSweep(0.5, 0.1, 6, 6.1));
}

TEST_F(ArcTool, PressesCursorsAndDrags) {
    Standard();
    EXPECT_TRUE(tool.releaseMarks[1]);
    EXPECT_NEAR(tool.outlineArc.FirstPointAngle, 3.1415926, 1e-6);
    EXPECT_NEAR(tool.outlineArc.SecondPointAngle, 0, 1e-6);

    // (246, 148) misses twice: its squared distance to the first anchor is 16 + 4 = 20, not below
    // 20, and it lies 46.04 from the centre, just over 3 from the inner edge at 43. (200, 210) and
    // (200, 190) are exactly 3 from the edges at 57 and 43. (200, 90) is as near to the outer
    // circle, but on the half that the arc does not cover.
    struct Press {
        int x, y, handle;
    } presses[] = {{246, 148, 0}, {247, 153, 1}, {200, 210, 4}, {200, 90, 0}, {200, 196, 2}, {200, 190, 5}};
    for (const Press& p : presses) {
        tool.MouseDown(p.x, p.y, kLeft);
        EXPECT_EQ(tool.grabbedHandle, p.handle) << p.x << "," << p.y;
        tool.MouseUp(p.x, p.y, kLeft);
    }
    EXPECT_TRUE(tool.searchOutward); // the inner edge was grabbed last

    // The sizing cursor follows the radial direction on screen: (240, 190) lies down and right of
    // the centre, hence NWSE. (200, 93) is on the outer circle but outside the sweep.
    struct Hover {
        int x, y;
        TCursor cursor;
    } hovers[] = {{257, 150, crSizeWE},   {240, 190, crSizeNWSE}, {200, 207, crSizeNS},
                  {160, 190, crSizeNESW}, {200, 93, crDefault},   {251, 151, crCross}};
    for (const Hover& h : hovers) {
        tool.MouseMove(h.x, h.y);
        EXPECT_EQ(camera.cursor, h.cursor) << h.x << "," << h.y;
    }

    tool.MouseDown(200, 207, kLeft);
    // The press was 57 from the centre with width 7. At distance 10 the width would be 7 + 10 - 57
    // = -40, so the minimum of 6 holds.
    tool.MouseMove(200, 160);
    EXPECT_EQ(tool.outerWidth, 6.0);
    // Far out the width stops at 56, which is 6 more than the radius.
    tool.MouseMove(200, 295);
    EXPECT_EQ(tool.outerWidth, 56.0);
    EXPECT_TRUE(tool.moveMarks[5]);
    tool.MouseUp(200, 295, kLeft);
    EXPECT_TRUE(tool.releaseMarks[5]);
    EXPECT_FALSE(tool.searchOutward);

    // The third anchor follows past the left border at its grab offset.
    tool.MouseDown(151, 151, kLeft);
    EXPECT_EQ(tool.grabbedHandle, 3);
    tool.MouseMove(-50, 151);
    EXPECT_EQ(tool.anchors[2].PixelX, 1);
    EXPECT_TRUE(tool.moveMarks[4]);
    tool.MouseUp(-50, 151, kLeft);

    // The inner edge of an arc of r 10 px ends at r - 8.
    Outline({{210, 150}, {200, 160}, {190, 150}});
    // The press at distance 3 is on the inner edge, 10 - 7. Dragged far outwards the width would
    // stop at the minimum of 6, but the cap r - 8 = 2 is applied after it.
    tool.MouseDown(200, 153, kLeft);
    ASSERT_EQ(tool.grabbedHandle, 5);
    tool.MouseMove(200, 250);
    EXPECT_EQ(tool.innerWidth, 2.0);
}

TEST_F(ArcTool, ScanLinesFollowTheSweep) {
    tool.outlineArc.Center.PixelX = 200;
    tool.outlineArc.Center.PixelY = 150;
    tool.outlineArc.PixelRadius = 40;
    tool.outlineArc.FirstPointAngle = 30 * kDeg;
    tool.outlineArc.SecondPointAngle = 330 * kDeg;
    const auto lines = tool.LayScanLines();
    // The sweep from 30 down to 330 is 60 degrees. Lines every 5 degrees from 30 to -25 make 12;
    // the end angle itself gets none.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_NEAR(std::atan2(lines.front().outerY - 150, lines.front().outerX - 200), 30 * kDeg, 1e-9);
    EXPECT_NEAR(std::atan2(lines.back().outerY - 150, lines.back().outerX - 200), -25 * kDeg, 1e-9);
    EXPECT_NEAR(lines.front().outerX - lines.front().innerX, 14 * std::cos(30 * kDeg), 1e-9);

    tool.outlineArc.SecondPointAngle = tool.outlineArc.FirstPointAngle;
    EXPECT_TRUE(tool.LayScanLines().empty());
    EXPECT_FALSE(tool.SearchEdges());
    // Four degrees are less than one step, so just the line at the start angle is laid, and the
    // search has to fail.
    tool.outlineArc.SecondPointAngle = 26 * kDeg;
    EXPECT_EQ(tool.LayScanLines().size(), 1u);
    EXPECT_FALSE(tool.SearchEdges());
}

TEST_F(ArcTool, BandFilterKeepsSevenPixelsAndDropsMore) {
    tool.resultArc.Center.PixelX = 200;
    tool.resultArc.Center.PixelY = 150;
    tool.resultArc.PixelRadius = 40;
    // The distances from the centre are 47, 47.5 and 40 against a radius of 40, so the middle
    // point is 7.5 off and is dropped.
    tool.edgePoints = {camera.Point(247, 150), camera.Point(200, 197.5), camera.Point(160, 150)};
    tool.KeepNearArc();
    ASSERT_EQ(tool.fitPoints.size(), 2u);
    EXPECT_EQ(tool.fitPoints[0].PixelX, 247);
    EXPECT_EQ(tool.fitPoints[1].PixelX, 160);
}

// A dark disc of radius r px about the table point under pixel (cx, cy).
sim::Scene Disc(const tooltest::Camera& camera, double cx, double cy, double r) {
    sim::Scene scene;
    scene.background = sim::Colour::Gray(190);
    scene.shapes.push_back(
        sim::Shape::Disc(camera.Table(cx, cy), r * camera.scene.mmPerPixel, sim::Colour::Gray(60)));
    return scene;
}

TEST(ArcToolOnImages, MeasuresRenderedArcs) {
    // A 30-degree arc of seven points turns every hundredth of a pixel of its edge points into a
    // tenth of a pixel of centre and radius: the oblique scan lines must find the contour itself.
    struct Case {
        const char* name;
        double mm, cx, cy;
        double first, mid, last; // anchor angles on screen, degrees
        double tolerancePx, toleranceDeg;
    } cases[] = {{"90 degrees of r 1 mm across 0", 0.01, 0, 0, -45, 0, 45, 0.2, 0.1},
                 {"30 degrees of r 0.2 mm at (300, 250)", 0.002, 300, 250, 60, 75, 90, 0.2, 0.1}};
    for (const Case& c : cases) {
        tooltest::Camera camera(400, 300, c.mm, {c.cx, c.cy});
        JxArcMeasure tool;
        tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor);
        // The disc's centre is off the pixel grid and the anchors are rounded to whole pixels, so
        // the clicked outline alone does not already give the exact circle.
        camera.Render(Disc(camera, 200.4, 150.3, 100), {1.0, 0, 1});
        for (double a : {c.first, c.mid, c.last})
            Click(tool, static_cast<int>(std::lround(200.4 + 100 * std::cos(a * kDeg))),
                  static_cast<int>(std::lround(150.3 + 100 * std::sin(a * kDeg))));
        ASSERT_TRUE(tool.SearchEdges()) << c.name;
        const sim::Vec2 centre = camera.Table(200.4, 150.3);
        const TImgArc& arc = tool.resultArc;
        // Errors are divided by the pixel size, so tolerances in pixels serve both scales.
        const double ex = (arc.Center.RealX - centre.x) / c.mm, ey = (arc.Center.RealY - centre.y) / c.mm;
        const double er = (arc.Radius - 100 * c.mm) / c.mm;
        // The measured arc runs up from the last fitted point's angle to the first one's (stage, Y up).
        auto angleOf = [&](const TImgPoint& p) {
            const double a = std::atan2(p.RealY - centre.y, p.RealX - centre.x) * 180 / M_PI;
            return a < 0 ? a + 360 : a;
        };
        const double es = arc.FirstPointAngle - angleOf(tool.fitPoints.front());
        const double ee = arc.SecondPointAngle - angleOf(tool.fitPoints.back());
        std::printf(
            "%s: centre off (%.4f, %.4f) px, radius off %.4f px, angles off %.4f, %.4f deg, sweep %.2f deg\n",
            c.name, ex, ey, er, es, ee, arc.ArcAngle);
        EXPECT_LT(std::hypot(ex, ey), c.tolerancePx) << c.name;
        EXPECT_LT(std::fabs(er), c.tolerancePx) << c.name;
        EXPECT_LT(std::fabs(es), c.toleranceDeg) << c.name;
        EXPECT_LT(std::fabs(ee), c.toleranceDeg) << c.name;
        EXPECT_NEAR(arc.ArcLength, arc.ArcAngle * arc.Radius * M_PI / 180, 1e-12);
        // outlineArc holds its angles in radians, the result in degrees.
        EXPECT_NEAR(arc.FirstPointAngle, tool.outlineArc.SecondPointAngle * 180 / M_PI, 1e-12);
        // Equal counts mean that no edge point was discarded before the fit.
        EXPECT_EQ(tool.fitPoints.size(), tool.edgePoints.size());
    }
}

TEST_F(ArcTool, MeasuringAndStartingAgain) {
    sim::Scene flat;
    flat.background = sim::Colour::Gray(100);
    camera.Render(flat);
    Standard();
    tavro::BeepRecorder beeps;
    // A uniform frame has no edge, so the release fails with the low beep. The count drops to 0
    // while the three anchors stay, as the red band of mark 7 needs them.
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{700, 50}}));
    EXPECT_TRUE(tool.releaseMarks[7]);
    EXPECT_EQ(tool.anchorCount, 0);
    EXPECT_EQ(tool.anchors.size(), 3u);

    // A right click after a measurement does nothing.
    EXPECT_FALSE(Click(tool, 10, 10, kRight));
    EXPECT_EQ(tool.anchors.size(), 3u);

    // A left press starts a new arc whatever the screen cursor shows.
    tool.outerWidth = 20;
    camera.cursor = crCross;
    Click(tool, 30, 40);
    EXPECT_EQ(tool.anchorCount, 1);
    ASSERT_EQ(tool.anchors.size(), 1u);
    EXPECT_EQ(tool.anchors[0].PixelX, 30);
    EXPECT_EQ(tool.outerWidth, 7.0);
    EXPECT_FALSE(tool.measured);
}

TEST_F(ArcTool, DrawsBandArrowAndResult) {
    tool.anchors = {camera.Point(250, 150), camera.Point(200, 100), camera.Point(150, 150)};
    tool.anchorCount = 3;
    tool.outlineArc.Center = camera.Point(200.25, 150.75);
    tool.outlineArc.Radius = 25.25; // 50.5 px
    tool.outlineArc.FirstPointAngle = 0;
    tool.outlineArc.SecondPointAngle = 3.1415926;
    tool.cursorPoint = camera.Point(250.75, 150.75);
    tool.releaseMarks[1] = true;
    TRecordingCanvas canvas(400, 300);
    tool.Draw(canvas);
    const auto arcs = canvas.CallsOf("Arc");
    ASSERT_EQ(arcs.size(), 3u);
    // Radius 50.5 gives x bounds 149.75 and 250.75, rounded to 150 and 251. The dashed arcs have
    // radii 57.5 and 43.5; their boxes are rounded too, but their end points are cut: 257.75
    // becomes 257.
    EXPECT_EQ(arcs[0].Args, (std::vector<int>{150, 100, 251, 201, 251, 151, 150, 151}));
    EXPECT_EQ(arcs[1].Args, (std::vector<int>{143, 93, 258, 208, 257, 150, 142, 150}));
    EXPECT_EQ(arcs[2].Args, (std::vector<int>{157, 107, 244, 194, 243, 150, 156, 150}));
    EXPECT_EQ(arcs[0].Pen.Style, psSolid);
    EXPECT_EQ(arcs[1].Pen.Style, psDash);
    const auto lines = canvas.CallsOf("LineTo");
    ASSERT_GE(lines.size(), 5u);
    // The first two lines close the band's ends at the inner edge, 43.5 either side of the centre,
    // cut to 243 and 156.
    EXPECT_EQ(lines[0].Args, (std::vector<int>{243, 150}));
    EXPECT_EQ(lines[1].Args, (std::vector<int>{156, 150}));
    EXPECT_NEAR(tool.arrowCentreX, 257.75, 1e-9);
    EXPECT_NEAR(tool.arrowCentreY, 150.75, 1e-9);
    EXPECT_LT(lines[2].Args[0], 257); // the shaft points left, to the centre
    EXPECT_EQ(lines[2].Pen.Color, clRed);
    const auto squares = canvas.CallsOf("Rectangle");
    ASSERT_EQ(squares.size(), 3u);
    EXPECT_EQ(squares[0].Args, (std::vector<int>{246, 154, 254, 146}));

    // The outline follows a stage move.
    camera.MoveStage({5, 10});
    canvas.ClearCalls();
    tool.Draw(canvas);
    // At 0.5 mm per pixel the move of (5, 10) is 10 and 20 pixels: the picture goes left by 10 and
    // down by 20.
    EXPECT_EQ(canvas.CallsOf("Arc")[0].Args, (std::vector<int>{140, 120, 241, 221, 241, 171, 140, 171}));
    camera.MoveStage({0, 0});

    // A measured arc from 30 to 90 degrees (stage, Y up) in 3-pixel steps, then its crosses.
    tool.ClearMarks();
    tool.releaseMarks[6] = true;
    TImgArc& arc = tool.resultArc;
    arc.Center = camera.Point(200, 150);
    arc.Radius = 50; // 100 px: steps of 0.03 rad
    arc.FirstPointAngle = 30;
    arc.SecondPointAngle = 90;
    arc.ArcAngle = 60;
    arc.ArcPoints = {camera.Point(250, 100), camera.Point(200, 50), camera.Point(230, 70)};
    canvas.ClearCalls();
    tool.Draw(canvas);
    std::size_t aqua = 0;
    for (const TCanvasCall& call : canvas.CallsOf("LineTo"))
        aqua += call.Pen.Color == clAqua;
    EXPECT_EQ(aqua, 35u); // 34 steps below 60 degrees and the closing segment
    // The polyline starts at 30 degrees: 200 + 86.6 rounds to 287, and Y is 150 - 50 = 100 because
    // stage Y points up.
    EXPECT_EQ(canvas.Calls().front().Args, (std::vector<int>{287, 100}));
    EXPECT_EQ(canvas.CallsOf("LineTo").back().Pen.Color, clRed);

    // A nearly straight edge fits a huge arc: its polyline keeps to 4,096 steps.
    arc.Radius = 5e6;
    arc.ArcAngle = 10;
    arc.SecondPointAngle = 40;
    canvas.ClearCalls();
    tool.Draw(canvas);
    // The 1 is the closing segment, and the 6 leaves room for two lines per cross at three
    // ArcPoints.
    EXPECT_LE(canvas.CallsOf("LineTo").size(), 4096u + 1 + 6);
}

} // namespace
