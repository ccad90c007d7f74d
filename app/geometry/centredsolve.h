#pragma once
// The least-squares core every algebraic fit of the program shares, the element model's and the
// image engine's: points are moved to their centroid and scaled to unit RMS distance, and the
// design matrix is solved by Householder QR, so results do not depend on where the part lies on
// the table or on its size.

#include "curvexy.h"
#include "matrix.h"

#include <optional>
#include <span>
#include <vector>

namespace curvefit {

// Points relative to their centroid, divided by their RMS distance from it.
struct TScaledPoints {
    TCurveXY centroid;
    double scale = 0.0;
    std::vector<TCurveXY> points;
};

// False when the points are not finite or have no spread.
bool ScalePoints(std::span<const TCurveXY> points, TScaledPoints& out);

// Least-squares solution c of M c = (1, ..., 1). False when a column depends on the others
// (fewer points than unknowns, collinear points) or the solution is not finite.
bool SolveForOnes(Matrix m, std::vector<double>& c);

// The circle a(x^2 + y^2) + bx + cy = 1 relative to the centroid: centre (in the points' frame)
// and s = 1/a + cx^2 + cy^2 in squared input units, all finite.
struct TCircleSolution {
    TCurveXY centre;
    double s = 0.0;
};

// False when a = 0 or the points fix no circle.
bool SolveCircle(std::span<const TCurveXY> points, TCircleSolution& out);

// A circle by centre and radius, in the points' frame and units.
struct TCircleXY {
    TCurveXY centre;
    double r = 0.0;
};

// The algebraic circle through the points; none when they fix no circle or its squared radius is
// not positive.
std::optional<TCircleXY> FitCircleXY(std::span<const TCurveXY> points);

// The conic A x^2 + B xy + C y^2 + D x + E y = 1 relative to the centroid, its coefficients in
// the points' own units (centred, not scaled).
struct TConicSolution {
    TCurveXY centroid;
    double A = 0.0, B = 0.0, C = 0.0, D = 0.0, E = 0.0;
};

// False when the points fix no conic.
bool SolveConic(std::span<const TCurveXY> points, TConicSolution& out);

} // namespace curvefit
