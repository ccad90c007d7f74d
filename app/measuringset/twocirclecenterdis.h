#pragma once
// The distance of two circles as a segment: between the centres, or between the two circle points
// farthest apart or nearest together along the line of centres. It is appended as a plain line.

#include "circle.h"
#include "line.h"

#include <array>
#include <cstdint>

class TCanvas;
class TGeometricSet;

class TTwoCircleCenterDis : public TLine {
public:
    // The inputs as the tool filled them.
    TCircle SrcCircle1;
    TCircle SrcCircle2;
    // The construction tool's pick progress; no operation of the class reads them.
    std::array<bool, 4> PickState{};
    // 0 centre to centre, 1 the longest, any other value (the tool sets 2) the shortest segment.
    std::int32_t DistanceMode = 0;

    // This segment by DistanceMode, with its middle point, length and extents. The longest and
    // shortest are chosen among the four segments from a crossing of the line of centres with the
    // first circle to one with the second. False, with the segment unchanged, when a crossing
    // cannot be formed.
    bool Compute(const TCircle& circle1, const TCircle& circle2);
    // Computes and appends the segment as a new plain line, in pixels through the set's grid,
    // drawn on canvas when there is one. False, with nothing appended, when an input is missing or
    // the segment cannot be formed.
    bool AddToSet(TCircle* circle1, TCircle* circle2, TCanvas* canvas, TGeometricSet* set);
};
