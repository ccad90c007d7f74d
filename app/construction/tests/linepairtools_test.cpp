/*
 * Covers the two tools that take a pair of lines, the crossing point and the width. A line is
 * given by a pick, worth two points, or by two points, and the fourth point completes the pair.
 * The tools differ in what they leave behind: the crossing tool appends each line made from
 * points, the width tool appends its result alone. In both, a picked line is put ahead of one made
 * from points.
 */
#include "toolbench.h"

namespace {

enum : std::int16_t { kCrossing = 7, kWidth = 18 };

TEST(TwoLineCrossPoint, CrossesTwoPickedLinesAndRefusesTheSameLine) {
    ToolBench b;
    const int a = b.Segment(-10, -10, 10, 10), reversed = b.Segment(10, 10, -10, -10),
              c = b.Segment(-10, 4, 10, 4);
    b.Select(kCrossing);
    // A line with its ends swapped counts as the same line. Selecting the tool again at the end of
    // the loop body drops the line still held.
    for (int second : {a, reversed}) {
        b.Pick(a, 0, 0);
        b.Pick(second, 0, 0);
        EXPECT_EQ(b.Prompt(), "2/4:1/2");
        EXPECT_FALSE(b.set.WorkTwoLineCrossPoint.NewCrossing);
        b.Select(kCrossing);
    }
    // The refused repeat leaves the first line held, so c completes the pair. The lines y = x and
    // y = 4 meet at (4, 4).
    b.Pick(a, 0, 0);
    b.Pick(a, 0, 0);
    b.Pick(c, 0, 0);
    EXPECT_EQ(b.Prompt(), "0/4:0/2");
    ASSERT_EQ(b.Count(), 4);
    EXPECT_EQ(b.set.Elements.back()->GetName(), "TwoLineCrossPoint");
    ExpectAt(b.At<TPoint2D>(3), 4, 4, 1e-9);
    EXPECT_TRUE(b.set.WorkTwoLineCrossPoint.NewCrossing);
    b.ExpectOneNodeEach();
}

TEST(TwoLineCrossPoint, ParallelLinesGiveNothing) {
    ToolBench b;
    const int a = b.Segment(0, 0, 10, 0), c = b.Segment(0, 3, 10, 3);
    b.Select(kCrossing);
    Messages messages;
    b.Pick(a, 0, 0);
    b.Pick(c, 0, 0);
    EXPECT_EQ(b.Count(), 2);
    // Parallel lines end the round silently: no message, no element, and the first line is let go.
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(b.Prompt(), "0/4:0/2");
    EXPECT_FALSE(b.set.WorkTwoLineCrossPoint.PickedLine1);
}

TEST(TwoLineCrossPoint, LinesFromPointsEnterThePartAndAPickedLineComesFirst) {
    ToolBench b;
    const int p1 = b.Point(0, 0), p2 = b.Point(10, 10), p3 = b.Point(0, 10), p4 = b.Point(10, 0);
    const int l = b.Segment(-5, 2, 5, 2);
    b.Select(kCrossing);
    std::vector<std::string> prompts;
    for (int index : {p1, p2, p3, p4}) {
        b.Pick(index, 0, 0);
        prompts.push_back(b.Prompt());
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"1/4:0/2", "2/4:1/2", "3/4:1/2", "0/4:0/2"}));
    // Five elements, the two made lines at 5 and 6, and the crossing at 7.
    ASSERT_EQ(b.Count(), 8);
    const auto& both = b.At<TTwoLineCrossPoint>(7);
    ExpectAt(both, 5, 5, 1e-9);
    ExpectAt(both.FirstLine().StartPoint, 0, 0);
    EXPECT_FALSE(b.set.WorkTwoLineCrossPoint.NewCrossing);

    b.Pick(p1, 0, 0);
    b.Pick(p2, 0, 0);
    b.Pick(l, 0, 0);
    ASSERT_EQ(b.Count(), 10);
    const auto& picked = b.At<TTwoLineCrossPoint>(9);
    ExpectAt(picked, 2, 2, 1e-9);
    // Line l was given last but becomes the first line because it was picked. It meets y = x at
    // (2, 2).
    ExpectAt(picked.FirstLine().StartPoint, -5, 2);
    EXPECT_FALSE(b.set.WorkTwoLineCrossPoint.NewCrossing);
    b.ExpectOneNodeEach();
}

TEST(TwoLineCrossPoint, TakesTheLineOfAParallelPairNearerToTheClick) {
    ToolBench b;
    b.Pair(TLine::Between(0, 0, 20, 0), TLine::Between(0, 4, 20, 4));
    const int cross = b.Segment(10, -10, 10, 10);
    b.Select(kCrossing);
    // The pair is a single element, so the click has to tell which of its lines is meant. It lands
    // near the middle of the second, and the crossing at y = 4 confirms that choice.
    b.PickNear(0, b.At<TParallelLine>(0).SecondLine.MiddlePoint, 0, -2);
    b.Pick(cross, 0, 0);
    ASSERT_EQ(b.Count(), 3);
    ExpectAt(b.At<TPoint2D>(2), 10, 4, 1e-9);
}

TEST(TwoLineCrossPoint, AMadeLineGoneBeforeTheCompletionBuildsNothing) {
    ToolBench b;
    const int p1 = b.Point(0, 0), p2 = b.Point(10, 10), l = b.Segment(-5, 2, 5, 2);
    b.Select(kCrossing);
    b.Pick(p1, 0, 0);
    b.Pick(p2, 0, 0);
    PickedIndex = b.Last();
    b.set.DeleteCurrentElement();
    // The new point takes index 3, which the deleted line had, and restores the count to 4. An
    // index or count kept from before would therefore not reveal that the line is gone.
    b.Point(50, 50);
    b.Pick(l, 0, 0);
    EXPECT_EQ(b.Count(), 4);
    EXPECT_EQ(b.Prompt(), "0/4:0/2");
    b.ExpectOneNodeEach();
}

TEST(Width, MeasuresBetweenPickedAndMadeLines) {
    {
        SCOPED_TRACE("two picked parallel lines");
        ToolBench b;
        const int a = b.Segment(0, 0, 10, 0), c = b.Segment(0, 2, 10, 2);
        b.Select(kWidth);
        b.Pick(a, 0, 0);
        b.Pick(c, 0, 0);
        ASSERT_EQ(b.Count(), 3);
        const auto& width = b.At<TParallelLine>(2);
        EXPECT_NEAR(width.MaxLength, 2, 1e-12);
        EXPECT_NEAR(width.MinLength, 2, 1e-12);
        EXPECT_NEAR(width.AverageLength, 2, 1e-12);
        EXPECT_EQ(b.Prompt(), "0/4:0/2");
    }
    {
        SCOPED_TRACE("points, then a picked line");
        ToolBench b;
        const int p1 = b.Point(10, 1), p2 = b.Point(20, 3), l = b.Segment(0, 0, 100, 0);
        b.Select(kWidth);
        b.Pick(p1, 0, 0);
        b.Pick(p2, 0, 0);
        EXPECT_EQ(b.Prompt(), "2/4:1/2");
        // Just the two points and l: unlike the crossing tool, this one appends no line for the
        // points.
        EXPECT_EQ(b.Count(), 3);
        b.Pick(l, 0, 0);
        ASSERT_EQ(b.Count(), 4);
        const auto& width = b.At<TParallelLine>(3);
        ExpectAt(width.FirstLine.StartPoint, 0, 0);
        // The distances run from the ends of the made line to the picked one: 1 at (10, 1) and 3
        // at (20, 3), averaging 2.
        EXPECT_NEAR(width.MaxLength, 3, 1e-12);
        EXPECT_NEAR(width.MinLength, 1, 1e-12);
        EXPECT_NEAR(width.AverageLength, 2, 1e-12);
    }
    {
        SCOPED_TRACE("four points, crossing");
        ToolBench b;
        const int p1 = b.Point(0, 0), p2 = b.Point(10, 10), p3 = b.Point(0, 10), p4 = b.Point(10, 3);
        b.Select(kWidth);
        for (int index : {p1, p2, p3, p4})
            b.Pick(index, 0, 0);
        ASSERT_EQ(b.Count(), 5);
        const auto& width = b.At<TParallelLine>(4);
        ExpectAt(width.FirstLine.EndPoint, 10, 10);
        // Measured the same way, (0, 10) is about 7.07 from the line y = x and (10, 3) about 4.95,
        // so the lines give a width even though they are not parallel.
        EXPECT_GT(width.MaxLength - width.MinLength, 1);
        EXPECT_EQ(b.set.WorkParallelLine.PickState, (std::array<bool, 4>{}));
        b.ExpectOneNodeEach();
    }
}

} // namespace
