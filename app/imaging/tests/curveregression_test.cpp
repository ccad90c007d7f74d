/*
 * Exercises a byte vector's growth, a least-squares polynomial fit and a matrix inverse, each on
 * inputs small enough to work out by hand. The expected capacities and sums are exact, the fitted
 * coefficients are not.
 */
#include "bw8vector.h"
#include "curveregression.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(BW8Vector, GrowsWith256ToSpare) {
    KzBW8Vector v(10); // the initial size is ignored
    EXPECT_EQ(v.GetSize(), 256u);
    EXPECT_EQ(v.Capacity(), 512u);
    for (std::uint32_t i = 0; i < v.GetSize(); ++i)
        ASSERT_EQ(v[i], 0);

    // Capacity was already 512, yet setting that very size grows it to 512 + 256 = 768; PushBack
    // below fills the last byte before it grows.
    v.SetSize(512);
    EXPECT_EQ(v.Capacity(), 768u);
    v.SetSize(512 - 1);
    v.PushBack(7);
    EXPECT_EQ(v.Capacity(), 768u);

    KzBW8Vector w;
    w.SetSize(512 - 1);
    w.PushBack(1); // the 512th fits
    EXPECT_EQ(w.Capacity(), 512u);
    w.PushBack(9); // the 513th grows it
    EXPECT_EQ(w.Capacity(), 769u);
    EXPECT_EQ(*w.At(512), 9);
    w.Clear();
    EXPECT_EQ(w.GetSize(), 0u);
    EXPECT_EQ(w.Capacity(), 769u);
}

TEST(CurveRegression, FitsPolynomials) {
    EXPECT_EQ(KzCurveRegression(0).order, 1);
    EXPECT_EQ(KzCurveRegression(-3).order, 1);

    KzCurveRegression parabola(2);
    const double xs[] = {0, 1, 2};
    const double ys[] = {0, 1, 4};
    double c[3];
    parabola.Fit(ys, xs, 3, c);
    EXPECT_NEAR(c[0], 0, 1e-12);
    EXPECT_NEAR(c[1], 0, 1e-12);
    EXPECT_NEAR(c[2], 1, 1e-12);
    // sums[k] adds up x to the power k: 0 + 1 + 2 = 3 for k = 1 and 0 + 1 + 16 = 17 for k = 4.
    EXPECT_EQ(parabola.sums[0], 3); // x = 0 counts 1 in S(0) only
    EXPECT_EQ(parabola.sums[1], 3);
    EXPECT_EQ(parabola.sums[4], 17);

    // Least squares through noisy points of 2 - 3x: the normal equations' solution.
    KzCurveRegression line(1);
    const double lx[] = {-1, 0, 1, 2};
    const double ly[] = {5.1, 1.9, -1.0, -4.1};
    double l[2];
    // By hand: the sums of x, x², y and xy are 2, 6, 1.9 and -14.3, so the slope is (4 * -14.3 - 2
    // * 1.9) / (4 * 6 - 2 * 2) = -3.05.
    line.Fit(ly, lx, 4, l);
    EXPECT_NEAR(l[1], -3.05, 1e-12);
    EXPECT_NEAR(l[0], 2.0, 1e-12);
}

TEST(KzMatrix, InverseWithoutPivoting) {
    KzMatrix m(3, 3);
    const double values[] = {4, 1, 2, 1, 5, 3, 2, 3, 6};
    for (int i = 0; i < 9; ++i)
        m.data[i] = values[i];
    const KzMatrix p = m * m.Inverse();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p(r, c), r == c ? 1.0 : 0.0, 1e-12);

    // A zero pivot gives a finite result, not a trap.
    KzMatrix singular(2, 2);
    singular(0, 1) = 1;
    singular(1, 0) = 1;
    const KzMatrix s = singular.Inverse();
    for (double v : s.data)
        EXPECT_TRUE(std::isfinite(v));

    KzMatrix copy(1, 1);
    copy = m;
    EXPECT_EQ(copy.rows, 3);
    EXPECT_EQ(copy(2, 1), 3);
    // The row table must point into the copy's own data; row 2 of three columns starts at element
    // 6.
    EXPECT_EQ(copy.rowPtr[2], copy.data.data() + 6);
}
