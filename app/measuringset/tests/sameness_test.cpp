#include "sameness.h"

#include "point2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Sameness, PointsAreTheSameOnlyAtExactlyTheSameGlobalPosition) {
    TPoint2D a, b;
    a.GlobalX = b.GlobalX = 12.5;
    a.GlobalY = b.GlobalY = -3.25;
    a.PixelX = 4;
    b.PixelX = 40; // pixels are not compared
    EXPECT_TRUE(SamePoint(a, b));
    b.GlobalY = std::nextafter(b.GlobalY, 0.0);
    EXPECT_FALSE(SamePoint(a, b));
    b.GlobalY = a.GlobalY;
    b.GlobalX = std::nextafter(b.GlobalX, 20.0);
    EXPECT_FALSE(SamePoint(a, b));
}

} // namespace
