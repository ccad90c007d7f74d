/*
 * Covers the point, line and circle tools and the state beneath them: the flag on second products,
 * the reset on tool selection, inputs remembered as pointers, and the button table. A pick passes
 * PickedIndex and a pixel to RunMeasureMode, which may add a point to InputPoints; once enough are
 * held the tool appends an element and empties the input. A miss leaves held points as they were.
 * Tests set PointsNeeded after Select, since the circle button's preset of 3 would overwrite it.
 */
#include "toolbench.h"

#include <sstream>

namespace {

enum : std::int16_t { kPointTool = 0, kLineTool = 1, kCircleTool = 2 };

TEST(SecondProductFlag, IsClearInNewElementsAndCopiesAndNeverWritten) {
    TPoint2D first;
    EXPECT_FALSE(first.IsSecondProduct);
    first.IsSecondProduct = true;
    // Neither copy construction nor assignment carries the flag over: it belongs to the one object
    // it was set on.
    const TPoint2D copied(first);
    EXPECT_FALSE(copied.IsSecondProduct);
    TPoint2D assigned;
    assigned = first;
    EXPECT_FALSE(assigned.IsSecondProduct);
    TLine line;
    line.IsSecondProduct = true;
    TLine other;
    std::ostringstream flagged, plain;
    line.Write(flagged);
    other.Write(plain);
    // The two lines differ only in the flag, so equal text means that Write leaves it out.
    EXPECT_EQ(flagged.str(), plain.str());
}

// Point input through the point tool: what a pick takes, and what it refuses.
TEST(PointInput, TakesPointsWholeAndOtherElementsByTheirDefiningPoints) {
    ToolBench b;
    const int point = b.Point(3, 4);
    const int line = b.Segment(-20, 5, 20, 5);
    // A pixel that no grid would give for the point's position: a whole copy keeps it.
    b.At<TPoint2D>(point).PixelX += 1;
    // Fixed pixels: no refit between the picks.
    b.set.ZoomState = 1;
    const TPoint2D start = b.At<TLine>(line).StartPoint;
    const TPoint2D end = b.At<TLine>(line).EndPoint;
    b.Select(kPointTool);

    // One click and its expected result: gx, gy and px, py are read only when taken is true.
    struct Case {
        const char* what;
        int index;
        int x, y;
        bool taken;
        double gx, gy;
        int px, py;
    };
    // Elements are held by pointer, so this reference stays valid while the picks below lengthen
    // the list.
    const TPoint2D& p = b.At<TPoint2D>(point);
    // The misses mark the edge of the hit test: 3 across and 3 down is about 4.24 pixels from the
    // end and is taken, while 3 across and 4 down, or 5 across, is exactly 5 and is not. A point
    // element is taken without regard to the click's distance, as with the pixel (400, 10).
    const Case cases[] = {
        {"a point anywhere", point, 400, 10, true, 3, 4, p.PixelX, p.PixelY},
        {"line start 3 across 3 down", line, start.PixelX + 3, start.PixelY + 3, true, -20, 5, start.PixelX,
         start.PixelY},
        {"line end", line, end.PixelX - 1, end.PixelY, true, 20, 5, end.PixelX, end.PixelY},
        {"3 across 4 down misses", line, start.PixelX + 3, start.PixelY + 4, false, 0, 0, 0, 0},
        {"5 across misses", line, start.PixelX + 5, start.PixelY, false, 0, 0, 0, 0},
        {"index -1", -1, p.PixelX, p.PixelY, false, 0, 0, 0, 0},
        {"index past the list", 99, p.PixelX, p.PixelY, false, 0, 0, 0, 0},
        {"call input on a line far from the corner", line, 0, 0, false, 0, 0, 0, 0},
        {"call input on a point", point, 0, 0, true, 3, 4, p.PixelX, p.PixelY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = b.Count();
        b.Pick(c.index, c.x, c.y);
        ASSERT_EQ(b.Count(), before + (c.taken ? 1 : 0));
        EXPECT_EQ(b.Prompt(), "0/1:0/1");
        if (!c.taken) continue;
        const auto& made = b.At<TPoint2D>(b.Last());
        EXPECT_EQ(made.GetName(), "Point2D");
        ExpectAt(made, c.gx, c.gy);
        EXPECT_EQ(made.PixelX, c.px);
        EXPECT_EQ(made.PixelY, c.py);
        b.ExpectOneNodeEach();
    }
}

TEST(PointInput, TakesACirclesCentreAndInputPoints) {
    ToolBench b;
    // The circle is built by the tool, so that it has input points to click on besides its centre;
    // seed + i relies on the three points being listed one after another.
    const int seed = b.Point(10, 0);
    b.Point(0, 10);
    b.Point(-10, 0);
    b.Select(kCircleTool);
    for (int i = 0; i < 3; ++i)
        b.Pick(seed + i, 0, 0);
    const int circle = b.Last();
    ASSERT_EQ(b.CircleAt(circle).GetName(), "Circle");

    b.Select(kPointTool);
    b.PickNear(circle, b.CircleAt(circle).GetCenter(), 1, 2);
    ExpectAt(b.At<TPoint2D>(b.Last()), 0, 0, 1e-9);
    // Entry 1 is the second picked point, (0, 10); PickNear reads its pixel now, after any refit
    // by the point just added.
    b.PickNear(circle, b.CircleAt(circle).GetPoints()[1], -2, 0);
    ExpectAt(b.At<TPoint2D>(b.Last()), 0, 10);
    b.ExpectOneNodeEach();
}

TEST(PointInput, OnlyARightPressOnAListReachesTheTool) {
    ToolBench b;
    b.Select(kPointTool);
    b.set.RunMeasureMode(1, 0, 0);
    EXPECT_EQ(b.Count(), 0);
    const int point = b.Point(1, 1);
    for (std::uint8_t button : {std::uint8_t(0), std::uint8_t(2)}) {
        // PickedIndex is set by hand because Pick sends button 1; a valid point is picked, so the
        // button alone decides.
        PickedIndex = point;
        b.set.RunMeasureMode(button, 0, 0);
        EXPECT_EQ(b.Count(), 1);
    }
}

TEST(LineTool, TakesTwoDistinctPixels) {
    ToolBench b;
    const int first = b.Point(-5, 0);
    const int second = b.Point(5, 2);
    b.Select(kLineTool);
    Messages messages;

    b.Pick(first, 0, 0);
    EXPECT_EQ(b.Prompt(), "1/2:0/1");
    // The same pixel twice cannot make a line: message 1 is shown and the first point stays.
    b.Pick(first, 0, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(1)});
    EXPECT_EQ(b.Prompt(), "1/2:0/1");
    ASSERT_EQ(b.set.InputPoints.size(), 1u);
    // A miss keeps the first point and says nothing.
    b.Pick(first + 5, 0, 0);
    EXPECT_EQ(b.Prompt(), "1/2:0/1");
    b.Pick(second, 0, 0);
    EXPECT_EQ(b.Prompt(), "0/2:0/1");
    ASSERT_EQ(b.Count(), 3);
    const TLine& line = b.At<TLine>(2);
    ExpectAt(line.StartPoint, -5, 0);
    ExpectAt(line.EndPoint, 5, 2);
    EXPECT_NEAR(line.GetLength(), std::sqrt(104.0), 1e-12);
    ExpectAt(line.MiddlePoint, 0, 1);
    EXPECT_TRUE(b.set.InputPoints.empty());
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_EQ(messages.Texts().size(), 1u);
    b.ExpectOneNodeEach();
}

TEST(LineTool, TakesACrossingPointWholeWithItsTypeName) {
    ToolBench b;
    const int crossing = b.Crossing(TLine::Between(-10, -10, 10, 10), TLine::Between(-10, 10, 10, -10));
    const int point = b.Point(0, 30);
    b.Select(kLineTool);
    // The line tool takes the crossing point from anywhere, here pixel (400, 400), and keeps its
    // type name through to the finished line.
    b.Pick(crossing, 400, 400);
    ASSERT_EQ(b.set.InputPoints.size(), 1u);
    EXPECT_EQ(b.set.InputPoints[0].Name, "TwoLineCrossPoint");
    b.Pick(point, 0, 0);
    ASSERT_EQ(b.Count(), 3);
    const TLine& line = b.At<TLine>(2);
    EXPECT_EQ(line.StartPoint.GetName(), "TwoLineCrossPoint");
    ExpectAt(line.StartPoint, 0, 0);
    EXPECT_EQ(line.EndPoint.GetName(), "Point2D");

    // The point tool takes a crossing point only through its hit test.
    b.Select(kPointTool);
    b.Pick(crossing, 400, 400);
    EXPECT_EQ(b.Count(), 3);
}

TEST(CircleTool, FitsNPointsAndRefusesDegenerateOnes) {
    ToolBench b;
    const int a = b.Point(10, 0), c = b.Point(0, 10), d = b.Point(-10, 0);
    const int onLine = b.Point(20, 0);
    b.Select(kCircleTool);
    Messages messages;

    b.Pick(a, 0, 0);
    EXPECT_EQ(b.Prompt(), "1/3:0/1");
    b.Pick(c, 0, 0);
    EXPECT_EQ(b.Prompt(), "2/3:0/1");
    b.Pick(d, 0, 0);
    EXPECT_EQ(b.Prompt(), "0/3:0/1");
    ASSERT_EQ(b.Count(), 5);
    const TCircle& circle = b.CircleAt(4);
    ExpectAt(circle.GetCenter(), 0, 0, 1e-9);
    EXPECT_NEAR(circle.GetRadius(), 10, 1e-9);
    EXPECT_EQ(circle.GetPoints().size(), 3u);
    EXPECT_TRUE(messages.Texts().empty());

    struct Refusal {
        const char* what;
        int picks[3];
        int message;
    };
    // A repeated pixel is accepted here and refused only at the third pick: both rows end at 0/3
    // with the input emptied, not at 2/3.
    for (const Refusal& r :
         {Refusal{"a repeated pixel", {a, c, a}, 2}, Refusal{"collinear", {a, d, onLine}, 9}}) {
        SCOPED_TRACE(r.what);
        Messages shown;
        for (int index : r.picks)
            b.Pick(index, 0, 0);
        EXPECT_EQ(shown.Texts(), std::vector<std::string>{Messages::Text(r.message)});
        EXPECT_EQ(b.Count(), 5);
        EXPECT_EQ(b.Prompt(), "0/3:0/1");
        EXPECT_TRUE(b.set.InputPoints.empty());
    }
    b.ExpectOneNodeEach();
}

TEST(CircleTool, UsesTheFirstNPointsWhenNIsLowered) {
    ToolBench b;
    const int a = b.Point(10, 0), c = b.Point(0, 10), d = b.Point(-10, 0), far = b.Point(50, 50);
    b.Select(kCircleTool);
    PointsNeeded = 5;
    for (int index : {a, c, d})
        b.Pick(index, 0, 0);
    EXPECT_EQ(b.Prompt(), "3/5:0/1");
    PointsNeeded = 3;
    // The fourth pick only triggers the build: the circle through the first three has radius 10,
    // and the point (50, 50) plays no part.
    b.Pick(far, 0, 0);
    EXPECT_EQ(b.Prompt(), "0/3:0/1");
    ASSERT_EQ(b.Count(), 5);
    EXPECT_NEAR(b.CircleAt(4).GetRadius(), 10, 1e-9);
    EXPECT_TRUE(b.set.InputPoints.empty());
}

TEST(CircleTool, TakesNoPointBelowOneNeeded) {
    for (int needed : {0, -1}) {
        SCOPED_TRACE(needed);
        ToolBench b;
        const int a = b.Point(10, 0);
        b.Select(kCircleTool);
        // Zero and negative counts must neither complete with no points nor start a collection;
        // each pick is ignored.
        PointsNeeded = needed;
        for (int i = 0; i < 3; ++i)
            b.Pick(a, 0, 0);
        EXPECT_EQ(b.Count(), 1);
        EXPECT_EQ(PointsTaken, 0);
        EXPECT_TRUE(b.set.InputPoints.empty());
    }
}

TEST(ToolSelection, EmptiesTheInputAndEveryFlagEvenForTheSameTool) {
    ToolBench b;
    const int a = b.Point(10, 0), c = b.Point(0, 10);
    for (std::int16_t mode : {kCircleTool, kLineTool}) {
        SCOPED_TRACE(mode);
        b.Select(kCircleTool);
        b.Pick(a, 0, 0);
        b.Pick(c, 0, 0);
        // Flags of tools other than the selected one are set by hand, to show that SetMeasureMode
        // clears them too; PointsTaken is zeroed by Select itself.
        b.set.WorkTwoCircleCrossPoints.PickState.fill(true);
        b.set.WorkPointLineDis.PickState.fill(true);
        b.set.MadeInputs[0] = b.set.Elements[0].get();
        b.Select(mode);
        EXPECT_TRUE(b.set.InputPoints.empty());
        EXPECT_EQ(PointsTaken, 0);
        EXPECT_EQ(b.set.WorkTwoCircleCrossPoints.PickState, (std::array<bool, 4>{}));
        EXPECT_EQ(b.set.WorkPointLineDis.PickState, (std::array<bool, 4>{}));
        EXPECT_EQ(b.set.MadeInputs[0], nullptr);
        EXPECT_EQ(b.Prompt(), mode == kCircleTool ? "0/3:0/1" : "0/2:0/1");
    }
}

// A remembered pointer is handed out only while its element is listed and of the class asked for;
// an empty slot, another class or a deleted element gives null.
TEST(MadeInputs, AreFoundWhileListedAndOfTheirClass) {
    ToolBench b;
    b.Point(0, 0);
    const int circle = b.Circle(5, 5, 2);
    b.Point(9, 9);
    b.set.MadeInputs[1] = b.set.Elements[static_cast<std::size_t>(circle)].get();
    EXPECT_EQ(b.set.FindMadeInput<TCircle>(1), &b.CircleAt(circle));
    EXPECT_EQ(b.set.FindMadeInput<TLine>(1), nullptr);
    EXPECT_EQ(b.set.FindMadeInput<TCircle>(0), nullptr);

    b.set.Current = PickedIndex = circle;
    b.set.DeleteCurrentElement();
    EXPECT_EQ(b.set.FindMadeInput<TCircle>(1), nullptr);
    // The slot is not set again: once the element is back at its old index the same lookup finds
    // it.
    b.set.RestoreDeleted();
    ASSERT_NE(b.set.FindMadeInput<TCircle>(1), nullptr);
    EXPECT_EQ(b.set.FindMadeInput<TCircle>(1), b.set.Elements[static_cast<std::size_t>(circle)].get());
}

TEST(ToolButtons, KeepEachModesPresetAndStatusText) {
    EXPECT_EQ(TGeometricSet::ToolButton(2)->Preset, 3);
    EXPECT_EQ(TGeometricSet::ToolButton(4)->Preset, 5);
    EXPECT_EQ(TGeometricSet::ToolButton(4)->StatusText, 2557);
    // Preset 0 means that Select leaves PointsNeeded as it was.
    EXPECT_EQ(TGeometricSet::ToolButton(14)->Preset, 0);
    EXPECT_EQ(TGeometricSet::ToolButton(19)->StatusText, 2544);
    EXPECT_EQ(TGeometricSet::ToolButton(20), nullptr);
    EXPECT_EQ(TGeometricSet::ToolButton(-1), nullptr);
}

} // namespace
