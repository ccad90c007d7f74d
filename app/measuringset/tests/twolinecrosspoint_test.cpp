#include "twolinecrosspoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

TLine Through(double x1, double y1, double x2, double y2) {
    return TLine::Between(x1, y1, x2, y2);
}

TEST(TwoLineCrossPoint, StartsAsTheCrossingElement) {
    const TTwoLineCrossPoint cross;
    EXPECT_EQ(cross.GetName(), "TwoLineCrossPoint");
    EXPECT_EQ(cross.Name, "Point2D");
    EXPECT_EQ(cross.AngleMode, 1);
    EXPECT_EQ(cross.Angle, 0.0);
    EXPECT_EQ(cross.MarkRadius, 0.0);
    EXPECT_FALSE(cross.ShowAllAngles);
    EXPECT_EQ(cross.Create()->GetName(), "TwoLineCrossPoint");
}

TEST(TwoLineCrossPoint, CrossingsOfTwoLines) {
    struct Case {
        const char* what;
        TLine first, second;
        bool found;
        double x, y;
    };
    TLine unmeasured = Through(0, 0, 1, 1);
    unmeasured.Length = 0; // its length was never computed
    const std::vector<Case> cases{
        {"y = x and y = -x", Through(0, 0, 1, 1), Through(-1, 1, 1, -1), true, 0, 0},
        {"oblique", Through(0, 1, 4, 3), Through(0, 4, 4, 0), true, 2, 2},
        {"parallel", Through(0, 0, 1, 1), Through(5, 5, 6, 6), false, 0, 0},
        {"parallel, opposite direction", Through(0, 0, 1, 1), Through(6, 6, 5, 5), false, 0, 0},
        {"vertical and horizontal", Through(2, -7, 2, 9), Through(-1, 3, 8, 3), true, 2, 3},
        {"horizontal and vertical", Through(-1, 3, 8, 3), Through(2, -7, 2, 9), true, 2, 3},
        {"vertical and oblique", Through(2, 0, 2, 1), Through(0, 0, 4, 2), true, 2, 1},
        {"oblique and vertical", Through(0, 0, 4, 2), Through(2, 0, 2, 1), true, 2, 1},
        {"horizontal and oblique", Through(0, 1, 1, 1), Through(0, 0, 4, 2), true, 2, 1},
        {"oblique and horizontal", Through(0, 0, 4, 2), Through(0, 1, 1, 1), true, 2, 1},
        {"stored length 0", unmeasured, Through(-1, 1, 1, -1), false, 0, 0},
        {"no extent", Through(1, 1, 1, 1), Through(-1, 1, 1, -1), false, 0, 0},
        // Within 1e-12 of horizontal and meeting a slope of exactly 0: no crossing.
        {"nearly horizontal and flat", Through(0, 0, 1e-6, 1e-13), Through(0, 5, 10, 5), false, 0, 0},
        {"crossing beyond the number range", Through(0, 0, 1, 1),
         Through(1e290, 0, 1e290 + 1e280, 1e280 * (1 + 1e-10)), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTwoLineCrossPoint cross;
        cross.GlobalX = cross.GlobalY = -9;
        EXPECT_EQ(cross.Intersect(c.first, c.second), c.found);
        EXPECT_EQ(cross.FirstLine.StartPoint.GlobalX, c.first.StartPoint.GlobalX);
        EXPECT_EQ(cross.SecondLine.EndPoint.GlobalY, c.second.EndPoint.GlobalY);
        if (c.found) {
            EXPECT_NEAR(cross.GetX(), c.x, 1e-12);
            EXPECT_NEAR(cross.GetY(), c.y, 1e-12);
        } else {
            EXPECT_EQ(cross.GetX(), -9);
        }
    }
}

TEST(TwoLineCrossPoint, BordersGiveTheirCoordinateExactly) {
    TTwoLineCrossPoint cross;
    ASSERT_TRUE(cross.Intersect(Through(0.1, 100.3, 400.7, 120.9), Through(495, 0, 495, 1)));
    EXPECT_EQ(cross.GetX(), 495.0);
    ASSERT_TRUE(cross.Intersect(Through(0.1, 100.3, 400.7, 1020.9), Through(0, 414, 1, 414)));
    EXPECT_EQ(cross.GetY(), 414.0);
}

// A line at X = 150 mm leaning by dX over 100 mm crossed by one at 6 degrees: the slope form put
// this crossing hundreds of millimetres off.
TEST(TwoLineCrossPoint, NearlyVerticalLinesFarFromTheOriginCrossWhereTheyShould) {
    const double slope = std::tan(6 * std::numbers::pi / 180);
    for (const double dx : {1e-9, 1e-6, 1e-4}) {
        SCOPED_TRACE(dx);
        // x = 150 + dX y / 100 meets y = 10 + slope x.
        const long double k = static_cast<long double>(dx) / 100, m = slope;
        const long double y = (10 + m * 150) / (1 - m * k), x = 150 + k * y;
        TTwoLineCrossPoint cross;
        ASSERT_TRUE(cross.Intersect(Through(150, 0, 150 + dx, 100), Through(0, 10, 300, 10 + 300 * slope)));
        EXPECT_NEAR(cross.GetX(), static_cast<double>(x), 1e-9);
        EXPECT_NEAR(cross.GetY(), static_cast<double>(y), 1e-9);
        ASSERT_TRUE(cross.Intersect(Through(0, 10, 300, 10 + 300 * slope), Through(150, 0, 150 + dx, 100)));
        EXPECT_NEAR(cross.GetX(), static_cast<double>(x), 1e-9);
        EXPECT_NEAR(cross.GetY(), static_cast<double>(y), 1e-9);
    }
}

} // namespace
