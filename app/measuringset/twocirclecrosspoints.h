#pragma once
// The crossings of two circles: the point part holds the first, SecondPoint the second. The first
// is appended as a plain point; the construction tool appends the second itself. The tangent
// constructions take their tangent points from it.

#include "circle.h"
#include "point2d.h"

#include <array>

class TCanvas;
class TGeometricSet;

class TTwoCircleCrossPoints : public TPoint2D {
public:
    // The construction tool's pick progress; no operation of the class reads them.
    std::array<bool, 4> PickState{};
    TPoint2D SecondPoint;
    // The inputs as the tool filled them.
    TCircle SrcCircle1;
    TCircle SrcCircle2;

    // Both crossings, only their global X and Y written (CrossCircles: touching circles give one
    // point twice; centres apart in Y give the larger X first, otherwise the larger Y). False, with
    // both points unchanged, when the circles do not cross.
    bool Compute(const TCircle& circle1, const TCircle& circle2);
    // Computes and appends the first crossing as a new plain point, in pixels through the set's
    // grid, drawn on canvas when there is one. False, with nothing appended, when an input is
    // missing or there is no crossing.
    bool AddToSet(TCircle* circle1, TCircle* circle2, TCanvas* canvas, TGeometricSet* set);
};
