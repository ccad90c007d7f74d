/*
 * Checks the edge-point tool from its two clicked anchors to the single point it reports. The
 * anchors and a half-width span a band, the band is filled with scan lines across and along its
 * axis, each line can give an edge candidate, and one candidate is chosen as the result. Releasing
 * the right button runs the whole chain, while some tests call the steps one at a time and must
 * then clear the candidates themselves. Marks read through Request tell which stage was reached
 * and also decide what Draw shows.
 */
#include "edgepointmeasure.h"

#include "services.h"
#include "tooltest.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using tooltest::Click;
namespace sim = tavro::sim;

constexpr int kLeft = 0, kRight = 1;

// As the tool holds pointers into the camera, camera is declared first and so outlives it.
struct EdgePointTool : ::testing::Test {
    tooltest::Camera camera{400, 300, 0.5};
    JxEdgePointMeasure tool;
    EdgePointTool() { tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor); }

    // The first point is A, the middle of the band, and the second is B, the middle of one end.
    // UpdateBand is called by hand so that the mirror point and the corners are current when a
    // test reads them.
    void Place(int ax, int ay, int bx, int by) {
        tool.MouseDown(0, 0, 2);
        tool.Reset();
        Click(tool, ax, ay);
        Click(tool, bx, by);
        tool.UpdateBand(tool.anchors);
    }
};

TEST_F(EdgePointTool, BandAndScanLines) {
    Place(100, 100, 60, 100);
    // The mirror point is B reflected through A: 2 x 100 - 60 = 140. The band is thus twice as
    // long as the distance between the anchors.
    EXPECT_EQ(tool.mirrorPointX, 140);
    EXPECT_EQ(tool.mirrorPointY, 100);
    // Stored as x, y pairs: corners 0 and 1 lie at B's end, 2 and 3 at the mirror end, each 30 px
    // off the axis.
    const std::array<double, 8> corners = {60, 70, 60, 130, 140, 70, 140, 130};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tool.bandCorners[i].x, corners[2 * i]) << i;
        EXPECT_EQ(tool.bandCorners[i].y, corners[2 * i + 1]) << i;
    }
    const auto lines = tool.LayScanLines(2);
    // The band is 80 by 60 px and its borders are not scanned: x 62 to 138 in steps of 2 gives 39
    // lines across, y 72 to 128 gives 29 along. The lines across come first, so index 39 is the
    // first along the axis.
    ASSERT_EQ(lines.size(), 39u + 29u);
    auto same = [](const JxEdgePointMeasure::ScanLine& l, double x1, double y1, double x2, double y2) {
        return l.from.x == x1 && l.from.y == y1 && l.to.x == x2 && l.to.y == y2;
    };
    EXPECT_TRUE(same(lines[0], 62, 70, 62, 130));
    EXPECT_TRUE(same(lines[38], 138, 70, 138, 130));
    EXPECT_TRUE(same(lines[39], 60, 72, 140, 72));
    EXPECT_TRUE(same(lines[67], 60, 128, 140, 128));

    // An oblique axis: corner 0 on the side of the larger x, at the half-width across B.
    Place(100, 100, 70, 60);
    const double dx = tool.mirrorPointX - 70, dy = tool.mirrorPointY - 60;
    EXPECT_GT(tool.bandCorners[0].x, tool.bandCorners[1].x);
    EXPECT_NEAR(std::hypot(tool.bandCorners[0].x - 70, tool.bandCorners[0].y - 60), 30, 1e-9);
    // A zero dot product means the corner lies square to the axis. With the axis along (60, 80)
    // the offset is (24, -18): 24 x 60 - 18 x 80 = 0.
    EXPECT_NEAR((tool.bandCorners[0].x - 70) * dx + (tool.bandCorners[0].y - 60) * dy, 0, 1e-9);
}

// A straight vertical step at the scene's x 90.5 (tool pixel 90).
TEST_F(EdgePointTool, TheAlongLineNearestTheStartEdgeWins) {
    sim::Scene scene;
    scene.background = sim::Colour::Gray(60);
    scene.shapes.push_back(sim::Shape::HalfPlane(camera.Table(90, 0), -M_PI / 2, sim::Colour::Gray(180)));
    camera.Render(scene);
    Place(100, 100, 60, 100);
    tool.SearchEdges(2);
    ASSERT_EQ(tool.edgeCandidates.size(), 29u); // only the along lines cross the step
    ASSERT_TRUE(tool.ChooseEdgePoint());
    EXPECT_NEAR(tool.resultPoint.PixelX, 90, 0.05);
    // The candidates all have x near 90, so y shows which line won: 128 is the last line laid
    // along the axis.
    EXPECT_NEAR(tool.resultPoint.PixelY, 128, 1e-6);
    EXPECT_EQ(tool.resultPoint.RealY, camera.Point(0, 128).RealY);
    // Emptied so that the full run below finds its own candidates instead of adding to these.
    tool.edgeCandidates.clear();

    tavro::BeepRecorder beeps;
    EXPECT_TRUE(tool.MouseUp(0, 0, kRight));
    EXPECT_TRUE(tool.Request(3));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{1000, 50}}));
}

TEST_F(EdgePointTool, ChoicePerLine) {
    // Two rising edges and one falling: the falling one, whatever its strength. One rising and
    // one falling of equal peak: the rising one.
    sim::Scene bars;
    bars.background = sim::Colour::Gray(60);
    auto bar = [&](double from, double to, double level) {
        // Bounds are given in scene pixels, half a pixel above the tool's, so the edges of
        // bar(110, 120) are expected at tool pixels 109.5 and 119.5.
        const sim::Vec2 a = camera.Table(from - 0.5, 100), b = camera.Table(to - 0.5, 100);
        bars.shapes.push_back(
            sim::Shape::Rectangle({(a.x + b.x) / 2, a.y}, b.x - a.x, 40, 0, sim::Colour::Gray(level)));
    };
    bar(110, 120, 160); // rising at 110, falling at 120 back to 60
    bar(130, 300, 200); // rising again at 130
    camera.Render(bars);
    tool.anchors = {camera.Point(150, 100), camera.Point(100, 100)};
    tool.anchorCount = 2;
    // A band 4 px wide leaves room for a single line along the axis at spacing 2. Lines along the
    // axis are laid last, so its candidate is the one at back().
    tool.halfWidth = 2; // one along line, at y 100
    tool.SearchEdges(2);
    ASSERT_FALSE(tool.edgeCandidates.empty());
    // The rise at 130 is the strongest step, 60 to 200, yet the lone falling edge, a step of 100,
    // is taken.
    EXPECT_NEAR(tool.edgeCandidates.back().PixelX, 119.5, 0.1);

    // Keeps only the first bar, whose rising and falling edges are both steps of 100.
    bars.shapes.resize(1);
    camera.Render(bars);
    tool.edgeCandidates.clear();
    tool.SearchEdges(2);
    ASSERT_FALSE(tool.edgeCandidates.empty());
    EXPECT_NEAR(tool.edgeCandidates.back().PixelX, 109.5, 0.1);
}

TEST_F(EdgePointTool, DragsGrabsAndFailures) {
    Place(100, 100, 100, 60);
    tool.MouseDown(130, 80, kLeft);
    EXPECT_EQ(tool.grabbedHandle, 3);
    tool.MouseMove(120, 80);
    // The axis is at x 100, so the pointer at 120 gives the half-width directly.
    EXPECT_EQ(tool.halfWidth, 20);
    tool.MouseUp(120, 80, kLeft);

    tool.MouseDown(100, 100, kLeft);
    tool.MouseMove(105, 97);
    EXPECT_EQ(tool.anchors[0].PixelX, 105);
    // Dragging A carries B along by the same (5, -3), so the band moves without turning or
    // changing length: (100, 60) becomes (105, 57).
    EXPECT_EQ(tool.anchors[1].PixelX, 105);
    EXPECT_EQ(tool.anchors[1].PixelY, 57);
    EXPECT_EQ(tool.toolPoints[1].RealY, camera.Point(105, 57).RealY);
    tool.MouseUp(105, 97, kLeft);

    // The first two rows point 30 px off the axis, on a long side, and the cursor shows the way
    // that side can be dragged. In the third the pointer is on A itself, and in the fourth it is
    // 60 px off, outside the band.
    struct Hover {
        int bx, by, mx, my;
        TCursor cursor;
    } hovers[] = {{200, 100, 150, 130, crSizeNS},
                  {100, 200, 130, 150, crSizeWE},
                  {102, 101, 100, 100, crCross},
                  {200, 100, 150, 160, crDefault}};
    for (const Hover& h : hovers) {
        Place(100, 100, h.bx, h.by);
        tool.MouseMove(h.mx, h.my);
        EXPECT_EQ(camera.cursor, h.cursor) << h.bx << "," << h.by;
    }

    // Coinciding anchors, or a band of half-width 0: no candidate.
    tavro::BeepRecorder beeps;
    // Coinciding anchors leave the axis without length or direction, so there is nothing to scan.
    Place(100, 100, 100, 100);
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_TRUE(tool.Request(4));
    Place(100, 100, 60, 100);
    tool.halfWidth = 0;
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{700, 50}, {700, 50}}));

    // A negative half-width is refused even where the band crosses an edge.
    sim::Scene scene;
    scene.background = sim::Colour::Gray(60);
    scene.shapes.push_back(sim::Shape::HalfPlane(camera.Table(90, 0), -M_PI / 2, sim::Colour::Gray(180)));
    camera.Render(scene);
    // Both widths use the same picture and anchors. The run with 10 proves that there is an edge
    // to find, so the refusal of -10 comes from its sign alone.
    for (const double width : {-10.0, 10.0}) {
        Place(100, 100, 60, 100);
        tool.halfWidth = width;
        EXPECT_EQ(tool.MouseUp(0, 0, kRight), width > 0) << width;
    }
    EXPECT_EQ(beeps.Beeps().size(), 4u);
    EXPECT_EQ(beeps.Beeps()[2], (std::pair{700, 50}));
}

TEST_F(EdgePointTool, DrawsBandArrowAndCross) {
    TRecordingCanvas canvas(400, 300);
    Place(100, 100, 200, 100);
    ASSERT_TRUE(tool.Request(1) && tool.Request(2));
    tool.Draw(canvas);
    const auto lines = canvas.CallsOf("LineTo");
    // Five strokes for the band, then three for the arrow, which is why the arrow starts at index
    // 5 in both call lists.
    ASSERT_EQ(lines.size(), 5u + 3u);
    EXPECT_EQ(lines[0].Pen.Style, psDash); // across the band through A
    EXPECT_EQ(canvas.CallsOf("MoveTo")[0].Args, (std::vector<int>{100, 70}));
    EXPECT_EQ(lines[0].Args, (std::vector<int>{100, 130}));
    // The arrow from B towards A (the turn by 3.1415926 leaves the tip a fraction above the row).
    EXPECT_EQ(canvas.CallsOf("MoveTo")[5].Args, (std::vector<int>{200, 100}));
    EXPECT_EQ(lines[5].Args, (std::vector<int>{190, 99}));
    EXPECT_EQ(lines[5].Pen.Color, clRed);

    tool.ClearMarks();
    // Request returns a reference, so a mark can be set through it; with only mark 3 set, Draw
    // shows the result cross and no band.
    tool.Request(3) = true;
    // The cross is centred on the nearest pixel, 150.4 to 150 and 99.6 to 100, with arms of 3 px.
    tool.resultPoint = camera.Point(150.4, 99.6);
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(tooltest::Calls(canvas), (std::vector<std::string>{"MoveTo 147 100", "LineTo 153 100 pen 255",
                                                                 "MoveTo 150 97", "LineTo 150 103 pen 255"}));
}

} // namespace
