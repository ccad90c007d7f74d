/*
 * Checks the spline arithmetic on plain vectors, without TBSpline or any drawing.
 * ComputeControlPoints checks the points, spaces them by chord length and fills the control points
 * and knots; CurvePoint and SampleCurve then evaluate the curve from those two through the basis
 * functions. A refused input leaves both outputs empty, while sampling adds to the list it is
 * given, so tests clear that list between runs. The cases go from hand-worked curves to long
 * paths, malformed knots and a spline that is not clamped.
 */
#include "bsplinemath.h"
#include "imagerecords.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using namespace bspline;

// Sets the real coordinates only; the other fields keep their defaults.
std::vector<TImgPoint> Points(const std::vector<std::pair<double, double>>& xy) {
    std::vector<TImgPoint> points;
    for (const auto& [x, y] : xy) {
        TImgPoint point;
        point.RealX = x;
        point.RealY = y;
        points.push_back(point);
    }
    return points;
}

void ExpectControls(const std::vector<TImgPoint>& controls,
                    const std::vector<std::pair<double, double>>& xy) {
    // A failed ASSERT returns from this helper only, not from the calling test, but it does stop
    // the loop from indexing past the end of controls.
    ASSERT_EQ(controls.size(), xy.size());
    for (std::size_t i = 0; i < xy.size(); ++i) {
        EXPECT_NEAR(controls[i].RealX, xy[i].first, 1e-12) << i;
        EXPECT_NEAR(controls[i].RealY, xy[i].second, 1e-12) << i;
        EXPECT_EQ(controls[i].Name, "Point");
        EXPECT_EQ(controls[i].PixelX, 0.0);
        EXPECT_EQ(controls[i].PixelY, 0.0);
    }
}

TEST(BSplineMath, ArchThroughThreePoints) {
    const double r2 = std::sqrt(2.0);
    const auto Q = Points({{0, 0}, {1, 1}, {2, 0}});
    std::vector<double> u;
    ChordLengthParameters(u, Q);
    ASSERT_EQ(u.size(), 3u);
    EXPECT_EQ(u[0], 0.0);
    EXPECT_DOUBLE_EQ(u[1], r2);
    EXPECT_DOUBLE_EQ(u[2], 2 * r2);

    std::vector<TImgPoint> controls;
    std::vector<double> knots;
    ASSERT_TRUE(ComputeControlPoints(Q, controls, knots, 3));
    const std::vector<double> expectedKnots{0, 0, 0, 0, r2, 2 * r2, 2 * r2, 2 * r2, 2 * r2};
    ASSERT_EQ(knots.size(), expectedKnots.size());
    for (std::size_t i = 0; i < knots.size(); ++i)
        EXPECT_DOUBLE_EQ(knots[i], expectedKnots[i]) << i;

    std::vector<double> N;
    BasisFunctions(2, 3, u[1], knots, N);
    // The cubic weights at the only interior knot. They sum to 1 and, applied to the controls
    // below, give x = 0 + 0.5 * 1 + 0.25 * 2 = 1 and y = 0.5 * 2 = 1, the middle input point.
    const std::vector<double> expectedBasis{0, 0.25, 0.5, 0.25, 0};
    ASSERT_EQ(N.size(), expectedBasis.size());
    for (std::size_t i = 0; i < N.size(); ++i)
        EXPECT_NEAR(N[i], expectedBasis[i], 1e-15) << i;

    ExpectControls(controls, {{0, 0}, {0, 0}, {1, 2}, {2, 0}, {2, 0}});
    const TCurveXY top = CurvePoint(controls, knots, 3, r2);
    EXPECT_NEAR(top.X, 1.0, 1e-12);
    EXPECT_NEAR(top.Y, 1.0, 1e-12);

    std::vector<TCurveXY> samples;
    SampleCurve(controls, knots, 3, 100, samples);
    // From the first point to the last, both ends sampled.
    ASSERT_EQ(samples.size(), 101u);
    EXPECT_EQ(samples.front().X, 0.0);
    EXPECT_EQ(samples.front().Y, 0.0);
    // One step short of the end the curve is already within about 0.0013 of it, because the
    // derivative vanishes there. Even steps of the parameter are therefore not even steps along
    // the curve.
    EXPECT_NEAR(samples[99].X, 1.9994, 1e-4);
    EXPECT_NEAR(samples[99].Y, 0.0012, 1e-4);
    EXPECT_NEAR(samples.back().X, 2.0, 1e-15);
    EXPECT_NEAR(samples.back().Y, 0.0, 1e-15);
}

TEST(BSplineMath, StraightLineBunchesSamplesAtTheEnds) {
    const auto Q = Points({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    std::vector<TImgPoint> controls;
    std::vector<double> knots;
    ASSERT_TRUE(ComputeControlPoints(Q, controls, knots, 3));
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 0, 10, 20, 30, 30, 30, 30}));
    ExpectControls(controls, {{0, 0}, {0, 0}, {12, 0}, {18, 0}, {30, 0}, {30, 0}});

    std::vector<TCurveXY> samples;
    SampleCurve(controls, knots, 3, 10, samples);
    const double expectedX[] = {0, 1.404, 4.752, 8.748, 12.192, 15, 17.808, 21.252, 25.248, 28.596, 30};
    ASSERT_EQ(samples.size(), std::size(expectedX));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_NEAR(samples[i].X, expectedX[i], 1e-9) << i;
        EXPECT_EQ(samples[i].Y, 0.0) << i;
    }
}

// Points along a wavy path with chords from a few micrometres to tens of millimetres, away from
// the table origin: the spline must pass through every one of them.
std::vector<TImgPoint> WavyPath(int n) {
    std::vector<std::pair<double, double>> xy;
    double x = 250.0, y = -180.0;
    // A fixed seed and unsigned arithmetic, which wraps without undefined behaviour, make the path
    // the same on each run.
    unsigned state = 12345u;
    for (int i = 0; i < n; ++i) {
        xy.emplace_back(x, y);
        state = state * 1103515245u + 12345u;
        // Dropping the low 8 bits leaves 24, so r lies in [0, 1).
        const double r = (state >> 8) / double(1u << 24);
        // The short chord of 3e-6 stays above the distance at which points are refused, so the
        // path remains valid. It first appears after point 13, so the inputs of 3, 4 and 5 points
        // have none and the one of 30 points has one. The other chords run from 0.01 to just under
        // 20.01.
        const double chord = i % 97 == 13 ? 3e-6 : 0.01 + 20.0 * r * r;
        const double heading = std::sin(i * 0.37) * 2.5 + r;
        x += chord * std::cos(heading);
        y += chord * std::sin(heading);
    }
    return Points(xy);
}

TEST(BSplineMath, InterpolatesEveryPointForLongInputs) {
    for (int n : {3, 4, 5, 30, 50, 200, 5000}) {
        const auto Q = WavyPath(n);
        std::vector<TImgPoint> controls;
        std::vector<double> knots;
        ASSERT_TRUE(ComputeControlPoints(Q, controls, knots, 3)) << n;
        // Two extra control points come from doubling the ends. The knots number four more than
        // the controls, as a cubic needs: 5 points give 7 controls and 11 knots.
        ASSERT_EQ(controls.size(), static_cast<std::size_t>(n) + 2);
        ASSERT_EQ(knots.size(), static_cast<std::size_t>(n) + 6);
        std::vector<double> u;
        ChordLengthParameters(u, Q);
        double worst = 0.0;
        // The last point is left out because the basis is zero at the last knot; the control
        // points checked below cover that end.
        for (int i = 0; i + 1 < n; ++i) {
            const TCurveXY point = CurvePoint(controls, knots, 3, u[i]);
            worst = std::max(worst, std::hypot(point.X - Q[i].RealX, point.Y - Q[i].RealY));
        }
        EXPECT_LE(worst, 1e-9) << n;
        // Clamped ends: the curve starts and ends on the end points with zero derivative.
        EXPECT_EQ(controls[0].RealX, Q.front().RealX);
        EXPECT_EQ(controls[1].RealY, Q.front().RealY);
        EXPECT_EQ(controls[n].RealX, Q.back().RealX);
        EXPECT_EQ(controls[n + 1].RealY, Q.back().RealY);
    }
}

TEST(BSplineMath, RefusesPointsItCannotInterpolate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<std::pair<double, double>> xy;
        TInterpolationCheck check;
    };
    // Exactly 1e-6 is refused, so the limit itself counts as too close. In the last case both
    // coordinates are finite, but their difference of 2e308 overflows a double to infinity, hence
    // NotFinite.
    const Case cases[] = {
        {{}, TInterpolationCheck::TooFewPoints},
        {{{0, 0}, {1, 1}}, TInterpolationCheck::TooFewPoints},
        {{{0, 0}, {1, 1}, {1, 1}}, TInterpolationCheck::PointsTooClose},
        {{{0, 0}, {5e-7, 0}, {1, 1}}, TInterpolationCheck::PointsTooClose},
        {{{0, 0}, {1e-6, 0}, {1, 1}}, TInterpolationCheck::PointsTooClose}, // at the limit
        {{{0, 0}, {2e-6, 0}, {1, 1}}, TInterpolationCheck::Ok},
        {{{0, 0}, {1, 1}, {0, 0}}, TInterpolationCheck::Ok}, // only consecutive points count
        {{{0, 0}, {nan, 1}, {2, 0}}, TInterpolationCheck::NotFinite},
        {{{-1e308, 0}, {1e308, 0}, {0, 1}}, TInterpolationCheck::NotFinite},
    };
    for (const auto& c : cases) {
        const auto Q = Points(c.xy);
        EXPECT_EQ(CheckInterpolationPoints(Q), c.check) << c.xy.size();
        // The outputs start with contents so that a refusal has to clear them, not merely leave
        // them alone.
        std::vector<TImgPoint> controls(2);
        std::vector<double> knots{1, 2};
        EXPECT_EQ(ComputeControlPoints(Q, controls, knots, 3), c.check == TInterpolationCheck::Ok);
        if (c.check != TInterpolationCheck::Ok) {
            EXPECT_TRUE(controls.empty());
            EXPECT_TRUE(knots.empty());
        }
    }
    std::vector<TImgPoint> controls;
    std::vector<double> knots;
    // These points pass with degree 3, so the refusal comes from the degree of 2 alone.
    EXPECT_FALSE(ComputeControlPoints(Points({{0, 0}, {1, 1}, {2, 0}}), controls, knots, 2));
}

TEST(BSplineMath, BasisIsHalfOpenAndSumsToOne) {
    // For L = 3 and p = 3 the vector needs L + 2p + 1 = 10 knots and yields L + p = 6 weights.
    const std::vector<double> U{0, 0, 0, 0, 10, 20, 30, 30, 30, 30};
    std::vector<double> N;
    // 10.0 is itself a knot and must count in one span only; if both neighbours claimed it, the
    // sum would exceed 1.
    for (double t : {0.0, 0.5, 9.999, 10.0, 15.0, 29.9}) {
        BasisFunctions(3, 3, t, U, N);
        ASSERT_EQ(N.size(), 6u);
        double sum = 0;
        for (double v : N) {
            EXPECT_GE(v, 0.0);
            sum += v;
        }
        EXPECT_NEAR(sum, 1.0, 1e-15) << t;
    }
    BasisFunctions(3, 3, 0.0, U, N);
    EXPECT_EQ(N[0], 1.0);
    // Each span includes its left knot and excludes its right one, so the last knot, 30, belongs
    // to none and gives zeros just like values outside the range. NaN ends the same way.
    for (double t : {30.0, 31.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        BasisFunctions(3, 3, t, U, N);
        EXPECT_EQ(N, std::vector<double>(6, 0.0)) << t;
    }
    // Knots that do not fit L and p, or run backwards, give no basis rather than a wrong one.
    BasisFunctions(4, 3, 5.0, U, N);
    // L = 4 would need 11 knots and there are 10. The result still gets its full size of 4 + 3 =
    // 7, so a caller can index it after a refusal.
    EXPECT_EQ(N, std::vector<double>(7, 0.0));
    BasisFunctions(3, 3, 5.0, {0, 0, 0, 0, 20, 10, 30, 30, 30, 30}, N);
    EXPECT_EQ(N, std::vector<double>(6, 0.0));
}

TEST(BSplineMath, SamplingAppendsAndRefusesMalformedSplines) {
    const auto Q = Points({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    std::vector<TImgPoint> controls;
    std::vector<double> knots;
    ASSERT_TRUE(ComputeControlPoints(Q, controls, knots, 3));

    std::vector<TCurveXY> samples;
    SampleCurve(controls, knots, 3, 10, samples);
    SampleCurve(controls, knots, 3, 10, samples);
    // Ten steps give 11 samples, and the second call adds its own 11 behind the first.
    EXPECT_EQ(samples.size(), 22u);

    // A smooth degree below 1 steps over the whole range at once: the two end points.
    for (int degree : {1, 0, -5}) {
        samples.clear();
        SampleCurve(controls, knots, 3, degree, samples);
        ASSERT_EQ(samples.size(), 2u) << degree;
        EXPECT_EQ(samples[0].X, 0.0);
        EXPECT_EQ(samples[1].X, 30.0);
    }

    // A knot vector that does not start at 0 (as imported splines may have) samples the same curve.
    std::vector<double> shifted = knots;
    // Moving all knots by the same amount leaves the basis unchanged only if sampling starts at
    // the first valid knot, here 100, and not at 0.
    for (double& knot : shifted)
        knot += 100.0;
    std::vector<TCurveXY> plain, moved;
    SampleCurve(controls, knots, 3, 10, plain);
    SampleCurve(controls, shifted, 3, 10, moved);
    ASSERT_EQ(moved.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(moved[i].X, plain[i].X, 1e-9) << i;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<TImgPoint> badControl = controls;
    badControl[2].RealY = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> badKnots{
        {},
        {0, 0, 0, 0, 10, 20, 30, 30, 30},         // one short
        {0, 0, 0, 0, 10, 20, 30, 30, 30, 30, 30}, // one over
        {0, 0, 0, 0, 20, 10, 30, 30, 30, 30},     // decreasing
        {0, 0, 0, 0, nan, 20, 30, 30, 30, 30},
    };
    for (const auto& bad : badKnots) {
        samples.clear();
        SampleCurve(controls, bad, 3, 10, samples);
        EXPECT_TRUE(samples.empty()) << bad.size();
    }
    samples.clear();
    SampleCurve(badControl, knots, 3, 10, samples);
    // Four knots do match zero control points at degree 3, 0 + 3 + 1, so the count alone does not
    // rule this case out. As sampling appends, the one check below covers both calls.
    SampleCurve({}, {0, 0, 0, 0}, 3, 10, samples);
    EXPECT_TRUE(samples.empty());
}

// A uniform (unclamped) cubic is defined over [U_3, U_m] only: it starts at (P0 + 4 P1 + P2) / 6
// and ends at (P(m-3) + 4 P(m-2) + P(m-1)) / 6, never at the control net's ends or the origin.
TEST(BSplineMath, UnclampedSplinesAreSampledOverTheirValidRange) {
    const auto controls = Points({{100, 50}, {110, 60}, {120, 40}, {130, 70}, {140, 50}, {150, 55}});
    const std::vector<double> knots{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Gives the curve at knot 3 + i, where the uniform cubic weights are 1/6, 4/6 and 1/6. For i =
    // 0, x = (100 + 440 + 120) / 6 = 110 and y = (50 + 240 + 40) / 6 = 55. The largest i used is
    // 3, which reads the last control point, index 5.
    const auto third = [&](int i) {
        const auto& a = controls[i];
        const auto& b = controls[i + 1];
        const auto& c = controls[i + 2];
        return std::pair{(a.RealX + 4 * b.RealX + c.RealX) / 6, (a.RealY + 4 * b.RealY + c.RealY) / 6};
    };
    const TRange range = ValidRange(controls, knots, 3);
    EXPECT_EQ(range.Start, 3.0);
    EXPECT_EQ(range.End, 6.0);
    std::vector<TCurveXY> samples;
    // Thirty steps over the range 3 to 6 are 0.1 each, so samples 0, 10, 20 and 30 fall on knots
    // 3, 4, 5 and 6, where the closed form above applies.
    SampleCurve(controls, knots, 3, 30, samples);
    ASSERT_EQ(samples.size(), 31u);
    for (const auto& [sample, expected] :
         {std::pair{samples.front(), third(0)}, std::pair{samples[10], third(1)},
          std::pair{samples[20], third(2)}, std::pair{samples.back(), third(3)}}) {
        EXPECT_NEAR(sample.X, expected.first, 1e-12);
        EXPECT_NEAR(sample.Y, expected.second, 1e-12);
    }
}

} // namespace
