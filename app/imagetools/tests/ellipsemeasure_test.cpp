/*
 * Drives the ellipse tool the way a user would and reads its state back. A fixture attaches the
 * tool to a simulated camera's frame, view, calibration and cursor. Five left clicks give the
 * anchors, an outline is fitted through them, and a right release searches the band around it and
 * fits the result. The marks behind Request(n) record which picture Draw should paint, so tests
 * read them after an action or set them before drawing. The search works on the current frame, so
 * a scene is rendered before the release.
 */
#include "ellipsemeasure.h"

#include "services.h"
#include "tooltest.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using tooltest::Click;
namespace sim = tavro::sim;

constexpr int kLeft = 0, kRight = 1;

// Points of an ellipse about (cx, cy) with semi-axes a, b, its a axis at theta (radians).
std::vector<std::pair<double, double>> OnEllipse(double cx, double cy, double a, double b, double theta,
                                                 int count) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < count; ++i) {
        // Dividing by count stops the last point short of the first, so no point is doubled. Point
        // 0 is the + end of the a axis: for r 50 about (200, 150) and five points it is (250,
        // 150), and point 1, at 72 degrees, is (215.45, 197.55).
        const double t = 2 * M_PI * i / count;
        const double u = a * std::cos(t), v = b * std::sin(t);
        points.emplace_back(cx + u * std::cos(theta) - v * std::sin(theta),
                            cy + u * std::sin(theta) + v * std::cos(theta));
    }
    return points;
}

struct EllipseTool : ::testing::Test {
    // Declared ahead of the tool, which receives pointers into it: members are destroyed in
    // reverse order, so the camera outlives the tool. The scale is 0.5 mm per pixel.
    tooltest::Camera camera{400, 300, 0.5};
    JxEllipseMeasure tool;
    EllipseTool() { tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor); }

    std::vector<TImgPoint> Pixels(const std::vector<std::pair<double, double>>& xy) {
        std::vector<TImgPoint> points;
        for (auto [x, y] : xy)
            points.push_back(camera.Point(x, y));
        return points;
    }
    // Starts a fresh run, then clicks on whole pixels, so the outline comes close to the given
    // ellipse without equalling it: (215.45, 197.55) is clicked at (215, 198).
    void Place(const std::vector<std::pair<double, double>>& xy) {
        tool.MouseDown(0, 0, 2);
        tool.Reset();
        for (auto [x, y] : xy)
            Click(tool, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    // Five anchors on the circle of r 50 about (200, 150): the outline is that circle.
    void Circle() { Place(OnEllipse(200, 150, 50, 50, 0, 5)); }
};

// Five points settle a conic, so exact input must give the ellipse back. With the a axis at 60
// degrees the result is 40, 60 at -30 degrees: the same ellipse described from its other axis. At
// 30 degrees the axes keep their order.
TEST_F(EllipseTool, PixelFitsOfFiveAnchors) {
    struct Case {
        double a, b, theta, expectA, expectB, expectTheta;
    } cases[] = {
        {50, 50, 0, 50, 50, 0}, {60, 40, M_PI / 6, 60, 40, M_PI / 6}, {60, 40, M_PI / 3, 40, 60, -M_PI / 6}};
    for (const Case& c : cases) {
        std::vector<TImgPoint> points = Pixels(OnEllipse(200, 150, c.a, c.b, c.theta, 5));
        TImgEllipse e;
        ASSERT_TRUE(tool.FitConicPixel(points, e)) << c.theta;
        EXPECT_NEAR(e.Angle, c.expectTheta, 1e-6);
        EXPECT_NEAR(e.PixelMA, c.expectA, 1e-6);
        EXPECT_NEAR(e.PixelMB, c.expectB, 1e-6);
        // The absolute value makes the order of the axes irrelevant: sqrt(3600 - 1600) = 44.72 for
        // both 60 x 40 cases.
        EXPECT_NEAR(e.PixelFocalDistance, std::sqrt(std::fabs(c.a * c.a - c.b * c.b)), 1e-6);
        EXPECT_NEAR(e.Center.PixelX, 200, 1e-6);
        EXPECT_NEAR(e.Center.RealY, camera.Point(200, 150).RealY, 1e-6);
        EXPECT_NEAR(e.MA, c.expectA * 0.5, 1e-6);
    }
    // Points on one line fit no ellipse, and four points leave one of the conic's five unknowns
    // open, so both must be refused.
    std::vector<TImgPoint> line = Pixels({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    TImgEllipse e;
    EXPECT_FALSE(tool.FitConicPixel(line, e));
    std::vector<TImgPoint> four = Pixels(OnEllipse(200, 150, 60, 40, 0, 4));
    EXPECT_FALSE(tool.FitConicPixel(four, e));
}

// At (150, 100) the coordinates are hundreds of times the semi-axes, so sums of raw squares and
// products lose digits that a tolerance of 1e-9 needs. The 0.5 x 0.45 case is nearly a circle,
// which leaves its angle weakly determined.
TEST_F(EllipseTool, StageFitsAnywhereAtAnySize) {
    struct Case {
        double cx, cy, a, b, theta;
    } cases[] = {{150, 100, 0.5, 0.3, M_PI / 6}, {150, 100, 0.5, 0.45, M_PI / 6}, {0, 0, 2, 1, 0.3}};
    for (const Case& c : cases) {
        std::vector<TImgPoint> points = tooltest::StagePoints({});
        for (auto [x, y] : OnEllipse(c.cx, c.cy, c.a, c.b, c.theta, 12))
            points.push_back(tooltest::StagePoints({{x, y}})[0]);
        TImgEllipse e;
        ASSERT_TRUE(tool.FitConicStage(points, e)) << c.a << "x" << c.b;
        EXPECT_NEAR(e.Center.RealX, c.cx, 1e-9);
        EXPECT_NEAR(e.Center.RealY, c.cy, 1e-9);
        EXPECT_NEAR(e.MA, c.a, 1e-9);
        EXPECT_NEAR(e.MB, c.b, 1e-9);
        EXPECT_NEAR(e.Angle, c.theta, 1e-9);
        EXPECT_NEAR(e.Area, 3.1415926535 * c.a * c.b, 1e-9);
        // Axis ends turned by the angle: + and - end of the a axis, then of the b axis.
        const double ends[4][2] = {{c.a, 0}, {-c.a, 0}, {0, c.b}, {0, -c.b}};
        for (int i = 0; i < 4; ++i) {
            const double u = ends[i][0], v = ends[i][1];
            EXPECT_NEAR(e.AxisPoints[i].RealX, c.cx + u * std::cos(c.theta) - v * std::sin(c.theta), 1e-9)
                << i;
            EXPECT_NEAR(e.AxisPoints[i].RealY, c.cy + u * std::sin(c.theta) + v * std::cos(c.theta), 1e-9)
                << i;
        }
        // FitCenter is the centre in axes turned by the angle, not a table point: for (150, 100)
        // at 30 degrees its X is 129.904 + 50 = 179.904.
        EXPECT_NEAR(e.FitCenter.RealX, c.cx * std::cos(c.theta) + c.cy * std::sin(c.theta), 1e-9);
    }
}

// Handle 1 is anchor 0, 6 the outer band edge and 7 the inner one. An anchor wins over an edge
// that is also in reach: (254, 150) is 4 from anchor 0 and 3 from the outer edge at r 57, and
// grabs handle 1.
TEST_F(EllipseTool, PressesDragsAndCursors) {
    Circle();
    ASSERT_TRUE(tool.outlineValid);
    EXPECT_TRUE(tool.Request(1));
    tool.MouseDown(254, 150, kLeft); // squared distance 16 from anchor 0
    EXPECT_EQ(tool.grabbedHandle, 1);
    tool.MouseUp(254, 150, kLeft);
    EXPECT_TRUE(tool.Request(4));
    tool.MouseDown(254, 152, kLeft); // 20: not the anchor, but within 8 of the outer edge
    EXPECT_EQ(tool.grabbedHandle, 6);
    tool.MouseUp(254, 152, kLeft);

    tool.MouseDown(257, 160, kLeft);
    ASSERT_EQ(tool.grabbedHandle, 6);
    // This point lies inside the outline, so the outer width stops at its least value, 6. The next
    // move goes 195 from the centre, where it stops at the smaller semi-axis plus 6, about 56.
    tool.MouseMove(220, 150);
    EXPECT_EQ(tool.outerWidth, 6.0);
    EXPECT_TRUE(tool.Request(15));
    tool.MouseMove(395, 150);
    EXPECT_NEAR(tool.outerWidth, std::min(tool.outline.PixelMA, tool.outline.PixelMB) + 6, 1e-9);
    tool.MouseUp(395, 150, kLeft);
    EXPECT_TRUE(tool.Request(5));

    tool.MouseDown(200, 107, kLeft); // inner edge at r 43
    ASSERT_EQ(tool.grabbedHandle, 7);
    EXPECT_TRUE(tool.sideFlag);
    tool.MouseMove(200, 100);
    EXPECT_EQ(tool.innerWidth, 8.0);
    tool.MouseUp(200, 100, kLeft);
    EXPECT_TRUE(tool.Request(3));

    Circle();
    tool.MouseDown(250, 150, kLeft);
    tool.MouseMove(255, 152);
    EXPECT_EQ(tool.anchors[0].PixelX, 255);
    EXPECT_TRUE(tool.Request(14));
    tool.MouseMove(-10, 150);
    EXPECT_EQ(tool.anchors[0].PixelX, 2);
    tool.MouseUp(-10, 150, kLeft);

    Circle();
    // The cursor shows the way the edge can be dragged: at (257, 150) the outer edge runs upright
    // and moves sideways, at (200, 207) it runs level and moves up and down. (252, 151) has
    // squared distance 5 from anchor 0, so the handle's cross appears.
    struct Hover {
        int x, y;
        TCursor cursor;
    } hovers[] = {{257, 150, crSizeWE}, {200, 207, crSizeNS}, {252, 151, crCross}, {200, 150, crDefault}};
    for (const Hover& h : hovers) {
        tool.MouseMove(h.x, h.y);
        EXPECT_EQ(camera.cursor, h.cursor) << h.x << "," << h.y;
    }

    // A right press while a placing left press is held starts over.
    Place({{10, 10}, {20, 30}});
    camera.cursor = crDefault;
    tool.MouseDown(40, 40, kLeft);
    tool.MouseDown(40, 40, kRight);
    EXPECT_EQ(tool.anchorCount, 0);
    EXPECT_TRUE(tool.anchors.empty());
}

// The candidates are 50, 108 and 107 from the centre of a circle of r 100. The one far inside
// stays, the one 7 outside stays and the one 8 outside goes.
TEST_F(EllipseTool, CandidatesInsideAreKeptFarOutsideDropped) {
    TImgEllipse& e = tool.resultEllipse;
    e.Center.PixelX = e.FitCenter.PixelX = 200;
    e.Center.PixelY = e.FitCenter.PixelY = 150;
    e.PixelMA = e.PixelMB = 100;
    tool.edgeCandidates = {camera.Point(250, 150), camera.Point(308, 150), camera.Point(200, 257)};
    tool.KeepCandidates();
    ASSERT_EQ(tool.keptPoints.size(), 2u);
    EXPECT_EQ(tool.keptPoints[0].PixelX, 250);
    EXPECT_EQ(tool.keptPoints[1].PixelY, 257);
}

TEST_F(EllipseTool, FailuresEndTheRun) {
    // A dark wedge across the band from 2 degrees before the a axis to 20 after it, its inner
    // rim at r 45: the scan lines at 0, 6, 12 and 18 degrees find an edge, no other.
    sim::Scene wedge;
    wedge.background = sim::Colour::Gray(180);
    std::vector<sim::Vec2> outline;
    // The inner rim is walked forwards and the outer rim backwards, so the corners go once round
    // the wedge without crossing. The band spans r 43 to 57, so the rim at 45 lies in it and the
    // one at 65 does not.
    for (int deg = -2; deg <= 20; deg += 2)
        outline.push_back(
            camera.Table(200 + 45 * std::cos(deg * M_PI / 180), 150 + 45 * std::sin(deg * M_PI / 180)));
    for (int deg = 20; deg >= -2; deg -= 2)
        outline.push_back(
            camera.Table(200 + 65 * std::cos(deg * M_PI / 180), 150 + 65 * std::sin(deg * M_PI / 180)));
    wedge.shapes.push_back(sim::Shape::Polygon(outline, sim::Colour::Gray(60)));
    camera.Render(wedge);
    Circle();
    tavro::BeepRecorder beeps;
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_TRUE(tool.Request(7));
    EXPECT_EQ(tool.anchorCount, 0);
    tool.MouseDown(0, 0, 2);
    Circle();
    ASSERT_TRUE(tool.outlineValid);
    // Called directly, the search shows why the run ended: four candidates are one short of the
    // five a conic needs.
    ASSERT_FALSE(tool.SearchEdges());
    EXPECT_EQ(tool.edgeCandidates.size(), 4u);

    Place({{10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}});
    EXPECT_FALSE(tool.outlineValid);
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_TRUE(tool.Request(8));
    EXPECT_EQ(tool.anchorCount, 0);
    // One failure beep for each of the two right releases; the direct call of SearchEdges adds
    // none.
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{700, 50}, {700, 50}}));
    tool.edgeCandidates.clear();
    // With four anchors a right release does nothing.
    Place({{10, 10}, {20, 25}, {30, 30}, {45, 40}});
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_EQ(beeps.Beeps().size(), 2u);
}

// An ellipse of 60 x 40 px at 30 degrees (table) about the table point under pixel (200.3, 150.2).
struct RenderedEllipse {
    sim::Vec2 centre;
    double a, b, angle;
};

RenderedEllipse RenderEllipse(tooltest::Camera& camera, const RenderedEllipse* on = nullptr) {
    const double mm = camera.scene.mmPerPixel;
    // The default centre comes from a pixel and so depends on where the stage stands. Passing the
    // ellipse returned earlier draws the same table ellipse again after a move.
    const RenderedEllipse e =
        on ? *on : RenderedEllipse{camera.Table(200.3, 150.2), 60 * mm, 40 * mm, M_PI / 6};
    sim::Scene scene;
    scene.background = sim::Colour::Gray(180);
    scene.shapes.push_back(sim::Shape::Ellipse(e.centre, e.a, e.b, e.angle, sim::Colour::Gray(70)));
    camera.Render(scene, {1.0, 2.0, 9});
    return e;
}

// Maps table points through the camera as it stands at the call, so a stage move after it leaves
// the clicks at the old place. Rounding shifts an anchor by up to half a pixel in x and y. Earlier
// anchors are not cleared here.
void PlaceOn(JxEllipseMeasure& tool, tooltest::Camera& camera, const RenderedEllipse& e) {
    for (auto [x, y] : OnEllipse(e.centre.x, e.centre.y, e.a, e.b, e.angle, 5)) {
        const sim::Vec2 p = camera.Pixel({x, y});
        Click(tool, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
}

TEST(EllipseToolOnImages, MeasuresARenderedEllipse) {
    tooltest::Camera camera(400, 300, 0.005, {12, -7});
    JxEllipseMeasure tool;
    tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor);
    const RenderedEllipse e = RenderEllipse(camera);
    PlaceOn(tool, camera, e);
    tavro::BeepRecorder beeps;
    ASSERT_TRUE(tool.MouseUp(0, 0, kRight));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{1000, 50}}));
    const TImgEllipse& r = tool.resultEllipse;
    EXPECT_EQ(r.GetName(), "Ellipse");
    const double mm = 0.005;
    const double ex = (r.Center.RealX - e.centre.x) / mm, ey = (r.Center.RealY - e.centre.y) / mm;
    const double ea = (r.MA - e.a) / mm, eb = (r.MB - e.b) / mm, et = (r.Angle - e.angle) * 180 / M_PI;
    std::printf("ellipse 60 x 40 px at 30 deg: centre off (%.4f, %.4f) px, axes off %.4f, %.4f px, angle off "
                "%.4f deg\n",
                ex, ey, ea, eb, et);
    EXPECT_LT(std::hypot(ex, ey), 0.1);
    EXPECT_LT(std::fabs(ea), 0.15);
    EXPECT_LT(std::fabs(eb), 0.15);
    EXPECT_LT(std::fabs(et), 0.2);
    EXPECT_TRUE(tool.Request(6));

    // The stage moves 100 px before the next measurement, with no frame drawn in between.
    tool.MouseDown(0, 0, 2);
    // These clicks belong to the old stage position, but the release measures 0.5 mm further on.
    // The tool has to carry its outline over through table coordinates, as a band left at the old
    // pixels would no longer follow the ellipse.
    PlaceOn(tool, camera, e);
    camera.MoveStage({12 + 100 * mm, -7});
    RenderEllipse(camera, &e); // the same table ellipse, seen from the new place
    ASSERT_TRUE(tool.MouseUp(0, 0, kRight));
    EXPECT_NEAR(tool.resultEllipse.Center.RealX, e.centre.x, 0.1 * mm);
    EXPECT_NEAR(tool.resultEllipse.Center.RealY, e.centre.y, 0.1 * mm);
}

TEST_F(EllipseTool, DrawsTheRequestedPictures) {
    TRecordingCanvas canvas(400, 300);
    auto count = [&](const char* op, TColor colour, TPenStyle style = psSolid) {
        std::size_t n = 0;
        for (const TCanvasCall& call : canvas.CallsOf(op))
            n += call.Pen.Color == colour && call.Pen.Style == style;
        return n;
    };
    // Preview with four anchors: their squares and the outline through the mouse, no band.
    Place(OnEllipse(200, 150, 60, 40, 0.4, 5));
    const auto five = OnEllipse(200, 150, 60, 40, 0.4, 5);
    Place({five[0], five[1], five[2], five[3]});
    tool.MouseMove(static_cast<int>(std::lround(five[4].first)),
                   static_cast<int>(std::lround(five[4].second)));
    ASSERT_TRUE(tool.Request(10));
    tool.Draw(canvas);
    EXPECT_EQ(count("Rectangle", clYellow), 4u);
    EXPECT_EQ(count("LineTo", clYellow), 60u);
    EXPECT_EQ(count("LineTo", clYellow, psDash), 0u);

    // The fifth anchor: the band picture with the red arrow on the outer edge pointing in.
    Click(tool, static_cast<int>(std::lround(five[4].first)), static_cast<int>(std::lround(five[4].second)));
    ASSERT_TRUE(tool.Request(1));
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(count("Rectangle", clYellow), 5u);
    EXPECT_EQ(count("LineTo", clYellow), 60u);
    // Two band edges of 60 segments each. The three red strokes checked next are the arrow's shaft
    // and the two sides of its head.
    EXPECT_EQ(count("LineTo", clYellow, psDash), 120u);
    EXPECT_EQ(count("LineTo", clRed, psDash), 3u);
    // On the outer band edge: the ellipse of the semi-axes widened by 7.
    TImgEllipse band = tool.outline;
    band.PixelMA += 7;
    band.PixelMB += 7;
    EXPECT_NEAR(JxEllipseMeasure::DistanceToEllipse(camera.Point(tool.arrowPointX, tool.arrowPointY), band),
                0, 0.6);
    const double d =
        JxEllipseMeasure::DistanceToEllipse(camera.Point(tool.arrowPointX, tool.arrowPointY), tool.outline);
    // The arrow is drawn last, so the third LineTo from the end is its shaft, and the arguments
    // are the tip. The tip must be nearer the outline than the arrow point, which lies about 7
    // outside.
    const auto shaft = canvas.CallsOf("LineTo")[canvas.CallsOf("LineTo").size() - 3].Args;
    TImgPoint tip = camera.Point(shaft[0], shaft[1]);
    EXPECT_LT(JxEllipseMeasure::DistanceToEllipse(tip, tool.outline), d); // towards the outline

    // A band edge dragged: the arrow sits at the mouse.
    Circle();
    tool.MouseDown(257, 160, kLeft);
    tool.MouseMove(262, 160);
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(tool.arrowPointX, 262);
    EXPECT_EQ(tool.arrowPointY, 160);
    tool.MouseUp(262, 160, kLeft);

    // The arrow of a cursor point at the centre stays where it was.
    tool.ClearMarks();
    tool.Request(1) = true;
    tool.cursorPoint = camera.Point(tool.outline.Center.PixelX, tool.outline.Center.PixelY);
    tool.Draw(canvas);
    EXPECT_EQ(tool.arrowPointX, 262);

    // A failed measurement: everything red.
    tool.ClearMarks();
    tool.Request(7) = true;
    canvas.ClearCalls();
    tool.Draw(canvas);
    // Without this check the loop below would pass on an empty canvas.
    ASSERT_FALSE(canvas.Calls().empty());
    for (const TCanvasCall& call : canvas.Calls())
        EXPECT_EQ(call.Pen.Color, clRed) << call.Operation;

    // A measured ellipse of 10 px and of a huge size: bounded polylines; none for a = 0.
    tool.ClearMarks();
    tool.Request(6) = true;
    TImgEllipse& r = tool.resultEllipse;
    r.Center = r.FitCenter = camera.Point(200, 150);
    // 5 mm is 10 px at this scale and gives 20 segments. 5e7 mm is 1e8 px, where the count stops
    // at 4095, so a wild fit cannot stall the drawing.
    r.MA = 5;
    r.MB = 3;
    r.Angle = 0;
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(count("LineTo", clYellow), 20u);
    r.MA = 5e7;
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(count("LineTo", clYellow), 4095u);
    r.MA = 0;
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(canvas.CallsOf("LineTo").size(), 0u);
}

} // namespace
