/*
 * Tests the tools that fit one curve to several points: arc, ellipse and rectangle. Points are
 * picked one after another until PointsNeeded is reached, then the fit runs, and either the curve
 * is appended behind the points or a message is shown and nothing is built. PointsNeeded is shared
 * state that some tests change between picks to see which points count. The last test leaves the
 * picks out and calls the corner calculation directly with squares whose corners are known.
 */
#include "toolbench.h"

#include <cmath>
#include <numbers>

namespace {

enum : std::int16_t { kRectangle = 3, kEllipse = 4, kArc = 15 };

// The drawing pixel of a global position, one millimetre per pixel and no refit.
TPoint2D PixelOf(ToolBench& b, double x, double y) {
    TPoint2D p = GlobalPoint(x, y);
    p.GlobalToPixel(&b.set.Grid);
    return p;
}

TEST(ArcTool, FitsThreePointsOnTheSideOfTheThird) {
    for (double angle : {90.0, 270.0}) {
        SCOPED_TRACE(angle);
        ToolBench b;
        // For 90 degrees the third point is (3.54, 3.54), on the short way between (5, 0) and (0,
        // 5). For 270 it is (-4, -3), on the long way round. Both lie on radius 5, so the angle
        // alone tells them apart.
        const double third = angle == 90 ? std::sqrt(12.5) : -4;
        const int p1 = b.Point(5, 0), p2 = b.Point(0, 5), p3 = b.Point(third, angle == 90 ? third : -3);
        b.Select(kArc);
        for (int index : {p1, p2, p3})
            b.Pick(index, 0, 0);
        EXPECT_EQ(b.Prompt(), "0/3:0/1");
        ASSERT_EQ(b.Count(), 4);
        const auto& arc = b.At<TArc>(3);
        ExpectAt(arc.GetCenter(), 0, 0, 1e-9);
        EXPECT_NEAR(arc.GetRadius(), 5, 1e-9);
        // The arc keeps its angles through its own stored constants, good to some 1e-6 degrees.
        EXPECT_NEAR(arc.ArcAngle, angle, 1e-5);
    }
}

TEST(ArcTool, RefusesTheSamePointAndAClickOnTheChord) {
    ToolBench b;
    b.set.ZoomState = 1;
    const int p1 = b.Point(5, 0), p2 = b.Point(0, 5), p3 = b.Point(-5, 0), p4 = b.Point(0, -5),
              p5 = b.Point(3, 4);
    b.Select(kArc);
    {
        Messages messages;
        // The repeated point is refused at once with text 1, and the first one stays, so the
        // prompt remains at 1/3.
        b.Pick(p1, 0, 0);
        b.Pick(p1, 0, 0);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(1)});
        EXPECT_EQ(b.Prompt(), "1/3:0/1");
    }
    b.Pick(p2, 0, 0);
    // The click itself lies on the chord, whatever the pick would give.
    const TPoint2D onChord = PixelOf(b, 2, 3);
    {
        Messages messages;
        // The chord from (5, 0) to (0, 5) is x + y = 5, and (2, 3) is on it. The picked point p3
        // would make a good arc, so the refusal comes from the click position; the two points
        // taken stay.
        b.Pick(p3, onChord.PixelX, onChord.PixelY);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(9)});
        EXPECT_EQ(b.Prompt(), "2/3:0/1");
        EXPECT_EQ(b.Count(), 5);
    }
    // With five needed the count follows the four listed points.
    b.Select(kArc);
    PointsNeeded = 5;
    for (int index : {p1, p2, p3, p4})
        b.Pick(index, 0, 0);
    {
        Messages messages;
        // The same chord click is refused as the fifth point too, and the four points before it
        // stay.
        b.Pick(p5, onChord.PixelX, onChord.PixelY);
        EXPECT_EQ(b.Prompt(), "4/5:0/1");
    }
    b.Pick(p5, 0, 0);
    EXPECT_EQ(b.Prompt(), "0/5:0/1");
    // Five points and one arc. The arc keeps all five points it was fitted to, not just three.
    ASSERT_EQ(b.Count(), 6);
    EXPECT_EQ(b.At<TArc>(5).GetPoints().size(), 5u);
}

TEST(ArcTool, TwoPointsFailInTheFit) {
    ToolBench b;
    const int p1 = b.Point(5, 0), p2 = b.Point(0, 5);
    b.Select(kArc);
    PointsNeeded = 2;
    Messages messages;
    b.Pick(p1, 0, 0);
    // The second pick reaches the lowered count and starts the fit, which fails with text 3. The
    // points taken are dropped, but their elements stay in the part.
    b.Pick(p2, 0, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(3)});
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.Prompt(), "0/2:0/1");
}

struct EllipsePoints : ToolBench {
    // All five satisfy x * x / 16 + y * y / 4 = 1; for the last one 8 / 16 + 2 / 4 = 1.
    std::array<int, 5> On{Point(4, 0), Point(0, 2), Point(-4, 0), Point(0, -2),
                          Point(std::sqrt(8.0), std::sqrt(2.0))};
    // The last pick counts only by the hit test.
    void PickOn(int index) { PickNear(index, At<TPoint2D>(index)); }
    // Compares the larger and the smaller of MA and MB, so it does not matter which of them holds
    // the long half axis.
    void ExpectSemiAxes() {
        const auto& ellipse = At<TEllipse>(Last());
        EXPECT_NEAR(std::max(ellipse.MA, ellipse.MB), 4, 1e-9);
        EXPECT_NEAR(std::min(ellipse.MA, ellipse.MB), 2, 1e-9);
    }
};

TEST(EllipseTool, FitsFivePointsAndRefusesOnePointFiveTimes) {
    EllipsePoints b;
    b.Select(kEllipse);
    EXPECT_EQ(b.Prompt(), "0/5:0/1");
    for (int index : b.On)
        b.PickOn(index);
    EXPECT_EQ(b.Prompt(), "0/5:0/1");
    ASSERT_EQ(b.Count(), 6);
    b.ExpectSemiAxes();

    Messages messages;
    // One point five times reaches the count but fixes no ellipse: text 2 appears and the tool
    // starts again.
    for (int i = 0; i < 5; ++i)
        b.PickOn(b.On[0]);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Messages::Text(2)});
    EXPECT_EQ(b.Prompt(), "0/5:0/1");
    EXPECT_EQ(b.Count(), 6);
}

TEST(EllipseTool, TakesTheLastPointOnlyWithinItsHitDistance) {
    EllipsePoints b;
    b.Select(kEllipse);
    for (int i = 0; i < 4; ++i)
        b.PickOn(b.On[std::size_t(i)]);
    // The click at pixel (0, 0) is too far from the point to count as the last one, although the
    // same kind of click serves for earlier points elsewhere.
    b.Pick(b.On[4], 0, 0);
    EXPECT_EQ(b.Prompt(), "4/5:0/1");
    b.PickOn(b.On[4]);
    ASSERT_EQ(b.Count(), 6);
}

TEST(EllipseTool, UsesTheFirstNPointsWhenNIsLowered) {
    EllipsePoints b;
    const int far = b.Point(30, 30), further = b.Point(-30, 40);
    b.Select(kEllipse);
    for (int i = 0; i < 4; ++i)
        b.PickOn(b.On[std::size_t(i)]);
    // Raising the count keeps the fifth point from starting the fit, so the sixth, off the
    // ellipse, is taken as well.
    PointsNeeded = 7;
    b.PickOn(b.On[4]);
    b.PickOn(far);
    EXPECT_EQ(b.Prompt(), "6/7:0/1");
    PointsNeeded = 5;
    // The seventh pick meets a count lowered to 5. The half axes still come out as 4 and 2, so far
    // and further took no part in the fit. Seven points and one ellipse make 8.
    b.PickOn(further);
    EXPECT_EQ(b.Prompt(), "0/5:0/1");
    ASSERT_EQ(b.Count(), 8);
    b.ExpectSemiAxes();
}

TEST(RectangleTool, BuildsFromFivePointsAndRefusesCoincidentFirstPoints) {
    ToolBench b;
    // Points 1 and 2 on the left side, 3 on the bottom, 4 on the right, 5 on the top.
    const std::array<int, 5> picks{b.Point(0, 2), b.Point(0, 8), b.Point(5, 0), b.Point(10, 4),
                                   b.Point(3, 10)};
    // A wrong count on purpose: selecting the rectangle must bring it back to 5, as the prompts
    // show.
    PointsNeeded = 3;
    b.set.SetMeasureMode(kRectangle);
    std::vector<std::string> prompts;
    for (int index : picks) {
        b.Pick(index, 0, 0);
        prompts.push_back(b.Prompt());
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"1/5:0/1", "2/5:0/1", "3/5:0/1", "4/5:0/1", "0/5:0/1"}));
    EXPECT_EQ(PointsNeeded, 5);
    ASSERT_EQ(b.Count(), 6);
    const auto& rect = b.At<TRectangle>(5);
    // Anticlockwise from the lower left. Points 1 and 2 give x = 0, and the others give y = 0, x =
    // 10 and y = 10 in turn.
    const std::array<std::array<double, 2>, 4> corners{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    for (std::size_t k = 0; k < 4; ++k)
        ExpectAt(rect.Corners[k], corners[k][0], corners[k][1]);

    // With points 1 and 2 the same, the first side has no direction, so nothing is built and the
    // points are dropped.
    for (int index : {picks[0], picks[0], picks[2], picks[3], picks[4]})
        b.Pick(index, 0, 0);
    EXPECT_EQ(b.Count(), 6);
    EXPECT_EQ(b.Prompt(), "0/5:0/1");
    EXPECT_TRUE(b.set.InputPoints.empty());
}

TEST(RectangleCorners, AreExactForSquaresTurnedAnywhereOnTheTable) {
    for (double x : {0.0, 150.0, 300.0}) {
        // At 0.001 degrees a side of 100 leans by about 0.0017, nearly upright but not quite,
        // where a slope grows huge. 89.998 comes as close to a quarter turn.
        for (double degrees : {0.0, 0.001, 0.002, 45.0, 89.998}) {
            SCOPED_TRACE(testing::Message() << x << " mm, " << degrees << " degrees");
            const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
            const auto at = [&](double u, double v) {
                return TRectPoint{x + c * u - s * v, 20 + s * u + c * v};
            };
            // A square of side 100 around (x, 20), turned by a; the corners run anticlockwise from
            // the lower left of the unturned square.
            const std::array<TRectPoint, 4> exact{at(-50, -50), at(50, -50), at(50, 50), at(-50, 50)};
            const auto along = [&](const TRectPoint& p, const TRectPoint& q, double t) {
                return TRectPoint{p.X + t * (q.X - p.X), p.Y + t * (q.Y - p.Y)};
            };
            // Same order as the tool's picks: two on the left side, then bottom, right and top.
            // For x = 0 and no turn they are (-50, -5), (-50, 45), (-10, -30), (50, 30) and (20,
            // 70).
            const std::array<TRectPoint, 5> points{
                along(exact[0], exact[3], 0.25), along(exact[0], exact[3], 0.75),
                along(exact[0], exact[1], 0.4), along(exact[1], exact[2], 0.6),
                along(exact[2], exact[3], 0.3)};
            std::array<TRectPoint, 4> corners;
            ASSERT_TRUE(ComputeRectangleCorners(points, corners));
            for (std::size_t k = 0; k < 4; ++k) {
                EXPECT_NEAR(corners[k].X, exact[k].X, 1e-9) << "corner " << k + 1;
                EXPECT_NEAR(corners[k].Y, exact[k].Y, 1e-9) << "corner " << k + 1;
            }
        }
    }
}

} // namespace
