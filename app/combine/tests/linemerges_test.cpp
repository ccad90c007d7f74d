/*
 * Checks merges that involve a line: with another line, a circle, an arc and an ellipse, along
 * with the SnapToLine and MiddleLine helpers. A merge first asks whether each pick lies within
 * snapDistance of a notable point of its record; that decides between joining two points, dropping
 * a perpendicular, building an angle arc or answering a crossing. Plain cases compare the working
 * line or arc with numbers worked out by hand. Cases that reduce to a simpler merge are compared
 * with that merge run on a second collection of equal reach. Order matters, since the first
 * collected line can decide where a distance line starts and which way an arc runs.
 */
#include "combineimageelement.h"
#include "combinetesting.h"

#include <gtest/gtest.h>

namespace {

// Gives a fresh collection with the chosen reach, so that a test and its directly called
// counterpart start from the same state.
TCombineImageElement WithReach(double snapDistance) {
    TCombineImageElement c;
    c.snapDistance = snapDistance;
    return c;
}

// The reach is exclusive: a pick 0.5 from the start is refused with a reach of 0.5. A refused snap
// leaves the output point as it was.
TEST(CombineLines, LineSnapUsesTheCollectionsReach) {
    TCombineImageElement c = WithReach(0.5);
    TImgPoint out = At(-1, -1);
    EXPECT_FALSE(c.SnapToLine(At(0.5, 0), LineOf(0, 0, 10, 0), out)) << "exactly at reach";
    // The pick lies exactly on the midpoint (0.3, 0), yet the start, 0.3 away, wins because it is
    // tried first. CombinePointLine differs here: it takes the nearer of the two.
    EXPECT_TRUE(c.SnapToLine(At(0.3, 0), LineOf(0, 0, 0.6, 0), out));
    EXPECT_EQ(out, At(0, 0)) << "start before the nearer midpoint";
    EXPECT_TRUE(c.SnapToLine(At(2.1, 2), LineOf(2, 2, 2, 2), out));
    // With an exclusive reach of zero nothing can snap, not even a pick exactly on the start.
    c.snapDistance = 0;
    out = At(-1, -1);
    EXPECT_FALSE(c.SnapToLine(At(0, 0), LineOf(0, 0, 10, 0), out));
    EXPECT_EQ(out, At(-1, -1));
}

// The middle line runs halfway between the shorter line and its projection on the longer one.
// Lengths decide the roles, so swapping the arguments gives the same line.
TEST(CombineLines, MiddleLine) {
    const TImgLine a = LineOf(0, 0, 10, 0), b = LineOf(2, 4, 8, 4);
    TCombineImageElement c;
    for (bool swapped : {false, true}) {
        TImgLine out;
        // A marker: the helper writes the ends and the length but leaves MiddlePoint alone, so a
        // caller must not read it as the middle of the new line.
        out.MiddlePoint = At(7, 7);
        ASSERT_TRUE(swapped ? c.MiddleLine(b, a, out) : c.MiddleLine(a, b, out));
        EXPECT_EQ(out.StartPoint, At(2, 2));
        EXPECT_EQ(out.EndPoint, At(8, 2));
        EXPECT_EQ(out.Length, 6);
        EXPECT_EQ(out.MiddlePoint, At(7, 7));
    }
    TImgLine out;
    // The ends (12, 0) and (15, 0) are their own feet on the longer line, which is treated as
    // unbounded, so halfway is the shorter line itself.
    ASSERT_TRUE(c.MiddleLine(a, LineOf(12, 0, 15, 0), out)) << "collinear: the shorter line";
    EXPECT_EQ(out.StartPoint, At(12, 0));
    EXPECT_EQ(out.EndPoint, At(15, 0));
    // Neither of two equal lines is the shorter, so there is no result, and the output must keep
    // its earlier ends.
    out = LineOf(1, 1, 2, 2);
    EXPECT_FALSE(c.MiddleLine(a, LineOf(2, 4, 12, 4), out)) << "equal lengths";
    EXPECT_EQ(out.StartPoint, At(1, 1));
    EXPECT_FALSE(c.MiddleLine(a, LineOf(5, 5, 5, 5), out)) << "a dot off the line";
    // A longer line by its stored length that has no direction gives no feet.
    TImgLine dot = LineOf(1, 1, 1, 1);
    // The roles follow the stored Length, not the distance between the ends. At 20 the dot counts
    // as longer than a, but no foot can be dropped on it; dividing by its zero extent would leave
    // NaN in the output or the working point.
    dot.Length = 20;
    EXPECT_FALSE(c.MiddleLine(a, dot, out));
    EXPECT_TRUE(std::isfinite(out.StartPoint.RealX) && std::isfinite(c.workingPoint.RealX));
}

// The lines are extended to their crossing (0, 0), which becomes the centre. The foot of the first
// pick is (3, 0), so the radius is 3.
TEST(CombineLines, AngleArcFollowsThePicks) {
    const TImgLine a = LineOf(1, 0, 10, 0), b = LineOf(0, 1, 0, 10);
    TCombineImageElement c = WithReach(1);
    ASSERT_EQ(c.CombineLineLine(a, b, At(3, 0.5), At(0.5, 3)), &c.workingArc);
    // A reference to the working arc, so after the second merge the same name shows the new
    // result.
    const TImgArc& arc = c.workingArc;
    EXPECT_EQ(arc.Center, At(0, 0));
    EXPECT_NEAR(arc.Radius, 3, 1e-12);
    EXPECT_NEAR(arc.FirstPointAngle, 0, 1e-12);
    // The expected angle is 90.0000029 because the code works with a rounded pi. The tolerance of
    // 1e-7 is tight enough that an exact 90 would fail.
    EXPECT_NEAR(arc.SecondPointAngle, 90.0000029, 1e-7);
    EXPECT_NEAR(arc.ArcAngle, 90.0000029, 1e-7);
    EXPECT_NEAR(arc.ArcPoints[0].RealX, 3, 1e-12);
    EXPECT_NEAR(arc.ArcPoints[1].RealY, 3, 1e-12);
    // The third arc point is the middle of the sweep: 45 degrees at radius 3 gives 3 × 0.7071,
    // about 2.1213, for both coordinates.
    EXPECT_NEAR(arc.ArcPoints[2].RealX, 2.1213203, 1e-6);
    EXPECT_NEAR(arc.ArcPoints[2].RealY, 2.1213203, 1e-6);

    // The arc runs from the first collected line to the second with rising angle, so swapping them
    // gives the remaining 270 degrees. Its middle then lies at 225 degrees, where both coordinates
    // are negative.
    ASSERT_EQ(c.CombineLineLine(b, a, At(0.5, 3), At(3, 0.5)), &c.workingArc) << "collected B, A";
    EXPECT_NEAR(arc.FirstPointAngle, 90.0000029, 1e-7);
    EXPECT_NEAR(arc.SecondPointAngle, 360, 1e-7);
    EXPECT_NEAR(arc.ArcAngle, 269.9999971, 1e-7);
    EXPECT_NEAR(arc.ArcPoints[2].RealX, -2.1213203, 1e-6);

    // Picked ends of both lines: the line joining them.
    EXPECT_LINE(c.CombineLineLine(a, b, At(10.5, 0), At(0, 10.4)), c, 10, 0, 0, 10, std::hypot(10, 10),
                1e-12);
}

// The lines differ by about 1.9 degrees, too little for an angle arc. The distance is taken from
// the middle (3, 3.1) of the shorter line to its foot (3, 0), whichever way that line was drawn.
TEST(CombineLines, NearlyParallelLinesGiveTheDistanceLine) {
    const TImgLine a = LineOf(0, 0, 10, 0);
    TCombineImageElement c = WithReach(1);
    for (const TImgLine& b : {LineOf(0, 3, 6, 3.2), LineOf(6, 3.2, 0, 3)}) {
        SCOPED_TRACE(b.StartPoint.RealX);
        EXPECT_LINE(c.CombineLineLine(a, b, At(5, 0.5), At(1.5, 3.05)), c, 3, 3.1, 3, 0, 3.1, 1e-12);
    }
    // An end of the first line picked, the second picked elsewhere: that end with the line.
    TCombineImageElement direct = WithReach(1);
    const TImgLine b = LineOf(0, 3, 6, 3.2);
    ExpectSameAnswer(c, c.CombineLineLine(a, b, At(0.2, 0.1), At(3, 3.3)), direct,
                     direct.CombinePointLine(At(0, 0), b, At(0.2, 0.1), At(3, 3.3)));
    // Two dots picked away: there is no line to drop a foot on.
    EXPECT_EQ(c.CombineLineLine(LineOf(2, 2, 2, 2), LineOf(5, 5, 5, 5), At(9, 9), At(8, 8)), nullptr);
}

// Lines picked away from their ends: which line the distance line starts from, whose foot gives
// the arc's radius, and collinear lines, which give no line at all.
TEST(CombineLines, TwoLinesPickedAwayFromTheirEnds) {
    TCombineImageElement c = WithReach(1);
    // Equal lengths: from the middle of the first collected.
    const TImgLine low = LineOf(0, 0, 10, 0), high = LineOf(4, 3, 14, 3);
    EXPECT_LINE(c.CombineLineLine(low, high, At(3, 0.5), At(7, 3.5)), c, 5, 0, 5, 3, 3, 1e-12);
    EXPECT_LINE(c.CombineLineLine(high, low, At(7, 3.5), At(3, 0.5)), c, 9, 3, 9, 0, 3, 1e-12);

    // The arc's radius is pick A's foot's distance from the vertex, whatever pick B's.
    ASSERT_EQ(c.CombineLineLine(LineOf(1, 0, 10, 0), LineOf(0, 1, 0, 10), At(3, 0.5), At(0.5, 7)),
              &c.workingArc);
    EXPECT_NEAR(c.workingArc.Radius, 3, 1e-12);
    // The angle from the rounded pi leaves X slightly off zero, hence a wider tolerance than for
    // Y.
    EXPECT_NEAR(c.workingArc.ArcPoints[1].RealX, 0, 1e-6);
    EXPECT_NEAR(c.workingArc.ArcPoints[1].RealY, 3, 1e-12);

    // Collinear, in either order and at any slope: a line without direction is no measurement.
    struct Collinear {
        TImgLine a, b;
        TImgPoint pickA, pickB;
    };
    // Scales coordinates so that the sloping lines are also 10 and 6 long. These values are not
    // exact in binary, so recognising collinear lines must allow for rounding.
    const double s = 1 / std::sqrt(2.0);
    for (const Collinear& k : {Collinear{LineOf(0, 0, 10, 0), LineOf(20, 0, 26, 0), At(3, 0.2), At(22, 0.2)},
                               Collinear{LineOf(20, 0, 26, 0), LineOf(0, 0, 10, 0), At(22, 0.2), At(3, 0.2)},
                               Collinear{LineOf(0, 0, 10 * s, 10 * s), LineOf(20 * s, 20 * s, 26 * s, 26 * s),
                                         At(3 * s, 3 * s + 0.2), At(22 * s, 22 * s + 0.2)}}) {
        SCOPED_TRACE(k.a.StartPoint.RealX);
        EXPECT_EQ(c.CombineLineLine(k.a, k.b, k.pickA, k.pickB), nullptr);
    }
    // Just off the line the distance line stands.
    EXPECT_LINE(c.CombineLineLine(LineOf(0, 0, 10, 0), LineOf(20, 2e-6, 26, 2e-6), At(3, 0.2), At(22, 0.2)), c,
                23, 2e-6, 23, 0, 2e-6, 1e-12);
}

// A pick counts as at a line's middle only within 1e-5 of it: lines 1e-3 long, picked with a reach
// that takes their starts, are merged by their ends; lines shorter than 2e-5 give the middle line.
TEST(CombineLines, MiddlePicksOfShortLines) {
    struct Case {
        const char* what;
        double length;
        bool middle;
    };
    // The start is tried before the middle, so these picks select the starts. For the 1e-3 line
    // the start is 5e-4 from the middle, too far to count as it. For the 1e-5 line it is 5e-6
    // away, which does count.
    for (const Case& k : {Case{"1e-3 long", 1e-3, false}, Case{"1e-5 long", 1e-5, true}}) {
        SCOPED_TRACE(k.what);
        const TImgLine a = LineOf(0, 0, k.length, 0), b = LineOf(0, 1, 1.5 * k.length, 1);
        const TImgPoint pickA = At(k.length / 2, 0.1), pickB = At(0.75 * k.length, 1.1);
        TCombineImageElement c = WithReach(1), direct = WithReach(1);
        TImageElement* answer = c.CombinePair(&a, &b, pickA, pickB);
        if (k.middle) {
            TImgLine middle;
            ASSERT_TRUE(direct.MiddleLine(a, b, middle));
            EXPECT_LINE(answer, c, middle.StartPoint.RealX, middle.StartPoint.RealY, middle.EndPoint.RealX,
                        middle.EndPoint.RealY, middle.Length, 1e-15);
        } else {
            ExpectSameAnswer(c, answer, direct, direct.CombineLineLine(a, b, pickA, pickB));
        }
    }
}

TEST(CombineLines, LineWithCircle) {
    const TImgLine line = LineOf(0, 0, 10, 0);
    TCombineImageElement c = WithReach(0.5);
    // The pick on the rim selects no centre, so the circle's point facing (5, 0) is used. The
    // rounded angle for straight down is 4.71238905, about 7e-8 too large; times the radius 2 this
    // shifts X by 0.00000014.
    EXPECT_LINE(c.CombineLineCircle(line, CircleOf(5, 5, 2), At(5, 0.1), At(5, 3.1)), c, 5, 0, 5.00000014,
                3.0, 3.0, 1e-8);
    EXPECT_LINE(c.CombineLineCircle(line, CircleOf(5, 3, 2), At(0, 0), At(5, 3.2)), c, 0, 0, 5, 3, 5.8309519,
                1e-7);
    EXPECT_EQ(c.mergedPoints1.size(), 2u) << "start and foot: the line misses the circle";
    // The line crosses the circle at 5 ± √3. With both picks at 6.7320508 the answer is that
    // crossing as a point, not a line.
    ASSERT_EQ(c.CombineLineCircle(line, CircleOf(5, 1, 2), At(6.7320508, 0), At(6.7320508, 0)),
              &c.workingPoint);
    EXPECT_NEAR(c.workingPoint.RealX, 6.7320508, 1e-7);
    // The line's middle and the circle's centre are both selected and coincide. The merge answers
    // the shared point, where two coinciding points would answer null.
    ASSERT_EQ(c.CombineLineCircle(line, CircleOf(5, 0, 2), At(5, 0.1), At(5.1, 0.2)), &c.workingPoint);
    EXPECT_EQ(c.workingPoint, At(5, 0));
    EXPECT_EQ(c.CombineLineCircle(LineOf(2, 2, 2, 2), CircleOf(5, 0, 2), At(2, 2), At(5, 0.1)), nullptr);
}

TEST(CombineLines, LineWithArc) {
    const TImgLine line = LineOf(0, 0, 10, 0);
    const TImgArc arc = ArcOf(5, 5, 2, At(7, 5), At(5, 7), At(6.4, 6.4));
    TCombineImageElement c = WithReach(0.5), direct = WithReach(0.5);
    EXPECT_LINE(c.CombineLineArc(line, arc, At(5, 0.2), At(5.1, 5)), c, 5, 0, 5, 5, 5, 1e-12);
    // With only the line's start selected, the merge becomes a point with an arc; with only the
    // arc's end (7, 5) selected, as in the next check, it becomes a point with a line and the
    // picks change places.
    ExpectSameAnswer(c, c.CombineLineArc(line, arc, At(0.1, 0.1), At(6, 6.8)), direct,
                     direct.CombinePointArc(At(0, 0), arc, At(0.1, 0.1), At(6, 6.8)));
    ExpectSameAnswer(c, c.CombineLineArc(line, arc, At(3, 0.1), At(7.1, 5)), direct,
                     direct.CombinePointLine(At(7, 5), line, At(7.1, 5), At(3, 0.1)));
    // The arc covers 0 to 90 degrees, yet the answer ends at (5, 3), which lies at 270 degrees.
    // With both picks free the arc is measured as its full circle.
    EXPECT_LINE(c.CombineLineArc(line, arc, At(3, 0.1), At(5, 3.1)), c, 5, 0, 5.00000014, 3.0, 3.0, 1e-8);
}

TEST(CombineLines, LineWithEllipse) {
    const TImgLine line = LineOf(0, 0, 10, 0);
    TImgEllipse ellipse = EllipseOf(5, 5, 3, 2);
    TCombineImageElement c = WithReach(0.5), direct = WithReach(0.5);
    EXPECT_LINE(c.CombineLineEllipse(line, ellipse, At(10, 0.2), At(5.1, 5)), c, 10, 0, 5, 5, 7.0710678,
                1e-7);
    // The pick (5, 0.2) selects the line's middle, so the rest is the merge of that point with the
    // ellipse.
    ExpectSameAnswer(c, c.CombineLineEllipse(line, ellipse, At(5, 0.2), At(6.5, 6.7)), direct,
                     direct.CombinePointEllipse(At(5, 0), ellipse, At(5, 0.2), At(6.5, 6.7)));
    // With no point selected on the line, the distance starts at the ellipse and drops to the
    // line: from the axis end (5, 3) when the pick is near it, otherwise from the centre (5, 5).
    EXPECT_LINE(c.CombineLineEllipse(line, ellipse, At(3, 0.1), At(5, 3.2)), c, 5, 3, 5, 0, 3, 1e-12);
    EXPECT_LINE(c.CombineLineEllipse(line, ellipse, At(3, 0.1), At(7, 6.2)), c, 5, 5, 5, 0, 5, 1e-12);
}

} // namespace
