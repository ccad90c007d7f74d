/*
 * Feeds the same clicks to the three tools that gather N points into a single element, and checks
 * what they do with refused clicks, a lowered N and equal points. The picks collect in InputPoints
 * until N is reached; the tool then builds its element or refuses, and both ways the input is left
 * empty. PointsNeeded is set after Select, because Select may overwrite it with the button's
 * preset.
 */
#include "toolbench.h"

namespace {

struct SetTool {
    std::int16_t mode;
    const char* name;
};
const SetTool kSetTools[] = {{14, "RegressionLine"}, {16, "BSpline"}, {17, "Point2DCollect"}};

TEST(PointSetTools, BuildOneElementFromNPoints) {
    for (const SetTool& tool : kSetTools) {
        SCOPED_TRACE(tool.name);
        ToolBench b;
        const int p1 = b.Point(0, 0), p2 = b.Point(5, 2), p3 = b.Point(10, 1);
        const int line = b.Segment(-20, 20, 20, 20);
        b.Select(tool.mode);
        std::vector<std::string> prompts;
        // The click away from the line's ends is refused and repeats the count.
        for (int index : {p1, p2, line, p3}) {
            b.Pick(index, 0, 0);
            prompts.push_back(b.Prompt());
        }
        EXPECT_EQ(prompts, (std::vector<std::string>{"1/3:0/1", "2/3:0/1", "2/3:0/1", "0/3:0/1"}));
        ASSERT_EQ(b.Count(), 5);
        EXPECT_EQ(b.set.Elements.back()->GetName(), tool.name);
        EXPECT_EQ(b.set.Current, 4);
        const TPoint2D& first = b.At<TPoint2D>(p1);
        // The hit at the first point's pixel goes to the new element at 4, not to the older point
        // at 0.
        EXPECT_EQ(b.set.HitIndexAt(first.PixelX, first.PixelY), 4);
        EXPECT_TRUE(b.set.InputPoints.empty());
        b.ExpectOneNodeEach();
    }
}

TEST(PointSetTools, KeepTheirPointsOverARefusedLastClickAndALoweredN) {
    for (const SetTool& tool : kSetTools) {
        SCOPED_TRACE(tool.name);
        ToolBench b;
        const int p1 = b.Point(0, 0), p2 = b.Point(5, 2), p3 = b.Point(10, 1), far = b.Point(30, 30);
        const int line = b.Segment(-20, 20, 20, 20);
        b.Select(tool.mode);
        PointsNeeded = 3;
        b.Pick(p1, 0, 0);
        b.Pick(p2, 0, 0);
        b.Pick(line, 0, 0);
        EXPECT_EQ(b.Prompt(), "2/3:0/1");
        EXPECT_EQ(b.set.InputPoints.size(), 2u);

        b.Select(tool.mode);
        PointsNeeded = 5;
        for (int index : {p1, p2, p3})
            b.Pick(index, 0, 0);
        // Three points are already held when N drops from 5 to 3, so the next pick completes the
        // tool without being used itself.
        PointsNeeded = 3;
        b.Pick(far, 0, 0);
        EXPECT_EQ(b.Prompt(), "0/3:0/1");
        ASSERT_EQ(b.Count(), 6);
        // Built from the first three: the far point is not in it.
        EXPECT_LT(b.set.Elements.back()->RealBox.Right, 11);
    }
}

TEST(PointSetTools, EqualPointsMakeAGroupButNoCurve) {
    ToolBench b;
    const int p = b.Point(2, 2);
    b.Select(17);
    for (int i = 0; i < 3; ++i)
        b.Pick(p, 0, 0);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.At<TPoint2DCollect>(1).GetCount(), 3);

    b.Select(16);
    Messages messages;
    for (int i = 0; i < 3; ++i)
        b.Pick(p, 0, 0);
    // The spline refuses the three equal points and drops them, while the group above kept all
    // three.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(2)});
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.Prompt(), "0/3:0/1");
    EXPECT_TRUE(b.set.InputPoints.empty());
}

TEST(PointSetTools, ARegressionLineOfOnePointIsNotBuilt) {
    ToolBench b;
    const int p = b.Point(2, 2);
    b.Select(14);
    PointsNeeded = 1;
    // One pick meets N, yet one point sets no direction, so nothing is built and the input is
    // emptied.
    b.Pick(p, 0, 0);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(b.Prompt(), "0/1:0/1");
    EXPECT_TRUE(b.set.InputPoints.empty());
}

} // namespace
