/*
 * Turns computed crossings and working lines into set elements: callbacks run by AppendShaped fill
 * the new element's global position first, then convert it to pixels and update its box, before it
 * is drawn and appended.
 */
#include "constructed.h"

#include "kdmessage.h"
#include "line.h"
#include "services.h"

#include <cmath>

void ShowTableMessage(int index) {
    tavro::MessageBox(MessageTable().Text(index), MessageTable().Caption, tavro::MsgButtons::Ok);
}

TPoint2D GlobalPoint(double x, double y) {
    TPoint2D point;
    point.GlobalX = x;
    point.GlobalY = y;
    return point;
}

void TakeCrossings(const TCrossingPair& pair, TPoint2D& first, TPoint2D& second) {
    first.SetX(pair.FirstX);
    first.SetY(pair.FirstY);
    second.SetX(pair.SecondX);
    second.SetY(pair.SecondY);
}

// The callback has no refusal of its own, so only a failed Create or cast gives false.
bool AppendCrossingPoint(const TPoint2D& point, TCanvas* canvas, TGeometricSet& set, bool secondProduct) {
    return AppendShaped(point, canvas, set, [&](TPoint2D& crossing) {
        crossing.IsSecondProduct = secondProduct;
        crossing.SetX(point.GlobalX);
        crossing.SetY(point.GlobalY);
        crossing.GlobalToPixel(&set.Grid);
        crossing.UpdateRealBox();
        return true;
    });
}

// A NaN or infinite length makes the callback return false before any pixel conversion, and
// AppendShaped then destroys the new line undrawn.
bool AppendLineCopy(const TLine& work, TCanvas* canvas, TGeometricSet* set, bool secondProduct) {
    if (!set) return false;
    return AppendShaped(work, canvas, *set, [&](TLine& line) {
        line.IsSecondProduct = secondProduct;
        line.SetStartPoint(work.GetStartPoint());
        line.SetEndPoint(work.GetEndPoint());
        line.UpdateMiddlePoint();
        line.UpdateLengthAndDeltas();
        if (!std::isfinite(line.GetLength())) return false;
        line.GlobalToPixel(&set->Grid);
        line.UpdateRealBox();
        return true;
    });
}
