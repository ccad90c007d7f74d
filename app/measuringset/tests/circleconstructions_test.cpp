/*
 * Checks the crossing points and distance segments built from circles, both as bare geometry
 * through Compute and as list elements through AddToSet. The geometry tests run tables of inputs
 * under DistanceMode 0, 1 and 2, and the mode is also the index of the expected length. The
 * AddToSet tests fill a set's own work objects, then check that the list gained a plain point or
 * line, and that a refused input leaves the list as it was. Pick flags are raised by hand so that
 * ResetPickStates has something to clear.
 */
#include "circlecenterlinedis.h"
#include "circlelinecrosspoints.h"
#include "geometricset.h"
#include "twocirclecenterdis.h"
#include "twocirclecrosspoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A negative radius is passed on as it is; one test relies on that for its broken circle.
TCircle Circle(double x, double y, double r) {
    TCircle circle;
    circle.Center.GlobalX = x;
    circle.Center.GlobalY = y;
    circle.SetRadius(r);
    return circle;
}

TLine Through(double x1, double y1, double x2, double y2) {
    return TLine::Between(x1, y1, x2, y2);
}

// The set must hold an element. One that is not a line makes the reference cast throw, which fails
// the test.
const TLine& LastLine(const TGeometricSet& set) {
    return dynamic_cast<const TLine&>(*set.Elements.back());
}

// The crossing classes append the first crossing as a plain point; the second stays for the tool.
TEST(CircleConstructions, CrossingPointsAreAppendedFirstOnly) {
    TGeometricSet set;
    TCircleLineCrossPoints& line = set.WorkCircleLineCrossPoints;
    // The ends reach only from Y = -1 to 1 while the circle spans Y = 2 to 12, so both crossings
    // exist only if the line counts as infinite.
    line.SrcLine = Through(2, 1, 2, -1);
    line.SrcCircle = Circle(2, 7, 5);
    ASSERT_TRUE(line.AddToSet(&line.SrcLine, &line.SrcCircle, nullptr, &set));
    TTwoCircleCrossPoints& circles = set.WorkTwoCircleCrossPoints;
    // Equal circles 6 apart cross halfway, at X = 3, and at Y = ±sqrt(25 - 9) = ±4.
    circles.SrcCircle1 = Circle(0, 0, 5);
    circles.SrcCircle2 = Circle(6, 0, 5);
    ASSERT_TRUE(circles.AddToSet(&circles.SrcCircle1, &circles.SrcCircle2, nullptr, &set));

    ASSERT_EQ(set.Elements.size(), 2u);
    const auto& first = dynamic_cast<const TPoint2D&>(*set.Elements[0]);
    EXPECT_EQ(first.GetName(), "Point2D");
    EXPECT_EQ(dynamic_cast<const TCircleLineCrossPoints*>(&first), nullptr);
    EXPECT_EQ(first.GetX(), 2);
    EXPECT_EQ(first.GetY(), 12);
    EXPECT_EQ(first.PixelY, -12); // through the set's grid
    EXPECT_EQ(line.SecondPoint.GetY(), 2);
    const auto& upper = dynamic_cast<const TPoint2D&>(*set.Elements[1]);
    EXPECT_NEAR(upper.GetX(), 3, 1e-12);
    EXPECT_NEAR(upper.GetY(), 4, 1e-12);
    EXPECT_NEAR(circles.SecondPoint.GetY(), -4, 1e-12);

    // No crossing: nothing appended, the last crossings stay.
    TLine away = Through(9, 0, 9, 1);
    // The circle reaches X = 2 + 5 = 7, so the line at X = 9 passes it by 2.
    EXPECT_FALSE(line.AddToSet(&away, &line.SrcCircle, nullptr, &set));
    // Nested: centre distance 1 plus radius 2 stays below the outer radius 5, so the outlines
    // never meet.
    TCircle inside = Circle(1, 0, 2);
    EXPECT_FALSE(circles.AddToSet(&circles.SrcCircle1, &inside, nullptr, &set));
    EXPECT_EQ(set.Elements.size(), 2u);
    EXPECT_EQ(line.GetY(), 12);
    EXPECT_NEAR(circles.GetY(), 4, 1e-12);

    line.PickState.fill(true);
    circles.PickState.fill(true);
    set.ResetPickStates();
    EXPECT_EQ(line.PickState, (std::array<bool, 4>{}));
    EXPECT_EQ(circles.PickState, (std::array<bool, 4>{}));
}

TEST(CircleConstructions, CircleToCircleDistances) {
    struct Case {
        const char* what;
        TCircle first, second;
        double lengths[3]; // centre, longest, shortest
        // The segment must stand exactly upright: its end X values are compared without tolerance.
        // Concentric circles, which give no direction of their own, are held to the same.
        bool vertical;
    };
    // For separate circles the longest and shortest are the centre distance plus and minus both
    // radii: 10 + 3 = 13 and 10 - 3 = 7. The overlapping pair meets the X axis at -5 and 5, and at
    // 3.5 and 5.5: the longest is -5 to 5.5, the shortest 5 to 5.5.
    const std::vector<Case> cases{
        {"apart", Circle(0, 0, 1), Circle(6, 8, 2), {10, 13, 7}, false},
        // The shortest of the four candidates, from the first crossing of each circle.
        {"overlapping", Circle(0, 0, 5), Circle(4.5, 0, 1), {4.5, 10.5, 0.5}, false},
        {"concentric", Circle(3, 3, 5), Circle(3, 3, 2), {0, 7, 3}, true},
        {"centres on one vertical", Circle(150, 0, 1), Circle(150, 10, 2), {10, 13, 7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int mode = 0; mode <= 2; ++mode) {
            TTwoCircleCenterDis segment;
            segment.DistanceMode = mode;
            ASSERT_TRUE(segment.Compute(c.first, c.second));
            EXPECT_NEAR(segment.Length, c.lengths[mode], 1e-12) << mode;
            if (c.vertical) {
                EXPECT_EQ(segment.StartPoint.GetX(), segment.EndPoint.GetX()) << mode;
            }
            EXPECT_NEAR(segment.MiddlePoint.GetX(), (segment.StartPoint.GetX() + segment.EndPoint.GetX()) / 2,
                        1e-12);
        }
    }
    // The shortest of the overlapping pair runs from the first circle's first crossing (5, 0) to
    // the second's (5.5, 0).
    TTwoCircleCenterDis segment;
    segment.DistanceMode = 2;
    ASSERT_TRUE(segment.Compute(Circle(0, 0, 5), Circle(4.5, 0, 1)));
    EXPECT_EQ(segment.StartPoint.GetX(), 5);
    EXPECT_EQ(segment.EndPoint.GetX(), 5.5);
}

TEST(CircleConstructions, ACircleDistanceThatCannotBeFormedAppendsNothing) {
    TGeometricSet set;
    TTwoCircleCenterDis& work = set.WorkTwoCircleCenterDis;
    work.SrcCircle1 = Circle(0, 0, 1);
    work.SrcCircle2 = Circle(6, 8, 2);
    work.DistanceMode = 1;
    ASSERT_TRUE(work.AddToSet(&work.SrcCircle1, &work.SrcCircle2, nullptr, &set));
    ASSERT_EQ(set.Elements.size(), 1u);
    const TLine& line = LastLine(set);
    EXPECT_EQ(line.GetName(), "Line");
    EXPECT_EQ(dynamic_cast<const TTwoCircleCenterDis*>(&line), nullptr);
    EXPECT_NEAR(line.Length, 13, 1e-12);
    // The centres lie along (0.6, 0.8), so the longest segment runs from (-0.6, -0.8) to (7.2,
    // 9.6): 7.8 in X, with its middle at Y = 4.4.
    EXPECT_NEAR(line.DeltaX, 7.8, 1e-12);
    EXPECT_NEAR(line.MiddlePoint.GetY(), 4.4, 1e-12);
    // The fraction is dropped; rounding to the nearest pixel would give -10.
    EXPECT_EQ(line.EndPoint.PixelY, -9); // (7.2, 9.6) through the set's grid

    // A circle whose crossing cannot be formed (a radius below 0) gives no segment at all.
    TCircle broken = Circle(6, 8, -2);
    EXPECT_FALSE(work.AddToSet(&work.SrcCircle1, &broken, nullptr, &set));
    EXPECT_EQ(set.Elements.size(), 1u);
    // The refused call leaves the work object's earlier segment in place.
    EXPECT_NEAR(work.Length, 13, 1e-12);
    // The centre distance needs no crossing.
    work.DistanceMode = 0;
    EXPECT_TRUE(work.AddToSet(&work.SrcCircle1, &broken, nullptr, &set));
    EXPECT_NEAR(LastLine(set).Length, 10, 1e-12);
}

TEST(CircleConstructions, CircleToLineDistances) {
    struct Case {
        const char* what;
        TCircle circle;
        TLine line;
        double lengths[3]; // centre, farthest, nearest
        double farX, farY, nearX, nearY;
    };
    // In the first row the unit normal of the line is (-0.6, 0.8), so the far point is (0, 10) + 3
    // * (-0.6, 0.8) = (-1.8, 12.4), and the near point lies on the opposite side of the centre.
    const std::vector<Case> cases{
        {"oblique, apart", Circle(0, 10, 3), Through(0, 0, 8, 6), {8, 11, 5}, -1.8, 12.4, 1.8, 7.6},
        {"crossing the line: the nearest point, not 0",
         Circle(0, 1, 3),
         Through(-5, 0, 5, 0),
         {1, 4, 2},
         0,
         4,
         0,
         -2},
        // Equal distances make the second crossing the far point: below the centre.
        {"centre on a horizontal line", Circle(4, 0, 3), Through(-5, 0, 5, 0), {0, 3, 3}, 4, -3, 4, 3},
        // Across the line, not along the vertical through the centre; which point is the far one
        // is left to rounding.
        {"centre on an oblique line", Circle(4, 3, 5), Through(0, 0, 8, 6), {0, 5, 5}, NAN, 0, 0, 0},
        {"vertical line", Circle(10, 1, 2), Through(3, 0, 3, 4), {7, 9, 5}, 12, 1, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int mode = 0; mode <= 2; ++mode) {
            TCircleCenterLineDis segment;
            // Compute is handed only the centre and the line, so the radius has to be in SrcCircle
            // beforehand.
            segment.SrcCircle = c.circle;
            segment.DistanceMode = mode;
            ASSERT_TRUE(segment.Compute(segment.SrcCircle.GetCenter(), c.line));
            segment.UpdateLengthAndDeltas();
            EXPECT_NEAR(segment.Length, c.lengths[mode], 1e-12) << mode;
            if (mode == 0) continue;
            // NAN marks a row whose end point is not predicted. The offset from the centre (4, 3)
            // must then be perpendicular to the line's direction (0.8, 0.6), which holds for
            // either crossing.
            if (std::isnan(c.farX)) {
                const double dx = segment.StartPoint.GetX() - 4, dy = segment.StartPoint.GetY() - 3;
                EXPECT_NEAR(std::abs(dx * 0.8 + dy * 0.6), 0, 1e-12) << mode;
                continue;
            }
            EXPECT_NEAR(segment.StartPoint.GetX(), mode == 1 ? c.farX : c.nearX, 1e-12) << mode;
            EXPECT_NEAR(segment.StartPoint.GetY(), mode == 1 ? c.farY : c.nearY, 1e-12) << mode;
        }
    }
}

// A line leaning by 1e-6 mm over 10 mm at X = 150 mm crossing a circle of radius 2 whose centre
// lies 1 mm beside it.
TEST(CircleConstructions, CircleToANearlyVerticalLine) {
    const TLine line = Through(150, 0, 150 + 1e-6, 10);
    // k is the lean in X per unit of Y. At the centre's height the line has moved 5e-7 towards the
    // centre, and the root turns the horizontal gap into the perpendicular one. Taking the line as
    // vertical would be off by 5e-7, far beyond the 1e-9 allowed.
    const long double k = 1e-7L, d = (151 - 150 - k * 5) / std::sqrt(1 + k * k);
    for (int mode = 0; mode <= 2; ++mode) {
        TCircleCenterLineDis segment;
        segment.SrcCircle = Circle(151, 5, 2);
        segment.DistanceMode = mode;
        ASSERT_TRUE(segment.Compute(segment.SrcCircle.GetCenter(), line));
        segment.UpdateLengthAndDeltas();
        // The centre is nearer to the line than the radius, so the nearest crossing lies beyond
        // the line and its distance is 2 - d, about 1.
        const long double expected = mode == 0 ? d : mode == 1 ? d + 2 : 2 - d;
        EXPECT_NEAR(segment.Length, static_cast<double>(expected), 1e-9) << mode;
    }
}

TEST(CircleConstructions, ACircleToLineSegmentIsAppendedAsAPlainLine) {
    TGeometricSet set;
    TCircleCenterLineDis& work = set.WorkCircleCenterLineDis;
    work.SrcCircle = Circle(0, 10, 3);
    work.SrcLine = Through(0, 0, 8, 6);
    work.DistanceMode = 2;
    TPointLineDis& tool = work; // the tools call it through the virtual operation
    // The nearest point (1.8, 7.6) is joined to the foot of the perpendicular, (4.8, 3.6): 3
    // across and 4 down, length 5.
    ASSERT_TRUE(tool.AddToSet(&work.SrcCircle.GetCenter(), &work.SrcLine, nullptr, &set));
    const TLine& line = LastLine(set);
    EXPECT_EQ(line.GetName(), "Line");
    EXPECT_NEAR(line.Length, 5, 1e-12);
    EXPECT_NEAR(line.StartPoint.GetX(), 1.8, 1e-12);
    EXPECT_NEAR(line.EndPoint.GetX(), 4.8, 1e-12);

    // Only the radius changes, yet the same call now fails: the operation reads it from the work
    // object, not from its arguments.
    work.SrcCircle.SetRadius(-1);
    EXPECT_FALSE(tool.AddToSet(&work.SrcCircle.GetCenter(), &work.SrcLine, nullptr, &set));
    EXPECT_EQ(set.Elements.size(), 1u);

    work.PickState.fill(true);
    work.CircleFitted = work.CirclePicked = true;
    set.ResetPickStates();
    // Of the pick states only the last entry is looked at here, together with both circle flags.
    EXPECT_FALSE(work.PickState[3] || work.CircleFitted || work.CirclePicked);
}

} // namespace
