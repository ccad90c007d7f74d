#include "geometricset.h"

#include "control.h"
#include "image.h"
#include "imagerecords.h"
#include "stringgrid.h"
#include "treeview.h"

#include <cmath>

namespace {

constexpr int kNodeTicked = 2;
constexpr int kNodeUnticked = 1;

} // namespace

TCanvas* TGeometricSet::DrawingCanvas() const {
    return DrawingImage ? DrawingImage->Canvas() : nullptr;
}

void TGeometricSet::AddImageElement(TImageElement& record) {
    std::unique_ptr<TElement> element;
    if (record.GetName() == "Point") {
        const auto* point = dynamic_cast<const TImgPoint*>(&record);
        if (!point || !std::isfinite(point->RealX) || !std::isfinite(point->RealY)) return;
        element = WorkPoint2D.Create();
        auto* created = dynamic_cast<TPoint2D*>(element.get());
        if (!created) return;
        created->SetFromImgPoint(*point);
    }
    if (!element) return;

    if (InchUnits && !ImportingDxf) element->ToInch();
    element->GlobalToPixel(&Grid);
    element->UpdateRealBox();
    // A set without a drawing (a dialog's, or under test) has nothing to draw on.
    if (TCanvas* canvas = DrawingCanvas()) element->Draw(canvas);
    Elements.push_back(std::move(element));
    ShowNewElement();
}

void TGeometricSet::ShowNewElement() {
    // The automatic refit of the view and the hit map join here once the set has its view.
    SelectLastElement();
}

void TGeometricSet::SelectLastElement() {
    if (Elements.empty()) return;
    const int last = static_cast<int>(Elements.size()) - 1;
    Current = last;
    TElement& element = *Elements.back();
    const std::size_t nodes = TreeNodes.size();
    element.AddTreeNode(DrawingCanvas(), TreeView, XTreeView, TreeNodes, last);
    if (TreeNodes.size() == nodes + 1 && TreeNodes.back())
        TreeNodes.back()->SetStateIndex(element.Checked ? kNodeTicked : kNodeUnticked);
    ClearResultGrid();
    element.FillResultGrid(&Grid, ResultGrid, ResultCaption, last, OutputFlags);
}

void TGeometricSet::ClearResultGrid() {
    if (ResultGrid)
        for (int row = 1; row < ResultGrid->RowCount(); ++row)
            for (int col = 0; col < ResultGrid->ColCount(); ++col)
                ResultGrid->SetCell(col, row, "");
    if (ResultCaption) ResultCaption->SetCaption("");
}
