/*
 * Feeds points computed from known circles, arcs and conics to the fit functions and compares the
 * results with the numbers the points were made from. A result carries a status, a message number
 * and has-flags for the groups of fields written before the fit stopped, so the tests read the
 * flags both to know which values count and to tell how far a failing fit got. The helpers take
 * degrees and turn them into radians at the sine and cosine. Points are made with full-precision
 * pi, while expected areas and lengths use a shortened one.
 */
#include "curvefits.h"
#include "ellipseoutline.h"
#include "geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace curvefit;

namespace {

// Full double precision is needed here because the points must lie on the circle to well within
// kTol; the shorter pi in the expected areas belongs to the results, not to the input.
const double kPi = std::acos(-1.0);
// Positions to a nanometre: well inside the micrometre the machine reports.
constexpr double kTol = 1e-9;
// Angles to 1e-5 degree and arc lengths to 1e-5 mm: stored directions use pi as 3.1415927, which
// adds 5e-6 degree to an arc across the +X axis.
constexpr double kAngleTol = 1e-5;
constexpr double kLengthTol = 1e-5;

double Rad(double degrees) {
    return degrees * kPi / 180.0;
}

TCurveXY OnCircle(double cx, double cy, double r, double degrees) {
    return {cx + r * std::cos(Rad(degrees)), cy + r * std::sin(Rad(degrees))};
}

// Point i lies at first + i * step, so the last one is at first + (n - 1) * step: 0, 120, 3 gives
// 0, 120 and 240 degrees without repeating the start.
std::vector<TCurveXY> CirclePoints(double cx, double cy, double r, double first, double step, int n) {
    std::vector<TCurveXY> points;
    for (int i = 0; i < n; ++i)
        points.push_back(OnCircle(cx, cy, r, first + i * step));
    return points;
}

// The angle is in radians, unlike OnCircle's degrees. Expected values and fitted frames are both
// turned through RotateXY, so they share one sense of rotation.
TCurveXY Turned(double angle, double x, double y) {
    TCurveXY out;
    RotateXY(angle, x, y, out.X, out.Y);
    return out;
}

void ExpectNear(TCurveXY actual, TCurveXY expected, double tol) {
    EXPECT_NEAR(actual.X, expected.X, tol);
    EXPECT_NEAR(actual.Y, expected.Y, tol);
}

// Angle in (-180, 180], as the arc stores its end directions.
double Normalised(double degrees) {
    // fmod keeps the sign of its argument, so a negative remainder is lifted by 360 before the
    // upper half is folded down. 185.1 becomes -174.9, and -180 becomes 180, which keeps the lower
    // bound open.
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    return a > 180.0 ? a - 360.0 : a;
}

struct CircleCase {
    const char* name;
    double cx, cy, r;
    double first, step; // degrees
    int n;
    bool asEllipse; // enough spread for the five-coefficient conic
};

// Each fit gives the exact circle, wherever it lies and however small it is.
TEST(CurveFits, CircleTable) {
    // The second circle passes through (0, 0), since 6² + 8² = 10², which makes the constant term
    // of its equation zero; a conic scaled by that term could not describe it. The tiny circles
    // set squared coordinates near 1e5 against an r² of 2.5e-5, where rounding would swamp the
    // radius if the sums were taken about the machine origin. The last case spans just 10 degrees,
    // from 40 to 50.
    const CircleCase cases[] = {
        {"three points about (5, 5)", 5, 5, 10, 0, 120, 3, false},
        {"through the machine origin", 6, 8, 10, 233.13010235415598, 40, 6, true},
        {"radius 3 about (1, 2)", 1, 2, 3, 10, 45, 8, true},
        {"radius 0.05 at (300, 250)", 300, 250, 0.05, 10, 45, 8, true},
        {"radius 0.005 at (300, 250)", 300, 250, 0.005, 10, 45, 8, true},
        {"shallow 10 degree arc", 123.4, -56.7, 50, 40, 2, 6, false},
    };
    const double pixelSize = 0.01;
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = CirclePoints(c.cx, c.cy, c.r, c.first, c.step, c.n);

        const TCircleFitResult circle = FitCircle(points, pixelSize);
        ASSERT_TRUE(circle.ok());
        EXPECT_EQ(circle.message, kNoMessage);
        // The flags are asserted, not merely expected, because the values compared below mean
        // something only when their group has been written.
        ASSERT_TRUE(circle.hasCentre && circle.hasPixelRadius && circle.hasForm);
        ExpectNear(circle.centre, {c.cx, c.cy}, kTol);
        EXPECT_NEAR(circle.radius, c.r, kTol);
        EXPECT_NEAR(circle.diameter, 2 * c.r, 2 * kTol);
        // The tolerance is scaled like the value: at 0.01 mm per pixel a radius of 10 mm is 1000
        // pixels, and 1e-9 mm is 1e-7 pixel.
        EXPECT_NEAR(circle.pixelRadius, c.r / pixelSize, kTol / pixelSize);
        EXPECT_NEAR(circle.minRadius, c.r, kTol);
        EXPECT_NEAR(circle.maxRadius, c.r, kTol);
        EXPECT_NEAR(circle.roundness, 0, kTol);
        // The area is computed with pi cut to ten decimals. For r = 10 full pi would differ by
        // about 9e-9, more than the tolerance here, so the constant must match the one in the fit.
        EXPECT_NEAR(circle.area, c.r * c.r * 3.1415926535, 1e-12 * c.r * c.r + kTol);

        // The arc's angles are checked for presence alone here; their values depend on the order
        // of the points and have their own table in ArcAnglesOfTheExamples.
        const TArcFitResult arc = FitArc(points, pixelSize);
        ASSERT_TRUE(arc.ok());
        ASSERT_TRUE(arc.hasCentre && arc.hasRadius && arc.hasPixelRadius && arc.hasAngles);
        ExpectNear(arc.centre, {c.cx, c.cy}, kTol);
        EXPECT_NEAR(arc.radius, c.r, kTol);
        EXPECT_NEAR(arc.diameter, 2 * c.r, 2 * kTol);

        if (!c.asEllipse) continue;
        const TEllipseFitResult ellipse = FitEllipse(points);
        ASSERT_TRUE(ellipse.ok());
        EXPECT_TRUE(ellipse.circleCase);
        ExpectNear(ellipse.centre, {c.cx, c.cy}, kTol);
        ExpectNear(ellipse.fitCentre, {c.cx, c.cy}, kTol);
        EXPECT_NEAR(ellipse.MA, c.r, kTol);
        EXPECT_NEAR(ellipse.MB, c.r, kTol);
        // Compared exactly: a circle has no axis direction, so the circle case must store plain
        // zeros and not the rounding noise of a conic.
        EXPECT_EQ(ellipse.angle, 0.0);
        EXPECT_EQ(ellipse.focalDistance, 0.0);
        // Ends 0 and 1 lie along plus and minus MA, ends 2 and 3 along plus and minus MB, so index
        // 3 is the lowest point of an unturned figure.
        ExpectNear(ellipse.axisEnds[0], {c.cx + c.r, c.cy}, kTol);
        ExpectNear(ellipse.axisEnds[3], {c.cx, c.cy - c.r}, kTol);
        EXPECT_NEAR(ellipse.area, c.r * c.r * 3.1415926535, 1e-12 * c.r * c.r + kTol);
    }
}

TEST(CurveFits, RoundnessFromTheExtremeDistancesBeyondThreePoints) {
    std::vector<TCurveXY> points;
    // Even points lie at radius 10 and odd ones at 10.1. Each kind is spread evenly in steps of 90
    // degrees, so the centre stays at (5, 5) and the fitted radius must fall between the two.
    for (int i = 0; i < 8; ++i)
        points.push_back(OnCircle(5, 5, i % 2 ? 10.1 : 10, i * 45.0));
    const TCircleFitResult r = FitCircle(points, 1);
    ASSERT_TRUE(r.ok());
    ExpectNear(r.centre, {5, 5}, kTol);
    EXPECT_NEAR(r.minRadius, 10, kTol);
    EXPECT_NEAR(r.maxRadius, 10.1, kTol);
    EXPECT_NEAR(r.roundness, 0.1, kTol);
    EXPECT_GT(r.radius, 10);
    EXPECT_LT(r.radius, 10.1);
}

// Sets that fix no circle fail before anything is written; each fit shows its own failure message.
TEST(CurveFits, DegenerateSetsWriteNothing) {
    // No points, too few points, points on one line and one point three times. The sizes 0, 2, 4
    // and 3 differ, so the size in the trace is enough to name the set.
    const std::vector<TCurveXY> sets[] = {
        {},
        {{1, 1}, {2, 3}},
        {{1, 1}, {2, 2}, {3, 3}, {5, 5}},
        {{300, 250}, {300, 250}, {300, 250}},
    };
    for (const auto& points : sets) {
        SCOPED_TRACE(points.size());
        // An empty set fails without a message, while the other sets show the failure text. Both
        // count as not ok.
        const int message = points.empty() ? kNoMessage : kFitFailedMessage;
        const TCircleFitResult circle = FitCircle(points, 1);
        EXPECT_FALSE(circle.ok());
        EXPECT_EQ(circle.message, message);
        EXPECT_FALSE(circle.hasCentre || circle.hasPixelRadius || circle.hasForm);
        const TArcFitResult arc = FitArc(points, 1);
        EXPECT_FALSE(arc.ok());
        EXPECT_EQ(arc.message, message);
        EXPECT_FALSE(arc.hasCentre || arc.hasRadius || arc.hasPixelRadius || arc.hasAngles);
        for (const TPixelFitResult& pixel : {FitPixelCircle(points), FitPixelArc(points)}) {
            EXPECT_FALSE(pixel.ok());
            EXPECT_EQ(pixel.message, message);
            EXPECT_FALSE(pixel.hasCentre || pixel.hasPixelRadius);
        }
        const TEllipseFitResult ellipse = FitEllipse(points);
        EXPECT_FALSE(ellipse.ok());
        EXPECT_EQ(ellipse.message, message);
        EXPECT_FALSE(ellipse.hasFrame || ellipse.hasAxes || ellipse.hasArea);
    }
}

TEST(CurveFits, WithoutPixelSizeTheFitStopsSilentlyAfterTheRadius) {
    const auto points = CirclePoints(5, 5, 10, 0, 45, 3);
    const TCircleFitResult circle = FitCircle(points, 0);
    EXPECT_EQ(circle.status, TFitStatus::NoPixelSize);
    EXPECT_EQ(circle.message, kNoMessage);
    ASSERT_TRUE(circle.hasCentre);
    ExpectNear(circle.centre, {5, 5}, kTol);
    EXPECT_NEAR(circle.diameter, 20, kTol);
    EXPECT_FALSE(circle.hasPixelRadius || circle.hasForm);

    // A pixel size of 1e-9 counts as missing just as 0 does, so the fit does not divide by it to
    // get a huge pixel radius.
    const TArcFitResult arc = FitArc(points, 1e-9);
    EXPECT_EQ(arc.status, TFitStatus::NoPixelSize);
    EXPECT_EQ(arc.message, kNoMessage);
    EXPECT_TRUE(arc.hasCentre && arc.hasRadius);
    EXPECT_FALSE(arc.hasPixelRadius || arc.hasAngles);
}

// A radius above 1e7 is refused with message 3 after centre, radius and angles were written;
// a pixel centre beyond the integer range is refused without writing it.
TEST(CurveFits, HugeRadiusIsRejected) {
    // With the ends h below the middle point and 5 to either side, r = (25 + h²) / (2h); h =
    // 6.25e-7 gives 2e7, twice the limit.
    const std::vector<TCurveXY> flat = {{-5, -6.25e-7}, {0, 0}, {5, -6.25e-7}}; // r = 2e7
    const TCircleFitResult circle = FitCircle(flat, 1);
    EXPECT_EQ(circle.status, TFitStatus::Rejected);
    EXPECT_EQ(circle.message, kFitFailedMessage);
    EXPECT_TRUE(circle.hasCentre && circle.hasPixelRadius);
    EXPECT_FALSE(circle.hasForm);
    // The radius rests on a rise of less than a micrometre, so it is compared to one part in a
    // thousand instead of to kTol.
    EXPECT_NEAR(circle.radius, 2e7, 2e7 * 1e-3);

    const TArcFitResult arc = FitArc(flat, 1);
    EXPECT_EQ(arc.status, TFitStatus::Rejected);
    EXPECT_EQ(arc.message, kFitFailedMessage);
    EXPECT_TRUE(arc.hasCentre && arc.hasRadius && arc.hasPixelRadius && arc.hasAngles);

    // A centre at Y = -2e7 still fits an int, so the pixel fit writes it before the radius is
    // refused.
    const TPixelFitResult pixel = FitPixelCircle(flat);
    EXPECT_EQ(pixel.status, TFitStatus::Rejected);
    EXPECT_TRUE(pixel.hasCentre && pixel.hasPixelRadius);
    EXPECT_NEAR(pixel.centreY, -2e7, 2e7 * 1e-3);

    // Here h = 25 / 6e9 puts the centre at about -3e9, below the smallest 32-bit int, so the range
    // has to be checked before the conversion and nothing is written.
    const std::vector<TCurveXY> flatter = {{-5, -25.0 / 6e9}, {0, 0}, {5, -25.0 / 6e9}}; // r = 3e9
    for (const TPixelFitResult& p : {FitPixelCircle(flatter), FitPixelArc(flatter)}) {
        EXPECT_EQ(p.status, TFitStatus::Rejected);
        EXPECT_EQ(p.message, kFitFailedMessage);
        EXPECT_FALSE(p.hasCentre || p.hasPixelRadius);
    }
}

TEST(CurveFits, PixelFitTruncatesTheCentreTowardZero) {
    for (const auto& fit : {FitPixelCircle, FitPixelArc}) {
        // The two signs tell truncation from its neighbours: -3.7 must give -3, where rounding or
        // flooring would give -4, and 12.9 must give 12, not 13. The radius keeps its fraction.
        const TPixelFitResult r = fit(CirclePoints(12.9, -3.7, 5, 0, 60, 6));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.centreX, 12);
        EXPECT_EQ(r.centreY, -3);
        EXPECT_NEAR(r.pixelRadius, 5, kTol);
    }
}

// p0 and p1 are the ends of the arc in either order, and p2 is a point on it that decides which of
// the two possible arcs is meant.
struct AnglesCase {
    double p0, p1, p2; // directions from the centre, degrees
    double start, end, arc;
    bool swapEnds;
};

TEST(CurveFits, ArcAnglesOfTheExamples) {
    // The ends are stored in ascending order after folding into (-180, 180], which is why 90, 0
    // gives the same result as 0, 90. When p2 lies outside the span from start to end, the arc is
    // the rest of the circle: with ends 0 and 90 and p2 at 225 it measures 360 - 90 = 270, and
    // swapEnds says that it runs from the end to the start.
    const AnglesCase cases[] = {
        {0, 90, 45, 0, 90, 90, false},
        {90, 0, 45, 0, 90, 90, false},
        {0, 90, 225, 0, 90, 270, true},
        {200, 300, 250, -160, -60, 100, false},
    };
    for (const AnglesCase& c : cases) {
        SCOPED_TRACE(c.p2);
        const TArcAngles a = ComputeArcAngles(OnCircle(0, 0, 10, c.p0), OnCircle(0, 0, 10, c.p1),
                                              OnCircle(0, 0, 10, c.p2), {0, 0}, 10);
        EXPECT_NEAR(a.startAngle, c.start, kAngleTol);
        EXPECT_NEAR(a.endAngle, c.end, kAngleTol);
        EXPECT_NEAR(a.arcAngle, c.arc, kAngleTol);
        EXPECT_NEAR(a.arcLength, 6.283185307 * 10 * c.arc / 360, kLengthTol);
        EXPECT_EQ(a.swapEnds, c.swapEnds);
    }
    const TArcFitResult fit = FitArc(
        std::vector<TCurveXY>{OnCircle(0, 0, 10, 0), OnCircle(0, 0, 10, 90), OnCircle(0, 0, 10, 45)}, 0.5);
    ASSERT_TRUE(fit.ok());
    EXPECT_NEAR(fit.pixelRadius, 20, kTol);
    EXPECT_NEAR(fit.angles.arcAngle, 90, kAngleTol);
    EXPECT_NEAR(fit.angles.arcLength, 15.7079632675, kLengthTol);
}

// The side the old rule read from truncated pixel offsets: forward when the chord's pixel
// offsets say p2 lies on the arc's counterclockwise side.
bool PixelRuleForward(TCurveXY g0, TCurveXY g1, TCurveXY g2, double mmPerPixel) {
    auto pixel = [&](TCurveXY g) {
        return TCurveXY{std::trunc(g.X / mmPerPixel), std::trunc(-g.Y / mmPerPixel)};
    };
    const TCurveXY p0 = pixel(g0), p1 = pixel(g1), p2 = pixel(g2);
    const double dx = p1.X - p0.X, dy = p1.Y - p0.Y;
    // t is the position of p2's foot on the chord, 0 at p0 and 1 at p1. The ends must fall on
    // different pixels or the divisor is zero; the chords used below are about 8.7 mm, or 13
    // pixels.
    const double t = ((p2.X - p0.X) * dx + (p2.Y - p0.Y) * dy) / (dx * dx + dy * dy);
    const TCurveXY foot = {p0.X + t * dx, p0.Y + t * dy};
    // An offset of less than one pixel truncates to 0. The comparison then gives a constant, and
    // the answer depends on the direction of the chord alone, whatever side p2 is on.
    if (p0.X == p1.X) return (p0.Y < p1.Y) == (std::trunc(foot.X - p2.X) > 0);
    return (p0.X < p1.X) == (std::trunc(foot.Y - p2.Y) <= 0);
}

// A 10 degree arc of radius 50 seen at 0.67 mm per pixel: its 0.19 mm rise is under a pixel, so
// truncated pixel offsets cannot tell its side, least of all across a near-vertical chord. The
// fit must still report 10 degrees wherever the arc lies and in whichever order its ends come.
TEST(CurveFits, ShallowArcAtCoarseScaleKeepsItsTrueAngle) {
    const double mmPerPixel = 0.67, radius = 50;
    const TCurveXY centres[] = {{0, 0}, {123.4, 56.7}, {300, 250}, {-80.3, 410.9}};
    const double middles[] = {0.05, 180.1, 90, 237.5}; // the first two give near-vertical chords
    int oldRuleWrong = 0;
    for (const TCurveXY& c : centres)
        for (double mid : middles)
            for (bool reversed : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.X << ", " << c.Y << " at " << mid << (reversed ? " reversed" : ""));
                TCurveXY a = OnCircle(c.X, c.Y, radius, mid - 5), b = OnCircle(c.X, c.Y, radius, mid + 5);
                if (reversed) std::swap(a, b);
                const TCurveXY m = OnCircle(c.X, c.Y, radius, mid);
                // The ends come first and the point between them third, the order in which FitArc
                // reads the side.
                const TArcFitResult fit = FitArc(std::vector<TCurveXY>{a, b, m}, mmPerPixel);
                ASSERT_TRUE(fit.ok());
                EXPECT_NEAR(fit.radius, radius, kTol);
                EXPECT_NEAR(fit.angles.arcAngle, 10, kAngleTol);
                EXPECT_NEAR(fit.angles.arcLength, 6.283185307 * radius * 10 / 360, kLengthTol);
                // For the middle at 180.1 the ends are 175.1 and 185.1, the latter stored as
                // -174.9. The arc crosses the seam, so its 10 degrees cannot be had by subtracting
                // start from end, which would give 350.
                const double e0 = Normalised(mid - 5), e1 = Normalised(mid + 5);
                EXPECT_NEAR(fit.angles.startAngle, std::min(e0, e1), kAngleTol);
                EXPECT_NEAR(fit.angles.endAngle, std::max(e0, e1), kAngleTol);
                const bool forward = !reversed; // counterclockwise from the first end taken
                oldRuleWrong += PixelRuleForward(a, b, m, mmPerPixel) != forward;
            }
    // Proves that the table holds arcs the pixel rule misjudges; without such arcs the checks
    // above would pass under either rule.
    EXPECT_GT(oldRuleWrong, 0);
}

struct EllipseCase {
    const char* name;
    double cx, cy, a, b, turn; // semi-axes along the turned x and y axes, turn in degrees
    double angle, MA, MB;      // expected rotation (degrees) and semi-axes along x' and y'
};

TEST(CurveFits, EllipseTable) {
    // The expected angle need not be the turn. A 2 x 1 ellipse turned by 60 degrees is reported as
    // turned by -30 with MA = 1 and MB = 2, the same figure with its axes exchanged, so MA is not
    // necessarily the longer one.
    const EllipseCase cases[] = {
        {"x^2/4 + y^2 = 1", 0, 0, 2, 1, 0, 0, 2, 1},
        {"turned by 30 degrees", 0, 0, 2, 1, 30, 30, 2, 1},
        {"turned by 60 degrees", 0, 0, 2, 1, 60, -30, 1, 2},
        {"2 x 1 mm at (300, 300)", 300, 300, 2, 1, 0, 0, 2, 1},
        {"2 x 1 mm at (300, 300) turned by 30 degrees", 300, 300, 2, 1, 30, 30, 2, 1},
        {"0.2 x 0.1 mm at (300, 250) turned by -20 degrees", 300, 250, 0.2, 0.1, -20, -20, 0.2, 0.1},
        // Half a millimetre of ovality on 100 mm is no circle, wherever the part lies.
        {"50 x 49.5 mm", 0, 0, 50, 49.5, 0, 0, 50, 49.5},
        {"50 x 49.5 mm at (300, 250) turned by 10 degrees", 300, 250, 50, 49.5, 10, 10, 50, 49.5},
    };
    for (const EllipseCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TCurveXY> points;
        // The offset of 7 degrees keeps the points off the axis ends, so those have to come out of
        // the fit and cannot be copied from the input.
        for (int i = 0; i < 12; ++i) {
            const TCurveXY p =
                Turned(Rad(c.turn), c.a * std::cos(Rad(i * 30.0 + 7)), c.b * std::sin(Rad(i * 30.0 + 7)));
            points.push_back({c.cx + p.X, c.cy + p.Y});
        }
        const TEllipseFitResult r = FitEllipse(points);
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(r.circleCase);
        ASSERT_TRUE(r.hasFrame && r.hasAxes && r.hasArea);
        EXPECT_NEAR(r.angle, Rad(c.angle), 1e-9);
        EXPECT_NEAR(r.MA, c.MA, kTol);
        EXPECT_NEAR(r.MB, c.MB, kTol);
        // The absolute value covers MB > MA: for the ellipse turned by 60 degrees this is sqrt(|1
        // - 4|).
        EXPECT_NEAR(r.focalDistance, std::sqrt(std::fabs(c.MA * c.MA - c.MB * c.MB)), kTol);
        EXPECT_NEAR(r.area, c.MA * c.MB * 3.1415926535, kTol);
        ExpectNear(r.centre, {c.cx, c.cy}, kTol);
        // fitCentre is the centre in axes turned by the fitted angle about the origin. Turning it
        // by +angle leads back to centre, and the two agree when the angle is 0.
        ExpectNear(r.fitCentre, Turned(-r.angle, c.cx, c.cy), kTol);
        const TCurveXY alongA = Turned(r.angle, c.MA, 0), alongB = Turned(r.angle, 0, c.MB);
        ExpectNear(r.axisEnds[0], {c.cx + alongA.X, c.cy + alongA.Y}, kTol);
        ExpectNear(r.axisEnds[1], {c.cx - alongA.X, c.cy - alongA.Y}, kTol);
        ExpectNear(r.axisEnds[2], {c.cx + alongB.X, c.cy + alongB.Y}, kTol);
        ExpectNear(r.axisEnds[3], {c.cx - alongB.X, c.cy - alongB.Y}, kTol);
        // The outline drawn from the fit frame starts at the first axis end and stays on the ellipse.
        const auto outline = EllipseOutline(r.MA, r.MB, r.angle, r.fitCentre.X, r.fitCentre.Y);
        ExpectNear(outline[0], r.axisEnds[0], kTol);
        for (const TCurveXY& p : outline) {
            // Uses the turn and semi-axes of the case, not those of the fit, so a wrong fit cannot
            // confirm itself.
            const TCurveXY q = Turned(-Rad(c.turn), p.X - c.cx, p.Y - c.cy);
            EXPECT_NEAR(q.X * q.X / (c.a * c.a) + q.Y * q.Y / (c.b * c.b), 1, 1e-8);
        }
    }
}

TEST(CurveFits, AnEllipseTurnedByFortyFiveDegreesIsNoCircle) {
    // Equal x² and y² terms, but a large cross term.
    std::vector<TCurveXY> points;
    // The equation of this ellipse is 5/8 x² + 5/8 y² - 3/4 xy = 1; a circle test that compared
    // the square terms alone would accept it.
    for (int i = 0; i < 12; ++i)
        points.push_back(Turned(Rad(45), 2 * std::cos(Rad(i * 30.0 + 7)), std::sin(Rad(i * 30.0 + 7))));
    const TEllipseFitResult r = FitEllipse(points);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.circleCase);
    // At 45 degrees either axis may be taken as the x' one, so the semi-axes are compared by size.
    EXPECT_NEAR(std::max(r.MA, r.MB), 2, kTol);
    EXPECT_NEAR(std::min(r.MA, r.MB), 1, kTol);
}

TEST(CurveFits, HyperbolaIsNoEllipse) {
    std::vector<TCurveXY> points;
    // Eight points exactly on x² - y² = 1 determine the conic well. The fit therefore reaches the
    // test of its type and reports NotEllipse.
    for (double t : {-1.0, -0.4, 0.3, 1.0})
        for (double side : {-1.0, 1.0})
            points.push_back({side * std::cosh(t), std::sinh(t)});
    const TEllipseFitResult r = FitEllipse(points);
    EXPECT_EQ(r.status, TFitStatus::NotEllipse);
    EXPECT_EQ(r.message, kFitFailedMessage);
    EXPECT_FALSE(r.hasFrame || r.hasAxes || r.hasArea);
}

} // namespace
