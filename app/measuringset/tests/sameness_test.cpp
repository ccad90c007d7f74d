/*
 * Pins how strict the comparisons between elements are. SamePoint, SameLine and SameCircle
 * tolerate no difference in global position or radius, which the tests show by moving one value to
 * the next double. IsPointOnLine instead allows a small perpendicular distance and takes the line
 * as infinite.
 */
#include "sameness.h"

#include "circle.h"
#include "constructed.h"
#include "line.h"
#include "point2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TLine Between(const TPoint2D& a, const TPoint2D& b) {
    TLine line;
    line.SetStartPoint(a);
    line.SetEndPoint(b);
    return line;
}

TEST(Sameness, PointsAreTheSameOnlyAtExactlyTheSameGlobalPosition) {
    TPoint2D a = GlobalPoint(12.5, -3.25), b = GlobalPoint(12.5, -3.25);
    a.PixelX = 4;
    b.PixelX = 40; // pixels are not compared
    EXPECT_TRUE(SamePoint(a, b));
    // One coordinate at a time moves by the smallest step and is put back before the next, so each
    // refusal has a single cause.
    b.GlobalY = std::nextafter(b.GlobalY, 0.0);
    EXPECT_FALSE(SamePoint(a, b));
    b.GlobalY = a.GlobalY;
    b.GlobalX = std::nextafter(b.GlobalX, 20.0);
    EXPECT_FALSE(SamePoint(a, b));
}

TEST(Sameness, LinesAreTheSameWithTheSameEndsInEitherOrder) {
    const TPoint2D s = GlobalPoint(1.1, 2.2), e = GlobalPoint(-3.3, 4.4);
    const TLine line = Between(s, e);
    EXPECT_TRUE(SameLine(line, Between(s, e)));
    EXPECT_TRUE(SameLine(line, Between(e, s)));
    // One unit in the last place of any coordinate, in either order, makes another line.
    for (int k = 0; k < 4; ++k) {
        TPoint2D s2 = s, e2 = e;
        // The reference picks one coordinate by k. All four are below 100, so nextafter moves each
        // of them up.
        double& v = k == 0 ? s2.GlobalX : k == 1 ? s2.GlobalY : k == 2 ? e2.GlobalX : e2.GlobalY;
        v = std::nextafter(v, 100.0);
        EXPECT_FALSE(SameLine(line, Between(s2, e2))) << k;
        EXPECT_FALSE(SameLine(line, Between(e2, s2))) << k;
    }
    // One shared end is not enough: this line has s at both ends and lacks e.
    EXPECT_FALSE(SameLine(line, Between(s, s)));
}

TEST(Sameness, CirclesAreTheSameWithTheSameCentreAndRadius) {
    TCircle a, b;
    a.Center = b.Center = GlobalPoint(30.5, -7.25);
    a.Radius = b.Radius = 2.5;
    b.Center.PixelX = 99;
    EXPECT_TRUE(SameCircle(a, b));
    b.Radius = std::nextafter(2.5, 3.0);
    EXPECT_FALSE(SameCircle(a, b));
    b.Radius = a.Radius;
    b.Center.GlobalX = std::nextafter(30.5, 0.0);
    EXPECT_FALSE(SameCircle(a, b));
    b.Center.GlobalX = a.Center.GlobalX;
    b.Center.GlobalY = std::nextafter(-7.25, 0.0);
    EXPECT_FALSE(SameCircle(a, b));
}

TEST(Sameness, APointIsOnALineWithin0Point00005) {
    const TLine horizontal = Between(GlobalPoint(0, 1), GlobalPoint(10, 1));
    EXPECT_TRUE(IsPointOnLine(GlobalPoint(50, 1.00004), horizontal)); // beyond the ends: the line is infinite
    EXPECT_FALSE(IsPointOnLine(GlobalPoint(5, 1.00006), horizontal));
    const TLine low = Between(GlobalPoint(0, 0), GlobalPoint(10, 0));
    EXPECT_TRUE(IsPointOnLine(GlobalPoint(5, 0.00005), low)); // exactly the limit is on the line
    EXPECT_FALSE(IsPointOnLine(GlobalPoint(5, std::nextafter(0.00005, 1.0)), low));

    // The offset (r, -r) has length 1 and is square to the diagonal. At 0.00004 the point is
    // 0.000057 from the line measured along Y yet still counts as on it, so the perpendicular
    // distance decides.
    const double r = std::sqrt(0.5);
    const TLine diagonal = Between(GlobalPoint(0, 0), GlobalPoint(10, 10));
    EXPECT_TRUE(IsPointOnLine(GlobalPoint(5 + 0.00004 * r, 5 - 0.00004 * r), diagonal));
    EXPECT_FALSE(IsPointOnLine(GlobalPoint(5 + 0.00006 * r, 5 - 0.00006 * r), diagonal));
    const TLine vertical = Between(GlobalPoint(300, -2), GlobalPoint(300, 7));
    EXPECT_TRUE(IsPointOnLine(GlobalPoint(300.00004, 0), vertical));
    // 0.00006 to the left, so the limit holds on both sides of the line.
    EXPECT_FALSE(IsPointOnLine(GlobalPoint(299.99994, 0), vertical));
}

} // namespace
