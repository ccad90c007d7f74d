/*
 * Checks the crossing points of a line with a circle and of two circles against values worked out
 * by hand or in long double. Both functions return whether they found points and fill a
 * TCrossingPair, whose order matters: larger X first, and the upper point first when X is equal. A
 * gap or overlap of up to about 1e-10 counts as touching and gives the same point twice. On a miss
 * the pair must stay as the caller left it.
 */
#include "crossings.h"

#include "line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TLine Through(double x1, double y1, double x2, double y2) {
    return TLine::Between(x1, y1, x2, y2);
}

// A miss uses found alone; its coordinates are fillers. Cases close to touching widen the
// tolerance.
struct Expected {
    bool found;
    double x1, y1, x2, y2;
    double tolerance = 1e-12;
};

void ExpectPair(const TCrossingPair& p, const Expected& e) {
    EXPECT_NEAR(p.FirstX, e.x1, e.tolerance);
    EXPECT_NEAR(p.FirstY, e.y1, e.tolerance);
    EXPECT_NEAR(p.SecondX, e.x2, e.tolerance);
    EXPECT_NEAR(p.SecondY, e.y2, e.tolerance);
}

TEST(Crossings, LineWithCircle) {
    struct Case {
        const char* what;
        TLine line;
        double cx, cy, r;
        Expected result;
    };
    // The line y = x meets the circle of radius 5 about the origin where both coordinates are 5 /
    // sqrt(2).
    const double h = 5 / std::sqrt(2.0);
    const double inside = 5 - 2e-10;
    // Half the chord at height inside, with r^2 - y^2 written as (r - y)(r + y) in long double so
    // that the tiny difference is not lost. It is about sqrt(2e-10 * 10) = 4.5e-5 mm, far too wide
    // to pass for one point.
    const double halfChord = static_cast<double>(std::sqrt((5.0L - inside) * (5.0L + inside)));
    const std::vector<Case> cases{
        {"through the centre, beyond the segment; larger X first",
         Through(-1, -1, 1, 1),
         0,
         0,
         5,
         {true, h, h, -h, -h}},
        {"the same, given right to left", Through(1, 1, -1, -1), 0, 0, 5, {true, h, h, -h, -h}},
        {"vertical: upper first", Through(2, 1, 2, -1), 2, 7, 5, {true, 2, 12, 2, 2}},
        {"vertical at cx + r: tangent", Through(5, 0, 5, 1), 2, 7, 3, {true, 5, 7, 5, 7}},
        {"vertical beyond the radius", Through(5.5, 0, 5.5, 1), 2, 7, 3, {false, 0, 0, 0, 0}},
        {"horizontal tangent", Through(-5, 5, 5, 5), 0, 0, 5, {true, 0, 5, 0, 5}},
        {"oblique tangent: the foot twice", Through(0, 2 * h, 2 * h, 0), 0, 0, 5, {true, h, h, h, h, 1e-9}},
        {"within 1e-10 of tangent",
         Through(-5, 5 + 5e-11, 5, 5 + 5e-11),
         0,
         0,
         5,
         {true, 0, 5 + 5e-11, 0, 5 + 5e-11}},
        {"2e-10 outside", Through(-5, 5 + 2e-10, 5, 5 + 2e-10), 0, 0, 5, {false, 0, 0, 0, 0}},
        {"2e-10 inside still crosses twice",
         Through(-5, inside, 5, inside),
         0,
         0,
         5,
         {true, halfChord, inside, -halfChord, inside}},
        {"misses", Through(0, 9, 1, 10), 0, 0, 5, {false, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The -9 values are markers: after a miss they are compared with tolerance 0, which shows
        // that nothing was written.
        TCrossingPair pair{-9, -9, -9, -9};
        ASSERT_EQ(CrossLineWithCircle(c.line, c.cx, c.cy, c.r, pair), c.result.found);
        if (c.result.found)
            ExpectPair(pair, c.result);
        else
            ExpectPair(pair, {false, -9, -9, -9, -9, 0});
    }
}

// The slope form lost these points: a line leaning by 1e-6 mm over 10 mm at X = 150 mm.
TEST(Crossings, NearlyVerticalLineFarFromTheOrigin) {
    // The slope here would be 1e7 and the intercept -1.5e9, where neighbouring doubles are already
    // about 2.4e-7 apart, too coarse for the 1e-9 asked for below.
    TCrossingPair pair;
    ASSERT_TRUE(CrossLineWithCircle(Through(150, 0, 150 + 1e-6, 10), 151, 5, 2, pair));
    // Analytic: x = 150 + 1e-7 y, (x - 151)^2 + (y - 5)^2 = 4.
    const long double k = 1e-7L, a = 1 + k * k, b = 2 * (k * -1 - 5), c = 1 + 25 - 4;
    // Putting x - 151 = k y - 1 into the circle's equation gives a y^2 + b y + c = 0 with c = 1 +
    // 25 - 4 = 22. The roots are close to 5 + sqrt(3) and 5 - sqrt(3).
    const long double root = std::sqrt(b * b - 4 * a * c);
    const long double yUp = (-b + root) / (2 * a), yDown = (-b - root) / (2 * a);
    EXPECT_NEAR(pair.FirstX, static_cast<double>(150 + k * yUp), 1e-9);
    EXPECT_NEAR(pair.FirstY, static_cast<double>(yUp), 1e-9);
    EXPECT_NEAR(pair.SecondX, static_cast<double>(150 + k * yDown), 1e-9);
    EXPECT_NEAR(pair.SecondY, static_cast<double>(yDown), 1e-9);
    // The same points as plain numbers, so that a slip in the derivation above would show as well.
    EXPECT_NEAR(pair.FirstX, 150.00000067, 1e-8);
    EXPECT_NEAR(pair.FirstY, 6.7320512, 1e-7);
    EXPECT_NEAR(pair.SecondX, 150.00000033, 1e-8);
    EXPECT_NEAR(pair.SecondY, 3.2679490, 1e-7);
}

TEST(Crossings, TwoCircles) {
    struct Case {
        const char* what;
        double x1, y1, r1, x2, y2, r2;
        Expected result;
    };
    // For the outside touch the centres are 15 apart, so the point lies 2/15 of the way along:
    // (1.2, 1.6). The factor 1.25 is there because moving a centre along Y changes the distance by
    // 8/10 of the step, which makes the gap 2e-10. Half the chord grows with the square root of
    // the overlap, so a tiny rounding error is magnified near touching; hence 1e-6.
    const std::vector<Case> cases{
        {"side by side: upper first", 0, 0, 5, 6, 0, 5, {true, 3, 4, 3, -4}},
        {"one above the other: larger X first", 0, 0, 5, 0, 6, 5, {true, 4, 3, -4, 3}},
        {"the same, circles given the other way", 0, 6, 5, 0, 0, 5, {true, 4, 3, -4, 3}},
        {"touching from outside: divided r1 : r2", 0, 0, 2, 9, 12, 13, {true, 1.2, 1.6, 1.2, 1.6, 1e-6}},
        {"touching within 1e-10", 0, 0, 5, 6, 8 + 5e-11, 5, {true, 3, 4, 3, 4, 1e-6}},
        {"2e-10 apart", 0, 0, 5, 6, 8 + 2e-10 * 1.25, 5, {false, 0, 0, 0, 0}},
        {"touching from inside", 0, 0, 5, 3, 0, 2, {true, 5, 0, 5, 0, 1e-6}},
        {"nested", 0, 0, 5, 1, 0, 2, {false, 0, 0, 0, 0}},
        {"concentric", 4, 4, 5, 4, 4, 5, {false, 0, 0, 0, 0}},
        {"centres within 1e-10", 4, 4, 5, 4 + 5e-11, 4 + 5e-11, 5, {false, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCrossingPair pair{-9, -9, -9, -9};
        // Concentric circles of equal radius share all their points, yet the answer expected is
        // false, as no pair can stand for them.
        ASSERT_EQ(CrossCircles(c.x1, c.y1, c.r1, c.x2, c.y2, c.r2, pair), c.result.found);
        if (c.result.found)
            ExpectPair(pair, c.result);
        else
            ExpectPair(pair, {false, -9, -9, -9, -9, 0});
    }
}

// Centres 6 mm apart whose Y differ by 1e-6 mm, far from the origin: the chord is nearly vertical,
// where the slope form divided by the difference of the Y values.
TEST(Crossings, CirclesAtNearlyTheSameHeight) {
    const double x1 = 150, y1 = 80, x2 = 156, y2 = 80 + 1e-6;
    TCrossingPair pair;
    ASSERT_TRUE(CrossCircles(x1, y1, 5, x2, y2, 5, pair));
    // Equal radii: the chord is the perpendicular bisector, the points 4 mm to either side of the
    // midpoint along the normal (-dy, dx) / d.
    const long double dx = x2 - x1, dy = static_cast<long double>(y2) - y1, d = std::sqrt(dx * dx + dy * dy);
    const long double mx = (x1 + x2) / 2.0L, my = (y1 + static_cast<long double>(y2)) / 2;
    const long double h = std::sqrt(25 - d * d / 4);
    // The point of larger X (to the right of the upward-leaning centre line) comes first.
    EXPECT_NEAR(pair.FirstX, static_cast<double>(mx + h * dy / d), 1e-9);
    // The first point is the lower one, near y = 76. The two X values differ by about 1.3e-6 mm,
    // and even that decides the order; the upper point would come first only if they were equal.
    EXPECT_NEAR(pair.FirstY, static_cast<double>(my - h * dx / d), 1e-9);
    EXPECT_NEAR(pair.SecondX, static_cast<double>(mx - h * dy / d), 1e-9);
    EXPECT_NEAR(pair.SecondY, static_cast<double>(my + h * dx / d), 1e-9);
}

} // namespace
