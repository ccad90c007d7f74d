#include "centredsolve.h"

#include <algorithm>
#include <cmath>

namespace curvefit {

namespace {

// A column of the scaled design matrix whose part independent of the earlier columns is below
// this fraction of the largest column carries no information: the points do not fix the model.
constexpr double kRankTolerance = 1e-10;

} // namespace

bool ScalePoints(std::span<const TCurveXY> points, TScaledPoints& out) {
    const double n = static_cast<double>(points.size());
    if (points.empty()) return false;
    double mx = 0.0, my = 0.0;
    for (const TCurveXY& p : points) {
        mx += p.X / n;
        my += p.Y / n;
    }
    double sum = 0.0;
    for (const TCurveXY& p : points)
        sum += ((p.X - mx) * (p.X - mx) + (p.Y - my) * (p.Y - my)) / n;
    const double scale = std::sqrt(sum);
    if (!std::isfinite(mx) || !std::isfinite(my) || !(scale > 0.0) || !std::isfinite(scale)) return false;
    out.centroid = {mx, my};
    out.scale = scale;
    out.points.clear();
    out.points.reserve(points.size());
    for (const TCurveXY& p : points)
        out.points.push_back({(p.X - mx) / scale, (p.Y - my) / scale});
    return true;
}

// Least-squares solution c of M c = (1, ..., 1). Householder QR on M itself rather than
// Matrix::Inverse of the normal equations: those square the condition number, and Inverse's
// absolute 1e-8 pivot threshold would refuse well-posed sets such as shallow arcs. False when a
// column depends on the others (fewer points than unknowns, collinear points) or the solution
// is not finite.
bool SolveForOnes(Matrix m, std::vector<double>& c) {
    const int n = m.rows, k = m.cols;
    std::vector<double> rhs(n, 1.0);
    double largest = 0.0;
    for (int j = 0; j < k; ++j) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += m(i, j) * m(i, j);
        largest = std::max(largest, std::sqrt(sum));
    }
    if (!(largest > 0.0) || !std::isfinite(largest)) return false;
    std::vector<double> v(n);
    for (int j = 0; j < k; ++j) {
        double sum = 0.0;
        for (int i = j; i < n; ++i)
            sum += m(i, j) * m(i, j);
        const double norm = std::sqrt(sum);
        if (!(norm > kRankTolerance * largest)) return false;
        // Reflect column j onto alpha * e_j; v is the reflection's normal.
        const double alpha = m(j, j) > 0.0 ? -norm : norm;
        double vv = 0.0;
        for (int i = j; i < n; ++i) {
            v[i] = m(i, j) - (i == j ? alpha : 0.0);
            vv += v[i] * v[i];
        }
        m(j, j) = alpha;
        for (int i = j + 1; i < n; ++i)
            m(i, j) = 0.0;
        auto reflect = [&](auto&& at) {
            double dot = 0.0;
            for (int i = j; i < n; ++i)
                dot += v[i] * at(i);
            const double f = 2.0 * dot / vv;
            for (int i = j; i < n; ++i)
                at(i) -= f * v[i];
        };
        for (int l = j + 1; l < k; ++l)
            reflect([&](int i) -> double& { return m(i, l); });
        reflect([&](int i) -> double& { return rhs[i]; });
    }
    c.assign(k, 0.0);
    for (int j = k - 1; j >= 0; --j) {
        double s = rhs[j];
        for (int l = j + 1; l < k; ++l)
            s -= m(j, l) * c[l];
        c[j] = s / m(j, j);
        if (!std::isfinite(c[j])) return false;
    }
    return true;
}

// The circle a(x^2 + y^2) + bx + cy = 1 relative to the centroid: centre (machine frame) and
// s = 1/a + cx^2 + cy^2 in squared input units, all finite. False when a = 0 or the points fix
// no circle. Centred, the fitted values sum to a * sum(x^2 + y^2) = |fitted|^2 > 0, so a and s
// always come out positive; the callers' tests of s stay as guards.
bool SolveCircle(std::span<const TCurveXY> points, TCircleSolution& out) {
    TScaledPoints sp;
    if (!ScalePoints(points, sp)) return false;
    const int n = static_cast<int>(sp.points.size());
    Matrix m(n, 3);
    for (int i = 0; i < n; ++i) {
        const TCurveXY& p = sp.points[i];
        m(i, 0) = p.X * p.X + p.Y * p.Y;
        m(i, 1) = p.X;
        m(i, 2) = p.Y;
    }
    std::vector<double> c;
    if (!SolveForOnes(m, c) || c[0] == 0.0) return false;
    // Back to centred units: a = a'/k^2, b = b'/k, c = c'/k, so the centre scales by k and s by k^2.
    const double k = sp.scale;
    const double cx = -c[1] / (2.0 * c[0]), cy = -c[2] / (2.0 * c[0]);
    const double s = (1.0 / c[0] + cx * cx + cy * cy) * k * k;
    out.centre = {sp.centroid.X + cx * k, sp.centroid.Y + cy * k};
    out.s = s;
    return std::isfinite(out.centre.X) && std::isfinite(out.centre.Y) && std::isfinite(s);
}

// The result as a fit that ended there.
bool SolveConic(std::span<const TCurveXY> points, TConicSolution& out) {
    TScaledPoints sp;
    if (!ScalePoints(points, sp)) return false;
    const int n = static_cast<int>(sp.points.size());
    Matrix m(n, 5);
    for (int i = 0; i < n; ++i) {
        const TCurveXY& p = sp.points[i];
        m(i, 0) = p.X * p.X;
        m(i, 1) = p.X * p.Y;
        m(i, 2) = p.Y * p.Y;
        m(i, 3) = p.X;
        m(i, 4) = p.Y;
    }
    std::vector<double> q;
    if (!SolveForOnes(m, q)) return false;
    // Back to centred units: the quadratic terms scale by 1/k^2, the linear ones by 1/k.
    const double k = sp.scale;
    out = {sp.centroid, q[0] / (k * k), q[1] / (k * k), q[2] / (k * k), q[3] / k, q[4] / k};
    return true;
}

std::optional<TCircleXY> FitCircleXY(std::span<const TCurveXY> points) {
    TCircleSolution solution;
    if (!SolveCircle(points, solution) || !(solution.s > 0)) return std::nullopt;
    return TCircleXY{solution.centre, std::sqrt(solution.s)};
}

} // namespace curvefit
