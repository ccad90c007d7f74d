/*
 * Tests the geometry of circles, arcs and ellipses and the merges built on it. The helpers for
 * tangents, crossings, snapping and weighting are checked first against known coordinates. The
 * merges of a point with a curve follow, then those of two curves, which are largely compared with
 * the simpler merge they should hand over to. snapDistance is set far below its default of 10
 * wherever picks matter, because these shapes are small enough for one wide reach to cover several
 * of their points.
 */
#include "combineimageelement.h"
#include "combinetesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Exact touching points of the tangents from p to the circle (c, r): the point p' = c + (r/d)^2 (p - c)
// moved along the normal by r sqrt(d^2 - r^2) / d^2 |p - c|.
std::pair<TImgPoint, TImgPoint> ExactTouching(TImgPoint p, TImgPoint c, double r) {
    // For p (2,0) and the unit circle, d2 is 4, along 0.25 and across 0.433, which gives (0.5,
    // 0.866) and (0.5, -0.866). The first point lies counter-clockwise from the direction of p. p
    // must not be inside the circle, or the root is not a number.
    const double px = p.RealX - c.RealX, py = p.RealY - c.RealY, d2 = px * px + py * py;
    const double along = r * r / d2, across = r * std::sqrt(d2 - r * r) / d2;
    return {At(c.RealX + along * px - across * py, c.RealY + along * py + across * px),
            At(c.RealX + along * px + across * py, c.RealY + along * py - across * px)};
}

// Compares the real coordinates only; pixel positions are left out.
void ExpectNear(const TImgPoint& actual, const TImgPoint& expected, double tolerance) {
    EXPECT_NEAR(actual.RealX, expected.RealX, tolerance);
    EXPECT_NEAR(actual.RealY, expected.RealY, tolerance);
}

// The order of the two points is part of what is checked, since callers receive them as first and
// second. The last case starts on the circle itself, where both touching points fall together on
// the start point.
TEST(CombineCurves, TangentPointsInTheirOrder) {
    TCombineImageElement c;
    const TImgCircle unit = CircleOf(0, 0, 1);
    struct Case {
        TImgPoint from;
        double x1, y1, x2, y2;
    };
    const Case cases[] = {
        {At(2, 0), 0.5, 0.8660254, 0.5, -0.8660254},
        {At(0, 2), 0.8660254, 0.5, -0.8660254, 0.5},
        {At(2, 2), -0.4114378, 0.9114378, 0.9114378, -0.4114378},
        {At(1, 0), 1, 0, 1, 0},
    };
    for (const auto& k : cases) {
        // Start values that no case expects, so an output left unwritten is noticed. The pixel
        // value set next must also be gone afterwards.
        TImgPoint first = At(9, 9), second = At(9, 9);
        first.PixelX = 5;
        ASSERT_TRUE(c.CircleTangentPoints(k.from, unit, first, second))
            << k.from.RealX << ", " << k.from.RealY;
        ExpectNear(first, At(k.x1, k.y1), 1e-7);
        ExpectNear(second, At(k.x2, k.y2), 1e-7);
        EXPECT_EQ(first.PixelX, 0) << "a fresh point";
    }
    // From inside there is no tangent, and from the centre not even a direction. Both outputs must
    // stay as they were; their different values would also reveal an exchange.
    for (const TImgPoint& inside : {At(0, 0), At(0.5, 0)}) {
        TImgPoint first = At(9, 9), second = At(8, 8);
        EXPECT_FALSE(c.CircleTangentPoints(inside, unit, first, second));
        EXPECT_EQ(first, At(9, 9));
        EXPECT_EQ(second, At(8, 8));
    }
}

TEST(CombineCurves, TangentPointsStayExactAbreastOfTheCentre) {
    TCombineImageElement c;
    const TImgCircle circle = CircleOf(50, 30, 5);
    // Just beside the vertical through the centre, then exactly on it. The touching points stay
    // near (45.286, 31.667) and (54.714, 31.667), so a formula that divides by the small
    // horizontal offset would show its error here.
    for (double delta : {1e-6, 1e-9, 0.0}) {
        SCOPED_TRACE(delta);
        const TImgPoint from = At(50 + delta, 45);
        TImgPoint first, second;
        ASSERT_TRUE(c.CircleTangentPoints(from, circle, first, second));
        // left and right are as seen from the centre towards the point above it, so left is the
        // one at smaller X.
        const auto [left, right] = ExactTouching(from, circle.Center, 5);
        // Walked along the polar line as before: towards -X right of the vertical, +X on it.
        ExpectNear(first, delta > 0 ? left : right, 1e-9);
        ExpectNear(second, delta > 0 ? right : left, 1e-9);
    }
    // A polar line through the stage origin still has its touching points.
    TImgPoint first, second;
    // The line through both touching points is 3y = 2x, whose constant term is zero; a form of the
    // line scaled by that term would break down.
    ASSERT_TRUE(c.CircleTangentPoints(At(0, 3), CircleOf(2, 0, 2), first, second));
    ExpectNear(first, At(36.0 / 13, 24.0 / 13), 1e-9);
    ExpectNear(second, At(0, 0), 1e-9);
}

TEST(CombineCurves, LineCircleCrossPoints) {
    TImgPoint first = At(9, 9), second = At(9, 9);
    // The line is only one unit long, yet the crossings at x = 7 and x = 3 count: it is treated as
    // infinite.
    ASSERT_TRUE(
        TCombineImageElement::LineCircleCrossPoints(LineOf(0, 0, 1, 0), CircleOf(5, 0, 2), first, second));
    EXPECT_EQ(first, At(7, 0)) << "farther along the line first, beyond its end";
    EXPECT_EQ(second, At(3, 0));
    // The line y = 2 just touches the circle of radius 2, which counts as a crossing and gives the
    // same point twice.
    ASSERT_TRUE(
        TCombineImageElement::LineCircleCrossPoints(LineOf(0, 2, 1, 2), CircleOf(5, 0, 2), first, second));
    EXPECT_EQ(first, At(5, 2));
    EXPECT_EQ(second, At(5, 2));
    first = At(9, 9);
    EXPECT_FALSE(
        TCombineImageElement::LineCircleCrossPoints(LineOf(0, 3, 1, 3), CircleOf(5, 0, 2), first, second));
    // Both ends coincide, so there is no direction to follow, even though the point lies at the
    // centre of the circle. The start values must survive this and the miss above.
    EXPECT_FALSE(
        TCombineImageElement::LineCircleCrossPoints(LineOf(5, 0, 5, 0), CircleOf(5, 0, 2), first, second));
    EXPECT_EQ(first, At(9, 9));
}

TEST(CombineCurves, PointWithCircle) {
    const TImgCircle unit = CircleOf(0, 0, 1);
    struct Case {
        const char* what;
        TImgPoint point, pick;
        double x1, y1, x2, y2, length;
    };
    // From (3,0) the touching points lie at x = 1/3 and y = ±sqrt(8)/3, and the tangent length is
    // sqrt(9 - 1) = 2.8284271. For a point on the circle, the tangent is a segment with the point
    // in its middle, as long as the point's distance from the centre.
    const Case cases[] = {
        {"centre picked", At(3, 0), At(0.01, 0.02), 3, 0, 0, 0, 3},
        {"nearest point", At(3, 0), At(1, 0.02), 3, 0, 1, 0, 2},
        {"farthest point", At(3, 0), At(-1, 0.02), 3, 0, -1, 0, 4},
        {"first tangent", At(3, 0), At(0.34, 0.95), 3, 0, 1.0 / 3, 0.9428090, 2.8284271},
        {"second tangent", At(3, 0), At(0.34, -0.95), 3, 0, 1.0 / 3, -0.9428090, 2.8284271},
        {"on the circle: its tangent", At(1, 0), At(1, 0.01), 1, 0.5, 1, -0.5, 1},
        {"on the circle at the top", At(0, 1), At(0, 1.02), -0.5, 1, 0.5, 1, 1},
        {"inside: the centre", At(0.5, 0), At(0.2, 0.1), 0.5, 0, 0, 0, 0.5},
        {"at exactly reach: a rim pick", At(3, 0), At(0.05, 0), 3, 0, 0, 0, 3},
        // The nearest point counts as the point itself only within 1e-6.
        {"5e-7 outside: its tangent", At(1 + 5e-7, 0), At(1, 0), 1 + 5e-7, 0.5 + 2.5e-7, 1 + 5e-7,
         -0.5 - 2.5e-7, 1 + 5e-7},
        {"2e-6 outside: to the rim", At(1 + 2e-6, 0), At(1, 0), 1 + 2e-6, 0, 1, 0, 2e-6},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TCombineImageElement c;
        // The default reach of 10 would make every pick here a centre pick.
        c.snapDistance = 0.05;
        EXPECT_LINE(c.CombinePointCircle(k.point, unit, At(0, 0), k.pick), c, k.x1, k.y1, k.x2, k.y2,
                    k.length, 1e-7);
    }
    TCombineImageElement c;
    c.snapDistance = 0.05;
    // Run only for the candidate list it leaves behind; the answer itself is covered by the cases
    // above.
    c.CombinePointCircle(At(3, 0), unit, At(0, 0), At(1, 0.02));
    EXPECT_EQ(c.mergedPoints2.size(), 5u) << "centre, farthest, nearest, two tangent points stay listed";
    // Point and snapped centre coincide, so a line would have no length. The next pick is 0.22
    // from the centre, outside the reach, and there the rim route answers with the common point
    // instead of null.
    EXPECT_EQ(c.CombinePointCircle(At(0, 0), unit, At(0, 0), At(0.01, 0)), nullptr);
    EXPECT_EQ(c.CombinePointCircle(At(0, 0), unit, At(0, 0), At(0.2, 0.1)), &c.workingPoint);
    EXPECT_EQ(c.workingPoint, At(0, 0));
}

TEST(CombineCurves, PointWithArc) {
    // A quarter circle; its middle point is rounded to two decimals, which puts it slightly inside
    // the radius.
    const TImgArc arc = ArcOf(0, 0, 10, At(10, 0), At(0, 10), At(7.07, 7.07));
    TCombineImageElement c;
    c.snapDistance = 0.5;
    // The tolerance is zero because the centre must be taken over from the record as it is, not
    // recalculated.
    EXPECT_LINE(c.CombinePointArc(At(20, 0), arc, At(0, 0), At(0.1, 0.1)), c, 20, 0, 0, 0, 20, 0);
    // The pick is 0.2 from the end (0,10), within the reach of 0.5, so the line goes to the exact
    // end and not to the pick.
    EXPECT_LINE(c.CombinePointArc(At(20, 0), arc, At(0, 0), At(0, 9.8)), c, 20, 0, 0, 10, std::hypot(20, 10),
                1e-12);
    // On the curve: the point-with-circle merge with the arc's whole circle.
    TCombineImageElement circleMerge;
    circleMerge.snapDistance = 0.5;
    ExpectSameAnswer(c, c.CombinePointArc(At(20, 0), arc, At(0, 0), At(7.07, 7.07)), circleMerge,
                     circleMerge.CombinePointCircle(At(20, 0), CircleOf(0, 0, 10), At(0, 0), At(7.07, 7.07)));
    // The point already sits on the end that was picked, so there is nothing to measure.
    EXPECT_EQ(c.CombinePointArc(At(0, 10), arc, At(0, 0), At(0, 9.8)), nullptr);
}

TEST(CombineCurves, SnapsAndWeightedPoint) {
    TCombineImageElement c;
    c.snapDistance = 0.5;
    TImgPoint out = At(-3, -3);
    // The reach is exclusive: a pick 0.5 away with a reach of 0.5 does not snap.
    EXPECT_FALSE(c.SnapToCircle(At(0.5, 0), CircleOf(0, 0, 1), out)) << "exactly at reach";
    // The pick lies exactly on the arc's middle point and still does not snap, so that point is no
    // snap target.
    EXPECT_FALSE(c.SnapToArc(At(7.07, 7.07), ArcOf(0, 0, 10, At(10, 0), At(0, 10), At(7.07, 7.07)), out));
    // With a reach of zero nothing snaps, not even a pick right on the centre, and out keeps its
    // value through all the refusals.
    c.snapDistance = 0;
    EXPECT_FALSE(c.SnapToCircle(At(0, 0), CircleOf(0, 0, 1), out));
    EXPECT_EQ(out, At(-3, -3));

    ASSERT_TRUE(TCombineImageElement::WeightedPoint(out, At(1, 1), At(3, 1), 1, 1));
    EXPECT_EQ(out, At(2, 1));
    // The first weight pulls towards the second point: with 3 and 1 the result lies three quarters
    // of the way from (1,1) to (3,1), at x = 1 + 2 * 3/4 = 2.5.
    ASSERT_TRUE(TCombineImageElement::WeightedPoint(out, At(1, 1), At(3, 1), 3, 1));
    EXPECT_EQ(out, At(2.5, 1));
    // The weights add up to zero, so there is no ratio to divide by, and out must stay at the
    // previous result.
    EXPECT_FALSE(TCombineImageElement::WeightedPoint(out, At(1, 1), At(3, 1), 2, -2));
    EXPECT_EQ(out, At(2.5, 1));
}

TEST(CombineCurves, CirclesPickedAtTheirCentres) {
    TCombineImageElement c;
    c.snapDistance = 0.05;
    // Both picks are 0.01 from their centres, within the reach of 0.05, so the exact centres are
    // joined.
    EXPECT_LINE(c.CombineCircleCircle(CircleOf(0, 0, 1), CircleOf(5, 0, 1), At(0.01, 0), At(5, 0.01)), c, 0,
                0, 5, 0, 5, 0);
    // Both centres are the same point, so the line between them would have no length.
    EXPECT_EQ(c.CombineCircleCircle(CircleOf(0, 0, 1), CircleOf(0, 0, 2), At(0.01, 0), At(0, 0.01)), nullptr);
    // One centre picked: the point-with-circle merge, each pick with its own record.
    for (bool firstAtCentre : {true, false}) {
        TCombineImageElement direct;
        // c is used again after earlier merges while direct is new in each pass, so leftover
        // candidates or working values that influenced an answer would show as a difference.
        direct.snapDistance = c.snapDistance = 0.05;
        const TImgCircle a = CircleOf(0, 0, 1), b = CircleOf(5, 0, 2);
        const TImgPoint pickA = firstAtCentre ? At(0.01, 0) : At(0.9, 0.3);
        const TImgPoint pickB = firstAtCentre ? At(3.2, 0.5) : At(5, 0.01);
        // The expected merge is given the centre as its point, and the picks are exchanged with
        // the records when the second circle is the one picked at its centre.
        ExpectSameAnswer(c, c.CombineCircleCircle(a, b, pickA, pickB), direct,
                         firstAtCentre ? direct.CombinePointCircle(a.Center, b, pickA, pickB)
                                       : direct.CombinePointCircle(b.Center, a, pickB, pickA));
    }
}

TEST(CombineCurves, CirclesPickedOnTheirRims) {
    struct Case {
        const char* what;
        TImgCircle a, b;
        TImgPoint pickA, pickB;
        bool point;
        double x1, y1, x2, y2, length;
    };
    // For the column case the circles cross at y = 0.75 and x = sqrt(1 - 0.5625) = 0.6614378. For
    // the holes at 45 degrees the tangent is as long as the centre distance, 3 * sqrt(2) =
    // 4.2426407. The last picks are 0.22 from their centres, too far to snap, yet the centres are
    // still the nearest candidates.
    const Case cases[] = {
        {"concentric: the common centre", CircleOf(0, 0, 1), CircleOf(0, 0, 2), At(1, 0), At(0, 2), true, 0,
         0, 0, 0, 0},
        {"touching", CircleOf(0, 0, 1), CircleOf(2, 0, 1), At(1, 0.01), At(1, 0.01), true, 1, 0, 0, 0, 0},
        {"holes in a row: the gap", CircleOf(0, 0, 1), CircleOf(5, 0, 1), At(1, 0), At(4, 0), false, 1, 0, 4,
         0, 3},
        {"crossing in a column", CircleOf(0, 0, 1), CircleOf(0, 1.5, 1), At(0.66, 0.75), At(0.66, 0.75), true,
         0.6614378, 0.75, 0, 0, 0},
        {"crossing, nearly in a column", CircleOf(100, 0, 10), CircleOf(100 + 1e-9, 15, 10), At(106.6, 7.5),
         At(106.6, 7.5), true, 106.6143783, 7.5, 0, 0, 0},
        {"equal holes at 45 degrees: outer tangent", CircleOf(0, 0, 1), CircleOf(3, 3, 1),
         At(-0.7071, 0.7071), At(2.2929, 3.7071), false, -0.7071068, 0.7071068, 2.2928932, 3.7071068,
         4.2426407},
        {"picked far out, nearer the centres", CircleOf(0, 0, 1), CircleOf(5, 0, 1), At(0.1, 0.2),
         At(5.1, 0.2), false, 0, 0, 5, 0, 5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TCombineImageElement c;
        c.snapDistance = 0.05;
        TImageElement* answer = c.CombineCircleCircle(k.a, k.b, k.pickA, k.pickB);
        // Point cases use only x1 and y1; their remaining numbers are filler.
        if (k.point) {
            ASSERT_EQ(answer, &c.workingPoint);
            ExpectNear(c.workingPoint, At(k.x1, k.y1), 1e-7);
        } else {
            EXPECT_LINE(answer, c, k.x1, k.y1, k.x2, k.y2, k.length, 1e-7);
        }
    }
}

// A pick exactly the reach from its centre is a rim pick: circle A so picked with B's centre
// picked is the rim case (a line from A's candidate to B's), not B's centre merged with circle A
// (the same points the other way round).
TEST(CombineCurves, APickExactlyTheReachFromItsCentreIsARimPick) {
    TCombineImageElement c;
    c.snapDistance = 0.5;
    // Pick B is 0.01 from its centre and does snap, so only pick A tests the limit. The order of
    // the ends tells the two routes apart.
    EXPECT_LINE(c.CombineCircleCircle(CircleOf(0, 0, 1), CircleOf(5, 0, 1), At(0, 0.5), At(5.01, 0)), c, 0, 0,
                5, 0, 5, 1e-12);
}

TEST(CombineCurves, OuterTangentOfUnequalCirclesNearlyInAColumn) {
    TCombineImageElement c;
    c.snapDistance = 0.05;
    // The centres are 1e-9 apart in X, so the line joining them has a slope of about 2e10. The
    // radii differ by 1 over a distance of 20, which tilts the tangent normals by 0.05: the ends
    // lie near (102.996, 0.15) and (101.9975, 20.1), where the picks are.
    const TImgCircle a = CircleOf(100, 0, 3), b = CircleOf(100 + 1e-9, 20, 2);
    TImageElement* answer = c.CombineCircleCircle(a, b, At(102.996, 0.15), At(101.9975, 20.1));
    ASSERT_EQ(answer, &c.workingLine);
    const TImgPoint& ta = c.workingLine.StartPoint;
    const TImgPoint& tb = c.workingLine.EndPoint;
    // Each end on its circle, the segment square to both radii.
    const double sx = tb.RealX - ta.RealX, sy = tb.RealY - ta.RealY;
    EXPECT_NEAR(std::hypot(ta.RealX - 100, ta.RealY), 3, 1e-9);
    EXPECT_NEAR(std::hypot(tb.RealX - 100 - 1e-9, tb.RealY - 20), 2, 1e-9);
    // Dividing by the segment's length leaves the part of the radius that runs along the tangent,
    // which is a length and must vanish at a right angle.
    EXPECT_NEAR((sx * (ta.RealX - 100) + sy * ta.RealY) / std::hypot(sx, sy), 0, 1e-9);
    EXPECT_NEAR((sx * (tb.RealX - 100 - 1e-9) + sy * (tb.RealY - 20)) / std::hypot(sx, sy), 0, 1e-9);
    // Rules out the matching tangent on the left side and a line between the centres.
    EXPECT_GT(ta.RealX, 102);
    // Candidates on the two circles are expected to be listed in equal numbers.
    EXPECT_EQ(c.mergedPoints1.size(), c.mergedPoints2.size());
}

// A circle, an arc and an ellipse picked at a characteristic point stand for that point.
TEST(CombineCurves, CurvesWithCurvesHandOnByWhatSnapped) {
    // Each curve has one pick within 0.05 of a centre, arc end or axis end, and one rim pick away
    // from all of them. arcRim lies outside the quarter that arc covers and arc2Rim lies at the
    // middle point of arc2; neither may snap.
    const TImgCircle circle = CircleOf(0, 0, 1);
    const TImgArc arc = ArcOf(10, 0, 2, At(12, 0), At(10, 2), At(11.4, 1.4));
    const TImgArc arc2 = ArcOf(0, 10, 2, At(2, 10), At(0, 12), At(1.4, 11.4));
    const TImgEllipse ellipse = EllipseOf(0, -10, 2, 1);
    const TImgPoint circleCentre = At(0.01, 0), circleRim = At(0.6, 0.8);
    const TImgPoint arcEnd = At(12.01, 0), arcRim = At(8.6, 1.4);
    const TImgPoint arc2End = At(0, 12.01), arc2Rim = At(1.4, 11.4);
    const TImgPoint ellipseEnd = At(2.01, -10), ellipseRim = At(1.2, -9.2);
    using C = TCombineImageElement;
    struct Case {
        const char* what;
        std::function<TImageElement*(C&)> merge, expected;
    };
    // Each pair of kinds is tried with both, only the first, only the second and neither record
    // snapped. expected names the simpler merge that must give the same answer; where only the
    // second record snapped, that record becomes the point and its pick moves to the front. With
    // neither snapped, an arc or ellipse stands for its centre, while the circle stays a circle
    // against an arc but becomes its centre against an ellipse.
    const Case cases[] = {
        {"circle+arc both", [&](C& c) { return c.CombineCircleArc(circle, arc, circleCentre, arcEnd); },
         [&](C& c) { return c.CombinePointPoint(circle.Center, At(12, 0), circleCentre, arcEnd); }},
        {"circle+arc circle", [&](C& c) { return c.CombineCircleArc(circle, arc, circleCentre, arcRim); },
         [&](C& c) { return c.CombinePointArc(circle.Center, arc, circleCentre, arcRim); }},
        {"circle+arc arc", [&](C& c) { return c.CombineCircleArc(circle, arc, circleRim, arcEnd); },
         [&](C& c) { return c.CombinePointCircle(At(12, 0), circle, arcEnd, circleRim); }},
        {"circle+arc neither", [&](C& c) { return c.CombineCircleArc(circle, arc, circleRim, arcRim); },
         [&](C& c) { return c.CombinePointCircle(arc.Center, circle, arcRim, circleRim); }},
        {"arc+arc both", [&](C& c) { return c.CombineArcArc(arc, arc2, arcEnd, arc2End); },
         [&](C& c) { return c.CombinePointPoint(At(12, 0), At(0, 12), arcEnd, arc2End); }},
        {"arc+arc first", [&](C& c) { return c.CombineArcArc(arc, arc2, arcEnd, arc2Rim); },
         [&](C& c) { return c.CombinePointArc(At(12, 0), arc2, arcEnd, arc2Rim); }},
        {"arc+arc second", [&](C& c) { return c.CombineArcArc(arc, arc2, arcRim, arc2End); },
         [&](C& c) { return c.CombinePointArc(At(0, 12), arc, arc2End, arcRim); }},
        {"arc+arc neither", [&](C& c) { return c.CombineArcArc(arc, arc2, arcRim, arc2Rim); },
         [&](C& c) { return c.CombinePointPoint(arc.Center, arc2.Center, arcRim, arc2Rim); }},
        {"circle+ellipse both",
         [&](C& c) { return c.CombineCircleEllipse(circle, ellipse, circleCentre, ellipseEnd); },
         [&](C& c) { return c.CombinePointPoint(circle.Center, At(2, -10), circleCentre, ellipseEnd); }},
        {"circle+ellipse circle",
         [&](C& c) { return c.CombineCircleEllipse(circle, ellipse, circleCentre, ellipseRim); },
         [&](C& c) { return c.CombinePointEllipse(circle.Center, ellipse, circleCentre, ellipseRim); }},
        {"circle+ellipse ellipse",
         [&](C& c) { return c.CombineCircleEllipse(circle, ellipse, circleRim, ellipseEnd); },
         [&](C& c) { return c.CombinePointCircle(At(2, -10), circle, ellipseEnd, circleRim); }},
        {"circle+ellipse neither",
         [&](C& c) { return c.CombineCircleEllipse(circle, ellipse, circleRim, ellipseRim); },
         [&](C& c) { return c.CombinePointPoint(circle.Center, ellipse.Center, circleRim, ellipseRim); }},
        {"arc+ellipse both", [&](C& c) { return c.CombineArcEllipse(arc, ellipse, arcEnd, ellipseEnd); },
         [&](C& c) { return c.CombinePointPoint(At(12, 0), At(2, -10), arcEnd, ellipseEnd); }},
        {"arc+ellipse arc", [&](C& c) { return c.CombineArcEllipse(arc, ellipse, arcEnd, ellipseRim); },
         [&](C& c) { return c.CombinePointEllipse(At(12, 0), ellipse, arcEnd, ellipseRim); }},
        {"arc+ellipse ellipse", [&](C& c) { return c.CombineArcEllipse(arc, ellipse, arcRim, ellipseEnd); },
         [&](C& c) { return c.CombinePointArc(At(2, -10), arc, ellipseEnd, arcRim); }},
        {"arc+ellipse neither", [&](C& c) { return c.CombineArcEllipse(arc, ellipse, arcRim, ellipseRim); },
         [&](C& c) { return c.CombinePointPoint(arc.Center, ellipse.Center, arcRim, ellipseRim); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Two collections are needed, since both answers are working records and the second merge
        // would overwrite the first.
        C merged, direct;
        merged.snapDistance = direct.snapDistance = 0.05;
        ExpectSameAnswer(merged, k.merge(merged), direct, k.expected(direct));
    }
    // Concentric curves picked away from their points, or two arcs about one centre: nothing.
    C c;
    c.snapDistance = 0.05;
    // With no pick snapped both curves stand for their centres, here both (0,0), so no line can be
    // drawn.
    EXPECT_EQ(c.CombineCircleEllipse(circle, EllipseOf(0, 0, 2, 1), circleRim, At(1.2, 0.8)), nullptr);
    // The same for two arcs around (10,0) with radii 2 and 3: the difference in radius does not
    // count, only the shared centre.
    EXPECT_EQ(
        c.CombineArcArc(arc, ArcOf(10, 0, 3, At(13, 0), At(10, 3), At(12.1, 2.1)), arcRim, At(12.1, 2.1)),
        nullptr);
}

} // namespace
