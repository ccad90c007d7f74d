#pragma once
// The central line of two lines: for crossing lines a segment of the bisector of their angle, for
// parallel lines the line midway between them. Both input lines start at the end nearer to the
// operator's pick, so the picks decide which ends are paired.

#include "line.h"
#include "point2d.h"

#include <array>
#include <optional>

class TCanvas;
class TGeometricSet;

class TMiddleSeparateLine : public TLine {
public:
    // The construction tool's pick progress; no operation of the class reads them.
    std::array<bool, 4> PickState{};
    // The inputs as the tool filled and oriented them.
    TLine SrcLine1;
    TLine SrcLine2;

    // This line := the central line of line1 and line2. Crossing lines pair start with start and
    // end with end on the bisector (ends that coincide exactly are taken as they are); parallel
    // lines give the middles between line1's ends and their feet on line2. False, with this line
    // unchanged, when either line has length 0 or an end cannot be formed.
    bool Compute(const TLine& line1, const TLine& line2);
    // Where the line through a and b meets the bisector of the angle a-crossing-b (the line through
    // the crossing perpendicular to the difference of the unit vectors towards a and b); a
    // default point with only X and Y set. The crossing itself when a or b lies within 1e-10 of
    // it; none when the line through a and b runs parallel to the bisector or the point would not
    // be finite.
    static std::optional<TPoint2D> BisectorPoint(const TPoint2D& a, const TPoint2D& b, double crossingX,
                                                 double crossingY);
    // Computes and appends the central line as a new plain line. False, with nothing appended,
    // when an input is missing or the computation fails.
    bool AddToSet(TLine* line1, TLine* line2, TCanvas* canvas, TGeometricSet* set);
};

// Makes the end of line nearer to the pixel position (x, y) its start (whole points swapped); a
// pick equally far from both ends leaves the line as it is.
void OrientLineToPoint(int x, int y, TLine& line);
