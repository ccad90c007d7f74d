/*
 * Copies a segment into a newly created line, works out its derived values and hands it to the
 * set.
 */
#include "appendline.h"

#include "geometricset.h"

#include <cmath>
#include <memory>

bool AppendLineCopy(const TLine& work, TCanvas* canvas, TGeometricSet* set) {
    if (!set) return false;
    // The set's scale converts and draws the new line, whoever calls.
    const TGeometricSet::TViewScope scope(*set);
    std::unique_ptr<TElement> created = work.Create();
    auto* line = dynamic_cast<TLine*>(created.get());
    if (!line) return false;
    line->SetStartPoint(work.GetStartPoint());
    line->SetEndPoint(work.GetEndPoint());
    line->UpdateMiddlePoint();
    line->UpdateLengthAndDeltas();
    // Tested before drawing and appending, so a failure leaves canvas and list untouched, and
    // created frees the line.
    if (!std::isfinite(line->GetLength())) return false;
    line->GlobalToPixel(&set->Grid);
    line->UpdateRealBox();
    if (canvas) line->Draw(canvas);
    set->Elements.push_back(std::move(created));
    return true;
}
