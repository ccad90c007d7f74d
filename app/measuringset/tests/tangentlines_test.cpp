/*
 * Checks the tangents from a point to a circle and the outer tangents of two circles, by known
 * coordinates and by geometry alone where the values are random or nearly degenerate. Each tool
 * object is itself the first tangent and holds the other in SecondLine. The two-circle tool must
 * accept its circles in SetCircles before Compute or AddToSet can succeed. AddToSet puts a plain
 * line into the set, and refused input leaves the set as it was.
 */
#include "tangentlines.h"

#include "constructed.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <typeinfo>

namespace {

// The centre goes both into Center and into the single measured point, so the two agree;
// SetPointCount must come first to make room for that point.
TCircle Circle(double x, double y, double r) {
    TCircle circle;
    circle.SetPointCount(1);
    circle.GetPoints()[0].GlobalX = circle.Center.GlobalX = x;
    circle.GetPoints()[0].GlobalY = circle.Center.GlobalY = y;
    circle.SetRadius(r);
    return circle;
}

// Direction counts: a line with its ends exchanged fails. In the point and circle tests the start
// is the tangent point and the end is the given point.
void ExpectEnds(const TLine& line, double sx, double sy, double ex, double ey, double tolerance = 1e-12) {
    EXPECT_NEAR(line.StartPoint.GlobalX, sx, tolerance);
    EXPECT_NEAR(line.StartPoint.GlobalY, sy, tolerance);
    EXPECT_NEAR(line.EndPoint.GlobalX, ex, tolerance);
    EXPECT_NEAR(line.EndPoint.GlobalY, ey, tolerance);
}

// The segment runs from a point of one circle to a point of the other (circle 1 first, unless
// the radii are equal) and is perpendicular to both radii there; answers the side of the line of
// centres it lies on.
double ExpectOuterTangent(const TLine& line, const TCircle& c1, const TCircle& c2) {
    const TPoint2D &s = line.StartPoint, &e = line.EndPoint;
    // With equal radii either circle may come first, so the start point is assigned to the nearer
    // centre. With unequal radii no such test is made, and the caller must pass the larger circle
    // as c1.
    const bool reversed = c1.GetRadius() == c2.GetRadius() &&
                          std::hypot(s.GlobalX - c2.Center.GlobalX, s.GlobalY - c2.Center.GlobalY) <
                              std::hypot(s.GlobalX - c1.Center.GlobalX, s.GlobalY - c1.Center.GlobalY);
    const TCircle& from = reversed ? c2 : c1;
    const TCircle& to = reversed ? c1 : c2;
    const double x1 = from.Center.GlobalX, y1 = from.Center.GlobalY, x2 = to.Center.GlobalX,
                 y2 = to.Center.GlobalY;
    EXPECT_NEAR(std::hypot(s.GlobalX - x1, s.GlobalY - y1), from.GetRadius(), 1e-9);
    EXPECT_NEAR(std::hypot(e.GlobalX - x2, e.GlobalY - y2), to.GetRadius(), 1e-9);
    const double dx = e.GlobalX - s.GlobalX, dy = e.GlobalY - s.GlobalY;
    // A zero dot product means that the radius to the end point is square to the segment.
    EXPECT_NEAR((s.GlobalX - x1) * dx + (s.GlobalY - y1) * dy, 0, 1e-9);
    EXPECT_NEAR((e.GlobalX - x2) * dx + (e.GlobalY - y2) * dy, 0, 1e-9);
    const double cx1 = c1.Center.GlobalX, cy1 = c1.Center.GlobalY;
    // The cross product of the line of centres with the start point, of which the sign matters.
    // For centres (0, 0) and (10, 0), a start at (0.2, 1.99) gives 19.9 and one at (0.2, -1.99)
    // gives -19.9.
    return (c2.Center.GlobalX - cx1) * (s.GlobalY - cy1) - (c2.Center.GlobalY - cy1) * (s.GlobalX - cx1);
}

TEST(PointCircleTangentLine, GivesBothTangentsFromThePointToTheCircle) {
    TPointCircleTangentLine tangent;
    // The distance is 5 and the radius 3, so the tangent is sqrt(25 - 9) = 4 long. The tangent
    // points lie 9 / 5 = 1.8 from the centre towards the point and 3 * 4 / 5 = 2.4 to either side.
    ASSERT_TRUE(tangent.Compute(GlobalPoint(0, 5), Circle(0, 0, 3)));
    ExpectEnds(tangent, 2.4, 1.8, 0, 5);
    ExpectEnds(tangent.SecondLine, -2.4, 1.8, 0, 5);
    EXPECT_NEAR(tangent.GetLength(), 4, 1e-12);
    EXPECT_NEAR(tangent.SecondLine.GetLength(), 4, 1e-12);

    // Level with the centre, the upper tangent point comes first.
    ASSERT_TRUE(tangent.Compute(GlobalPoint(105, 20), Circle(100, 20, 3)));
    ExpectEnds(tangent, 101.8, 22.4, 105, 20);
    ExpectEnds(tangent.SecondLine, 101.8, 17.6, 105, 20);

    // A point on the circle: both tangents shrink to the point.
    ASSERT_TRUE(tangent.Compute(GlobalPoint(0, 3), Circle(0, 0, 3)));
    EXPECT_NEAR(tangent.GetLength(), 0, 1e-12);
    EXPECT_NEAR(tangent.SecondLine.GetLength(), 0, 1e-12);
    ExpectEnds(tangent.SecondLine, 0, 3, 0, 3);
}

// Off the origin the order still goes by X: from (0, 3) to the circle at (5, 0) the upper
// tangent point has the larger X; level with the centre the upper point comes first.
TEST(PointCircleTangentLine, TheTangentPointOfLargerXComesFirstAnywhere) {
    // Centre and point are sqrt(34) apart, so the tangent length is sqrt(34 - 1). From the centre
    // the tangent points lie (-5, 3) / 34 towards the point, then s / 34 times (3, 5) to either
    // side: about (5.360, 0.933) and (4.346, -0.757).
    const double s = std::sqrt(33.0);
    struct Case {
        const char* what;
        TPoint2D point;
        TCircle circle;
        double first[2], second[2];
    };
    const Case cases[] = {
        {"off-origin circle",
         GlobalPoint(0, 3),
         Circle(5, 0, 1),
         {5 - 5.0 / 34 + 3 * s / 34, 3.0 / 34 + 5 * s / 34},
         {5 - 5.0 / 34 - 3 * s / 34, 3.0 / 34 - 5 * s / 34}},
        {"level, left of the centre", GlobalPoint(95, 20), Circle(100, 20, 3), {98.2, 22.4}, {98.2, 17.6}},
        {"below the centre", GlobalPoint(200, 95), Circle(200, 100, 3), {202.4, 98.2}, {197.6, 98.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPointCircleTangentLine tangent;
        ASSERT_TRUE(tangent.Compute(c.point, c.circle));
        ExpectEnds(tangent, c.first[0], c.first[1], c.point.GlobalX, c.point.GlobalY, 1e-12);
        ExpectEnds(tangent.SecondLine, c.second[0], c.second[1], c.point.GlobalX, c.point.GlobalY, 1e-12);
    }
}

// Random circles and points anywhere on a 300 mm table: a point exactly on the circle (its
// distance is the radius) is accepted with both tangent points at the point; a point outside
// gives two points on the circle whose radii are perpendicular to the tangents.
TEST(PointCircleTangentLine, HoldsForRandomPointsOnAndOffTheCircle) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 random(79);
    std::uniform_real_distribution<double> table(0.0, 300.0), radius(0.01, 50.0);
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        const double cx = table(random), cy = table(random), px = table(random), py = table(random);
        // The radius is the computed distance, so rounding alone can put the point a trace inside
        // the circle; Compute must accept that.
        const double r = std::hypot(px - cx, py - cy);
        TPointCircleTangentLine tangent;
        if (!tangent.Compute(GlobalPoint(px, py), Circle(cx, cy, r))) {
            // Refusals are counted rather than asserted, so that the loop finishes and one number
            // tells how many of the 20000 failed.
            ++refused;
            continue;
        }
        ExpectEnds(tangent, px, py, px, py, 1e-9);
        ExpectEnds(tangent.SecondLine, px, py, px, py, 1e-9);
    }
    EXPECT_EQ(refused, 0);
    // The case that a crossing with the circle over point and centre once missed.
    TPointCircleTangentLine tangent;
    EXPECT_TRUE(tangent.Compute(GlobalPoint(171.655143807565, 60.622409560525398),
                                Circle(172.33538819751328, 62.307158058526397, 1.8168956853855804)));

    for (int i = 0; i < 2000; ++i) {
        const double cx = table(random), cy = table(random), px = table(random), py = table(random);
        // The cap keeps the point outside: at a distance of 10, a drawn radius of 50 becomes 9.9.
        const double r = std::min(radius(random), 0.99 * std::hypot(px - cx, py - cy));
        SCOPED_TRACE(i);
        ASSERT_TRUE(tangent.Compute(GlobalPoint(px, py), Circle(cx, cy, r)));
        // The element type is spelled out because the two addresses have different pointer types,
        // from which none could be deduced.
        for (const TLine* line : std::initializer_list<const TLine*>{&tangent, &tangent.SecondLine}) {
            const TPoint2D& t = line->StartPoint;
            EXPECT_NEAR(std::hypot(t.GlobalX - cx, t.GlobalY - cy), r, 1e-9);
            // The product multiplies two lengths that may reach tens and hundreds of millimetres,
            // which enlarges the rounding error; hence 1e-7 here against 1e-9 for the distance.
            EXPECT_NEAR((t.GlobalX - cx) * (px - t.GlobalX) + (t.GlobalY - cy) * (py - t.GlobalY), 0, 1e-7);
            // The start is compared with itself, so what this checks is that the line ends at the
            // given point.
            ExpectEnds(*line, t.GlobalX, t.GlobalY, px, py);
        }
        EXPECT_GE(tangent.StartPoint.GlobalX, tangent.SecondLine.StartPoint.GlobalX);
    }
}

TEST(PointCircleTangentLine, APointInsideTheCircleAddsNothing) {
    TGeometricSet set;
    TPoint2D inside = GlobalPoint(1, 1), outside = GlobalPoint(0, 5);
    TCircle circle = Circle(0, 0, 3);
    TPointCircleTangentLine& work = set.WorkPointCircleTangentLine;
    EXPECT_FALSE(work.AddToSet(&inside, &circle, nullptr, &set));
    TPoint2D centre = GlobalPoint(0, 0);
    // At the centre the distance is 0 and there is no direction towards the point, a case apart
    // from the other inside point.
    EXPECT_FALSE(work.AddToSet(&centre, &circle, nullptr, &set));
    EXPECT_TRUE(set.Elements.empty());

    ASSERT_TRUE(work.AddToSet(&outside, &circle, nullptr, &set));
    // Two tangents are computed but one element is added, the first tangent.
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& added = dynamic_cast<const TLine&>(*set.Elements[0]);
    // Through a reference typeid gives the type of the object itself, so this shows that a plain
    // TLine was stored and not the tool's own class.
    EXPECT_EQ(typeid(added), typeid(TLine));
    ExpectEnds(added, 2.4, 1.8, 0, 5);
    EXPECT_NEAR(added.GetLength(), 4, 1e-12);
    EXPECT_NEAR(added.MiddlePoint.GlobalX, 1.2, 1e-12);
    EXPECT_EQ(added.StartPoint.PixelX, 2);
    // Pixel Y runs downwards and the fraction is cut off: 1.8 becomes -1, where rounding would
    // give -2.
    EXPECT_EQ(added.StartPoint.PixelY, -1);
}

TEST(TwoCircleTangentLine, GivesBothOuterTangentsFromTheLargerCircle) {
    // For radii 2 and 1 with centres 10 apart, the radii to the tangent points lean by (2 - 1) /
    // 10 = 0.1 along the line of centres and by sqrt(1 - 0.01) across it. On the larger circle
    // that gives (0.2, 2c), on the smaller (10.1, c).
    const double c = std::sqrt(0.99);
    struct Case {
        const char* what;
        TCircle first, second;
        // Start X, start Y, end X and end Y of each tangent, in the order ExpectEnds takes them.
        double l1[4], l2[4];
    };
    // In the oblique case the radii are equal and both tangents start on the second circle, at (3,
    // 4); the unequal pairs start on the larger one.
    const Case cases[] = {
        {"equal, one above the other", Circle(0, 0, 1), Circle(0, 5, 1), {-1, 0, -1, 5}, {1, 0, 1, 5}},
        {"equal, side by side", Circle(0, 0, 1), Circle(5, 0, 1), {0, -1, 5, -1}, {0, 1, 5, 1}},
        {"equal, oblique, from the right",
         Circle(0, 0, 1),
         Circle(3, 4, 1),
         {3 - 0.8, 4 + 0.6, 0 - 0.8, 0.6},
         {3.8, 3.4, 0.8, -0.6}},
        {"radii 2 and 1 side by side",
         Circle(0, 0, 2),
         Circle(10, 0, 1),
         {0.2, -2 * c, 10.1, -c},
         {0.2, 2 * c, 10.1, c}},
        {"radii 2 and 1 one above the other",
         Circle(0, 0, 2),
         Circle(0, 10, 1),
         {-2 * c, 0.2, -c, 10.1},
         {2 * c, 0.2, c, 10.1}},
        // Given smaller first, the circles are swapped.
        {"smaller given first",
         Circle(10, 0, 1),
         Circle(0, 0, 2),
         {0.2, -2 * c, 10.1, -c},
         {0.2, 2 * c, 10.1, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TTwoCircleTangentLine tangent;
        ASSERT_TRUE(tangent.SetCircles(k.first, k.second));
        ASSERT_TRUE(tangent.Compute());
        ExpectEnds(tangent, k.l1[0], k.l1[1], k.l1[2], k.l1[3]);
        ExpectEnds(tangent.SecondLine, k.l2[0], k.l2[1], k.l2[2], k.l2[3]);
        EXPECT_GE(tangent.SrcCircle1.GetRadius(), tangent.SrcCircle2.GetRadius());
    }
}

TEST(TwoCircleTangentLine, CentresNearlyOneAboveTheOtherStillGiveBothTangents) {
    // A column of holes measured with a little noise in X.
    for (double dx : {1e-3, 1e-5, 1e-7, -1e-9, 1e-11}) {
        for (double r2 : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << dx << " " << r2);
            const TCircle big = Circle(150.25, 80.5, 2), small = Circle(150.25 + dx, 92.5, r2);
            TTwoCircleTangentLine tangent;
            ASSERT_TRUE(tangent.SetCircles(big, small));
            ASSERT_TRUE(tangent.Compute());
            const double side1 = ExpectOuterTangent(tangent, big, small);
            const double side2 = ExpectOuterTangent(tangent.SecondLine, big, small);
            // Opposite signs put the tangents on different sides of the line of centres; a product
            // above zero would mean the same side twice.
            EXPECT_LT(side1 * side2, 0);
        }
    }
}

TEST(TwoCircleTangentLine, NestedCirclesShowTheMessageAndAddNothing) {
    // Collects the message boxes, so it has to exist before the first circles are refused.
    tavro::MessageBoxRecorder messages;
    TGeometricSet set;
    TTwoCircleTangentLine& work = set.WorkTwoCircleTangentLine;
    // This refusal is silent: the four messages counted below all come from the four nested pairs.
    EXPECT_FALSE(work.AddToSet(nullptr, &set)); // no circles checked yet
    const std::pair<TCircle, TCircle> nested[] = {
        {Circle(0, 0, 5), Circle(1, 0, 1)}, // inside
        {Circle(0, 0, 5), Circle(4, 0, 1)}, // touching from inside
        {Circle(2, 3, 1), Circle(2, 3, 1)}, // concentric and equal
        {Circle(4, 0, 1), Circle(0, 0, 5)}, // inside, given smaller first
    };
    for (const auto& [first, second] : nested)
        EXPECT_FALSE(work.SetCircles(first, second));
    ASSERT_EQ(messages.Calls().size(), 4u);
    EXPECT_EQ(messages.Calls()[0].text, MessageTable().Text(12));
    EXPECT_EQ(messages.Calls()[0].caption, MessageTable().Caption);
    EXPECT_FALSE(work.Valid);
    EXPECT_TRUE(set.Elements.empty());

    // Crossing circles still have both outer tangents.
    ASSERT_TRUE(work.SetCircles(Circle(0, 0, 2), Circle(2, 0, 1.5)));
    EXPECT_TRUE(work.Valid);
    EXPECT_DOUBLE_EQ(work.CenterDistance, 2);
    ASSERT_TRUE(work.AddToSet(nullptr, &set));
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& added = dynamic_cast<const TLine&>(*set.Elements[0]);
    EXPECT_EQ(typeid(added), typeid(TLine));
    ExpectOuterTangent(added, work.SrcCircle1, work.SrcCircle2);
    // The length follows from the distance and the difference of the radii: sqrt(2 * 2 - 0.5 *
    // 0.5), about 1.936.
    EXPECT_NEAR(added.GetLength(), std::sqrt(4 - 0.25), 1e-12);
    // Still the four from before: accepted circles show no message.
    EXPECT_EQ(messages.Calls().size(), 4u);
}

TEST(TwoCircleTangentLine, IsPerpendicularWithinOneTenBillionth) {
    EXPECT_TRUE(TTwoCircleTangentLine::IsPerpendicular(1, 0, 0, 1));
    // The dot product is 1e-10 here and -1e-10 in the next call: the limit itself is accepted,
    // with either sign, while 2e-10 is refused.
    EXPECT_TRUE(TTwoCircleTangentLine::IsPerpendicular(1e-10, 1, 1, 0));
    EXPECT_TRUE(TTwoCircleTangentLine::IsPerpendicular(-1e-10, 1, 1, 0));
    EXPECT_FALSE(TTwoCircleTangentLine::IsPerpendicular(2e-10, 1, 1, 0));
}

} // namespace
