#include "constructed.h"

#include "geometricset.h"

TPoint2D GlobalPoint(double x, double y) {
    TPoint2D point;
    point.GlobalX = x;
    point.GlobalY = y;
    return point;
}

bool AppendCrossingPoint(const TPoint2D& point, TCanvas* canvas, TGeometricSet& set) {
    const TGeometricSet::TViewScope scope(set);
    std::unique_ptr<TElement> created = point.Create();
    auto* crossing = dynamic_cast<TPoint2D*>(created.get());
    if (!crossing) return false;
    crossing->SetX(point.GlobalX);
    crossing->SetY(point.GlobalY);
    crossing->GlobalToPixel(&set.Grid);
    crossing->UpdateRealBox();
    if (canvas) crossing->Draw(canvas);
    set.Elements.push_back(std::move(created));
    return true;
}
