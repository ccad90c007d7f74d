/*
 * Averages the two ends of a line into this object, then hands the result to a newly appended
 * plain point, so a failed average adds nothing to the set.
 */
#include "middlepointline.h"

#include "constructed.h"

#include <cmath>

std::unique_ptr<TElement> TMiddlePointLine::Create() const {
    return std::make_unique<TMiddlePointLine>();
}

bool TMiddlePointLine::Compute(const TLine& line) {
    const TPoint2D sum = line.StartPoint + line.EndPoint;
    const double x = sum.GlobalX * 0.5, y = sum.GlobalY * 0.5;
    // Adding before halving can overflow although both ends are finite, so the result is tested
    // before any member is written.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    PixelX = sum.PixelX / 2; // integer halves toward zero, as the pixel grid always did
    PixelY = sum.PixelY / 2;
    GlobalX = x;
    GlobalY = y;
    return true;
}

bool TMiddlePointLine::AddToSet(TLine* line, TCanvas* canvas, TGeometricSet* set) {
    if (!line || !set || !Compute(*line)) return false;
    return AppendShaped<TPoint2D>(*this, canvas, *set, [this](TPoint2D& point) {
        point.SetPixelX(PixelX);
        point.SetPixelY(PixelY);
        point.SetX(GlobalX);
        point.SetY(GlobalY);
        point.UpdateRealBox();
        point.UpdatePixelBox();
        return true;
    });
}
