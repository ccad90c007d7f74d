#include "bsplinemath.h"

#include "imagerecords.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bspline {

namespace {

// Basis values at t of the only entries that can be non-zero: W[j] holds N_(first + j) for
// j = 0 ... p. Replays the full recursion (same expressions, same order, the entries past
// K - k - 1 kept from the level below), so the values equal the full list's to the last bit.
// Returns first (which may be negative for unclamped knots; such entries are zero), or
// kNoSpan when t lies in no half-open span. U must hold K + 1 non-decreasing knots.
// fromLeft takes the span that ends at t (t in (U_s, U_s+1]) instead of the one that starts
// there: the curve's value at the end of its range, which no half-open span holds.
constexpr int kNoSpan = -1000000;

int LocalBasis(int p, double t, const std::vector<double>& U, int K, std::vector<double>& W,
               bool fromLeft = false) {
    if (fromLeft ? !(t > U[0]) || !(t <= U[K]) : !(t >= U[0]) || !(t < U[K])) return kNoSpan;
    const auto end = U.begin() + K + 1;
    const auto bound = fromLeft ? std::lower_bound(U.begin(), end, t) : std::upper_bound(U.begin(), end, t);
    const int s = static_cast<int>(bound - U.begin()) - 1;
    const int first = s - p;
    W.assign(static_cast<std::size_t>(p) + 2, 0.0);
    W[static_cast<std::size_t>(p)] = 1.0;
    for (int k = 1; k <= p; ++k) {
        const int lo = std::max(0, s - k);
        const int hi = std::min(s, K - k - 1);
        for (int i = lo; i <= hi; ++i) {
            const double a = U[i], b = U[i + 1], c = U[i + k], d = U[i + k + 1];
            const double Ni = W[static_cast<std::size_t>(i - first)];
            const double Ni1 = W[static_cast<std::size_t>(i + 1 - first)];
            const bool left = std::fabs(c - a) <= kZeroSpan;
            const bool right = std::fabs(d - b) <= kZeroSpan;
            double value = 0.0;
            if (left && right)
                value = 0.0;
            else if (left)
                value = (d - t) * Ni1 / (d - b);
            else if (right)
                value = (t - a) * Ni / (c - a);
            else
                value = (t - a) * Ni / (c - a) + (d - t) * Ni1 / (d - b);
            W[static_cast<std::size_t>(i - first)] = value;
        }
    }
    W.pop_back();
    return first;
}

bool FiniteNonDecreasing(const std::vector<double>& U) {
    for (std::size_t i = 0; i < U.size(); ++i) {
        if (!std::isfinite(U[i])) return false;
        if (i > 0 && U[i] < U[i - 1]) return false;
    }
    return true;
}

} // namespace

void ChordLengthParameters(std::vector<double>& u, const std::vector<TImgPoint>& Q) {
    u.clear();
    if (Q.empty()) return;
    u.reserve(Q.size());
    double s = 0.0;
    const TImgPoint* previous = &Q[0];
    for (const TImgPoint& q : Q) {
        const double dx = q.RealX - previous->RealX;
        const double dy = q.RealY - previous->RealY;
        s += std::sqrt(dx * dx + dy * dy);
        u.push_back(s);
        previous = &q;
    }
}

void BuildKnots(std::vector<double>& knots, const std::vector<double>& u, int p) {
    knots.clear();
    if (u.empty() || p < 0) return;
    const int m = static_cast<int>(u.size());
    knots.assign(static_cast<std::size_t>(p) + 1, 0.0);
    for (int i = 1; i <= std::min(m - p + 1, m - 1); ++i)
        knots.push_back(u[static_cast<std::size_t>(i)]);
    knots.insert(knots.end(), static_cast<std::size_t>(p) + 1, u.back());
}

void BasisFunctions(int L, int p, double t, const std::vector<double>& U, std::vector<double>& N) {
    N.assign(static_cast<std::size_t>(std::max(L + 3, 0)), 0.0);
    const long long K = static_cast<long long>(L) + p + 3;
    if (p < 0 || L + 3 < 1 || static_cast<long long>(U.size()) != K + 1 || !FiniteNonDecreasing(U)) return;
    std::vector<double> W;
    const int first = LocalBasis(p, t, U, static_cast<int>(K), W);
    if (first == kNoSpan) return;
    for (int j = 0; j <= p; ++j) {
        const int i = first + j;
        if (i >= 0 && i <= L + 2) N[static_cast<std::size_t>(i)] = W[static_cast<std::size_t>(j)];
    }
}

TInterpolationCheck CheckInterpolationPoints(const std::vector<TImgPoint>& Q) {
    if (Q.size() < 3) return TInterpolationCheck::TooFewPoints;
    if (!std::ranges::all_of(Q, &TImgPoint::HasFiniteReal)) return TInterpolationCheck::NotFinite;
    std::vector<double> u;
    ChordLengthParameters(u, Q);
    if (!std::isfinite(u.back())) return TInterpolationCheck::NotFinite;
    // The spans the basis sees, so what passes here never meets an empty span there.
    for (std::size_t i = 1; i < u.size(); ++i)
        if (!(u[i] - u[i - 1] > kZeroSpan)) return TInterpolationCheck::PointsTooClose;
    return TInterpolationCheck::Ok;
}

bool ComputeControlPoints(const std::vector<TImgPoint>& Q, std::vector<TImgPoint>& controls,
                          std::vector<double>& knots, int p) {
    controls.clear();
    knots.clear();
    const auto fail = [&] {
        controls.clear();
        knots.clear();
        return false;
    };
    if (p != kDegree || CheckInterpolationPoints(Q) != TInterpolationCheck::Ok) return false;

    const int n = static_cast<int>(Q.size());
    std::vector<double> u;
    ChordLengthParameters(u, Q);
    BuildKnots(knots, u, p);
    const int K = n + p + 2;

    // Row i (1 ... n - 2) holds N_i, N_i+1, N_i+2 at u[i]; the unknowns are P2 ... Pn-1 with
    // P1 = Q[0] and Pn = Q[n-1] moved to the right-hand side. Forward sweep of the Thomas
    // algorithm, x and y together.
    const int M = n - 2;
    std::vector<double> upper(static_cast<std::size_t>(M)), x(static_cast<std::size_t>(M)),
        y(static_cast<std::size_t>(M));
    std::vector<double> W;
    double previousUpper = 0.0, previousX = 0.0, previousY = 0.0;
    for (int r = 0; r < M; ++r) {
        const int i = r + 1;
        if (LocalBasis(p, u[static_cast<std::size_t>(i)], knots, K, W) != i || W[3] != 0.0) return fail();
        double a = W[0];
        const double b = W[1];
        double c = W[2];
        double rx = Q[static_cast<std::size_t>(i)].RealX;
        double ry = Q[static_cast<std::size_t>(i)].RealY;
        if (r == 0) {
            rx -= a * Q.front().RealX;
            ry -= a * Q.front().RealY;
            a = 0.0;
        }
        if (r == M - 1) {
            rx -= c * Q.back().RealX;
            ry -= c * Q.back().RealY;
            c = 0.0;
        }
        const double pivot = b - a * previousUpper;
        if (!(pivot > 0.0) || !std::isfinite(pivot)) return fail();
        previousUpper = upper[static_cast<std::size_t>(r)] = c / pivot;
        previousX = x[static_cast<std::size_t>(r)] = (rx - a * previousX) / pivot;
        previousY = y[static_cast<std::size_t>(r)] = (ry - a * previousY) / pivot;
    }
    for (int r = M - 2; r >= 0; --r) {
        const auto k = static_cast<std::size_t>(r);
        x[k] -= upper[k] * x[k + 1];
        y[k] -= upper[k] * y[k + 1];
    }

    controls.reserve(static_cast<std::size_t>(n) + 2);
    const auto append = [&](double px, double py) {
        TImgPoint point;
        point.RealX = px;
        point.RealY = py;
        controls.push_back(point);
    };
    append(Q.front().RealX, Q.front().RealY);
    append(Q.front().RealX, Q.front().RealY);
    for (int r = 0; r < M; ++r)
        append(x[static_cast<std::size_t>(r)], y[static_cast<std::size_t>(r)]);
    append(Q.back().RealX, Q.back().RealY);
    append(Q.back().RealX, Q.back().RealY);
    if (!std::ranges::all_of(controls, &TImgPoint::HasFiniteReal)) return fail();
    return true;
}

bool IsSampleable(const std::vector<TImgPoint>& controls, const std::vector<double>& knots, int p) {
    if (p < 1 || controls.empty()) return false;
    if (knots.size() != controls.size() + static_cast<std::size_t>(p) + 1) return false;
    return FiniteNonDecreasing(knots) && std::ranges::all_of(controls, &TImgPoint::HasFiniteReal);
}

TRange ValidRange(const std::vector<TImgPoint>& controls, const std::vector<double>& knots, int p) {
    return {knots[static_cast<std::size_t>(p)], knots[controls.size()]};
}

TCurveXY CurvePoint(const std::vector<TImgPoint>& controls, const std::vector<double>& knots, int p,
                    double t) {
    TCurveXY point;
    std::vector<double> W;
    const int m = static_cast<int>(controls.size());
    // The range's end belongs to the span before it.
    const bool atEnd = t == knots[static_cast<std::size_t>(m)];
    const int first = LocalBasis(p, t, knots, m + p, W, atEnd);
    if (first == kNoSpan) return point;
    for (int j = 0; j <= p; ++j) {
        const int i = first + j;
        if (i < 0 || i >= m) continue;
        point.X += W[static_cast<std::size_t>(j)] * controls[static_cast<std::size_t>(i)].RealX;
        point.Y += W[static_cast<std::size_t>(j)] * controls[static_cast<std::size_t>(i)].RealY;
    }
    return point;
}

void SampleCurve(const std::vector<TImgPoint>& controls, const std::vector<double>& knots, int p,
                 int smoothDegree, std::vector<TCurveXY>& samples) {
    if (!IsSampleable(controls, knots, p)) return;
    const auto [start, end] = ValidRange(controls, knots, p);
    if (!(end > start)) return;
    const int steps = std::max(smoothDegree, 1);
    // Each parameter from its own index, so the last one is the end itself.
    for (int k = 0; k <= steps; ++k) {
        const double t = k == steps ? end : start + (end - start) * k / steps;
        const TCurveXY point = CurvePoint(controls, knots, p, t);
        if (std::isfinite(point.X) && std::isfinite(point.Y)) samples.push_back(point);
    }
}

} // namespace bspline
