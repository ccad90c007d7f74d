/*
 * Feeds small point sets, written by hand or generated on known circles, to the line, circle and
 * arc fits of TMeasure and compares the results with exact or precomputed values. The helpers
 * build points with either stage or pixel coordinates set, and a recorder collects the beeps a fit
 * sounds: one {1000, 50} for success, one {700, 50} for failure. Fields preset to 7 or 9 show what
 * a fit must leave alone. Fits that convert between stage and pixel values get their calibration
 * through a pointer set on the engine before the call. The last test checks two static geometry
 * helpers.
 */
#include "engine.h"
#include "enginetest.h"
#include "services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace enginetest;

namespace {

using Beeps = std::vector<std::pair<int, int>>;
const Beeps kOk{{1000, 50}};
const Beeps kFailed{{700, 50}};

// Sets the stage coordinates only. The pixel fields keep their defaults, which later checks for a
// PixelX of 0 depend on.
std::vector<TImgPoint> Real(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<TImgPoint> points;
    for (const auto& [x, y] : xy) {
        TImgPoint p;
        p.RealX = x;
        p.RealY = y;
        points.push_back(p);
    }
    return points;
}

// n points of the circle: evenly round it, or from angle `from` to `to` (radians) inclusive.
std::vector<TImgPoint> OnCircle(double cx, double cy, double r, int n, double from = 0, double to = 0,
                                bool pixels = false) {
    std::vector<TImgPoint> points;
    for (int i = 0; i < n; ++i) {
        // Equal angles select the full circle, divided by n so that the first point is not
        // repeated: n = 3 gives 0, 120 and 240 degrees. An arc is divided by n - 1 so that the
        // last point lands on `to`, which needs n of at least 2.
        const double t = to == from ? from + 2 * std::numbers::pi * i / n : from + (to - from) * i / (n - 1);
        TImgPoint p;
        (pixels ? p.PixelX : p.RealX) = cx + r * std::cos(t);
        (pixels ? p.PixelY : p.RealY) = cy + r * std::sin(t);
        points.push_back(p);
    }
    return points;
}

// A record with recognisable values, to show what a failed fit left alone.
TImgCircle Marked() {
    TImgCircle c;
    c.Center.RealX = c.Center.PixelX = 7;
    c.Radius = c.MaxRadius = c.Area = c.PixelRadius = c.Deviation = 7;
    return c;
}

// Exact comparison is intended, since 7 is representable and an untouched field keeps it bit for
// bit. Only the fields set by Marked() are covered; a field added there has to be added here too.
bool Untouched(const TImgCircle& c) {
    return c.Center.RealX == 7 && c.Center.PixelX == 7 && c.Radius == 7 && c.MaxRadius == 7 && c.Area == 7 &&
           c.PixelRadius == 7 && c.Deviation == 7;
}

} // namespace

TEST(LineFit, TableOfFits) {
    // The first row fits y = 0.2 x + 0.2. The ends take the extreme x values 0 and 3 and the
    // line's y there, 0.2 and 0.8. The residuals 0.2, 0.6, 0.6 and 0.2 are divided by sqrt(1.04)
    // to become perpendicular distances, which gives the mean 0.392, the maximum 0.588 and the
    // minimum 0.196.
    const struct {
        std::vector<TImgPoint> points;
        double sx, sy, ex, ey, mean, max, min;
    } cases[] = {
        {Real({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), 0, 0.2, 3, 0.8, 0.392232270, 0.588348405, 0.196116135},
        {Real({{3, 1}, {1, 1}}), 3, 1, 1, 1, 0, 0, 0}, // the start moves to the first point's end
        {Real({{2, 0}, {2, 5}, {2, 3}}), 2, 0, 2, 5, 0, 0, 0},
        {Real({{0, 0}, {1, 1}, {2, 2}}), 0, 0, 2, 2, 0, 0, 0},
        {Real({{4, 0}, {0, 0}, {2, 1}}), 4, 1.0 / 3, 0, 1.0 / 3, 4.0 / 9, 2.0 / 3, 1.0 / 3},
        // Equal spread along x and y, not symmetric: the tie takes x = a y + b (x = 1 - y / 2),
        // not y = 1 - x / 2.
        {Real({{0, 0}, {2, 0}, {0, 2}}), 1, 0, 0, 2, 0.596284794, 0.894427191, 0},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps the beep list down to this one fit, so the comparison
        // with kOk also proves that it sounds exactly once.
        tavro::BeepRecorder beeps;
        TMeasure engine;
        TImgLine line;
        line.Length = 9;
        ASSERT_TRUE(engine.LeastSquaresLine(c.points, line)) << c.sx;
        EXPECT_NEAR(line.StartPoint.RealX, c.sx, 1e-12);
        EXPECT_NEAR(line.StartPoint.RealY, c.sy, 1e-12);
        EXPECT_NEAR(line.EndPoint.RealX, c.ex, 1e-12);
        EXPECT_NEAR(line.EndPoint.RealY, c.ey, 1e-12);
        EXPECT_NEAR(line.MeanDistance, c.mean, 1e-9);
        EXPECT_NEAR(line.MaxDistance, c.max, 1e-9);
        EXPECT_NEAR(line.MinDistance, c.min, 1e-9);
        EXPECT_EQ(line.Length, 9); // not the fit's to write
        EXPECT_EQ(beeps.Beeps(), kOk);
    }
}

// The same two points make LeastSquaresLine start at x = 3, the first point's side. The contour
// fit is expected to run from 1 to 3 instead, and also to fill the pixel ends through the
// calibration.
TEST(LineFit, ContourLineKeepsItsEndsAndMapsThem) {
    tavro::BeepRecorder beeps;
    TMeasure engine;
    const TCalibrate calibration = IdentityCalibration();
    // The engine holds a plain pointer, so the calibration has to stay alive for as long as fits
    // use it. The object is const, so the engine may only read through this pointer; a write would
    // be undefined behaviour.
    engine.Calibration = const_cast<TCalibrate*>(&calibration);
    TImgLine line;
    ASSERT_TRUE(engine.FitContourLine(Real({{3, 1}, {1, 1}}), line));
    EXPECT_EQ(line.StartPoint.RealX, 1);
    EXPECT_EQ(line.EndPoint.RealX, 3);
    EXPECT_NEAR(line.StartPoint.PixelX, 1, 1e-12);
    EXPECT_NEAR(line.EndPoint.PixelY, 1, 1e-12);
    EXPECT_EQ(beeps.Beeps(), kOk);
}

// Covers no points, a single point, coincident points and a NaN coordinate. One record goes
// through both fits, so a write by either of them would show in the preset values.
TEST(LineFit, PointsThatFixNoLineFail) {
    for (const auto& points :
         {Real({}), Real({{1, 2}}), Real({{1, 2}, {1, 2}, {1, 2}}), Real({{NAN, 0}, {1, 1}})}) {
        tavro::BeepRecorder beeps;
        TMeasure engine;
        TImgLine line;
        line.StartPoint.RealX = 7;
        line.MeanDistance = 7;
        EXPECT_FALSE(engine.LeastSquaresLine(points, line)) << points.size();
        EXPECT_FALSE(engine.FitContourLine(points, line));
        EXPECT_EQ(line.StartPoint.RealX, 7);
        EXPECT_EQ(line.MeanDistance, 7);
        EXPECT_EQ(beeps.Beeps(), (Beeps{{700, 50}, {700, 50}}));
    }
}

// The six points lie exactly 5 from (10, 10); the seventh lies 2.5 from it. Measured from the
// circle in the 2.5 row, the seventh is 2.77 from the centre against a radius of 4.92, a gap of
// 2.14, which falls between the limits 2.0 and 2.5. MinRadius and Deviation still count the
// dropped point: the minimum is 2.5 and the mean deviation 2.5 / 7, or 2.5 / 4 = 0.625 in the last
// row.
TEST(CircleFit, TableOfFitsWithRejection) {
    const auto six = {std::pair{15.0, 10.0}, {10.0, 15.0}, {5.0, 10.0},
                      {10.0, 5.0},           {13.0, 14.0}, {7.0, 14.0}};
    std::vector<TImgPoint> seven = Real(six);
    seven.push_back(Real({{12.5, 10}})[0]);
    const struct {
        std::vector<TImgPoint> points;
        double tolerance;
        double cx, cy, r, max, min, deviation;
    } cases[] = {
        {Real(six), 10.0, 10, 10, 5, 5, 5, 0},
        // The added point lies 2 inside the first circle (about the centroid) and is dropped.
        {seven, 1.0, 10, 10, 5, 5, 2.5, 2.5 / 7},
        {seven, 1.5, 10, 10, 5, 5, 2.5, 2.5 / 7},
        {seven, 2.0, 10, 10, 5, 5, 2.5, 2.5 / 7},
        {seven, 2.5, 9.731462, 10.136528, 4.915818, -1, -1, -1}, // nothing dropped: the first circle
        {Real({{15, 10}, {12.5, 10}, {10, 15}, {10, 5}}), 1.0, 10, 10, 5, 5, 2.5, 0.625},
    };
    for (const auto& c : cases) {
        tavro::BeepRecorder beeps;
        TMeasure engine;
        TImgCircle circle;
        // This fit works on stage values, so the pixel radius has to come back unchanged.
        circle.PixelRadius = 7;
        ASSERT_TRUE(engine.LeastSquaresCircle(c.points, circle, c.tolerance)) << c.tolerance;
        EXPECT_NEAR(circle.Center.RealX, c.cx, 1e-6) << c.tolerance;
        EXPECT_NEAR(circle.Center.RealY, c.cy, 1e-6);
        EXPECT_NEAR(circle.Radius, c.r, 1e-6);
        EXPECT_NEAR(circle.Diameter, 2 * c.r, 2e-6);
        // The short pi is part of the expected value. With a radius of 5 the full pi would give an
        // area about 2.2e-9 larger, outside the 1e-9 allowed.
        EXPECT_NEAR(circle.Area, 3.1415926535 * circle.Radius * circle.Radius, 1e-9);
        // A negative maximum marks the row whose radii and deviation are not checked.
        if (c.max >= 0) {
            EXPECT_NEAR(circle.MaxRadius, c.max, 1e-9);
            EXPECT_NEAR(circle.MinRadius, c.min, 1e-9);
            EXPECT_NEAR(circle.Deviation, c.deviation, 1e-9);
        }
        EXPECT_EQ(circle.PixelRadius, 7);
        EXPECT_EQ(beeps.Beeps(), kOk);
    }
}

// Both the circle and the arc fit have to reject these sets before writing anything, either to the
// caller's record or to the engine's WorkArc.
TEST(CircleFit, FailuresLeaveTheRecord) {
    const struct {
        std::vector<TImgPoint> points;
        double tolerance;
    } cases[] = {
        {Real({{15, 10}, {10, 15}}), 10},
        {Real({{15, 10}, {10, 15}, {5, 10}}), 0.0},   // nothing accepted
        {Real({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), 10}, // collinear
        {Real({{1, 1}, {1, 1}, {1, 1}}), 10},
        {Real({{0, 0}, {1, NAN}, {2, 0}}), 10},
    };
    for (const auto& c : cases) {
        tavro::BeepRecorder beeps;
        TMeasure engine;
        TImgCircle circle = Marked();
        engine.WorkArc.Radius = 7;
        EXPECT_FALSE(engine.LeastSquaresCircle(c.points, circle, c.tolerance)) << c.points.size();
        EXPECT_FALSE(engine.LeastSquaresArc(c.points, circle, c.tolerance));
        EXPECT_TRUE(Untouched(circle));
        EXPECT_EQ(engine.WorkArc.Radius, 7);
        // One beep for each call: the arc fit sounds a single failure, not a second one for the
        // circle it needs.
        EXPECT_EQ(beeps.Beeps(), (Beeps{{700, 50}, {700, 50}}));
    }
}

TEST(ArcFit, AnglesAndEnds) {
    const struct {
        std::vector<TImgPoint> points;
        double start, end, sweep, length;
        double sx, sy, mx, my, ex, ey;
    } cases[] = {
        {Real({{15, 10}, {10, 15}, {5, 10}}), 0, 180.0000057, 180.0000057, 15.7079635, 15, 10, 10, 15, 5, 10},
        {Real({{5, 10}, {10, 15}, {15, 10}}), 0, 180.0000057, 180.0000057, 15.7079635, 15, 10, 10, 15, 5, 10},
        {Real({{10, 5}, {15, 10}, {10, 15}}), 270.0000085, 90.0000028, 179.9999942, 15.7079625, 10, 5, 15, 10,
         10, 15},
        {Real({{13, 14}, {7, 14}, {13, 6}}), 53.130103, 306.869908, 253.739804, 22.142974, 13, 14, 7, 14, 13,
         6},
        {Real({{15, 10}, {10, 15}, {5, 10}, {10, 5}, {15, 10}}), 0, 0, 360, 31.415926, 15, 10, 10, 15, 15,
         10},
    };
    const TCalibrate calibration = IdentityCalibration();
    for (const auto& c : cases) {
        tavro::BeepRecorder beeps;
        TMeasure engine;
        engine.Calibration = const_cast<TCalibrate*>(&calibration);
        engine.WorkArc.PixelRadius = 7;
        TImgCircle circle;
        ASSERT_TRUE(engine.LeastSquaresArc(c.points, circle, 10.0)) << c.start;
        const TImgArc& arc = engine.WorkArc;
        // The odd millionths come from the short pi of the angles; a direction along an axis
        // moves by the difference of the two pis when the centre is 1e-15 off.
        EXPECT_NEAR(arc.FirstPointAngle, c.start, 5e-6) << c.start;
        EXPECT_NEAR(arc.SecondPointAngle, c.end, 5e-6);
        EXPECT_NEAR(arc.ArcAngle, c.sweep, 5e-6);
        EXPECT_NEAR(arc.ArcLength, c.length, 5e-6);
        // The table lists start, middle, end, but ArcPoints stores the middle last, hence the
        // reordering.
        const double expected[3][2] = {{c.sx, c.sy}, {c.ex, c.ey}, {c.mx, c.my}}; // start, end, middle
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(arc.ArcPoints[i].RealX, expected[i][0], 1e-9) << i;
            EXPECT_NEAR(arc.ArcPoints[i].RealY, expected[i][1], 1e-9) << i;
            // The arc's three points keep their stage values only; the centre is what gets mapped
            // to pixels.
            EXPECT_EQ(arc.ArcPoints[i].PixelX, 0);
        }
        EXPECT_NEAR(arc.Center.PixelX, 10, 1e-9); // mapped through the calibration
        EXPECT_NEAR(circle.Center.PixelY, 10, 1e-9);
        EXPECT_NEAR(arc.Radius, 5, 1e-9);
        EXPECT_EQ(arc.PixelRadius, 7);
        EXPECT_EQ(beeps.Beeps(), kOk);
    }
}

// An end at the centre has no direction, so no angle can be given for it, even though the circle
// itself can be fitted without that point. The circle must not be stored before the arc is known
// to succeed, and only the failure beep may sound.
TEST(ArcFit, AnEndOnTheCentreFails) {
    tavro::BeepRecorder beeps;
    TMeasure engine;
    TImgCircle circle = Marked();
    // The centre point is dropped (deviation 5); the rest fix the circle about it exactly.
    EXPECT_FALSE(engine.LeastSquaresArc(Real({{10, 10}, {15, 10}, {10, 15}, {5, 10}, {10, 5}}), circle, 1.0));
    EXPECT_TRUE(Untouched(circle));
    EXPECT_EQ(engine.WorkArc.Radius, 0);
    EXPECT_EQ(beeps.Beeps(), kFailed);
}

// Squares of coordinates near 300 are about 90000, where neighbouring doubles are some 1.5e-11
// apart, while the edge's squared x extent is only 1e-8. Sums over raw coordinates would lose the
// digits that the 1e-9 checks ask for.
TEST(Fits, ExactFarFromTheOrigin) {
    tavro::BeepRecorder beeps;
    TMeasure engine;
    const TCalibrate calibration = IdentityCalibration();
    engine.Calibration = const_cast<TCalibrate*>(&calibration);

    // A 0.02 mm edge of 20 points, slightly turned, at (300, 250) mm.
    std::vector<TImgPoint> edge;
    // The product with the double comes first, so i / 19 is never an integer division, and i = 19
    // reaches the far end exactly.
    for (int i = 0; i < 20; ++i)
        edge.push_back(Real({{300 + 0.0001 * i / 19, 250 + 0.02 * i / 19}})[0]);
    TImgLine line;
    ASSERT_TRUE(engine.LeastSquaresLine(edge, line));
    EXPECT_NEAR(line.StartPoint.RealX, 300, 1e-9);
    EXPECT_NEAR(line.StartPoint.RealY, 250, 1e-9);
    EXPECT_NEAR(line.EndPoint.RealX, 300.0001, 1e-9);
    EXPECT_NEAR(line.EndPoint.RealY, 250.02, 1e-9);
    EXPECT_LT(line.MaxDistance, 1e-9);

    // The last circle passes through (0, 0), which makes the constant term of x² + y² + ax + by +
    // c = 0 vanish; a solution that divided by c would break there.
    const struct {
        std::vector<TImgPoint> points;
        double cx, cy, r;
    } circles[] = {
        {OnCircle(150, 120, 0.5, 20, 0.3, 0.3 + std::numbers::pi / 3), 150, 120, 0.5}, // a 60 degree arc
        {OnCircle(300, 250, 0.05, 24), 300, 250, 0.05},
        {OnCircle(10, 0, 10, 36), 10, 0, 10}, // through the stage origin
    };
    for (const auto& c : circles) {
        TImgCircle circle;
        ASSERT_TRUE(engine.LeastSquaresCircle(c.points, circle, engine.FitTolerance)) << c.r;
        EXPECT_NEAR(circle.Center.RealX, c.cx, 1e-9) << c.r;
        EXPECT_NEAR(circle.Center.RealY, c.cy, 1e-9);
        EXPECT_NEAR(circle.Radius, c.r, 1e-9);
        ASSERT_TRUE(engine.FitCircleInStageFiltered(c.points, circle, 0.01));
        EXPECT_NEAR(circle.Center.RealY, c.cy, 1e-9);
        EXPECT_NEAR(circle.Radius, c.r, 1e-9);
    }
    TImgCircle circle;
    ASSERT_TRUE(engine.LeastSquaresArc(circles[0].points, circle, engine.FitTolerance));
    EXPECT_NEAR(engine.WorkArc.Center.RealX, 150, 1e-9);
    EXPECT_NEAR(engine.WorkArc.Radius, 0.5, 1e-9);
    // Looser than the other checks because the angle is computed with the short pi.
    EXPECT_NEAR(engine.WorkArc.ArcAngle, 60, 1e-5);
}

// Three points are the fewest that fix a circle. With the identity calibration the pixel and stage
// results must agree, whichever of the two the fit worked in.
TEST(CalibratedCircleFits, ExactThreePointsAndFailures) {
    TMeasure engine;
    const TCalibrate calibration = IdentityCalibration();
    engine.Calibration = const_cast<TCalibrate*>(&calibration);
    {
        tavro::BeepRecorder beeps;
        TImgCircle circle;
        ASSERT_TRUE(engine.FitCircleInPixels(OnCircle(30, 40, 5, 3, 0, 0, true), circle));
        EXPECT_NEAR(circle.Center.PixelX, 30, 1e-9);
        EXPECT_NEAR(circle.Center.RealY, 40, 1e-9);
        EXPECT_NEAR(circle.PixelRadius, 5, 1e-9);
        EXPECT_NEAR(circle.Radius, 5, 1e-9);
        EXPECT_NEAR(circle.MaxRadius, 5, 1e-9);
        EXPECT_NEAR(circle.MinRadius, 5, 1e-9);
        EXPECT_NEAR(circle.Deviation, 0, 1e-9);

        ASSERT_TRUE(engine.FitCircleInStageFiltered(OnCircle(30, 40, 5, 3), circle, 0.1));
        EXPECT_NEAR(circle.Center.PixelX, 30, 1e-9);
        EXPECT_NEAR(circle.PixelRadius, 5, 1e-9);
        EXPECT_NEAR(circle.MinRadius, 5, 1e-9);
        ASSERT_TRUE(engine.FitCircleInPixelsFiltered(OnCircle(30, 40, 5, 3, 0, 0, true), circle, 0.1));
        EXPECT_NEAR(circle.Radius, 5, 1e-9);
        EXPECT_NEAR(circle.Center.RealX, 30, 1e-9);
        EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}, {1000, 50}, {1000, 50}}));
    }
    {
        tavro::BeepRecorder beeps;
        TImgCircle circle = Marked();
        EXPECT_FALSE(engine.FitCircleInPixels(OnCircle(30, 40, 5, 2, 0, 0, true), circle));
        EXPECT_FALSE(engine.FitCircleInStageFiltered(OnCircle(30, 40, 5, 2), circle, 0.1));
        EXPECT_FALSE(engine.FitCircleInPixelsFiltered(OnCircle(30, 40, 5, 2, 0, 0, true), circle, 0.1));
        // Three good points, but a tolerance of zero accepts none of them.
        EXPECT_FALSE(engine.FitCircleInStageFiltered(OnCircle(30, 40, 5, 3), circle, 0.0));
        EXPECT_TRUE(Untouched(circle));
        // Twelve exact points over half a radian are enough to fix a circle, yet one with a radius
        // of 2e7 has to be refused. The record is checked before this call, not after it.
        EXPECT_FALSE(engine.FitCircleInPixels(OnCircle(0, 0, 2e7, 12, 0, 0.5, true), circle));
        // The parentheses choose the count constructor: five copies of the failure beep, one for
        // each call above.
        EXPECT_EQ(beeps.Beeps(), Beeps(5, {700, 50}));
    }
}

// The tolerance is a part of the radius, so 0.1 allows about 1 here and the added point, 2
// outside, is dropped.
TEST(CalibratedCircleFits, OutlierIsDropped) {
    tavro::BeepRecorder beeps;
    TMeasure engine;
    const TCalibrate calibration = IdentityCalibration();
    engine.Calibration = const_cast<TCalibrate*>(&calibration);
    std::vector<TImgPoint> points = OnCircle(100, 50, 10, 20);
    points.push_back(Real({{112, 50}})[0]);
    TImgCircle circle;
    ASSERT_TRUE(engine.FitCircleInStageFiltered(points, circle, 0.1));
    EXPECT_NEAR(circle.Center.RealX, 100, 1e-9);
    EXPECT_NEAR(circle.Center.RealY, 50, 1e-9);
    EXPECT_NEAR(circle.Radius, 10, 1e-9);
    // Unlike LeastSquaresCircle, this fit leaves the dropped point out of its statistics;
    // otherwise the maximum would be 12.
    EXPECT_NEAR(circle.MaxRadius, 10, 1e-9);
    EXPECT_NEAR(circle.MinRadius, 10, 1e-9);
    EXPECT_NEAR(circle.Deviation, 0, 1e-9);
    EXPECT_NEAR(circle.Center.PixelX, 100, 1e-9);
    EXPECT_EQ(beeps.Beeps(), kOk);
}

// The locked and picked fits take their tolerance in pixels; the filtered fits as a part of the
// radius. A circle of r 0.5 mm at 0.01 mm per pixel with one point 0.3 mm (30 px) outside.
TEST(CalibratedCircleFits, EachToleranceInItsOwnUnit) {
    const View view = ViewOf(0.01, {20, -10});
    const TCalibrate calibration = CalibrationOf(view, 640, 480);
    std::vector<TImgPoint> points = OnCircle(20.1, -9.9, 0.5, 72);
    points.push_back(Real({{20.1, -9.9 + 0.8}})[0]);
    // Fills the pixel coordinates from the stage ones, so that the same points can serve the pixel
    // fit as well.
    for (TImgPoint& p : points)
        calibration.PointToImage(p);
    TMeasure engine;
    engine.Calibration = const_cast<TCalibrate*>(&calibration);
    tavro::BeepRecorder beeps;
    // The outlier is 0.3 mm out, or 30 pixels: 10 pixels drop it and 31 keep it. As a part of the
    // 0.5 mm radius, 0.5 allows 0.25 mm and drops it, while 0.7 allows 0.35 mm and keeps it.
    const struct {
        const char* fit;
        double tolerance;
        bool dropped;
    } cases[] = {{"whole pixels", 10, true},  {"whole pixels", 31, false}, {"relative", 0.5, true},
                 {"relative", 0.7, false},    {"pixels relative", 0.5, true}};
    for (const auto& c : cases) {
        TImgCircle circle;
        // Copied to a std::string so that == compares the text and not the pointers.
        const std::string fit = c.fit;
        if (fit == "whole pixels")
            ASSERT_TRUE(engine.LeastSquaresCircle(points, circle, c.tolerance));
        else if (fit == "relative")
            ASSERT_TRUE(engine.FitCircleInStageFiltered(points, circle, c.tolerance));
        else
            ASSERT_TRUE(engine.FitCircleInPixelsFiltered(points, circle, c.tolerance));
        // The other 72 points are exact, so the radius returns to 0.5 only if the outlier was
        // dropped; kept, it pulls the circle off by far more than 1e-9.
        EXPECT_EQ(std::fabs(circle.Radius - 0.5) < 1e-9, c.dropped) << fit << " " << c.tolerance << " r " << circle.Radius;
    }
}

// The sign is that of ax * by - ay * bx: (1, 0) with (0, 1) gives 1 and the reverse gives -1.
// Parallel vectors give 0, which is not negative, and NaN also has to yield false.
TEST(Fits, CrossProductAndPointTowards) {
    const struct {
        double ax, ay, bx, by;
        bool negative;
    } crosses[] = {{1, 0, 0, 1, false}, {0, 1, 1, 0, true}, {2, 2, 1, 1, false}, {NAN, 0, 0, 1, false}};
    for (const auto& c : crosses)
        EXPECT_EQ(TMeasure::CrossProductNegative(c.ax, c.ay, c.bx, c.by), c.negative) << c.ax << c.ay;

    // The length is absolute and may pass the target: 10 along (3, 4) is 10 * (0.6, 0.8) = (6, 8).
    // Coincident points give no direction, so the start comes back instead of a division by zero.
    const struct {
        double fx, fy, tx, ty, length, x, y;
    } towards[] = {{0, 0, 3, 4, 10, 6, 8}, {0, 0, 3, 4, 0, 0, 0}, {2, 5, 2, 5, 3, 2, 5}};
    for (const auto& c : towards) {
        TImgPoint from = Real({{c.fx, c.fy}})[0], to = Real({{c.tx, c.ty}})[0];
        // Shows that the result is a new point with stage values only, not a copy of `from`.
        from.PixelX = 9;
        const TImgPoint p = TMeasure::PointAtDistanceTowards(from, to, c.length);
        EXPECT_NEAR(p.RealX, c.x, 1e-12);
        EXPECT_NEAR(p.RealY, c.y, 1e-12);
        EXPECT_EQ(p.PixelX, 0);
        EXPECT_EQ(p.Name, "Point");
    }
}
