#pragma once
// The middle point of a line. It is appended as a point and behaves in every respect as one; the
// central line of two lines takes its ends from it.

#include "line.h"
#include "point2d.h"

#include <array>
#include <memory>

class TCanvas;
class TGeometricSet;

class TMiddlePointLine : public TPoint2D {
public:
    // The construction tool's pick progress; no operation of the class reads them.
    std::array<bool, 2> PickState{};

    std::unique_ptr<TElement> Create() const override;

    // This point := the middle of line: pixel position the halved integer sums (toward zero),
    // global position the exact average. False, with the point unchanged, when the average would
    // not be finite.
    bool Compute(const TLine& line);
    // Computes and appends a new point carrying this point's pixel and global position (the
    // averaged pixel position, not one recomputed through the grid), drawn on canvas when there is
    // one. False, with nothing appended, when an input is missing or the middle cannot be formed.
    bool AddToSet(TLine* line, TCanvas* canvas, TGeometricSet* set);
};
