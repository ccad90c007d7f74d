// Which element is current or selected, the element trees that mirror the list, and the result
// grid that shows the current element.

#include "geometricset.h"

#include "image.h"
#include "treeview.h"

#include <algorithm>
#include <vector>

namespace {

constexpr TColor kCurrentColor = 0xFF00FF;
constexpr TColor kSelectedColor = 0x00FFFF;
constexpr int kNodeTicked = 2;
constexpr int kNodeUnticked = 1;
constexpr std::uint16_t kKeyUp = 38;
constexpr std::uint16_t kKeyDown = 40;

} // namespace

void TGeometricSet::HighlightCurrent() {
    TCanvas* canvas = DrawingCanvas();
    if (TElement* element = ElementAt(Current); element && canvas)
        element->DrawColored(canvas, kCurrentColor, 1);
}

// The picked element back in its own colours, the current one in magenta, and the picked index
// following the current one.
void TGeometricSet::MovePickToCurrent() {
    if (TElement* picked = ElementAt(PickedIndex); picked && DrawingCanvas()) picked->Draw(DrawingCanvas());
    HighlightCurrent();
    PickedIndex = Current;
}

// The selection window

void TGeometricSet::NormaliseSelectRect() {
    const TViewScope scope(*this);
    const TPoint a = Grid.GetDragStart(), b = Grid.GetDragEnd();
    TRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (r.Left < 0) r.Left = 0;
    if (r.Right > ImageWidth) r.Right = ImageWidth - 1;
    if (r.Top < 0) r.Top = 0;
    if (r.Bottom > ImageHeight) r.Bottom = ImageHeight - 1;
    SelectRect = r;
}

void TGeometricSet::SelectInWindow() {
    const TViewScope scope(*this);
    TCanvas* canvas = DrawingCanvas();
    // Which list indices are selected already, so the per-pixel loop does not search the selection.
    std::vector<bool> selected(Elements.size());
    for (const int index : Selection)
        if (index >= 0 && static_cast<std::size_t>(index) < selected.size())
            selected[static_cast<std::size_t>(index)] = true;
    for (int y = SelectRect.Top; y < SelectRect.Bottom; ++y)
        for (int x = SelectRect.Left; x < SelectRect.Right; ++x) {
            const int index = HitIndexAt(x, y);
            if (index < 0 || selected[static_cast<std::size_t>(index)]) continue;
            selected[static_cast<std::size_t>(index)] = true;
            if (canvas) Elements[static_cast<std::size_t>(index)]->DrawColored(canvas, kSelectedColor, 1);
            Selection.push_back(index);
        }
    std::sort(Selection.begin(), Selection.end());
}

bool TGeometricSet::IsSelected(int index) const {
    return std::find(Selection.begin(), Selection.end(), index) != Selection.end();
}

void TGeometricSet::ClearSelection() {
    const TViewScope scope(*this);
    RedrawAll();
    Selection.clear();
}

// The trees and the keys

int TGeometricSet::SelectedNodeIndex() const {
    TTreeNode* first = TreeView ? TreeView->Selected() : nullptr;
    TTreeNode* second = XTreeView ? XTreeView->Selected() : nullptr;
    const std::size_t count = std::min(TreeNodes.size(), Elements.size());
    for (std::size_t i = 0; i < count; ++i)
        if (TreeNodes[i] && (TreeNodes[i] == first || TreeNodes[i] == second)) return static_cast<int>(i);
    return -1;
}

void TGeometricSet::SelectByTreeNode() {
    const TViewScope scope(*this);
    const int index = SelectedNodeIndex();
    if (index < 0) return;
    Current = index;
    ShowSelectedResult();
    MovePickToCurrent();
    TTreeNode* node = TreeNodes[static_cast<std::size_t>(index)];
    if (TreeView) TreeView->SetSelected(node);
    if (XTreeView) XTreeView->SetSelected(node);
    // The node's tick decides whether the reports list the element.
    if (TTreeNode* ticked = XTreeView ? XTreeView->Selected() : nullptr) {
        if (ticked->StateIndex() == kNodeTicked) Elements[static_cast<std::size_t>(index)]->Checked = true;
        if (ticked->StateIndex() == kNodeUnticked) Elements[static_cast<std::size_t>(index)]->Checked = false;
    }
}

void TGeometricSet::MoveSelectionByKey(std::uint16_t& key) {
    const TViewScope scope(*this);
    if (Elements.empty()) return;
    const int last = static_cast<int>(Elements.size()) - 1;
    if (key == kKeyUp) Current = std::max(Current - 1, 0);
    if (key == kKeyDown) Current = std::min(Current + 1, last);
    ShowSelectedResult();
    MovePickToCurrent();
}

void TGeometricSet::RebuildTrees() {
    const TViewScope scope(*this);
    // The trees are rebuilt after the list was reordered or cut in place (a rotate, an erase
    // through the plain vector): what is kept from the list is made again.
    Elements.ElementChanged();
    if (InBatch()) {
        batch_.Trees = true;
        return;
    }
    for (TTreeView* tree : {TreeView, XTreeView})
        if (tree) {
            tree->Hide();
            tree->Clear();
        }
    TreeNodes.clear();
    for (std::size_t i = 0; i < Elements.size(); ++i)
        if (Elements[i])
            Elements[i]->AddTreeNode(DrawingCanvas(), TreeView, XTreeView, TreeNodes, static_cast<int>(i));
    for (TTreeView* tree : {TreeView, XTreeView})
        if (tree) tree->Show();
}

void TGeometricSet::RefreshTrees() {
    const TViewScope scope(*this);
    RebuildTrees();
    ShowSelectedResult();
}

void TGeometricSet::RelabelNodes() {
    for (std::size_t i = 0; i < TreeNodes.size(); ++i)
        if (TreeNodes[i])
            TreeNodes[i]->SetText(
                TElement::NodeText(static_cast<int>(i), GetElementTypeText(static_cast<int>(i))));
}

// The result grid

// The one way into the result grid: the element judged as of now, then its rows.
bool TGeometricSet::ShowResultOf(int index) {
    const TViewScope scope(*this);
    ClearResultGrid();
    TElement* element = ElementAt(index);
    if (element) {
        JudgeTolerances(index);
        element->FillResultGrid(&Grid, ResultGrid, ResultCaption, index, OutputFlags);
    }
    ++ResultsShown;
    LastResultIndex = index;
    if (ResultShown) ResultShown();
    return element != nullptr;
}

void TGeometricSet::ShowSelectedResult() {
    if (ShowResultOf(Current)) ShownIndex = Current;
}

void TGeometricSet::ShowLastResult() {
    if (Elements.empty()) return;
    Current = static_cast<int>(Elements.size()) - 1;
    // The grid's element: what a double-click on its rows refers to.
    if (ShowResultOf(Current)) ShownIndex = Current;
}

// New elements

void TGeometricSet::ShowNewDepth() {
    const TViewScope scope(*this);
    if (Elements.empty() || !Elements.back()) return;
    if (TCanvas* canvas = DrawingCanvas(); canvas && !InBatch()) {
        ErasePositionCross();
        Elements.back()->Draw(canvas);
    }
    ShowNewElement();
}

void TGeometricSet::ApplyCoordinateSystem() {
    const TViewScope scope(*this);
    Elements.ElementChanged();
    for (const auto& element : Elements)
        if (element) element->GlobalToLocal(&Grid);
}
