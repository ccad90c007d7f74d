/*
 * Checks the closed polyline that EllipseOutline builds from two semi-axes, an angle and a centre,
 * comparing its 30 points with the parametric ellipse and then with a quarter turn.
 */
#include "ellipseoutline.h"
#include "geometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(EllipseOutline, ThirtyPointsFromTheMajorAxisEnd) {
    const auto outline = EllipseOutline(2, 1, 0, 10, 5);
    ASSERT_EQ(outline.size(), 30u);
    EXPECT_DOUBLE_EQ(outline[0].X, 12.0);
    EXPECT_DOUBLE_EQ(outline[0].Y, 5.0);
    // Every step, the closing one included, spans the same parameter step of the short 2 pi.
    const double step = 0.20943951023333335;
    for (int k = 0; k < 30; ++k) {
        EXPECT_NEAR(outline[k].X, 10 + 2 * std::cos(k * step), 1e-12) << k;
        EXPECT_NEAR(outline[k].Y, 5 + std::sin(k * step), 1e-12) << k;
    }
    // Dividing X by the semi-axis 2 recovers the parameter. Point 29 lies just before the start,
    // where atan2 gives about -0.209, so the difference is the closing gap.
    EXPECT_NEAR(std::atan2(outline[0].Y - 5, (outline[0].X - 10) / 2) -
                    std::atan2(outline[29].Y - 5, (outline[29].X - 10) / 2),
                2 * 3.14159265358979 - 29 * step, 1e-12);
}

TEST(EllipseOutline, RotationTurnsTheFitFrame) {
    const double angle = std::acos(-1.0) / 2;
    const auto outline = EllipseOutline(2, 1, angle, 10, 5);
    ASSERT_EQ(outline.size(), 30u);
    double cx = 0, cy = 0;
    // The centre is turned by the same angle as the axes, so the major axis end sits 2 above the
    // rotated centre.
    RotateXY(angle, 10, 5, cx, cy);
    EXPECT_NEAR(outline[0].X, cx, 1e-12);
    EXPECT_NEAR(outline[0].Y, cy + 2, 1e-12);
}

} // namespace
