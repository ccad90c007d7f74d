/*
 * Fits a polynomial by collecting power sums of the points, arranging them as normal equations and
 * multiplying the inverse matrix by the right-hand side. Each matrix keeps its elements in one
 * block and reaches them through a table of row addresses, which must be rebuilt whenever the
 * block changes. The sums and matrices are members reused by every fit, so one object can serve
 * only one fit at a time.
 */
#include "curveregression.h"

#include <algorithm>
#include <cmath>

KzMatrix::KzMatrix(int r, int c)
    : rows(r), cols(c), data(static_cast<std::size_t>(std::max(r, 0)) * std::max(c, 0), 0.0) {
    BuildRowTable();
}

// A memberwise copy would leave the row table pointing into the other matrix's elements. Declaring
// the copy operations also means there is no implicit move, so a moved matrix is copied.
KzMatrix::KzMatrix(const KzMatrix& other) : rows(other.rows), cols(other.cols), data(other.data) {
    BuildRowTable();
}

KzMatrix& KzMatrix::operator=(const KzMatrix& other) {
    if (this != &other) {
        rows = other.rows;
        cols = other.cols;
        data = other.data;
        BuildRowTable();
    }
    return *this;
}

void KzMatrix::BuildRowTable() {
    rowPtr.resize(static_cast<std::size_t>(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r)
        rowPtr[r] = data.data() + static_cast<std::size_t>(r) * cols;
}

// The right matrix needs at least cols rows. The sums can start at once because a new matrix is
// all zero.
KzMatrix KzMatrix::operator*(const KzMatrix& right) const {
    KzMatrix product(rows, right.cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < right.cols; ++c)
            for (int k = 0; k < cols; ++k)
                product(r, c) += (*this)(r, k) * right(k, c);
    return product;
}

// Clears column i in every other row and applies the same steps to an identity matrix; the
// division by the pivots waits until the end. {2, 1; 1, 3} becomes diagonal {2, 2.5} beside {1.2,
// -0.4; -0.5, 1}, which divides to {0.6, -0.2; -0.2, 0.4}.
KzMatrix KzMatrix::Inverse() const {
    KzMatrix a(*this);
    KzMatrix b(rows, cols);
    b.Identity();
    for (int i = 0; i < rows; ++i) {
        const double pivot = a(i, i);
        if (pivot == 0.0) continue;
        for (int j = 0; j < rows; ++j) {
            if (j == i) continue;
            const double f = -a(j, i) / pivot;
            for (int c = 0; c < cols; ++c) {
                a(j, c) += f * a(i, c);
                b(j, c) += f * b(i, c);
            }
        }
    }
    for (int i = 0; i < rows; ++i) {
        const double pivot = a(i, i);
        if (pivot == 0.0) continue;
        for (int c = 0; c < cols; ++c)
            b(i, c) /= pivot;
    }
    return b;
}

void KzMatrix::Zero() {
    std::fill(data.begin(), data.end(), 0.0);
}

void KzMatrix::Identity() {
    for (int i = 0; i < rows && i < cols; ++i)
        (*this)(i, i) = 1.0;
}

// The order member is declared first, so the sizes after it use the clamped value. The highest
// exponent needed is 2 * order.
KzCurveRegression::KzCurveRegression(int n)
    : order(std::max(n, 1)), sums(static_cast<std::size_t>(2 * order + 1)), normal(order + 1, order + 1),
      rhs(order + 1, 1), coefficients(order + 1, 1) {}

// The points (0, 1), (1, 3), (2, 5) at order 1 give sums {3, 3, 5} and right-hand side {9, 13},
// hence coefficients 1 and 2. Without points all coefficients come out 0.
void KzCurveRegression::Fit(const double* yValues, const double* xValues, int pointCount, double* out) {
    ys = yValues;
    xs = xValues;
    count = pointCount;
    // x^0 counts as 1, also for x = 0; x^1 is x itself, as pow gives it.
    const auto power = [](double x, int k) { return k == 0 ? 1.0 : k == 1 ? x : std::pow(x, k); };
    // Each power of a point is taken once and serves both its power sum and its right-hand side;
    // every sum still runs over the points in order.
    std::fill(sums.begin(), sums.end(), 0.0);
    for (int r = 0; r <= order; ++r)
        rhs(r, 0) = 0.0;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k <= 2 * order; ++k) {
            const double p = power(xs[i], k);
            sums[k] += p;
            if (k <= order) rhs(k, 0) += p * ys[i];
        }
    }
    for (int r = 0; r <= order; ++r)
        for (int c = 0; c <= order; ++c)
            normal(r, c) = sums[r + c];
    coefficients = normal.Inverse() * rhs;
    for (int r = 0; r <= order; ++r)
        out[r] = coefficients(r, 0);
    ys = nullptr;
    xs = nullptr;
}
