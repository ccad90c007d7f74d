/*
 * Checks the fits that turn stage points in millimetres into lines, circles, arcs and ellipses,
 * and the direction angle, by feeding them points computed from known shapes. Lines, circles and
 * the direction angle are static and tested without a fixture; arcs and ellipses run on an
 * interaction object, since they also fill pixel positions and signal their outcome by beep or
 * message box. A recurring rule is that a refused fit returns false and leaves its output as it
 * was, which the tests prove by planting a value beforehand.
 */
#include "interactiontest.h"
#include "kdmessage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace interactiontest;

// In millimetres, and meant to absorb rounding only: the input points are computed, not measured.
constexpr double kTight = 1e-9;

// Compares the stage coordinates alone; pixel coordinates are checked separately where a fit fills
// them.
void ExpectReal(const TImgPoint& p, double x, double y, double tolerance = kTight) {
    EXPECT_NEAR(p.RealX, x, tolerance);
    EXPECT_NEAR(p.RealY, y, tolerance);
}

// ---- Line ----

struct LineCase {
    // The expected ends are in order, start before end, because the fit fixes the direction
    // whatever order the points come in.
    const char* name;
    std::vector<TImgPoint> points;
    double x1, y1, x2, y2, maxDistance;
};

// The wider spread decides which coordinate is the independent one, so a vertical line needs no
// infinite slope. In the first case x spreads by 4 and y by 1, so the line starts at x = 1
// although that point is given second. The far case has coordinates whose squares are near 90000
// while the points differ by hundredths, so summing raw squares would lose the digits tested here.
TEST(FitStageLine, EndsAtTheExtremesOfTheWiderSpread) {
    const LineCase cases[] = {
        // The start is the smaller x when x spreads more, else the smaller y.
        {"two points, x wider", Real({{5, 1}, {1, 2}}), 1, 2, 5, 1, 0},
        {"vertical", Real({{3, 9}, {3, 1}, {3, 4}}), 3, 1, 3, 9, 0},
        {"y = 2x + 1", Real({{0, 1}, {1, 3}, {2, 5}, {3, 7}}), 0, 1, 3, 7, 0},
        {"equal spreads fitted as x = c y + d", Real({{0, 0}, {1, 1}}), 0, 0, 1, 1, 0},
        // Far out on the table, 10.8 um apart.
        {"short and far", Real({{300.0, 250.0}, {300.009, 250.006}}), 300.0, 250.0, 300.009, 250.006, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TImgLine line;
        // Stops the test on failure, as a refused fit leaves nothing to compare.
        ASSERT_TRUE(TMeasureUI::FitStageLine(c.points, line));
        ExpectReal(line.StartPoint, c.x1, c.y1);
        ExpectReal(line.EndPoint, c.x2, c.y2);
        EXPECT_NEAR(line.MaxDistance, c.maxDistance, kTight);
        EXPECT_NEAR(line.MeanDistance, 0, kTight);
    }
}

TEST(FitStageLine, DistancesOfScatteredPoints) {
    // y = 0.5 with points at +-0.5 around it: x spreads more.
    TImgLine line;
    line.Length = 42; // untouched by the fit
    ASSERT_TRUE(TMeasureUI::FitStageLine(Real({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), line));
    // The means are 1.5 and 0.5, the slope is 1 / 5 = 0.2, and the line is y = 0.2 x + 0.2. At x =
    // 0 and x = 3 that gives 0.2 and 0.8: the ends lie on the fitted line, not on the points.
    ExpectReal(line.StartPoint, 0, 0.2);
    ExpectReal(line.EndPoint, 3, 0.8);
    // The outer points are 0.2 off in y and the inner ones 0.6. Dividing by sqrt(1 + 0.2 * 0.2)
    // turns these into perpendicular distances, and with two points of each kind the mean lies
    // halfway.
    const double d1 = 0.2 / std::sqrt(1.04), d2 = 0.6 / std::sqrt(1.04);
    EXPECT_NEAR(line.MinDistance, d1, kTight);
    EXPECT_NEAR(line.MaxDistance, d2, kTight);
    EXPECT_NEAR(line.MeanDistance, (d1 + d2) / 2, kTight);
    EXPECT_EQ(line.Length, 42);
}

TEST(FitStageLine, RefusesTooFewOrCoincidentPoints) {
    for (const auto& points : {Real({}), Real({{1, 2}}), Real({{4, 4}, {4, 4}, {4, 4}})}) {
        TImgLine line;
        // A planted value that must survive the refusal. Coincident points are refused because
        // neither coordinate spreads, so no direction exists.
        line.StartPoint.RealX = 7;
        EXPECT_FALSE(TMeasureUI::FitStageLine(points, line));
        EXPECT_EQ(line.StartPoint.RealX, 7);
    }
}

// ---- Circle ----

std::vector<TImgPoint> OnCircle(double cx, double cy, double r, std::initializer_list<double> degrees) {
    std::vector<TImgPoint> points;
    for (double a : degrees) {
        points.emplace_back();
        // Angles are in degrees, counter-clockwise from the positive x axis. The order of the list
        // is kept, which matters for arcs.
        points.back().RealX = cx + r * std::cos(a * M_PI / 180);
        points.back().RealY = cy + r * std::sin(a * M_PI / 180);
    }
    return points;
}

TEST(FitStageCircle, FindsCirclesAnywhereAndOfAnySize) {
    struct Case {
        double cx, cy, r;
    } cases[] = {{5, 5, 10}, {10, 0, 10} /* through the readout's zero */, {300, 250, 0.05}, {-120, 80, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << ", " << c.cy << " r " << c.r);
        TImgCircle circle;
        ASSERT_TRUE(TMeasureUI::FitStageCircle(OnCircle(c.cx, c.cy, c.r, {0, 100, 180, 250}), circle, 1.0));
        // The tolerance grows with the radius, 2.5e-6 for r 2500, but never falls below 1e-9 for
        // small circles.
        ExpectReal(circle.Center, c.cx, c.cy, 1e-9 * std::max(1.0, c.r));
        EXPECT_NEAR(circle.Radius, c.r, 1e-9 * std::max(1.0, c.r));
        EXPECT_NEAR(circle.Diameter, 2 * c.r, 2e-9 * std::max(1.0, c.r));
    }
    TImgCircle circle;
    ASSERT_TRUE(TMeasureUI::FitStageCircle(OnCircle(5, 5, 10, {10, 130, 250}), circle, 1.0));
    // The expected value is 100 times 3.1415926535; a full-precision pi gives about 9e-9 more and
    // still passes.
    EXPECT_NEAR(circle.Area, 314.15926535, 1e-8);
    EXPECT_NEAR(circle.MaxRadius, 10, kTight);
    EXPECT_NEAR(circle.MinRadius, 10, kTight);
    EXPECT_NEAR(circle.Deviation, 0, kTight);
}

TEST(FitStageCircle, RejectedPointStillCountsInTheForm) {
    // Eight points on r 10 about (0, 0) and one 3 mm outside: kept by the screening, dropped
    // from the second fit, still the largest radius.
    std::vector<TImgPoint> points = OnCircle(0, 0, 10, {0, 45, 90, 135, 180, 225, 270, 315});
    points.push_back(OnCircle(0, 0, 13, {20}).front());
    TImgCircle circle;
    // The last argument sets how strict the screening is: at 0.05 the outlier gets through to the
    // first fit, at 0.01 the whole set is refused.
    ASSERT_TRUE(TMeasureUI::FitStageCircle(points, circle, 0.05));
    ExpectReal(circle.Center, 0, 0);
    EXPECT_NEAR(circle.Radius, 10, kTight);
    EXPECT_NEAR(circle.MaxRadius, 13, kTight);
    EXPECT_NEAR(circle.MinRadius, 10, kTight);
    // The mean over all nine points, the dropped one included: eight lie on the circle and one is
    // 3 mm off.
    EXPECT_NEAR(circle.Deviation, 3.0 / 9, kTight);
    // A tighter screening refuses the set.
    EXPECT_FALSE(TMeasureUI::FitStageCircle(points, circle, 0.01));
}

TEST(FitStageCircle, RefusesWhatFixesNoCircle) {
    for (const auto& points : {Real({{0, 0}, {1, 1}}), Real({{1, 1}, {2, 2}, {3, 3}, {5, 5}}), Real({{0, 0}, {0, 0}, {0, 0}})}) {
        TImgCircle circle;
        circle.Radius = 3;
        // Two points, points on one straight line and coincident points each leave the centre
        // undetermined.
        EXPECT_FALSE(TMeasureUI::FitStageCircle(points, circle, 1.0));
        EXPECT_EQ(circle.Radius, 3);
    }
}

// ---- Arc ----

class StageArc : public Interaction {};

TEST_F(StageArc, AnglesAndLengthInEitherOrder) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        std::vector<TImgPoint> points = OnCircle(50, 50, 10, {30, 90, 150});
        // Gives the points as 150, 90, 30 degrees. The result must be the same, since the arc is
        // reported counter-clockwise whichever way it was taken.
        if (reversed) std::swap(points[0], points[2]);
        TImgCircle circle;
        ASSERT_TRUE(ui.FitStageArc(points, circle, 10.0));
        const TImgArc& arc = ui.WorkArcFit;
        // The surplus comes from converting to degrees with a pi of 3.1415926: 30 * 3.14159265 /
        // 3.1415926 is about 30.0000005, and 150 gains five times as much.
        EXPECT_NEAR(arc.FirstPointAngle, 30.0000005, 1e-7);
        EXPECT_NEAR(arc.SecondPointAngle, 150.0000026, 1e-7);
        EXPECT_NEAR(arc.ArcAngle, 120.0000020, 1e-7);
        EXPECT_NEAR(arc.ArcLength, 20.9439510, 1e-7);
        // The two ends come first, in counter-clockwise order, and the point between them last.
        ExpectReal(arc.ArcPoints[0], 50 + 10 * std::cos(M_PI / 6), 55);
        ExpectReal(arc.ArcPoints[1], 50 - 10 * std::cos(M_PI / 6), 55);
        ExpectReal(arc.ArcPoints[2], 50, 60);
        ExpectReal(arc.Center, 50, 50);
        EXPECT_NEAR(arc.Radius, 10, kTight);
        // The centre also carries its pixel position.
        EXPECT_NEAR(circle.Center.PixelX, 320 + 50 / kMmPerPixel, 1e-6);
        EXPECT_EQ(arc.Center.PixelX, circle.Center.PixelX);
    }
    // One beep per fit, two for the two orders. A failed fit uses 700 in place of 1000.
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{1000, 50}, {1000, 50}}));
}

TEST_F(StageArc, EqualEndsMakeAFullTurnAndTheCrossingOfXStaysPositive) {
    TImgCircle circle;
    ASSERT_TRUE(ui.FitStageArc(OnCircle(0, 0, 2, {300, 0, 60}), circle, 10.0));
    // From 300 through 0 to 60 degrees the plain difference is -240; a full turn is added to give
    // 120.
    EXPECT_NEAR(ui.WorkArcFit.ArcAngle, 120, 2e-5);
    EXPECT_GT(ui.WorkArcFit.FirstPointAngle, ui.WorkArcFit.SecondPointAngle);
    ASSERT_TRUE(ui.FitStageArc(OnCircle(0, 0, 2, {45, 180, 270, 45}), circle, 10.0));
    // First and last point coincide, so the difference is 0, which is taken as a full circle and
    // not as an empty arc.
    EXPECT_NEAR(ui.WorkArcFit.ArcAngle, 360, 1e-6);
    EXPECT_NEAR(ui.WorkArcFit.ArcLength, 2 * 3.1415926 * 2, 1e-6);
}

TEST_F(StageArc, ADefiningPointOnTheCentreFails) {
    // Six points of r 10 about (50, 50) after the centre itself: the first fit drops the
    // centre, the second lands on it.
    std::vector<TImgPoint> points = Real({{50, 50}});
    for (const TImgPoint& p : OnCircle(50, 50, 10, {30, 90, 150, 210, 270, 330}))
        points.push_back(p);
    TImgCircle circle;
    circle.Radius = 5;
    ui.WorkArcFit.Radius = 6;
    // The centre is the first point and so one end of the arc. It has no direction from the fitted
    // centre, so no angle can be given, and both outputs keep their planted radii.
    EXPECT_FALSE(ui.FitStageArc(points, circle, 1.0));
    EXPECT_EQ(circle.Radius, 5);
    EXPECT_EQ(ui.WorkArcFit.Radius, 6);
    EXPECT_FALSE(ui.FitStageArc(Real({{0, 0}, {1, 1}}), circle, 10.0));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{700, 50}, {700, 50}}));
}

// ---- Ellipse ----

class StageEllipse : public Interaction {
protected:
    // Also proves the opposite: that good fits and sets with too few points show no message.
    tavro::MessageBoxRecorder messages;
};

TEST_F(StageEllipse, AxisParallelEllipsesAnywhere) {
    struct Case {
        double cx, cy, a, b;
    } cases[] = {{2, 0, 2, 1} /* through the readout's zero */, {150, 100, 0.5, 0.3}, {300, 250, 5, 3}, {-40, 10, 30, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << ", " << c.cy << ": " << c.a << " x " << c.b);
        TImgEllipse e;
        ASSERT_TRUE(ui.FitStageEllipse(OnEllipse(c.cx, c.cy, c.a, c.b, 0, 9), e));
        ExpectReal(e.Center, c.cx, c.cy);
        ExpectReal(e.FitCenter, c.cx, c.cy);
        EXPECT_NEAR(e.Angle, 0, kTight);
        EXPECT_NEAR(e.MA, c.a, kTight);
        EXPECT_NEAR(e.MB, c.b, kTight);
        // Measured from the centre to a focus: for half axes 5 and 3 it is 4.
        EXPECT_NEAR(e.FocalDistance, std::sqrt(c.a * c.a - c.b * c.b), kTight);
        // The order is fixed: the two ends of the MA axis, positive side first, then those of the
        // MB axis.
        ExpectReal(e.AxisPoints[0], c.cx + c.a, c.cy);
        ExpectReal(e.AxisPoints[1], c.cx - c.a, c.cy);
        ExpectReal(e.AxisPoints[2], c.cx, c.cy + c.b);
        ExpectReal(e.AxisPoints[3], c.cx, c.cy - c.b);
        EXPECT_NEAR(e.Area, c.a * c.b * 3.1415926535, kTight);
        EXPECT_NEAR(e.PixelMA, c.a / kMmPerPixel, 1e-6);
        EXPECT_NEAR(e.Center.PixelX, 320 + c.cx / kMmPerPixel, 1e-6);
    }
    EXPECT_TRUE(messages.Calls().empty());
}

TEST_F(StageEllipse, LongAxisAlongYAndTiltedEllipses) {
    TImgEllipse e;
    ASSERT_TRUE(ui.FitStageEllipse(OnEllipse(10, 20, 1, 3, 0, 8), e));
    // MA is the half axis along Angle, not the longer one, so it may be smaller than MB.
    EXPECT_NEAR(e.MA, 1, kTight);
    EXPECT_NEAR(e.MB, 3, kTight);
    ASSERT_TRUE(ui.FitStageEllipse(OnEllipse(10, 20, 4, 2, 0.3, 8), e));
    EXPECT_NEAR(e.Angle, 0.3, kTight);
    EXPECT_NEAR(e.MA, 4, kTight);
    ExpectReal(e.AxisPoints[0], 10 + 4 * std::cos(0.3), 20 + 4 * std::sin(0.3));
    // At 45 degrees the square terms are equal, yet it is no circle.
    ASSERT_TRUE(ui.FitStageEllipse(OnEllipse(10, 20, 4, 2, M_PI / 4, 8), e));
    // At 45 degrees the same ellipse can be described with either sign of the angle and the half
    // axes exchanged, so the checks accept both.
    EXPECT_NEAR(std::fabs(e.Angle), M_PI / 4, 1e-9);
    EXPECT_NEAR(std::max(e.MA, e.MB), 4, kTight);
    EXPECT_NEAR(std::min(e.MA, e.MB), 2, kTight);
}

TEST_F(StageEllipse, ACircleIsFittedAsOne) {
    TImgEllipse e;
    ASSERT_TRUE(ui.FitStageEllipse(OnEllipse(-3, 7, 2.5, 2.5, 0, 7), e));
    // Exact comparisons: a circle has no preferred axis, so equal half axes and an angle of 0 are
    // expected, not values close to them.
    EXPECT_EQ(e.MA, e.MB);
    EXPECT_NEAR(e.MA, 2.5, kTight);
    EXPECT_EQ(e.Angle, 0);
    EXPECT_EQ(e.FocalDistance, 0);
    ExpectReal(e.Center, -3, 7);
    ExpectReal(e.AxisPoints[3], -3, 4.5);
}

TEST_F(StageEllipse, HyperbolaShowsTheMessageAndTooFewPointsDoNot) {
    MessageTable().SetLanguage(0);
    std::vector<TImgPoint> hyperbola;
    // These points satisfy (x - 5)^2 - (y - 5)^2 = 1. Six are enough for a conic, so the refusal
    // is due to its kind and not to the number of points.
    for (double t : {-1.0, -0.5, 0.0, 0.5, 1.0, 1.5})
        hyperbola.push_back(Real({{std::cosh(t) + 5, std::sinh(t) + 5}}).front());
    TImgEllipse e;
    EXPECT_FALSE(ui.FitStageEllipse(hyperbola, e));
    ASSERT_EQ(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].text, "Data Structure Error!!");
    EXPECT_EQ(messages.Calls()[0].caption, MessageTable().Caption);
    // Four points are one short of the five a conic needs. This fails quietly, so the message
    // count stays at one.
    EXPECT_FALSE(ui.FitStageEllipse(OnEllipse(0, 0, 2, 1, 0, 4), e));
    EXPECT_EQ(messages.Calls().size(), 1u);
}

// ---- Direction ----

TEST(DirectionAngle, AxesQuadrantsAndZero) {
    // The angle runs counter-clockwise from 0 up to a full turn. The axis values and the
    // directions below the x axis use a pi of 3.1415927, and the tolerance of 1e-12 is tight
    // enough to tell it from M_PI. A zero vector has no direction and gives 0.
    const struct {
        double dx, dy, angle;
    } cases[] = {{1, 0, 0},
                 {0, 1, 1.57079635},
                 {-1, 0, 3.1415927},
                 {0, -1, 4.71238905},
                 {1, -1, 2 * 3.1415927 - std::acos(std::sqrt(0.5))},
                 {0, 0, 0},
                 {1, 1, M_PI / 4},
                 {-1, 1, 3 * M_PI / 4},
                 {-1, -1, 2 * 3.1415927 - 3 * M_PI / 4}};
    for (const auto& c : cases)
        EXPECT_NEAR(TMeasureUI::DirectionAngle(c.dx, c.dy), c.angle, 1e-12) << c.dx << ", " << c.dy;
}

} // namespace
