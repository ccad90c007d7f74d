/*
 * Exercises the three tools that take two circles: centre distance, crossings and outer tangents.
 * A shared table runs each tool over the four ways of giving the circles, picked or by three
 * points, and checks prompts, appended elements and the state left behind. Circles fitted from
 * points are appended first, in the order given, and the tool's results follow them, so the
 * expected indices are worked out from the count before the first pick. Further tests cover result
 * order, the distance dialog, refused inputs, and fitted circles that are deleted or followed by
 * other elements before the second circle arrives.
 */
#include "toolbench.h"

#include <functional>

namespace {

enum : std::int16_t { kDistance = 6, kCrossings = 11, kTangents = 19 };

// A circle of the part, as a picked element and as three point elements on it.
struct GivenCircle {
    // -1 stands for no element until AddCircle fills it in.
    int Picked = -1;
    std::array<int, 3> Points{};
};

// Appends four elements, the circle and then its points, so two calls on an empty bench leave a
// count of 8. Tests below rely on that number.
GivenCircle AddCircle(ToolBench& b, double x, double y, double r) {
    GivenCircle c;
    c.Picked = b.Circle(x, y, r);
    // Right, top and bottom of the circle. For centre (6, 0) and radius 5 these are (11, 0), (6,
    // 5) and (6, -5), three distinct points that fix the circle.
    c.Points = {b.Point(x + r, y), b.Point(x, y + r), b.Point(x, y - r)};
    return c;
}

// Gives the circle picked (a click away from its points) or by its three points, and returns
// the prompts written.
std::vector<std::string> Give(ToolBench& b, const GivenCircle& c, bool picked) {
    std::vector<std::string> prompts;
    if (picked) {
        b.Pick(c.Picked, 0, 0);
        prompts.push_back(b.Prompt());
        return prompts;
    }
    for (int index : c.Points) {
        b.Pick(index, 0, 0);
        prompts.push_back(b.Prompt());
    }
    return prompts;
}

struct PairCase {
    const char* what;
    bool aPicked, bPicked;
    std::vector<std::string> prompts;
};

// A picked circle counts as three points at once, so the prompt jumps from 0/6 to 3/6, while
// points count one by one and the input is complete at the third. The last pick completes the
// pair, and the prompt is already back at 0/6:0/2 when it is read.
const PairCase kPairCases[] = {
    {"picked/picked", true, true, {"3/6:1/2", "0/6:0/2"}},
    {"picked/points", true, false, {"3/6:1/2", "4/6:1/2", "5/6:1/2", "0/6:0/2"}},
    {"points/picked", false, true, {"1/6:0/2", "2/6:0/2", "3/6:1/2", "0/6:0/2"}},
    {"points/points", false, false, {"1/6:0/2", "2/6:0/2", "3/6:1/2", "4/6:1/2", "5/6:1/2", "0/6:0/2"}},
};

// Circles A (0, 0) and B (6, 0), radius 5, given in each of the four ways; check sees the results
// after the fitted circles and the X of the centre of the circle taken first.
void RunPairTable(std::int16_t mode, int results,
                  const std::function<void(ToolBench&, int first, double firstX)>& check,
                  const std::function<std::array<bool, 4>&(TGeometricSet&)>& flags) {
    for (const PairCase& c : kPairCases) {
        SCOPED_TRACE(c.what);
        ToolBench b;
        const GivenCircle a = AddCircle(b, 0, 0, 5), bb = AddCircle(b, 6, 0, 5);
        b.Select(mode);
        const int before = b.Count();
        std::vector<std::string> prompts = Give(b, a, c.aPicked);
        const std::vector<std::string> more = Give(b, bb, c.bPicked);
        prompts.insert(prompts.end(), more.begin(), more.end());
        EXPECT_EQ(prompts, c.prompts);

        // Each circle given by points adds one fitted circle ahead of the results. With both given
        // by points and two results the count grows by 2 + 2 = 4.
        const int fitted = (c.aPicked ? 0 : 1) + (c.bPicked ? 0 : 1);
        ASSERT_EQ(b.Count(), before + fitted + results);
        for (int i = 0; i < fitted; ++i) {
            const TCircle& circle = b.CircleAt(before + i);
            // The first fitted circle is A when A came by points. In the picked/points case the
            // one fitted circle is B, at x = 6, and in the points/points case B is the second.
            const double x = (!c.aPicked && i == 0) ? 0 : 6;
            ExpectAt(circle.GetCenter(), x, 0, 1e-9);
            EXPECT_NEAR(circle.GetRadius(), 5, 1e-9);
        }
        // The picked circle comes first whichever came first.
        const double firstX = (c.aPicked || !c.bPicked) ? 0 : 6;
        // firstX is 6 in the points/picked case alone: B, the picked circle, goes ahead of the
        // fitted A. With both picked or both fitted the order of giving stands, so it is 0.
        check(b, before + fitted, firstX);
        // Each tool keeps its own PickState, which is why the caller passes an accessor. A flag or
        // point left over here would count towards the next pair.
        EXPECT_EQ(flags(b.set), (std::array<bool, 4>{}));
        EXPECT_TRUE(b.set.InputPoints.empty());
        EXPECT_EQ(PointsTaken, 0);
        b.ExpectOneNodeEach();
    }
}

TEST(CirclePairTools, DistanceOverTheFourInputWays) {
    RunPairTable(
        kDistance, 1,
        [](ToolBench& b, int first, double firstX) {
            const TLine& line = b.At<TLine>(first);
            EXPECT_EQ(line.GetName(), "Line");
            // The line runs from the circle taken first to the other: with firstX = 6 it starts at
            // (6, 0) and ends at 6 - 6 = 0.
            ExpectAt(line.StartPoint, firstX, 0, 1e-9);
            ExpectAt(line.EndPoint, 6 - firstX, 0, 1e-9);
            EXPECT_NEAR(line.GetLength(), 6, 1e-9);
        },
        [](TGeometricSet& s) -> std::array<bool, 4>& { return s.WorkTwoCircleCenterDis.PickState; });
}

TEST(CirclePairTools, CrossingsOverTheFourInputWays) {
    RunPairTable(
        kCrossings, 2,
        [](ToolBench& b, int first, double) {
            // Half the centre distance is 3, so the crossings lie sqrt(25 - 9) = 4 above and below
            // the centre line. The upper one comes first in all four cases, so firstX is left
            // unused.
            ExpectAt(b.At<TPoint2D>(first), 3, 4, 1e-9);
            EXPECT_FALSE(b.At<TPoint2D>(first).IsSecondProduct);
            ExpectAt(b.At<TPoint2D>(first + 1), 3, -4, 1e-9);
            EXPECT_TRUE(b.At<TPoint2D>(first + 1).IsSecondProduct);
        },
        [](TGeometricSet& s) -> std::array<bool, 4>& { return s.WorkTwoCircleCrossPoints.PickState; });
}

TEST(CirclePairTools, TangentsOverTheFourInputWays) {
    RunPairTable(
        kTangents, 2,
        [](ToolBench& b, int first, double) {
            // A fitted radius differs from 5 in its last digits, which decides the lines' direction.
            const TLine &line1 = b.At<TLine>(first), &line2 = b.At<TLine>(first + 1);
            // Equal radii put the tangents at y = -5 and y = 5, each as long as the centres are
            // apart. The X of the ends is left unchecked because the direction may turn round.
            EXPECT_NEAR(line1.StartPoint.GlobalY, -5, 1e-9);
            EXPECT_NEAR(line1.EndPoint.GlobalY, -5, 1e-9);
            EXPECT_NEAR(line2.StartPoint.GlobalY, 5, 1e-9);
            EXPECT_NEAR(line1.GetLength(), 6, 1e-9);
            EXPECT_FALSE(line1.IsSecondProduct);
            EXPECT_TRUE(line2.IsSecondProduct);
        },
        [](TGeometricSet& s) -> std::array<bool, 4>& { return s.WorkTwoCircleTangentLine.PickState; });
}

// Two picked circles through the tool of mode.
void PickTwo(ToolBench& b, std::int16_t mode, int first, int second) {
    b.Select(mode);
    b.Pick(first, 0, 0);
    b.Pick(second, 0, 0);
}

TEST(CirclesIntersection, OrdersItsPointsAndTellsWhenThereAreNone) {
    struct Case {
        const char* what;
        double x2, y2, r1, r2;
        double px1, py1, px2, py2;
    };
    // The first pair crosses at y = 3, x = 4 and -4, with the greater X first. In the second pair
    // 2 + 3 equals the centre distance 5, and the single touching point (2, 0) is appended twice.
    const Case crossing[] = {
        {"centres one above the other", 0, 6, 5, 5, 4, 3, -4, 3},
        {"touching from outside", 5, 0, 2, 3, 2, 0, 2, 0},
    };
    for (const Case& c : crossing) {
        SCOPED_TRACE(c.what);
        ToolBench b;
        const int first = b.Circle(0, 0, c.r1), second = b.Circle(c.x2, c.y2, c.r2);
        PickTwo(b, kCrossings, first, second);
        ASSERT_EQ(b.Count(), 4);
        ExpectAt(b.At<TPoint2D>(2), c.px1, c.py1, 1e-9);
        ExpectAt(b.At<TPoint2D>(3), c.px2, c.py2, 1e-9);
    }
    // At 0 the circles share a centre but have radii 2 and 3; at 20 they are further apart than 2
    // + 3 = 5. Both give text 8 and leave the tool ready for a new pair.
    for (double apart : {0.0, 20.0}) {
        SCOPED_TRACE(apart);
        ToolBench b;
        const int first = b.Circle(0, 0, 2), second = b.Circle(apart, 0, 3);
        Messages messages;
        PickTwo(b, kCrossings, first, second);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(8)});
        EXPECT_EQ(b.Count(), 2);
        EXPECT_EQ(b.Prompt(), "0/6:0/2");
        EXPECT_EQ(b.set.WorkTwoCircleCrossPoints.PickState, (std::array<bool, 4>{}));
    }
}

TEST(CirclesIntersection, SaysNothingWhenAFittedCircleDoesNotCross) {
    ToolBench b;
    const GivenCircle a = AddCircle(b, 0, 0, 2);
    const int far = b.Circle(20, 0, 3);
    b.Select(kCrossings);
    Give(b, a, false);
    b.Pick(far, 0, 0);
    // AddCircle takes indices 0 to 3, the far circle 4 and the fitted one 5. The fitted circle
    // stays although no crossing follows it.
    EXPECT_EQ(b.Count(), 6);
    EXPECT_EQ(b.At<TCircle>(5).GetName(), "Circle");
    EXPECT_EQ(b.Prompt(), "0/6:0/2");
}

TEST(CenterToCenterDistance, TakesTheMethodFromTheDialogForTwoPickedCircles) {
    struct Case {
        int method;
        double sx, ex, length;
    };
    // With centres 10 apart and radii 2 and 3, method 0 gives 10, method 1 runs between the outer
    // sides, 10 + 2 + 3 = 15, and method 2 between the facing sides, 10 - 2 - 3 = 5.
    for (const Case& c : {Case{0, 0, 10, 10}, Case{1, -2, 13, 15}, Case{2, 2, 7, 5}}) {
        SCOPED_TRACE(c.method);
        ToolBench b;
        DistanceDialog dialog;
        dialog.Choice = c.method;
        b.set.DistanceDialog = &dialog;
        const int a = b.Circle(0, 0, 2), bb = b.Circle(10, 0, 3);
        PickTwo(b, kDistance, a, bb);
        EXPECT_EQ(dialog.Shown, 1);
        EXPECT_EQ(dialog.DistanceKind, 0);
        ASSERT_EQ(b.Count(), 3);
        const TLine& line = b.At<TLine>(2);
        ExpectAt(line.StartPoint, c.sx, 0, 1e-9);
        ExpectAt(line.EndPoint, c.ex, 0, 1e-9);
        EXPECT_NEAR(line.GetLength(), c.length, 1e-9);
        EXPECT_EQ(b.set.WorkTwoCircleCenterDis.DistanceMode, c.method);
    }
}

TEST(CenterToCenterDistance, DefaultAndFittedCirclesDoNotShowTheDialog) {
    ToolBench b;
    DistanceDialog dialog;
    dialog.Choice = 2;
    b.set.DistanceDialog = &dialog;
    const int a = b.Circle(0, 0, 2), bb = b.Circle(10, 0, 3);
    PickTwo(b, kDistance, a, bb);
    ASSERT_EQ(dialog.Shown, 1);

    // "Set Default": the last choice again, unseen.
    dialog.TwoCircleDefault = true;
    // Choice 1 would give 15. The length of 5 below shows that method 2 from the first run is
    // still in force and that the new choice was not read.
    dialog.Choice = 1;
    PickTwo(b, kDistance, a, bb);
    EXPECT_EQ(dialog.Shown, 1);
    EXPECT_NEAR(b.At<TLine>(b.Last()).GetLength(), 5, 1e-9);

    // A fitted circle: the method last chosen, never the dialog.
    dialog.TwoCircleDefault = false;
    const GivenCircle c = AddCircle(b, 0, 20, 2);
    b.Select(kDistance);
    b.Pick(bb, 0, 0);
    Give(b, c, false);
    EXPECT_EQ(dialog.Shown, 1);
    const TLine& line = b.At<TLine>(b.Last());
    // The centres (10, 0) and (0, 20) are about 22.36 apart; method 2 takes off the radii 3 + 2,
    // leaving about 17.36.
    EXPECT_NEAR(line.GetLength(), std::hypot(10.0, 20.0) - 5, 1e-9);
}

TEST(CenterToCenterDistance, ConcentricCirclesByTheirCentresGiveAZeroLine) {
    ToolBench b;
    const int a = b.Circle(1, 1, 2), bb = b.Circle(1, 1, 3);
    // The shared centre gives the line no direction, yet it must still be built with both ends on
    // one point, hence the exact 0.0.
    PickTwo(b, kDistance, a, bb);
    ASSERT_EQ(b.Count(), 3);
    EXPECT_EQ(b.At<TLine>(2).GetLength(), 0.0);
}

TEST(TwoCircleTangentLine, JoinsTwoCirclesByTheirOuterTangents) {
    ToolBench b;
    const int a = b.Circle(0, 0, 2), bb = b.Circle(5, 0, 1);
    PickTwo(b, kTangents, a, bb);
    ASSERT_EQ(b.Count(), 4);
    const TLine &line1 = b.At<TLine>(2), &line2 = b.At<TLine>(3);
    // The touching points sit at cos = (2 - 1) / 5 = 0.2 and sin = 0.979796 from each centre: 2 *
    // 0.2 = 0.4 on the large circle and 5 + 0.2 = 5.2 on the small one. The length is sqrt(25 - 1)
    // = 4.898979.
    ExpectAt(line1.StartPoint, 0.4, -1.959592, 1e-6);
    ExpectAt(line1.EndPoint, 5.2, -0.979796, 1e-6);
    ExpectAt(line2.StartPoint, 0.4, 1.959592, 1e-6);
    ExpectAt(line2.EndPoint, 5.2, 0.979796, 1e-6);
    EXPECT_NEAR(line1.GetLength(), 4.898979, 1e-6);
    EXPECT_NEAR(line2.GetLength(), 4.898979, 1e-6);
    EXPECT_TRUE(line2.IsSecondProduct);

    const int c = b.Circle(0, 10, 2);
    PickTwo(b, kTangents, a, c);
    ASSERT_EQ(b.Count(), 7);
    // Circle c took index 4, so the new lines are 5 and 6. For circles one above the other the
    // line with the smaller X comes first; for the pair side by side above it was the one with the
    // smaller Y.
    const TLine &left = b.At<TLine>(5), &right = b.At<TLine>(6);
    ExpectAt(left.StartPoint, -2, 0, 1e-9);
    ExpectAt(left.EndPoint, -2, 10, 1e-9);
    ExpectAt(right.StartPoint, 2, 0, 1e-9);
    ExpectAt(right.EndPoint, 2, 10, 1e-9);
}

TEST(TwoCircleTangentLine, RefusesNestedAndInsideTouchingCircles) {
    // The inner circle's centre 0.5 or 1 from the outer's: inside, or touching from inside.
    for (double offset : {0.5, 1.0}) {
        SCOPED_TRACE(offset);
        ToolBench b;
        // The inner circle reaches offset + 1 from the outer centre: 1.5 stays inside the radius
        // 2, and 2 just touches it. Both are refused with text 12.
        const int a = b.Circle(0, 0, 2), inner = b.Circle(offset, 0, 1);
        Messages messages;
        PickTwo(b, kTangents, a, inner);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(12)});
        EXPECT_EQ(b.Count(), 2);
        EXPECT_EQ(b.Prompt(), "0/6:0/2");
    }
}

// What every two-circle tool refuses, shown through the distance tool.
TEST(CirclePairRefusals, KeepTheOtherInput) {
    ToolBench b;
    const GivenCircle a = AddCircle(b, 0, 0, 5), bb = AddCircle(b, 20, 0, 5);
    b.Select(kDistance);

    // The same circle twice: still waiting.
    b.Pick(a.Picked, 0, 0);
    // The second pick of the same circle is ignored: it neither completes the pair nor drops the
    // first input.
    b.Pick(a.Picked, 0, 0);
    EXPECT_EQ(b.Prompt(), "3/6:1/2");
    EXPECT_EQ(b.Count(), 8);

    // A repeated pixel drops only the points of the circle being given.
    {
        Messages messages;
        // The repeat is judged once three points are in. Had the second pick dropped them, the
        // third would have started again and left 4/6 instead of 3/6.
        for (int index : {bb.Points[0], bb.Points[0], bb.Points[1]})
            b.Pick(index, 0, 0);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(2)});
        EXPECT_EQ(b.Prompt(), "3/6:1/2");
    }
    // A failed fit too (radius beyond the fit's range, three points off one line).
    const int p1 = b.Point(-1000, 0), p2 = b.Point(0, 0.001), p3 = b.Point(1000, 0);
    {
        Messages messages;
        // The points span 2000 with a rise of 0.001, which means a radius of about 1000 * 1000 /
        // 0.002 = 500,000,000. The fit fails with text 3, and the count of 11 is the 8 elements
        // before plus these three points.
        for (int index : {p1, p2, p3})
            b.Pick(index, 0, 0);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(3)});
        EXPECT_EQ(b.Prompt(), "3/6:1/2");
        EXPECT_EQ(b.Count(), 11);
    }
    // A click picking a circle near its centre also gives that point to the other input.
    b.Select(kDistance);
    // One click does two things here: circle A gives 3 points and its centre counts as the first
    // point of the second circle, making 4/6.
    b.PickNear(a.Picked, b.CircleAt(a.Picked).GetCenter(), 1, 1);
    EXPECT_EQ(b.Prompt(), "4/6:1/2");
    b.Pick(bb.Points[0], 0, 0);
    b.Pick(bb.Points[1], 0, 0);
    // Two more points complete the second circle, so the fitted circle and the distance line raise
    // the count from 11 to 13.
    EXPECT_EQ(b.Count(), 13);
    EXPECT_EQ(b.Prompt(), "0/6:0/2");
}

TEST(CirclePairRefusals, TheCircleJustFittedIsNotTheSecondInput) {
    ToolBench b;
    const GivenCircle a = AddCircle(b, 0, 0, 5);
    b.Select(kCrossings);
    Give(b, a, false);
    const int fitted = b.Last();
    // The fitted circle is already the first input, so picking it must not pair it with itself.
    // The state keeps its one flag and nothing is appended.
    b.Pick(fitted, 0, 0);
    EXPECT_EQ(b.Count(), 5);
    EXPECT_EQ(b.set.WorkTwoCircleCrossPoints.PickState, (std::array<bool, 4>{true, false, false, false}));
    // The fitted circle is still the one held.
    const int other = b.Circle(6, 0, 5);
    b.Pick(other, 0, 0);
    // Five elements, the new circle and two crossings make 8, so the ignored pick did not cost the
    // first input.
    EXPECT_EQ(b.Count(), 8);
}

TEST(CirclePairInterleaving, UsesTheFittedCircleWhateverWasAppendedOrDeleted) {
    // An image result appended between the clicks is not taken for the fitted circle.
    {
        ToolBench b;
        const GivenCircle a = AddCircle(b, 0, 0, 5);
        const int other = b.Circle(6, 0, 5);
        b.Select(kCrossings);
        Give(b, a, false);
        b.Point(50, 50);
        b.Pick(other, 0, 0);
        // The fitted circle has index 5 and the stray point 6, so the crossings start at 7. A tool
        // that took the last element for its circle would find the point instead.
        ASSERT_EQ(b.Count(), 9);
        ExpectAt(b.At<TPoint2D>(7), 3, 4, 1e-9);
        b.ExpectOneNodeEach();
    }
    // Deleted before the completion: nothing is built and the tool starts again; undone, the
    // same circle is used.
    for (bool restored : {false, true}) {
        SCOPED_TRACE(restored);
        ToolBench b;
        const GivenCircle a = AddCircle(b, 0, 0, 5);
        const int other = b.Circle(6, 0, 5);
        b.Select(kCrossings);
        Give(b, a, false);
        // The deletion acts on PickedIndex, so it must name the fitted circle first.
        PickedIndex = b.Last();
        b.set.DeleteCurrentElement();
        if (restored) b.set.RestoreDeleted();
        // Counted after the deletion and any restoring, so the difference is what the completion
        // alone builds: two crossings or nothing.
        const int before = b.Count();
        b.Pick(other, 0, 0);
        EXPECT_EQ(b.Count(), before + (restored ? 2 : 0));
        EXPECT_EQ(b.Prompt(), "0/6:0/2");
        EXPECT_EQ(b.set.WorkTwoCircleCrossPoints.PickState, (std::array<bool, 4>{}));
        b.ExpectOneNodeEach();
    }
}

} // namespace
