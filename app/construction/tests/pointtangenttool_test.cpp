/*
 * Checks the tool that draws the two tangents from a point to a circle, the circle being picked
 * whole or given by three points on it. The prompt's four counts the outer point and three circle
 * points, and its second pair the two inputs, point and circle. Results are appended in a fixed
 * order: a circle made from points first, then the two lines, the later one flagged
 * IsSecondProduct. The first line starts at its touching point and ends at the outer point.
 */
#include "toolbench.h"

namespace {

constexpr std::int16_t kPointTangents = 13;

TEST(PointCircleTangents, FromAPointToAPickedCircle) {
    struct Case {
        double px, py;
        double t1x, t1y, t2x, t2y;
    };
    // Radius 3 and distance 5 give the tangent length 4; the touching points lie 9/5 = 1.8 from
    // the centre towards the point and 3 * 4/5 = 2.4 to either side. The first one is not always
    // on the same turning side: counterclockwise from (5, 0) but clockwise from (0, 5).
    for (const Case& c : {Case{5, 0, 1.8, 2.4, 1.8, -2.4}, Case{0, 5, 2.4, 1.8, -2.4, 1.8}}) {
        SCOPED_TRACE(c.py);
        ToolBench b;
        const int circle = b.Circle(0, 0, 3), point = b.Point(c.px, c.py);
        b.Select(kPointTangents);
        b.Pick(point, 0, 0);
        EXPECT_EQ(b.Prompt(), "1/4:1/2");
        b.Pick(circle, 0, 0);
        EXPECT_EQ(b.Prompt(), "0/4:0/2");
        ASSERT_EQ(b.Count(), 4);
        const TLine &line1 = b.At<TLine>(2), &line2 = b.At<TLine>(3);
        ExpectAt(line1.StartPoint, c.t1x, c.t1y, 1e-9);
        ExpectAt(line1.EndPoint, c.px, c.py, 1e-9);
        ExpectAt(line2.StartPoint, c.t2x, c.t2y, 1e-9);
        EXPECT_NEAR(line1.GetLength(), 4, 1e-9);
        EXPECT_NEAR(line2.GetLength(), 4, 1e-9);
        EXPECT_FALSE(line1.IsSecondProduct);
        EXPECT_TRUE(line2.IsSecondProduct);
        b.ExpectOneNodeEach();
    }
}

TEST(PointCircleTangents, FromAPointThroughNPointsOfTheCircle) {
    ToolBench b;
    const int point = b.Point(5, 0);
    const std::array<int, 3> on{b.Point(3, 0), b.Point(0, 3), b.Point(-3, 0)};
    b.Select(kPointTangents);
    std::vector<std::string> prompts;
    for (int index : {point, on[0], on[1], on[2]}) {
        b.Pick(index, 0, 0);
        prompts.push_back(b.Prompt());
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"1/4:1/2", "2/4:1/2", "3/4:1/2", "0/4:0/2"}));
    ASSERT_EQ(b.Count(), 7);
    EXPECT_NEAR(b.CircleAt(4).GetRadius(), 3, 1e-9);
    ExpectAt(b.At<TLine>(5).StartPoint, 1.8, 2.4, 1e-9);
    EXPECT_TRUE(b.At<TLine>(6).IsSecondProduct);
    EXPECT_EQ(b.set.WorkPointCircleTangentLine.PickState, (std::array<bool, 4>{}));
}

TEST(PointCircleTangents, AFirstClickWithoutAPointMakesTheNextPointAlsoACirclePoint) {
    ToolBench b;
    const int line = b.Segment(-20, 9, 20, 9), point = b.Point(3, 0);
    b.Select(kPointTangents);
    b.Pick(line, 0, 0);
    EXPECT_EQ(b.Prompt(), "0/4:0/2");
    b.Pick(point, 0, 0);
    // One point counts twice, as the outer point and as the first circle point, though InputPoints
    // holds it once.
    EXPECT_EQ(b.Prompt(), "2/4:1/2");
    EXPECT_EQ(b.set.InputPoints.size(), 1u);
}

TEST(PointCircleTangents, RefusesAPointInsideTheCircle) {
    {
        ToolBench b;
        const int circle = b.Circle(0, 0, 3), inside = b.Point(1, 0);
        b.Select(kPointTangents);
        Messages messages;
        b.Pick(inside, 0, 0);
        b.Pick(circle, 0, 0);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(10)});
        EXPECT_EQ(b.Count(), 2);
        EXPECT_EQ(b.Prompt(), "0/4:0/2");
        EXPECT_EQ(b.set.WorkPointCircleTangentLine.PickState, (std::array<bool, 4>{}));
    }
    {
        ToolBench b;
        const int inside = b.Point(1, 0);
        const std::array<int, 3> on{b.Point(3, 0), b.Point(0, 3), b.Point(-3, 0)};
        b.Select(kPointTangents);
        for (int index : {inside, on[0], on[1], on[2]})
            b.Pick(index, 0, 0);
        // The circle made from the three points stays listed at 4 even though no tangent follows.
        EXPECT_EQ(b.Count(), 5);
        EXPECT_EQ(b.CircleAt(4).GetName(), "Circle");
        EXPECT_EQ(b.Prompt(), "0/4:0/2");
    }
}

TEST(PointCircleTangents, ThreeCirclePointsOnOnePixelKeepThePoint) {
    ToolBench b;
    const int point = b.Point(5, 0), on = b.Point(3, 0);
    b.Select(kPointTangents);
    b.Pick(point, 0, 0);
    Messages messages;
    for (int i = 0; i < 3; ++i)
        b.Pick(on, 0, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(2)});
    // Only the circle points are dropped; the outer point stays held, flagged in PickState[2], so
    // the circle can be given again.
    EXPECT_EQ(b.Prompt(), "1/4:1/2");
    EXPECT_TRUE(b.set.WorkPointCircleTangentLine.PickState[2]);
    EXPECT_TRUE(b.set.InputPoints.empty());
}

} // namespace
