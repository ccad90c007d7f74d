/*
 * Checks a tool that lays a band around a two-anchor axis and looks for one edge point on each
 * scan line across it. Three cases share a fixture that sets the axis either by mouse clicks or by
 * writing the anchors, then calls UpdateBand. A right release runs the search, which answers with
 * a beep and a request flag, and Draw shows what the flags ask for. The remaining case renders a
 * step edge and measures how far the found points lie from it.
 */
#include "pointgroupmeasure.h"

#include "services.h"
#include "tooltest.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using tooltest::Calls;
using tooltest::Click;
namespace sim = tavro::sim;

constexpr int kLeft = 0, kRight = 1;

struct PointGroupTool : ::testing::Test {
    // Declared before the tool, so it outlives it and the addresses given to Attach stay valid.
    tooltest::Camera camera{400, 300, 0.5};
    JxPointGroupMeasure tool;
    PointGroupTool() { tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor); }

    // Writes the anchors directly, because clicks carry whole pixels and some cases need ends such
    // as 110.5. UpdateBand must come last, since it works from the anchors.
    void Band(double ax, double ay, double bx, double by) {
        tool.MouseDown(0, 0, 2);
        tool.Reset();
        tool.anchors = {camera.Point(ax, ay), camera.Point(bx, by)};
        tool.anchorCount = 2;
        tool.UpdateBand(tool.anchors);
    }
    void Place(int ax, int ay, int bx, int by) {
        tool.MouseDown(0, 0, 2);
        tool.Reset();
        Click(tool, ax, ay);
        Click(tool, bx, by);
        tool.UpdateBand(tool.anchors);
    }
};

TEST_F(PointGroupTool, ScanLinesOnePerPixelOfAxis) {
    // Lines lie at whole pixel steps strictly between the ends: 10 px gives offsets 1 to 9, 10.5
    // px gives 1 to 10, 1 px none. The 1 px case must stay last, because the release below
    // searches the band it leaves.
    for (auto [length, lines] : {std::pair(10.0, 9u), std::pair(10.5, 10u), std::pair(1.0, 0u)}) {
        Band(100, 100, 100 + length, 100);
        EXPECT_EQ(tool.LayScanLines(1).size(), lines) << length;
    }
    // An axis of 1 px finds nothing: the failure beep and request 5.
    tavro::BeepRecorder beeps;
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_TRUE(tool.Request(5));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{700, 50}}));

    // A vertical axis placed downward or upward gives the same band; a tiny Y offset, a level one.
    Band(150, 50, 150, 150);
    const auto down = tool.bandCorners;
    Band(150, 150, 150, 50);
    for (int i = 0; i < 4; ++i) {
        // Reversing the axis swaps both its ends and its sides, so corner 0 of one band is corner
        // 3 of the other.
        EXPECT_EQ(down[i].x, tool.bandCorners[3 - i].x) << i;
        EXPECT_EQ(down[i].y, tool.bandCorners[3 - i].y) << i;
    }
    EXPECT_EQ(tool.LayScanLines(1).front().p.y, 51);
    // The offset is 2 to the power -10, so 106 plus it is exact in a double and can be compared
    // for equality.
    Band(100, 100, 200, 100 + 0.0009765625); // just under 0.001 apart
    EXPECT_EQ(tool.bandCorners[0].y, 106);
    EXPECT_EQ(tool.bandCorners[2].y, 106 + 0.0009765625);
}

TEST_F(PointGroupTool, PressesCursorsAndDrags) {
    Place(100, 100, 103, 100);
    // The anchors are 3 px apart, so this press is in reach of both and the first wins.
    tool.MouseDown(101, 101, kLeft);
    EXPECT_EQ(tool.grabbedHandle, 1);
    tool.MouseUp(101, 101, kLeft);

    Place(100, 100, 200, 100);
    struct Press {
        int x, y;
        bool grabs;
    } presses[] = {
        {150, 103, false}, {150, 109, false}, {150, 104, true}, {205, 106, false}, {150, 92, true}};
    for (const Press& p : presses) {
        // The sides run at y 94 and 106. A press 2 px from a side grabs it (104, 92), 3 px does
        // not (103, 109), and x 205 is past the band's end although it is level with a side.
        tool.MouseDown(p.x, p.y, kLeft);
        EXPECT_EQ(tool.dragging, p.grabs) << p.x << "," << p.y;
        if (!p.grabs) {
            tool.MouseMove(p.x, p.y);
            EXPECT_EQ(camera.cursor, crDefault);
        }
        tool.MouseUp(p.x, p.y, kLeft);
    }

    // The cursor across the band by the axis direction.
    struct Hover {
        double degrees;
        TCursor cursor;
    } hovers[] = {{4.9, crSizeNS},   {-4.9, crSizeNS},   {5.1, crSizeNESW}, {-5.1, crSizeNWSE},
                  {85.1, crSizeWE},  {-85.1, crSizeWE},  {94.9, crSizeWE},  {-94.9, crSizeWE},
                  {175.1, crSizeNS}, {-175.1, crSizeNS}, {135, crSizeNWSE}, {-135, crSizeNESW}};
    for (const Hover& h : hovers) {
        const double a = h.degrees * 3.1415926 / 180;
        Band(200, 150, 200 + 100 * std::cos(a), 150 + 100 * std::sin(a));
        // Halfway along the axis and 6 px across it, which is on a side. At 135 degrees this is
        // (160.4, 181.1), rounded to (160, 181), still close enough to count as over the side.
        const double mx = 200 + 50 * std::cos(a) - 6 * std::sin(a),
                     my = 150 + 50 * std::sin(a) + 6 * std::cos(a);
        tool.MouseMove(static_cast<int>(std::lround(mx)), static_cast<int>(std::lround(my)));
        EXPECT_EQ(camera.cursor, h.cursor) << h.degrees;
    }

    // A side dragged on an axis vertical up to rounding: the perpendicular distance.
    Band(300, 100, 300, 250);
    // Large enough to survive in a double near 300, yet it makes the slope about 1e15, where a
    // distance worked out from the slope would drown in rounding.
    tool.anchors[1].PixelX = 300 + 1e-13;
    tool.grabbedHandle = 3;
    tool.dragging = true;
    tool.MouseMove(320, 200);
    EXPECT_NEAR(tool.halfWidth, 20, 1e-9);

    // A drag to the border stops 4 pixels inside.
    Place(100, 100, 200, 100);
    tool.MouseDown(100, 100, kLeft);
    tool.MouseMove(-30, 500);
    EXPECT_EQ(tool.anchors[0].PixelX, 4);
    EXPECT_EQ(tool.anchors[0].PixelY, 296);
    EXPECT_TRUE(tool.Request(11) && tool.Request(12));
}

// A straight vertical step: dark left of the scene's x 150.5 (continuous pixels), bright right.
sim::Scene Step(const tooltest::Camera& camera, double x) {
    sim::Scene scene;
    scene.background = sim::Colour::Gray(170);
    scene.shapes.push_back(sim::Shape::HalfPlane(camera.Table(x - 0.5, 0), -M_PI / 2, sim::Colour::Gray(70)));
    return scene;
}

TEST(PointGroupToolOnImages, OnePointPerScanLineOnARenderedEdge) {
    tooltest::Camera camera(400, 300, 0.005, {-3, 8});
    JxPointGroupMeasure tool;
    tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor);
    camera.Render(Step(camera, 150.5), {1.0, 2.0, 4});
    Click(tool, 150, 50);
    Click(tool, 150, 250);
    tavro::BeepRecorder beeps;
    ASSERT_TRUE(tool.MouseUp(0, 0, kRight));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{1000, 50}}));
    const auto& points = tool.resultGroup.Points;
    EXPECT_EQ(tool.resultGroup.GetName(), "PointGroup");
    ASSERT_EQ(points.size(), 199u);
    const double edge = camera.Table(150, 0).x; // the edge at tool pixel 150.0
    double sum = 0, worst = 0;
    for (const TImgPoint& p : points) {
        // Stage millimetres turned into signed pixels, positive to the right. The signed mean
        // exposes a constant shift that scatter would hide, while the worst value bounds each
        // single point.
        const double off = (p.RealX - edge) / 0.005;
        sum += off;
        worst = std::max(worst, std::fabs(off));
    }
    std::printf("point group on a step edge: mean %.4f px, worst %.4f px off\n", sum / points.size(), worst);
    EXPECT_LT(std::fabs(sum / points.size()), 0.05);
    EXPECT_LT(worst, 0.5);
}

TEST_F(PointGroupTool, DrawsBandArrowAndPixels) {
    TRecordingCanvas canvas(400, 300);
    Place(100, 100, 200, 100);
    ASSERT_TRUE(tool.Request(2));
    tool.Draw(canvas);
    EXPECT_EQ(Calls(canvas),
              (std::vector<std::string>{
                  "Rectangle 96 96 104 104 pen 65535", "Rectangle 196 96 204 104 pen 65535", "MoveTo 100 100",
                  "LineTo 200 100 pen 65535", "MoveTo 100 106", "LineTo 100 94 pen 65535", "MoveTo 200 106",
                  "LineTo 200 94 pen 65535", "MoveTo 100 106", "LineTo 200 106 pen 65535", "MoveTo 100 94",
                  "LineTo 200 94 pen 65535", "MoveTo 150 94", "LineTo 150 104 pen 255", "MoveTo 150 104",
                  "LineTo 145 99 pen 255", "MoveTo 150 104", "LineTo 155 99 pen 255"}));

    // A failed search: the band in red as last computed; found points: single blue pixels.
    tool.ClearMarks();
    tool.Request(5) = true;
    // Moved away from where the anchors would put it, so the drawing shows whether the stored
    // corner is used or a recomputed one.
    tool.bandCornerPoints[0] = camera.Point(90, 110);
    canvas.ClearCalls();
    tool.Draw(canvas);
    for (const TCanvasCall& call : canvas.Calls())
        EXPECT_EQ(call.Pen.Color, clRed);
    EXPECT_EQ(canvas.CallsOf("LineTo")[1].Args, (std::vector<int>{100, 94})); // from the kept corner 0
    EXPECT_EQ(canvas.CallsOf("MoveTo")[1].Args, (std::vector<int>{90, 110}));

    tool.ClearMarks();
    tool.Request(4) = true;
    // Pixels are truncated, so (120.6, 99.2) is drawn at (120, 99). The expected two calls include
    // the point at x 500, beyond the 400 px canvas.
    tool.resultGroup.Points = {camera.Point(120.6, 99.2), camera.Point(500, 10)};
    canvas.ClearCalls();
    tool.Draw(canvas);
    ASSERT_EQ(canvas.Calls().size(), 2u);
    EXPECT_EQ(canvas.Calls()[0].Operation, "SetPixel");
    EXPECT_EQ(canvas.Calls()[0].Args, (std::vector<int>{120, 99}));
    EXPECT_EQ(canvas.Calls()[0].Color, clBlue);

    // Nothing without anchors.
    tool.Reset();
    // Set after the Reset, so only the missing anchors can keep the canvas empty.
    tool.releaseMarks.fill(true);
    tool.moveMarks.fill(true);
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_TRUE(canvas.Calls().empty());
}

} // namespace
