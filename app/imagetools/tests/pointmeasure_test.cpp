#include "pointmeasure.h"

#include "services.h"
#include "tooltest.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using tooltest::Calls;
namespace sim = tavro::sim;

constexpr int kLeft = 0, kRight = 1, kMiddle = 2;

// A point tool on a 320 x 200 camera at 0.5 mm per pixel (exact pixel round trips).
struct PointTool : ::testing::Test {
    tooltest::Camera camera{320, 200, 0.5};
    JxPointMeasure tool;
    PointTool() { tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor); }

    void Click(int x, int y, int button = kLeft) { tooltest::Click(tool, x, y, button); }
    void Outline(int x1, int y1, int x2, int y2) {
        Click(x1, y1);
        Click(x2, y2);
    }
    std::vector<int> ReleaseMarks() const { return Set(tool.releaseMarks); }
    std::vector<int> MoveMarks() const { return Set(tool.moveMarks); }
    static std::vector<int> Set(const std::array<bool, 10>& marks) {
        std::vector<int> set;
        for (int i = 0; i < 10; ++i)
            if (marks[i]) set.push_back(i);
        return set;
    }
};

TEST_F(PointTool, PlacingTwoAnchorsShowsTheRubberBandThenTheOutline) {
    Click(100, 100);
    EXPECT_EQ(tool.anchorCount, 1);
    EXPECT_EQ(ReleaseMarks(), std::vector<int>{0});
    tool.MouseMove(150, 120);
    EXPECT_EQ(MoveMarks(), std::vector<int>{0});
    EXPECT_EQ(tool.cursorPoint.PixelX, 150);
    EXPECT_EQ(tool.cursorPoint.RealX, camera.Point(150, 120).RealX);
    Click(200, 100);
    EXPECT_EQ(tool.anchorCount, 2);
    EXPECT_EQ(ReleaseMarks(), std::vector<int>{1});
    EXPECT_TRUE(MoveMarks().empty());
    EXPECT_EQ(tool.anchors[1].RealY, camera.Point(200, 100).RealY);
    EXPECT_FALSE(tool.placing);

    // Two clicks on one pixel give two equal anchors and no arrow.
    tool.Reset();
    Outline(50, 50, 50, 50);
    EXPECT_EQ(tool.anchorCount, 2);
    EXPECT_EQ(ReleaseMarks(), std::vector<int>{0});
}

TEST_F(PointTool, HandlesAreGrabbedWithinFourPixelsTheFirstWinning) {
    Outline(100, 100, 200, 100);
    tool.MouseMove(104, 100);
    EXPECT_EQ(camera.cursor, crCross);
    tool.MouseMove(150, 100);
    EXPECT_EQ(camera.cursor, crDefault);
    tool.MouseMove(200, 96); // over the second handle, no button pressed
    EXPECT_EQ(camera.cursor, crCross);

    tool.MouseDown(104, 100, kLeft);
    EXPECT_TRUE(tool.dragging);
    EXPECT_EQ(tool.grabbedHandle, 1);
    tool.MouseUp(104, 100, kLeft);
    EXPECT_FALSE(tool.dragging);

    tool.anchors[0].PixelX = 99.99; // 4.01 px from the press
    tool.MouseDown(104, 100, kLeft);
    EXPECT_FALSE(tool.dragging);
    tool.MouseUp(104, 100, kLeft);

    // Within reach of both: the first anchor, scanning from it.
    tool.Reset();
    Outline(100, 100, 103, 100);
    tool.MouseDown(200, 100, kLeft); // nowhere near
    EXPECT_FALSE(tool.dragging);
    tool.scanDirection = 1;
    tool.MouseDown(102, 100, kLeft);
    EXPECT_EQ(tool.grabbedHandle, 1);
    EXPECT_EQ(tool.scanDirection, 0);
}

TEST_F(PointTool, DraggingAnAnchorTurnsTheScanAndStaysInsideTheView) {
    Outline(100, 100, 200, 100);
    tool.MouseDown(200, 100, kLeft);
    EXPECT_EQ(tool.scanDirection, 1);
    tool.MouseMove(190, 110);
    EXPECT_EQ(tool.anchors[1].PixelX, 190);
    EXPECT_EQ(tool.anchors[1].RealY, camera.Point(190, 110).RealY);
    EXPECT_EQ(MoveMarks(), (std::vector<int>{2, 3}));
    EXPECT_EQ(tool.cursorPoint.PixelY, 110);

    // Onto the first anchor's row: the arrow mark and the cursor point stay.
    tool.MouseMove(150, 100);
    EXPECT_EQ(tool.anchors[1].PixelX, 150);
    EXPECT_EQ(MoveMarks(), (std::vector<int>{2, 3}));
    EXPECT_EQ(tool.cursorPoint.PixelX, 190);

    tool.MouseMove(-50, 500);
    EXPECT_EQ(tool.anchors[1].PixelX, 4);
    EXPECT_EQ(tool.anchors[1].PixelY, 196);
    tool.MouseUp(-50, 500, kLeft);
    EXPECT_EQ(ReleaseMarks(), std::vector<int>{2});

    // A reset in mid-drag stops it and empties the outline.
    tool.MouseDown(4, 196, kLeft);
    ASSERT_TRUE(tool.dragging);
    tool.Reset();
    EXPECT_FALSE(tool.dragging);
    EXPECT_TRUE(tool.anchors.empty());
    tool.MouseMove(10, 10);
    EXPECT_TRUE(tool.anchors.empty());
}

TEST_F(PointTool, MeasuredOutlineIsClearedByTheNextPressOfAnyButton) {
    tavro::BeepRecorder beeps;
    Outline(100, 100, 200, 100);
    camera.cursor = crCross;
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight)); // a blank frame: no edge
    EXPECT_TRUE(tool.measured);
    EXPECT_EQ(tool.anchorCount, 0);
    EXPECT_EQ(tool.anchors.size(), 2u);
    EXPECT_EQ(camera.cursor, crDefault);
    EXPECT_EQ(ReleaseMarks(), std::vector<int>{4});
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight)); // the second call of the same release

    tool.MouseDown(5, 5, kMiddle);
    EXPECT_TRUE(tool.anchors.empty());
    EXPECT_FALSE(tool.measured);
    EXPECT_FALSE(tool.MouseUp(5, 5, kMiddle));
    EXPECT_EQ(tool.anchorCount, 0);

    Outline(100, 100, 200, 100);
    tool.MouseUp(0, 0, kRight);
    tool.MouseDown(5, 5, kRight);
    EXPECT_TRUE(tool.anchors.empty());
    EXPECT_FALSE(tool.MouseUp(5, 5, kRight));
    EXPECT_FALSE(tool.measured);
    EXPECT_EQ(beeps.Beeps().size(), 2u);

    // A right release with one anchor does nothing.
    Click(100, 100);
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_FALSE(tool.measured);
}

// A dark stripe between the scene's x 120 and 150.3 (continuous pixels) on a bright table.
sim::Scene Stripe(const tooltest::Camera& camera) {
    const sim::Vec2 left = camera.Table(120 - 0.5, 100), right = camera.Table(150.3 - 0.5, 100);
    sim::Scene scene;
    scene.background = sim::Colour::Gray(200);
    scene.shapes.push_back(
        sim::Shape::Rectangle({(left.x + right.x) / 2, left.y}, right.x - left.x, 1000, 0, {40, 60, 50}));
    return scene;
}

TEST_F(PointTool, FindsTheEdgeNearestTheScanStart) {
    camera.Render(Stripe(camera));
    for (int direction = 0; direction < 2; ++direction) {
        tavro::BeepRecorder beeps;
        tool.Reset();
        Outline(100, 100, 200, 100);
        tool.scanDirection = static_cast<std::uint8_t>(direction);
        ASSERT_TRUE(tool.MouseUp(0, 0, kRight)) << direction;
        const double expected = direction == 0 ? 119.5 : 149.8;
        EXPECT_NEAR(tool.resultPoint.PixelX, expected, 0.05) << direction;
        EXPECT_NEAR(tool.resultPoint.PixelY, 100, 1e-6);
        EXPECT_EQ(tool.resultPoint.RealX, camera.Point(tool.resultPoint.PixelX, 100).RealX);
        EXPECT_EQ(ReleaseMarks(), std::vector<int>{3});
        EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{1000, 50}}));
        tool.MouseDown(0, 0, kMiddle);
    }
}

TEST_F(PointTool, StagePositionLiesOnTheScenesEdgeWhereverTheStageIs) {
    tooltest::Camera fine(320, 200, 0.005, {10, -5});
    JxPointMeasure point;
    point.Attach(&fine.frame, &fine.view, &fine.calibration, &fine.cursor);
    fine.Render(Stripe(fine));
    const double edgeX = fine.Table(120 - 0.5, 100).x;
    tooltest::Click(point, 100, 100);
    tooltest::Click(point, 200, 100);
    tavro::BeepRecorder beeps;
    ASSERT_TRUE(point.MouseUp(0, 0, kRight));
    std::printf("edge at %.7f mm, found %.7f mm\n", edgeX, point.resultPoint.RealX);
    EXPECT_NEAR(point.resultPoint.RealX, edgeX, 0.25e-3);
    EXPECT_NEAR(point.resultPoint.RealY, fine.Table(0, 100).y, 1e-9);
}

TEST_F(PointTool, EdgePointOnAnObliqueScanLineLiesOnTheContour) {
    // Scan lines at slopes whose nearest-pixel profiles put the edge 0.1 to 0.2 px off; the
    // point must lie on the blurred edge itself, whatever the edge's angle to the line.
    const struct {
        int x1, y1, x2, y2;
        double edgeDegrees; // direction of the edge on screen
    } cases[] = {{100, 70, 220, 130, 100}, {100, 70, 220, 130, 130}, {110, 40, 210, 160, 20},
                 {210, 60, 110, 140, 45},  {130, 20, 190, 180, 160}, {100, 90, 220, 110, 80}};
    const double ex = 160.3, ey = 100.2; // a point of every edge, tool pixels
    for (const auto& c : cases) {
        const double ux = std::cos(c.edgeDegrees * M_PI / 180), uy = std::sin(c.edgeDegrees * M_PI / 180);
        const sim::Vec2 a = camera.Table(ex, ey), b = camera.Table(ex + 10 * ux, ey + 10 * uy);
        sim::Scene scene;
        scene.background = sim::Colour::Gray(200);
        scene.shapes.push_back(
            sim::Shape::HalfPlane(a, std::atan2(b.y - a.y, b.x - a.x), sim::Colour::Gray(60)));
        camera.Render(scene, {1.0, 0, 1});
        tool.Reset();
        Outline(c.x1, c.y1, c.x2, c.y2);
        ASSERT_TRUE(tool.MouseUp(0, 0, kRight)) << c.edgeDegrees;
        const double off = (tool.resultPoint.PixelX - ex) * uy - (tool.resultPoint.PixelY - ey) * ux;
        EXPECT_LT(std::fabs(off), 0.03) << c.x1 << "," << c.y1 << " edge " << c.edgeDegrees;
        tool.MouseDown(0, 0, kMiddle);
    }
}

TEST_F(PointTool, LineWithoutEdgesFailsWithZeroedResult) {
    sim::Scene flat;
    flat.background = sim::Colour::Gray(128);
    camera.Render(flat);
    tool.resultPoint.PixelX = tool.resultPoint.RealY = 5;
    Outline(100, 100, 200, 100);
    tavro::BeepRecorder beeps;
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{700, 50}}));
    EXPECT_EQ(tool.resultPoint.PixelX, 0);
    EXPECT_EQ(tool.resultPoint.PixelY, 0);
    EXPECT_EQ(tool.resultPoint.RealX, 0);
    EXPECT_EQ(tool.resultPoint.RealY, 0);
}

TEST_F(PointTool, DrawsWhatTheMarksAsk) {
    TRecordingCanvas canvas(320, 200);
    Outline(100, 100, 200, 100);
    tool.Draw(canvas);
    const std::vector<std::string> outline = {"Rectangle 96 96 104 104 pen 65535",
                                              "Rectangle 196 96 204 104 pen 65535", "MoveTo 100 100",
                                              "LineTo 200 100 pen 65535"};
    std::vector<std::string> expected = outline;
    for (const char* arrow : {"MoveTo 100 100", "LineTo 110 100 pen 255", "MoveTo 110 100",
                              "LineTo 104 105 pen 255", "MoveTo 110 100", "LineTo 105 95 pen 255"})
        expected.push_back(arrow);
    EXPECT_EQ(Calls(canvas), expected);
    EXPECT_EQ(tool.arrowCentreX, 100);

    // Scanning from the second anchor: the arrow starts there and points left. The arrow's angle
    // comes from atan2 in the full pi and turns with 3.1415926, so truncation can lose a pixel.
    canvas.ClearCalls();
    tool.releaseMarks = {};
    tool.releaseMarks[2] = true;
    tool.Draw(canvas);
    const auto calls = canvas.CallsOf("LineTo");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].Args, (std::vector<int>{190, 99}));
    EXPECT_EQ(tool.arrowCentreX, 200);

    // A stage move shifts the whole outline.
    canvas.ClearCalls();
    tool.releaseMarks = {};
    tool.releaseMarks[4] = true;
    camera.MoveStage({5, 10});
    tool.Draw(canvas);
    EXPECT_EQ(Calls(canvas), (std::vector<std::string>{"Rectangle 86 116 94 124 pen 255",
                                                       "Rectangle 186 116 194 124 pen 255", "MoveTo 90 120",
                                                       "LineTo 190 120 pen 255"}));
    camera.MoveStage({0, 0});

    // A vertical outline scanning down; the cross rounds to the nearest pixel.
    tool.Reset();
    Outline(50, 20, 50, 120);
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(canvas.CallsOf("LineTo")[1].Args, (std::vector<int>{49, 29}));
    tool.releaseMarks = {};
    tool.releaseMarks[3] = true;
    tool.resultPoint = camera.Point(150.4, 99.6);
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(Calls(canvas), (std::vector<std::string>{"MoveTo 147 100", "LineTo 153 100 pen 255",
                                                       "MoveTo 150 97", "LineTo 150 103 pen 255"}));

    // During a drag of the first anchor: the arrow at the mouse, then the yellow outline.
    tool.MouseDown(50, 20, kLeft);
    tool.MouseMove(60, 30);
    canvas.ClearCalls();
    tool.Draw(canvas);
    const auto drag = Calls(canvas);
    ASSERT_EQ(drag.size(), 10u);
    EXPECT_EQ(drag[0], "MoveTo 60 30");
    EXPECT_EQ(drag[6], "Rectangle 56 26 64 34 pen 65535");

    // Nothing without anchors, whatever the marks say.
    tool.Reset();
    canvas.ClearCalls();
    tool.releaseMarks.fill(true);
    tool.moveMarks.fill(true);
    tool.Draw(canvas);
    EXPECT_TRUE(canvas.Calls().empty());
}

} // namespace
