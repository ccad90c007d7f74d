/*
 * Checks how picked points become measurements, without a screen or a mouse. One part puts the
 * cursor near a synthetic step, asks the engine for the strongest edge around it and follows the
 * result from PickedPoint into the growing PickedPoints list. Another sends mouse moves through
 * the engine and looks for the trace they leave in the interactive tools. The last turns
 * PickedPoints into a line, a circle and an arc, where new results replace old records and a beep
 * tells success from failure.
 */
#include "engine.h"
#include "enginetest.h"
#include "services.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

using Beeps = std::vector<std::pair<int, int>>;

TImgPoint Real(double x, double y) {
    TImgPoint p;
    p.RealX = x;
    p.RealY = y;
    return p;
}

// A pick tool's preparation: the grey frame refreshed, nothing binarised.
struct TPick {
    TMeasure engine;
    // The engine holds a pointer to this member, so a TPick has to stay where it was built; a copy
    // would still point at the original's calibration.
    TCalibrate calibration = IdentityCalibration();
    explicit TPick(const KzImageC24& frame) {
        engine.Calibration = &calibration;
        engine.ToolCode = 19;
        engine.PickToolOn = true;
        engine.BinariseColourFrame(frame, false);
    }
};

} // namespace

TEST(EdgePick, StrongestEdgeNearTheCursor) {
    KzImageC24 step;
    RenderBlock(step, 200, 120, 0, 100, 0, 200, 120, 200); // columns from 100 at 200
    TPick pick(step);
    // The grey jumps between columns 99 and 100, so the edge sits at 99.5, 2.5 pixels left of the
    // cursor.
    pick.engine.SetPickPosition(102, 60);
    ASSERT_TRUE(pick.engine.PickEdgePoint());
    // Every row of the square sees the step; the first (row 52) is kept.
    EXPECT_NEAR(pick.engine.PickedPoint.PixelX, 99.5, 1e-3);
    EXPECT_EQ(pick.engine.PickedPoint.PixelY, 52.0);
    EXPECT_NEAR(pick.engine.PickedPoint.RealX, 99.5, 1e-3); // mapped
    ASSERT_EQ(pick.engine.PickedPoints.size(), 1u);
    // Picking again at the same place appends the same point once more; duplicates are not
    // filtered.
    ASSERT_TRUE(pick.engine.PickEdgePoint());
    EXPECT_EQ(pick.engine.PickedPoints.size(), 2u);

    // DetectPixel 1: two lines each way, three pixels long.
    pick.engine.DetectPixel = 1;
    pick.engine.SetPickPosition(100, 60);
    pick.engine.PickEdgePoint();
    int x1, y1, x2, y2;
    pick.engine.EdgeTool.GetLine(x1, y1, x2, y2);
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({99, 60, 101, 60}));

    // Near the borders the square stays inside the frame.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{199, 119}, std::pair{-50, 500}}) {
        pick.engine.SetPickPosition(x, y);
        pick.engine.PickEdgePoint();
    }

    // A flat frame: nothing found, nothing appended; code 19 fails with its beep.
    KzImageC24 flat;
    RenderBlock(flat, 200, 120, 90, 0, 0, 0, 0, 90);
    TPick none(flat);
    none.engine.SetPickPosition(100, 60);
    // A marker value: a failed pick must leave the earlier PickedPoint as it was.
    none.engine.PickedPoint.PixelX = 7;
    EXPECT_FALSE(none.engine.PickEdgePoint());
    EXPECT_TRUE(none.engine.PickedPoints.empty());
    EXPECT_EQ(none.engine.PickedPoint.PixelX, 7);
    tavro::BeepRecorder beeps;
    // Two leftover points, to show that the run empties Points even when it fails.
    none.engine.Points.resize(2);
    none.engine.RunTool();
    EXPECT_TRUE(none.engine.Points.empty());
    EXPECT_EQ(beeps.Beeps(), (Beeps{{700, 50}}));
}

TEST(EdgePick, MouseMovesReachTheInteractiveTools) {
    TMeasure engine;
    // Indexed by tool code minus 25, so the order matters: code 25 is PointTool, 27 is CircleTool,
    // 31 is EdgePointTool.
    JxTool* const tools[] = {&engine.PointTool,   &engine.LineTool,       &engine.CircleTool,   &engine.ArcTool,
                             &engine.EllipseTool, &engine.PointGroupTool, &engine.EdgePointTool};
    // Each tool as after its first anchor, the circle after its second: a move then shows in the
    // tool (the cursor tracked, or the guide circle marked for drawing).
    for (JxTool* tool : tools)
        tool->anchorCount = 1;
    engine.CircleTool.anchorCount = 2;
    TCalibrate calibration = IdentityCalibration();
    engine.CircleTool.calibration = &calibration;
    engine.CircleTool.anchors.assign(2, TImgPoint());
    engine.CircleTool.anchors[0].PixelX = 10;
    engine.CircleTool.anchors[1].PixelX = 30;
    const auto reached = [&](int code, int x, int y) {
        if (code == 27) return engine.CircleTool.moveMarks[0];
        const TImgPoint& p = tools[code - 25]->cursorPoint;
        return p.PixelX == x && p.PixelY == y;
    };
    // The pass with the tools off has to come first. Nothing here resets the cursor points or the
    // circle's mark, so after a successful pass these checks would see old traces.
    engine.JxToolsOn = false;
    for (int code = 25; code <= 31; ++code) {
        engine.ToolCode = static_cast<std::int8_t>(code);
        engine.ToolMouseMove(code, 2 * code);
        EXPECT_FALSE(reached(code, code, 2 * code)) << code;
    }
    engine.JxToolsOn = true;
    // Code 21 is outside 25 to 31, so PointTool must not see the move. This too must precede the
    // loop, which leaves exactly (25, 50) in that tool.
    engine.ToolCode = 21;
    engine.ToolMouseMove(25, 50);
    EXPECT_FALSE(reached(25, 25, 50));
    for (int code = 25; code <= 31; ++code) {
        engine.ToolCode = static_cast<std::int8_t>(code);
        engine.ToolMouseMove(code, 2 * code);
        EXPECT_TRUE(reached(code, code, 2 * code)) << code;
    }
}

TEST(PickedPoints, LineCircleAndArc) {
    TMeasure engine;
    TCalibrate calibration = IdentityCalibration();
    engine.Calibration = &calibration;
    tavro::BeepRecorder beeps;

    engine.PickedPoints = {Real(1, 1), Real(5, 3)};
    engine.Points.resize(1);
    // The second run must replace the first run's record, not add another.
    for (int run = 0; run < 2; ++run) {
        engine.ToolCode = 20;
        engine.RunTool();
    }
    ASSERT_EQ(engine.RegressionLines.size(), 1u);
    EXPECT_EQ(engine.RegressionLines[0].InputPoints.size(), 2u);
    EXPECT_EQ(engine.RegressionLines[0].Line.EndPoint.RealY, 3);
    EXPECT_TRUE(engine.Points.empty());
    EXPECT_EQ(engine.PickedPoints.size(), 2u); // the caller empties them

    engine.Circles.resize(3);
    // All three points are 5 away from (10, 10), which gives the radius; as an arc they run from 0
    // over 90 to 180 degrees.
    engine.PickedPoints = {Real(15, 10), Real(10, 15), Real(5, 10)};
    EXPECT_TRUE(engine.PickedPointsToCircle());
    ASSERT_EQ(engine.Circles.size(), 1u);
    EXPECT_NEAR(engine.Circles[0].Radius, 5, 1e-9);
    engine.PickedPoints.pop_back();
    EXPECT_FALSE(engine.PickedPointsToCircle());
    EXPECT_EQ(engine.Circles.size(), 1u);

    // With two points left the arc fails: Points is emptied all the same, but the two old arcs
    // stay.
    engine.Arcs.resize(2);
    engine.Points.resize(2);
    EXPECT_FALSE(engine.PickedPointsToArc());
    EXPECT_TRUE(engine.Points.empty());
    EXPECT_EQ(engine.Arcs.size(), 2u);
    engine.PickedPoints = {Real(15, 10), Real(10, 15), Real(5, 10)};
    EXPECT_TRUE(engine.PickedPointsToArc());
    ASSERT_EQ(engine.Arcs.size(), 1u);
    EXPECT_NEAR(engine.Arcs[0].ArcAngle, 180, 1e-4);
    // In order: two line runs, the circle, the circle and the arc each failing on two points, then
    // the arc.
    EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}, {1000, 50}, {1000, 50}, {700, 50}, {700, 50}, {1000, 50}}));
}
