#pragma once
// Interpolating clamped cubic B-spline in chord-length parameters, kept apart from the element so
// the construction, the DXF import and the tests share one copy of it. Points are image records
// whose real X/Y hold the machine coordinates; knots are in the same unit (chord length).

#include "curvexy.h"

#include <vector>

class TImgPoint;

namespace bspline {

// The curve is always a cubic (order 4).
constexpr int kDegree = 3;
// A knot span this short counts as empty in the basis recursion.
constexpr double kZeroSpan = 1e-6;

enum class TInterpolationCheck {
    Ok,
    TooFewPoints,   // fewer than three points
    PointsTooClose, // two consecutive points at most kZeroSpan apart
    NotFinite,      // a coordinate or the chord length is not finite
};

// Whether the points can be interpolated: at least three, finite, and consecutive points more
// than kZeroSpan apart, so that no parameter span collapses and the system stays regular.
TInterpolationCheck CheckInterpolationPoints(const std::vector<TImgPoint>& Q);

// u[i] := length of the polyline Q[0] ... Q[i] on the real positions (not normalised).
void ChordLengthParameters(std::vector<double>& u, const std::vector<TImgPoint>& Q);

// p + 1 zeros, u[1] ... u[m - p + 1], p + 1 copies of u[m - 1]; empty for an empty u.
void BuildKnots(std::vector<double>& knots, const std::vector<double>& u, int p);

// The L + 3 basis function values at t (Cox-de Boor over the half-open spans, spans of at most
// kZeroSpan taken as empty). All zeros when t lies outside [U[0], U[last]), when U does not hold
// L + p + 4 non-decreasing knots, or when p < 0 or L + 3 < 1.
void BasisFunctions(int L, int p, double t, const std::vector<double>& U, std::vector<double>& N);

// Control points of the cubic through Q with zero end derivatives: P0 = P1 = Q[0],
// Pn = Pn+1 = Q[n-1], and the n - 2 inner points from the interpolation rows, a tridiagonal
// system solved in O(n) without pivoting (the collocation matrix is totally positive). Fills
// knots as BuildKnots does. False, with both lists empty, when p is not 3, the points fail
// CheckInterpolationPoints or the solution is not finite.
bool ComputeControlPoints(const std::vector<TImgPoint>& Q, std::vector<TImgPoint>& controls,
                          std::vector<double>& knots, int p);

// True when the spline can be sampled: p >= 1, at least one control point, finite control
// points, and exactly controls + p + 1 finite non-decreasing knots.
bool IsSampleable(const std::vector<TImgPoint>& controls, const std::vector<double>& knots, int p);

// The parameters the curve is defined over: [U_p, U_m] for m control points, the whole knot
// range of a clamped spline and the inner part of an unclamped one. The spline must be
// sampleable.
struct TRange {
    double Start = 0.0;
    double End = 0.0;
};
TRange ValidRange(const std::vector<TImgPoint>& controls, const std::vector<double>& knots, int p);

// The curve's position at t, the end of the valid range included (the origin outside the knot
// range); the spline must be sampleable.
TCurveXY CurvePoint(const std::vector<TImgPoint>& controls, const std::vector<double>& knots, int p,
                    double t);

// Appends max(smoothDegree, 1) + 1 samples at equal steps over the valid range, its start and
// its end included. Nothing for a spline that is not sampleable or whose range is empty.
void SampleCurve(const std::vector<TImgPoint>& controls, const std::vector<double>& knots, int p,
                 int smoothDegree, std::vector<TCurveXY>& samples);

} // namespace bspline
