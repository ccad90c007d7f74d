/*
 * Drives the tool selected as 12 with simulated clicks and checks the prompt, the element count
 * and the geometry of the resulting central line. Source elements go in first, so each result is
 * found at the index after them. The clicks then run in order, since the tool keeps its progress
 * in the set's work object between them. The prompt's second pair reads as inputs finished out of
 * two.
 */
#include "toolbench.h"

namespace {

constexpr std::int16_t kCentralLine = 12;

// Lines crossing at the origin: A rising, B falling (stored from right to left).
struct CrossingLines : ToolBench {
    // Declaration order fixes the indexes: A is element 0 and B element 1, so the first result
    // lands at 2.
    int A = Segment(-10, -5, 10, 5);
    int B = Segment(10, -5, -10, 5);
    CrossingLines() { Select(kCentralLine); }
    // A click 20 pixels inward from the line's end p.
    void PickInward(int index, const TPoint2D& p, const TPoint2D& other) {
        // The sign comes from the pixel positions, not the stored order, so p may be either end of
        // the line.
        const int dx = other.PixelX > p.PixelX ? 20 : -20;
        PickNear(index, p, dx, 0);
    }
};

TEST(CentralLine, PairsTheEndsNearestTheClicks) {
    CrossingLines b;
    const TLine a = b.At<TLine>(b.A), bl = b.At<TLine>(b.B);
    b.PickInward(b.A, a.StartPoint, a.EndPoint);
    EXPECT_EQ(b.Prompt(), "2/4:1/2");
    // B's left end is its stored end.
    b.PickInward(b.B, bl.EndPoint, bl.StartPoint);
    EXPECT_EQ(b.Prompt(), "0/4:0/2");
    ASSERT_EQ(b.Count(), 3);
    const TLine& central = b.At<TLine>(2);
    EXPECT_EQ(central.GetName(), "Line");
    // A's left end (-10, -5) and B's left end (-10, 5) average to (-10, 0). Pairing the stored
    // starts instead would give (0, -5).
    ExpectAt(central.StartPoint, -10, 0, 1e-9);
    ExpectAt(central.EndPoint, 10, 0, 1e-9);
    EXPECT_EQ(b.set.WorkMiddleSeparateLine.PickState, (std::array<bool, 4>{}));
    b.ExpectOneNodeEach();
}

TEST(CentralLine, AClickMidwayKeepsTheStoredDirection) {
    ToolBench b;
    // No refit: one millimetre per pixel, so the middle pixel lies exactly between the ends.
    b.set.ZoomState = 1;
    const int a = b.Segment(-10, -4, 10, 4), c = b.Segment(10, -4, -10, 4);
    b.Select(kCentralLine);
    for (int index : {a, c}) {
        const TLine& line = b.At<TLine>(index);
        // An odd sum would be truncated by the division below, putting the click off the exact
        // middle and nearer to one end.
        ASSERT_EQ((line.StartPoint.PixelX + line.EndPoint.PixelX) % 2, 0);
        ASSERT_EQ((line.StartPoint.PixelY + line.EndPoint.PixelY) % 2, 0);
        b.Pick(index, (line.StartPoint.PixelX + line.EndPoint.PixelX) / 2,
               (line.StartPoint.PixelY + line.EndPoint.PixelY) / 2);
    }
    EXPECT_EQ(b.set.WorkMiddleSeparateLine.SrcLine1.StartPoint.GlobalX, -10);
    // On equal distances the line is not turned round: its start stays at 10, although the other
    // line starts at -10.
    EXPECT_EQ(b.set.WorkMiddleSeparateLine.SrcLine2.StartPoint.GlobalX, 10);
}

TEST(CentralLine, RefusesTheSameLineAgain) {
    CrossingLines b;
    // The same segment as A with its ends swapped. It is the third element, so a count of 3 below
    // means nothing was appended.
    const int reversed = b.Segment(10, 5, -10, -5);
    for (int second : {b.A, reversed}) {
        SCOPED_TRACE(second);
        b.Select(kCentralLine);
        b.Pick(b.A, 0, 0);
        b.Pick(second, 0, 0);
        EXPECT_EQ(b.Prompt(), "2/4:1/2");
        EXPECT_EQ(b.Count(), 3);
    }
}

TEST(CentralLine, TakesEachLineOfAParallelPairByTheClick) {
    ToolBench b;
    b.Pair(TLine::Between(0, 0, 20, 0), TLine::Between(0, 4, 20, 4));
    const auto& listed = b.At<TParallelLine>(0);
    const TPoint2D near1 = listed.FirstLine.MiddlePoint, near2 = listed.SecondLine.MiddlePoint;
    b.Select(kCentralLine);

    b.PickNear(0, near1, 0, -3);
    // Three pixels to the other side is still nearest the pair's first line, so this click repeats
    // the first input and is refused.
    b.PickNear(0, near1, 0, 3);
    EXPECT_EQ(b.Prompt(), "2/4:1/2");
    EXPECT_EQ(b.Count(), 1);

    b.PickNear(0, near2, 0, 3);
    ASSERT_EQ(b.Count(), 2);
    // Midway between the pair's lines at y = 0 and y = 4.
    ExpectAt(b.At<TLine>(1).StartPoint, 0, 2, 1e-9);
    ExpectAt(b.At<TLine>(1).EndPoint, 20, 2, 1e-9);
}

TEST(CentralLine, PairsFourPointsFirstWithThirdAndSecondWithFourth) {
    ToolBench b;
    const int p1 = b.Point(-10, -5), p2 = b.Point(10, 5), p3 = b.Point(-10, 5), p4 = b.Point(10, -5);
    b.Select(kCentralLine);
    std::vector<std::string> prompts;
    for (int index : {p1, p2, p3, p4}) {
        b.Pick(index, 0, 0);
        prompts.push_back(b.Prompt());
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"1/4:0/2", "2/4:1/2", "3/4:1/2", "0/4:0/2"}));
    // Four points, the line p1-p2 at 4, the line p3-p4 at 5 and the central line at 6.
    ASSERT_EQ(b.Count(), 7);
    ExpectAt(b.At<TLine>(4).StartPoint, -10, -5);
    ExpectAt(b.At<TLine>(5).StartPoint, -10, 5);
    ExpectAt(b.At<TLine>(6).StartPoint, -10, 0, 1e-9);
    ExpectAt(b.At<TLine>(6).EndPoint, 10, 0, 1e-9);
    b.ExpectOneNodeEach();
}

TEST(CentralLine, APickNearAnEndAlsoTakesItAsAPoint) {
    CrossingLines b;
    const int p = b.Point(10, -5);
    const TLine a = b.At<TLine>(b.A);
    b.PickNear(b.A, a.StartPoint, 2, 0);
    // One click counts twice: A as a whole line gives 2, its start as a point makes it 3.
    EXPECT_EQ(b.Prompt(), "3/4:1/2");
    b.Pick(p, 0, 0);
    // The line from A's start to the point, then the central line.
    ASSERT_EQ(b.Count(), 5);
    ExpectAt(b.At<TLine>(3).StartPoint, -10, -5);
    ExpectAt(b.At<TLine>(3).EndPoint, 10, -5);
    EXPECT_EQ(b.Prompt(), "0/4:0/2");
}

TEST(CentralLine, AZeroLengthLineBuildsNothing) {
    CrossingLines b;
    TLine empty = TLine::Between(1, 1, 1, 1);
    b.set.Elements.push_back(std::make_unique<TLine>(empty));
    b.set.ShowNewElement();
    b.Select(kCentralLine);
    b.Pick(b.Last(), 0, 0);
    b.Pick(b.A, 0, 0);
    EXPECT_EQ(b.Count(), 3);
    // A completion that builds nothing still resets the prompt and the flags.
    EXPECT_EQ(b.Prompt(), "0/4:0/2");
    EXPECT_EQ(b.set.WorkMiddleSeparateLine.PickState, (std::array<bool, 4>{}));
}

TEST(CentralLine, AMadeLineDeletedBeforeTheCompletionBuildsNothing) {
    CrossingLines b;
    const int p1 = b.Point(-10, -5), p2 = b.Point(10, 5);
    b.Pick(p1, 0, 0);
    b.Pick(p2, 0, 0);
    PickedIndex = b.Last();
    b.set.DeleteCurrentElement();
    b.Pick(b.B, 0, 0);
    // Two lines and two points remain: the joining line is deleted, and the pick of B adds
    // nothing.
    EXPECT_EQ(b.Count(), 4);
    EXPECT_EQ(b.Prompt(), "0/4:0/2");
    b.ExpectOneNodeEach();
}

} // namespace
