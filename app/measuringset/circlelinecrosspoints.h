#pragma once
// The crossings of a line with a circle: the point part holds the first, SecondPoint the second.
// The first is appended as a plain point; the construction tool appends the second itself.

#include "circle.h"
#include "line.h"
#include "point2d.h"

#include <array>

class TCanvas;
class TGeometricSet;

class TCircleLineCrossPoints : public TPoint2D {
public:
    // The construction tool's pick progress; no operation of the class reads them.
    std::array<bool, 4> PickState{};
    TPoint2D SecondPoint;
    // The inputs as the tool filled them.
    TLine SrcLine;
    TCircle SrcCircle;

    // Both crossings of the infinite line through line's ends with the circle, only their global X
    // and Y written (CrossLineWithCircle: the larger X first, on a vertical line the upper point;
    // a tangent gives the foot twice). False, with both points unchanged, when the line misses.
    bool Compute(const TLine& line, const TCircle& circle);
    // Computes and appends the first crossing as a new plain point, in pixels through the set's
    // grid, drawn on canvas when there is one. False, with nothing appended, when an input is
    // missing or there is no crossing.
    bool AddToSet(TLine* line, TCircle* circle, TCanvas* canvas, TGeometricSet* set);
};
