#pragma once
// The distance from a point to a line as a segment: from the point to the foot of its
// perpendicular on the infinite line. The line tolerances, the regression line, the arc, the
// parallel-line pair and the sameness tests use it as a work object; the point-to-line distance
// tool appends the segment to the part as a plain line.

#include "line.h"
#include "point2d.h"

#include <array>

class TCanvas;
class TGeometricSet;

class TPointLineDis : public TLine {
public:
    // The construction tool's pick progress; no operation of the class reads them.
    std::array<bool, 4> PickState{};
    // The inputs as the tool filled them.
    TPoint2D SrcPoint;
    TLine SrcLine;

    // Start := point (the whole point); end := the foot on the infinite line through line's
    // global ends, only its global X and Y written. Ends within 1e-13 in X and in Y put the foot on
    // the point; within 1e-13 in X only (vertical) or in Y only (horizontal) the foot takes the
    // line's X or Y exactly. Length and middle point are not updated. False, with the segment
    // unchanged, when the foot would not be finite. A derived segment chooses its own start
    // point; AddToSet computes through it.
    virtual bool Compute(const TPoint2D& point, const TLine& line);
    // The length of the segment from point to its foot on line; NaN when the foot cannot be formed.
    static double Distance(const TPoint2D& point, const TLine& line);

    // Computes the segment and appends it to the set as a new plain line, in pixels through the
    // set's grid, drawn on canvas (when there is one). False, with nothing appended, when an input
    // is missing or the segment cannot be formed.
    virtual bool AddToSet(TPoint2D* point, TLine* line, TCanvas* canvas, TGeometricSet* set);
};
