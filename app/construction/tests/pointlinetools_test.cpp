/*
 * Runs the midpoint tool and the point-to-line distance tool on a test bench: a test lists its
 * elements, selects a mode, picks by index and pixel, then reads the prompt and the list. New
 * elements are appended, so literal indexes such as At(2) count on from the ones set up. In the
 * prompt the first pair is points taken and needed, the second complete inputs held and wanted; in
 * the distance tool a picked line counts as two points. A pick at pixel (0, 0) lies away from a
 * line's ends and so means the line itself.
 */
#include "toolbench.h"

namespace {

enum : std::int16_t { kMidPoint = 5, kPointLine = 8 };

TEST(LineMidPoint, TakesAPickedLinesMiddleOrItsEnd) {
    ToolBench b;
    const int l = b.Segment(-10, 2, 10, 6);
    b.Select(kMidPoint);
    b.Pick(l, 0, 0);
    EXPECT_EQ(b.Prompt(), "0/2:0/1");
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.At<TPoint2D>(1).GetName(), "Point2D");
    ExpectAt(b.At<TPoint2D>(1), 0, 4);

    // One pixel off the start in both directions still takes the end point, so the tool waits for
    // a second point instead of halving the line.
    b.PickNear(l, b.At<TLine>(l).StartPoint, 1, 1);
    EXPECT_EQ(b.Prompt(), "1/2:0/1");
    EXPECT_EQ(b.Count(), 2);
    b.ExpectOneNodeEach();
}

TEST(LineMidPoint, KeepsTheJoiningLineOnlyWhenItEndsOnALine) {
    ToolBench b;
    const int p = b.Point(0, 0), l = b.Segment(10, 4, 30, 4);
    b.Select(kMidPoint);
    b.Pick(p, 0, 0);
    // The second pick is a line's end, so the joining line (0, 0) to (10, 4) is listed at 2 and
    // its middle (5, 2) at 3.
    b.PickNear(l, b.At<TLine>(l).StartPoint, 1, 0);
    ASSERT_EQ(b.Count(), 4);
    ExpectAt(b.At<TLine>(2).StartPoint, 0, 0);
    ExpectAt(b.At<TLine>(2).EndPoint, 10, 4);
    ExpectAt(b.At<TPoint2D>(3), 5, 2);

    // The same two points in reverse order end on a point element, so only the middle is added and
    // the count goes from 4 to 5.
    b.PickNear(l, b.At<TLine>(l).StartPoint, 1, 0);
    b.Pick(p, 0, 0);
    ASSERT_EQ(b.Count(), 5);
    EXPECT_EQ(b.At<TPoint2D>(4).GetName(), "Point2D");
    ExpectAt(b.At<TPoint2D>(4), 5, 2);
    EXPECT_EQ(b.Prompt(), "0/2:0/1");
    b.ExpectOneNodeEach();
}

// A second pick on the waiting point's pixel is dropped like a miss, whether it comes from the
// same point or from a line's end there; the waiting point stays for the next pick.
TEST(LineMidPoint, ARepeatedPixelIsDroppedLikeAMiss) {
    for (bool onLine : {false, true}) {
        SCOPED_TRACE(onLine ? "a line's end" : "the same point");
        ToolBench b;
        const int p = b.Point(10, 4), l = b.Segment(10, 4, 30, 4), q = b.Point(0, 0);
        b.Select(kMidPoint);
        b.Pick(p, 0, 0);
        if (onLine)
            b.PickNear(l, b.At<TLine>(l).StartPoint);
        else
            b.Pick(p, 0, 0);
        EXPECT_EQ(b.Count(), 3);
        EXPECT_EQ(b.Prompt(), "1/2:0/1");
        b.Pick(q, 0, 0);
        ASSERT_EQ(b.Count(), 4);
        ExpectAt(b.At<TPoint2D>(3), 5, 2);
    }
}

TEST(LineMidPoint, HalvesPixelsTowardZero) {
    for (int sign : {1, -1}) {
        SCOPED_TRACE(sign);
        ToolBench b;
        b.set.ZoomState = 1;
        const int p = b.Point(0, 0), q = b.Point(1, 0);
        b.At<TPoint2D>(p).PixelX = 3 * sign;
        b.At<TPoint2D>(q).PixelX = 6 * sign;
        b.Select(kMidPoint);
        b.Pick(p, 0, 0);
        b.Pick(q, 0, 0);
        ASSERT_EQ(b.Count(), 3);
        // (3 + 6) / 2 is 4.5 and gives 4; with both signs turned it gives -4, where rounding down
        // would give -5. The global 0.5 comes from the positions 0 and 1, not from these pixels.
        EXPECT_EQ(b.At<TPoint2D>(2).PixelX, 4 * sign);
        EXPECT_EQ(b.At<TPoint2D>(2).GlobalX, 0.5);
    }
}

TEST(LineMidPoint, APairClickedMidwayGivesTheFirstLinesMiddle) {
    ToolBench b;
    b.set.ZoomState = 1;
    b.Pair(TLine::Between(-40, -4, 40, -4), TLine::Between(-40, 4, 40, 4));
    const auto& pair = b.At<TParallelLine>(0);
    const int y1 = pair.FirstLine.MiddlePoint.PixelY, y2 = pair.SecondLine.MiddlePoint.PixelY;
    // The sum must be even, or the halved click would lie one pixel nearer to one of the lines and
    // there would be no tie for the first line to win.
    ASSERT_EQ((y1 + y2) % 2, 0);
    b.Select(kMidPoint);
    b.Pick(0, pair.FirstLine.MiddlePoint.PixelX, (y1 + y2) / 2);
    ASSERT_EQ(b.Count(), 2);
    ExpectAt(b.At<TPoint2D>(1), 0, -4);
}

TEST(PointLineDistance, FromAPointToAPickedLineInEitherOrder) {
    for (bool pointFirst : {true, false}) {
        SCOPED_TRACE(pointFirst);
        ToolBench b;
        const int a = b.Point(3, 4), l = b.Segment(0, 0, 10, 0);
        b.Select(kPointLine);
        b.Pick(pointFirst ? a : l, 0, 0);
        EXPECT_EQ(b.Prompt(), pointFirst ? "1/3:1/2" : "2/3:1/2");
        b.Pick(pointFirst ? l : a, 0, 0);
        EXPECT_EQ(b.Prompt(), "0/3:0/2");
        ASSERT_EQ(b.Count(), 3);
        // Index 2 runs from the point to its foot on the line, (3, 4) to (3, 0), whichever was
        // picked first.
        const TLine& distance = b.At<TLine>(2);
        ExpectAt(distance.StartPoint, 3, 4);
        ExpectAt(distance.EndPoint, 3, 0);
        EXPECT_NEAR(distance.GetLength(), 4, 1e-12);
        EXPECT_EQ(b.set.WorkPointLineDis.PickState, (std::array<bool, 4>{}));
        b.ExpectOneNodeEach();
    }
}

TEST(PointLineDistance, ThreePointsGiveTheLineAndThenTheDistance) {
    ToolBench b;
    const int a = b.Point(3, 4), p = b.Point(0, 0), q = b.Point(10, 0);
    b.Select(kPointLine);
    std::vector<std::string> prompts;
    for (int index : {a, p, q}) {
        b.Pick(index, 0, 0);
        prompts.push_back(b.Prompt());
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"1/3:1/2", "2/3:1/2", "0/3:0/2"}));
    ASSERT_EQ(b.Count(), 5);
    ExpectAt(b.At<TLine>(3).StartPoint, 0, 0);
    ExpectAt(b.At<TLine>(3).EndPoint, 10, 0);
    EXPECT_NEAR(b.At<TLine>(4).GetLength(), 4, 1e-12);
}

TEST(PointLineDistance, AFirstClickWithoutAPointGivesAZeroDistance) {
    ToolBench b;
    const int circle = b.Circle(50, 50, 2), p = b.Point(3, 4), q = b.Point(10, 0);
    b.Select(kPointLine);
    b.Pick(circle, 0, 0);
    EXPECT_EQ(b.Prompt(), "0/3:0/2");
    b.Pick(p, 0, 0);
    b.Pick(q, 0, 0);
    // Two picks complete both the line and the distance; a zero length means that the measured
    // point lies on that line.
    ASSERT_EQ(b.Count(), 5);
    EXPECT_NEAR(b.At<TLine>(4).GetLength(), 0, 1e-12);
}

TEST(PointLineDistance, TheInputCommandTakesOnlyPointElementsWhole) {
    ToolBench b;
    const int crossing = b.Crossing(TLine::Between(-10, -10, 10, 10), TLine::Between(-10, 10, 10, -10));
    const int l = b.Segment(20, -10, 20, 10);
    b.Select(kPointLine);
    // A line far from the corner is the line, never the point.
    b.Pick(l, 0, 0);
    EXPECT_EQ(b.Prompt(), "2/3:1/2");
    EXPECT_FALSE(b.set.WorkPointLineDis.PickState[2]);
    b.Pick(crossing, 0, 0);
    ASSERT_EQ(b.Count(), 3);
    ExpectAt(b.At<TLine>(2).StartPoint, 0, 0, 1e-9);
    ExpectAt(b.At<TLine>(2).EndPoint, 20, 0, 1e-9);
}

} // namespace
