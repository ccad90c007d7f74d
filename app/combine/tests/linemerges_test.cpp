#include "combineimageelement.h"
#include "combinetesting.h"

#include <gtest/gtest.h>

namespace {

TCombineImageElement WithReach(double snapDistance) {
    TCombineImageElement c;
    c.snapDistance = snapDistance;
    return c;
}

TEST(CombineLines, LineSnapUsesTheCollectionsReach) {
    TCombineImageElement c = WithReach(0.5);
    TImgPoint out = At(-1, -1);
    EXPECT_FALSE(c.SnapToLine(At(0.5, 0), LineOf(0, 0, 10, 0), out)) << "exactly at reach";
    EXPECT_TRUE(c.SnapToLine(At(0.3, 0), LineOf(0, 0, 0.6, 0), out));
    EXPECT_EQ(out, At(0, 0)) << "start before the nearer midpoint";
    EXPECT_TRUE(c.SnapToLine(At(2.1, 2), LineOf(2, 2, 2, 2), out));
    c.snapDistance = 0;
    out = At(-1, -1);
    EXPECT_FALSE(c.SnapToLine(At(0, 0), LineOf(0, 0, 10, 0), out));
    EXPECT_EQ(out, At(-1, -1));
}

TEST(CombineLines, MiddleLine) {
    const TImgLine a = LineOf(0, 0, 10, 0), b = LineOf(2, 4, 8, 4);
    TCombineImageElement c;
    for (bool swapped : {false, true}) {
        TImgLine out;
        out.MiddlePoint = At(7, 7);
        ASSERT_TRUE(swapped ? c.MiddleLine(b, a, out) : c.MiddleLine(a, b, out));
        EXPECT_EQ(out.StartPoint, At(2, 2));
        EXPECT_EQ(out.EndPoint, At(8, 2));
        EXPECT_EQ(out.Length, 6);
        EXPECT_EQ(out.MiddlePoint, At(7, 7));
    }
    TImgLine out;
    ASSERT_TRUE(c.MiddleLine(a, LineOf(12, 0, 15, 0), out)) << "collinear: the shorter line";
    EXPECT_EQ(out.StartPoint, At(12, 0));
    EXPECT_EQ(out.EndPoint, At(15, 0));
    out = LineOf(1, 1, 2, 2);
    EXPECT_FALSE(c.MiddleLine(a, LineOf(2, 4, 12, 4), out)) << "equal lengths";
    EXPECT_EQ(out.StartPoint, At(1, 1));
    EXPECT_FALSE(c.MiddleLine(a, LineOf(5, 5, 5, 5), out)) << "a dot off the line";
    // A longer line by its stored length that has no direction gives no feet.
    TImgLine dot = LineOf(1, 1, 1, 1);
    dot.Length = 20;
    EXPECT_FALSE(c.MiddleLine(a, dot, out));
    EXPECT_TRUE(std::isfinite(out.StartPoint.RealX) && std::isfinite(c.workingPoint.RealX));
}

TEST(CombineLines, AngleArcFollowsThePicks) {
    const TImgLine a = LineOf(1, 0, 10, 0), b = LineOf(0, 1, 0, 10);
    TCombineImageElement c = WithReach(1);
    ASSERT_EQ(c.CombineLineLine(a, b, At(3, 0.5), At(0.5, 3)), &c.workingArc);
    const TImgArc& arc = c.workingArc;
    EXPECT_EQ(arc.Center, At(0, 0));
    EXPECT_NEAR(arc.Radius, 3, 1e-12);
    EXPECT_NEAR(arc.FirstPointAngle, 0, 1e-12);
    EXPECT_NEAR(arc.SecondPointAngle, 90.0000029, 1e-7);
    EXPECT_NEAR(arc.ArcAngle, 90.0000029, 1e-7);
    EXPECT_NEAR(arc.ArcPoints[0].RealX, 3, 1e-12);
    EXPECT_NEAR(arc.ArcPoints[1].RealY, 3, 1e-12);
    EXPECT_NEAR(arc.ArcPoints[2].RealX, 2.1213203, 1e-6);
    EXPECT_NEAR(arc.ArcPoints[2].RealY, 2.1213203, 1e-6);

    ASSERT_EQ(c.CombineLineLine(b, a, At(0.5, 3), At(3, 0.5)), &c.workingArc) << "collected B, A";
    EXPECT_NEAR(arc.FirstPointAngle, 90.0000029, 1e-7);
    EXPECT_NEAR(arc.SecondPointAngle, 360, 1e-7);
    EXPECT_NEAR(arc.ArcAngle, 269.9999971, 1e-7);
    EXPECT_NEAR(arc.ArcPoints[2].RealX, -2.1213203, 1e-6);

    // Picked ends of both lines: the line joining them.
    EXPECT_LINE(c.CombineLineLine(a, b, At(10.5, 0), At(0, 10.4)), c, 10, 0, 0, 10, std::hypot(10, 10),
                1e-12);
}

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

TEST(CombineLines, LineWithCircle) {
    const TImgLine line = LineOf(0, 0, 10, 0);
    TCombineImageElement c = WithReach(0.5);
    EXPECT_LINE(c.CombineLineCircle(line, CircleOf(5, 5, 2), At(5, 0.1), At(5, 3.1)), c, 5, 0, 5.00000014,
                3.0, 3.0, 1e-8);
    EXPECT_LINE(c.CombineLineCircle(line, CircleOf(5, 3, 2), At(0, 0), At(5, 3.2)), c, 0, 0, 5, 3, 5.8309519,
                1e-7);
    EXPECT_EQ(c.mergedPoints1.size(), 2u) << "start and foot: the line misses the circle";
    ASSERT_EQ(c.CombineLineCircle(line, CircleOf(5, 1, 2), At(6.7320508, 0), At(6.7320508, 0)),
              &c.workingPoint);
    EXPECT_NEAR(c.workingPoint.RealX, 6.7320508, 1e-7);
    ASSERT_EQ(c.CombineLineCircle(line, CircleOf(5, 0, 2), At(5, 0.1), At(5.1, 0.2)), &c.workingPoint);
    EXPECT_EQ(c.workingPoint, At(5, 0));
    EXPECT_EQ(c.CombineLineCircle(LineOf(2, 2, 2, 2), CircleOf(5, 0, 2), At(2, 2), At(5, 0.1)), nullptr);
}

TEST(CombineLines, LineWithArc) {
    const TImgLine line = LineOf(0, 0, 10, 0);
    const TImgArc arc = ArcOf(5, 5, 2, At(7, 5), At(5, 7), At(6.4, 6.4));
    TCombineImageElement c = WithReach(0.5), direct = WithReach(0.5);
    EXPECT_LINE(c.CombineLineArc(line, arc, At(5, 0.2), At(5.1, 5)), c, 5, 0, 5, 5, 5, 1e-12);
    ExpectSameAnswer(c, c.CombineLineArc(line, arc, At(0.1, 0.1), At(6, 6.8)), direct,
                     direct.CombinePointArc(At(0, 0), arc, At(0.1, 0.1), At(6, 6.8)));
    ExpectSameAnswer(c, c.CombineLineArc(line, arc, At(3, 0.1), At(7.1, 5)), direct,
                     direct.CombinePointLine(At(7, 5), line, At(7.1, 5), At(3, 0.1)));
    EXPECT_LINE(c.CombineLineArc(line, arc, At(3, 0.1), At(5, 3.1)), c, 5, 0, 5.00000014, 3.0, 3.0, 1e-8);
}

TEST(CombineLines, LineWithEllipse) {
    const TImgLine line = LineOf(0, 0, 10, 0);
    TImgEllipse ellipse = EllipseOf(5, 5, 3, 2);
    TCombineImageElement c = WithReach(0.5), direct = WithReach(0.5);
    EXPECT_LINE(c.CombineLineEllipse(line, ellipse, At(10, 0.2), At(5.1, 5)), c, 10, 0, 5, 5, 7.0710678,
                1e-7);
    ExpectSameAnswer(c, c.CombineLineEllipse(line, ellipse, At(5, 0.2), At(6.5, 6.7)), direct,
                     direct.CombinePointEllipse(At(5, 0), ellipse, At(5, 0.2), At(6.5, 6.7)));
    EXPECT_LINE(c.CombineLineEllipse(line, ellipse, At(3, 0.1), At(5, 3.2)), c, 5, 3, 5, 0, 3, 1e-12);
    EXPECT_LINE(c.CombineLineEllipse(line, ellipse, At(3, 0.1), At(7, 6.2)), c, 5, 5, 5, 0, 5, 1e-12);
}

} // namespace
