/*
 * Drives the two tools that take one circle and one line, the centre distance and the
 * intersection, through simulated picks. A test selects a tool by its mode number, picks the
 * inputs as elements or point by point, then reads the prompt and the elements appended behind the
 * inputs. Indices count from 0 in order of creation. A prompt reads points taken / points needed :
 * inputs complete / inputs needed, where a picked circle counts as 3 points and a picked line as
 * 2.
 */
#include "toolbench.h"

namespace {

enum : std::int16_t { kCentreLine = 9, kCircleLine = 10 };

// A circle (0, 5) r 2 and the line y = 0, each as a picked element and as points on it.
struct CircleAndLine : ToolBench {
    int Circle = ToolBench::Circle(0, 5, 2);
    int Line = Segment(-10, 0, 10, 0);
    std::array<int, 3> CirclePoints{Point(2, 5), Point(0, 7), Point(-2, 5)};
    std::array<int, 2> LinePoints{Point(-10, 0), Point(10, 0)};
};

TEST(CenterToLineDistance, TakesTheMethodFromTheDialogForTwoPickedInputs) {
    struct Case {
        int method;
        double startY, length;
    };
    // Method 0 starts at the centre, y = 5, method 1 at the far side, 5 + 2 = 7, and method 2 at
    // the near side, 5 - 2 = 3; all end on y = 0.
    for (const Case& c : {Case{0, 5, 5}, Case{1, 7, 7}, Case{2, 3, 3}}) {
        SCOPED_TRACE(c.method);
        CircleAndLine b;
        DistanceDialog dialog;
        dialog.Choice = c.method;
        b.set.DistanceDialog = &dialog;
        b.Select(kCentreLine);
        b.Pick(b.Circle, 0, 0);
        b.Pick(b.Line, 0, 0);
        EXPECT_EQ(dialog.Shown, 1);
        EXPECT_EQ(dialog.DistanceKind, 1);
        const TLine& distance = b.At<TLine>(b.Last());
        ExpectAt(distance.StartPoint, 0, c.startY, 1e-9);
        ExpectAt(distance.EndPoint, 0, 0, 1e-9);
        EXPECT_NEAR(distance.GetLength(), c.length, 1e-9);
    }
    CircleAndLine b;
    DistanceDialog dialog;
    // With the default set, the stored Solution 1 applies unseen and gives the far side's 7. The
    // line is given first here, unlike above.
    dialog.CircleLineDefault = true;
    dialog.Solution = 1;
    b.set.DistanceDialog = &dialog;
    b.Select(kCentreLine);
    b.Pick(b.Line, 0, 0);
    b.Pick(b.Circle, 0, 0);
    EXPECT_EQ(dialog.Shown, 0);
    EXPECT_NEAR(b.At<TLine>(b.Last()).GetLength(), 7, 1e-9);
}

TEST(CenterToLineDistance, AppendsTheInputsMadeFromPointsFirst) {
    struct Case {
        const char* what;
        bool circlePicked, linePicked, lineFirst;
        std::vector<std::string> prompts;
        std::vector<std::string> appended;
    };
    // In B the line's points count 1/5 and 2/5, then the picked circle brings the last three and
    // the prompt starts again. The made line is appended before the distance line.
    const Case cases[] = {
        {"A", true, true, false, {"3/5:1/2", "0/5:0/2"}, {"Line"}},
        {"B", true, false, true, {"1/5:0/2", "2/5:1/2", "0/5:0/2"}, {"Line", "Line"}},
        {"C", false, true, true, {"2/5:1/2", "3/5:1/2", "4/5:1/2", "0/5:0/2"}, {"Circle", "Line"}},
        {"D",
         false,
         false,
         true,
         {"1/5:0/2", "2/5:1/2", "3/5:1/2", "4/5:1/2", "0/5:0/2"},
         {"Line", "Circle", "Line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CircleAndLine b;
        b.Select(kCentreLine);
        const int before = b.Count();
        std::vector<std::string> prompts;
        const auto click = [&](int index) {
            b.Pick(index, 0, 0);
            prompts.push_back(b.Prompt());
        };
        const auto giveLine = [&] {
            if (c.linePicked)
                click(b.Line);
            else
                for (int index : b.LinePoints)
                    click(index);
        };
        const auto giveCircle = [&] {
            if (c.circlePicked)
                click(b.Circle);
            else
                for (int index : b.CirclePoints)
                    click(index);
        };
        if (c.lineFirst) {
            giveLine();
            giveCircle();
        } else {
            giveCircle();
            giveLine();
        }
        EXPECT_EQ(prompts, c.prompts);
        std::vector<std::string> appended;
        for (int i = before; i < b.Count(); ++i)
            appended.push_back(b.set.Elements[std::size_t(i)]->GetName());
        EXPECT_EQ(appended, c.appended);
        EXPECT_NEAR(b.At<TLine>(b.Last()).GetLength(), 5, 1e-9);
        EXPECT_EQ(b.set.WorkCircleCenterLineDis.PickState, (std::array<bool, 4>{}));
        EXPECT_FALSE(b.set.WorkCircleCenterLineDis.CircleFitted);
        b.ExpectOneNodeEach();
    }
}

TEST(CircleAndLineIntersection, OrdersItsPointsAndTellsWhenThereAreNone) {
    struct Case {
        double x1, y1, x2, y2;
        double px1, py1, px2, py2;
    };
    // The crossing with the greater Y comes first on the upright line, the one with the greater X
    // on the level line. The line y = 5 touches the circle, and its one point is still appended
    // twice.
    const Case cases[] = {
        {0, -10, 0, 10, 0, 5, 0, -5},
        {-10, 0, 10, 0, 5, 0, -5, 0},
        {-10, 5, 10, 5, 0, 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y1);
        ToolBench b;
        const int circle = b.Circle(0, 0, 5), line = b.Segment(c.x1, c.y1, c.x2, c.y2);
        b.Select(kCircleLine);
        b.Pick(circle, 0, 0);
        b.Pick(line, 0, 0);
        EXPECT_EQ(b.Prompt(), "0/5:0/2");
        ASSERT_EQ(b.Count(), 4);
        ExpectAt(b.At<TPoint2D>(2), c.px1, c.py1, 1e-9);
        ExpectAt(b.At<TPoint2D>(3), c.px2, c.py2, 1e-9);
        EXPECT_FALSE(b.At<TPoint2D>(2).IsSecondProduct);
        EXPECT_TRUE(b.At<TPoint2D>(3).IsSecondProduct);
        b.ExpectOneNodeEach();
    }
    // Missing: text 8; the circle fitted from points stays.
    ToolBench b;
    // The line y = 10 misses the circle of radius 5, so the count stops at one line, three points
    // and the fitted circle.
    const int line = b.Segment(-10, 10, 10, 10);
    const std::array<int, 3> on{b.Point(5, 0), b.Point(0, 5), b.Point(-5, 0)};
    b.Select(kCircleLine);
    Messages messages;
    b.Pick(line, 0, 0);
    for (int index : on)
        b.Pick(index, 0, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(8)});
    ASSERT_EQ(b.Count(), 5);
    EXPECT_EQ(b.set.Elements.back()->GetName(), "Circle");
    EXPECT_EQ(b.Prompt(), "0/5:0/2");
}

TEST(CircleAndLineIntersection, AMadeInputGoneBeforeTheCompletionBuildsNothing) {
    ToolBench b;
    const int circle = b.Circle(0, 0, 5), p = b.Point(-10, 1), q = b.Point(10, 1);
    b.Select(kCircleLine);
    b.Pick(p, 0, 0);
    b.Pick(q, 0, 0);
    // The deletion acts on PickedIndex, here the line just made from p and q. The circle and the
    // two points remain, and the count must stay at these three.
    PickedIndex = b.Last();
    b.set.DeleteCurrentElement();
    b.Pick(circle, 0, 0);
    EXPECT_EQ(b.Count(), 3);
    EXPECT_EQ(b.Prompt(), "0/5:0/2");
    b.ExpectOneNodeEach();
}

} // namespace
