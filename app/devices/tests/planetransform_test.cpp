/*
 * Checks how TPlaneTransform fits a plane through stage points and expresses positions in that
 * plane's frame. A test fills Points and calls Fit, then hands Apply an offset from Origin; the
 * third coordinate that comes back is the height over the plane along its normal. A refused Fit
 * returns false and shows a message box, which a recorder catches so that its text can be
 * compared. Several tests share the slope of SlopedZ and measure the angle between its normal and
 * the fitted one.
 */
#include "planetransform.h"

#include "kdmessage.h"
#include "services.h"
#include "stagepoint.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

TPlaneTransform FittedThrough(std::vector<TImgPoint> points) {
    TPlaneTransform t;
    t.Points = std::move(points);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros do not compile in a function that
    // returns a value.
    EXPECT_TRUE(t.Fit());
    return t;
}

// The stage position as the reader shows it in the plane's frame.
TImgPoint InFrame(const TPlaneTransform& t, double x, double y, double z) {
    // Apply maps a zero offset to zero and adds no shift of its own, so Origin must be subtracted
    // first.
    TImgPoint p = At(x - t.Origin.RealX, y - t.Origin.RealY, z - t.Origin.RealZ);
    EXPECT_TRUE(t.Apply(p));
    return p;
}

// Angle in degrees between the fitted normal (third column) and the normal of z = a·x + b·y.
double TiltFrom(const TPlaneTransform& t, double a, double b) {
    const double n[3] = {-a, -b, 1};
    const double length = std::sqrt(a * a + b * b + 1);
    double dot = 0;
    for (int r = 0; r < 3; ++r)
        dot += t.Transform(r, 2) * n[r] / length;
    // The absolute value ignores which way the normal points, and the cap at 1 keeps a rounding
    // excess from making acos return NaN.
    return std::acos(std::min(1.0, std::fabs(dot))) * 180 / std::numbers::pi;
}

double SlopedZ(double x, double y) {
    return 0.0005 * x - 0.0003 * y;
}

TEST(PlaneTransform, AHorizontalPlaneAtHeightFiveGivesTheFrameAlongTheStageDiagonal) {
    tavro::MessageBoxRecorder boxes;
    const TPlaneTransform t = FittedThrough({At(0, 0, 5), At(10, 0, 5), At(0, 10, 5)});
    const double h = std::sqrt(0.5);
    const double expected[3][3] = {{h, -h, 0}, {h, h, 0}, {0, 0, 1}}; // rows: (D, E, N) as columns
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t.Transform(r, c), expected[r][c], 1e-6) << r << c;
    EXPECT_EQ(t.Transform(3, 3), 1.0);
    EXPECT_NEAR(t.Origin.RealX, 10, 1e-9);
    EXPECT_NEAR(t.Origin.RealY, 10, 1e-9);
    EXPECT_NEAR(t.Origin.RealZ, 5, 1e-9);

    const TImgPoint origin = InFrame(t, 10, 10, 5);
    EXPECT_NEAR(origin.RealX, 0, 1e-9);
    EXPECT_NEAR(origin.RealY, 0, 1e-9);
    EXPECT_NEAR(origin.RealZ, 0, 1e-9);
    // The offset from Origin is (10, 0, 0). Its product with the first column (h, h, 0) is 7.07,
    // with the second (-h, h, 0) -7.07, and with the normal 0.
    const TImgPoint p = InFrame(t, 20, 10, 5);
    EXPECT_NEAR(p.RealX, 7.0710678, 1e-6);
    EXPECT_NEAR(p.RealY, -7.0710678, 1e-6);
    EXPECT_NEAR(p.RealZ, 0, 1e-9);
    EXPECT_TRUE(boxes.Calls().empty());
}

// A plane through 0, 0, 0 cannot be written as a·x + b·y + c·z = 1, so a fit of that form would
// have no solution here.
TEST(PlaneTransform, APlaneThroughTheStageOriginIsFittedWithItsTrueTilt) {
    tavro::MessageBoxRecorder boxes;
    std::vector<TImgPoint> corners;
    for (double x : {-50.0, 50.0})
        for (double y : {-50.0, 50.0})
            corners.push_back(At(x, y, SlopedZ(x, y)));
    const TPlaneTransform t = FittedThrough(corners);
    // The true tilt is about 0.033 degrees, so a fit that came out horizontal would miss this
    // limit.
    EXPECT_LT(TiltFrom(t, 0.0005, -0.0003), 0.01);
    EXPECT_GT(t.Transform(2, 2), 0); // the normal points up
    // Any point of the surface reads height 0, far from the picked points too.
    EXPECT_NEAR(InFrame(t, 120, -80, SlopedZ(120, -80)).RealZ, 0, 1e-9);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST(PlaneTransform, TheNormalPointsAwayFromTheStageOriginOrUpThroughIt) {
    for (double height : {5.0, -5.0, 0.0}) {
        const TPlaneTransform t = FittedThrough({At(0, 0, height), At(10, 0, height), At(0, 10, height)});
        // At -5 the normal is (0, 0, -1), so a position above that plane gets a negative height.
        EXPECT_NEAR(t.Transform(2, 2), height < 0 ? -1 : 1, 1e-12) << height;
    }
}

TEST(PlaneTransform, HalfAMicrometreOfNoiseTiltsThePlaneByLessThanAHundredthOfADegree) {
    tavro::MessageBoxRecorder boxes;
    const double noise[12] = {0.0005, -0.0005, 0.0005,  0.0005, -0.0005, -0.0005,
                              0.0005, -0.0005, -0.0005, 0.0005, 0.0005,  -0.0005};
    std::vector<TImgPoint> grid;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            const double x = -30 + 20 * i, y = -20 + 20 * j;
            // The size is read before the point is added, so it runs from 0 to 11 and gives each
            // grid point its own noise value.
            grid.push_back(At(x, y, SlopedZ(x, y) + noise[grid.size()]));
        }
    const TPlaneTransform t = FittedThrough(grid);
    EXPECT_LT(TiltFrom(t, 0.0005, -0.0003), 0.01);
}

TEST(PlaneTransform, PointsThatHoldNoPlaneAreRefused) {
    const std::vector<std::vector<TImgPoint>> sets = {
        {At(0, 0, 0), At(10, 10, 10), At(20, 20, 20), At(-5, -5, -5)}, // collinear through the origin
        {At(1, 2, 3), At(11, 2, 3), At(31, 2, 3)},                     // collinear along X
        {At(7, 7, 7), At(7, 7, 7), At(7, 7, 7)},                       // coincident
    };
    for (const auto& points : sets) {
        tavro::MessageBoxRecorder boxes;
        // Starting from a good fit shows that points without a plane also clear Fitted, unlike too
        // few points.
        TPlaneTransform t = FittedThrough({At(0, 0, 5), At(10, 0, 5), At(0, 10, 5)});
        t.Points = points;
        EXPECT_FALSE(t.Fit());
        EXPECT_FALSE(t.Fitted);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(2608));
    }
}

TEST(PlaneTransform, FewerThanThreePointsAreRefusedAndKeepTheFit) {
    for (bool fitted : {false, true}) {
        TPlaneTransform t;
        if (fitted) t = FittedThrough({At(0, 0, 5), At(10, 0, 5), At(0, 10, 5)});
        tavro::MessageBoxRecorder boxes;
        // Two points are turned away before Fitted is touched, so its earlier value survives
        // either way.
        t.Points = {At(0, 0, 0), At(1, 0, 0)};
        EXPECT_FALSE(t.Fit());
        EXPECT_EQ(t.Fitted, fitted);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(2607));
    }
}

TEST(PlaneTransform, AnUnfittedTransformChangesNoPoint) {
    const TPlaneTransform t;
    TImgPoint p = At(1, 2, 3);
    // The return value is the caller's sign that the coordinates are still stage coordinates.
    EXPECT_FALSE(t.Apply(p));
    EXPECT_EQ(p.RealX, 1);
    EXPECT_EQ(p.RealY, 2);
    EXPECT_EQ(p.RealZ, 3);
}

} // namespace
