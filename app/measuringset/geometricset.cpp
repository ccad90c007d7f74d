#include "geometricset.h"

#include "control.h"
#include "elementkinds.h"
#include "files.h"
#include "image.h"
#include "stringgrid.h"
#include "treeview.h"

#include <initializer_list>
#include <memory>
#include <utility>

bool CrossReset = true;

namespace {

constexpr int kNodeTicked = 2;
constexpr int kNodeUnticked = 1;

constexpr TColor kDrawingBackground = clBlack;
constexpr TColor kHitMapBackground = clWhite;
// The element numbers on the black drawing: light yellow and a size that reads at a glance (navy
// of 11 pixels disappears on black).
constexpr TColor kDrawingFontColor = 0x80FFFF;
constexpr int kDrawingFontHeight = -14;
constexpr TColor kViewPenColor = 0xC0C0C0;
constexpr int kHitMapPenWidth = 4;

void SetViewCanvas(TImage* image, int penWidth) {
    if (!image) return;
    TCanvas* canvas = image->Canvas();
    canvas->Pen.Color = kViewPenColor;
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Width = penWidth;
    canvas->Brush.Style = bsClear;
}

void EmptyTrees(std::initializer_list<TTreeView*> trees) {
    for (TTreeView* tree : trees)
        if (tree) tree->Hide();
    for (TTreeView* tree : trees)
        if (tree) tree->Clear();
    for (TTreeView* tree : trees)
        if (tree) tree->Show();
}

} // namespace

// Binding and emptying

void TGeometricSet::Init(TControl* status, TImage* drawing, TImage* hitMap, TTreeView* tree, TTreeView* xtree,
                         TStringGrid* resultGrid, TControl* resultCaption, TScrollBox* scrollBox,
                         TImage* reportImage) {
    const TViewScope scope(*this);
    StatusControl = status;
    // The files that lie beside the program live in the machine folder.
    ProgramFolder = (tavro::MachineFolder() / "").string();
    ImageFolder = ProgramFolder + "Image/";
    MeasureMode = BoundMode;
    DrawingImage = drawing;
    HitMapImage = hitMap;
    ReportImage = reportImage;
    BaseWidth = drawing ? drawing->Width() : 0;
    BaseHeight = drawing ? drawing->Height() : 0;
    // The element model's drawing size follows the drawing.
    if (drawing) {
        ImageWidth = BaseWidth;
        ImageHeight = BaseHeight;
    }
    TreeView = tree;
    XTreeView = xtree;
    Grid.SetImages(drawing, hitMap);
    ViewScrollBox = scrollBox;
    SetViewCanvas(drawing, 1);
    if (drawing) {
        drawing->Canvas()->Font.Color = kDrawingFontColor;
        drawing->Canvas()->Font.Height = kDrawingFontHeight;
    }
    SetViewCanvas(hitMap, kHitMapPenWidth);
    ResetCoordinateSystem();
    ResultGrid = resultGrid;
    ResultCaption = resultCaption;
}

void TGeometricSet::Clear() {
    const TViewScope scope(*this);
    CrossReset = true;
    ClearViews();
    EmptyTrees({TreeView, XTreeView});
    if (ResultCaption) ResultCaption->SetCaption("");
    Elements.clear();
    ++PartSerial;
    TreeNodes.clear();
    UndoStack.Clear();
    // The axes stay where they were drawn; only the scale returns to one unit per pixel.
    const TPoint origin = Grid.GetOriginPixel();
    PixelSize = 1.0;
    Grid.MoveOriginTo(origin.x, origin.y);
    PointsTaken = 0;
    InputPoints.clear();
    ResetPickStates();
    PickedIndex = 0;
    Current = 0;
}

void TGeometricSet::ReserveElements(std::size_t count) {
    Elements.reserve(Elements.size() + count);
    TreeNodes.reserve(TreeNodes.size() + count);
    // Every kind lists itself in the second tree.
    if (XTreeView) XTreeView->Reserve(count);
}

void TGeometricSet::ResetCoordinateSystem() {
    const TViewScope scope(*this);
    Grid.SetImageOrigin(0.0, 0.0);
    // Not drawn: the clear wipes it, and ApplyDrag draws the axes where they end up.
    Grid.PlaceOrigin(0, 0);
    ClearViews();
    Grid.SetDragStart(0, 0);
    Grid.SetDragEnd(static_cast<int>(DrawingWidth() * 0.5), static_cast<int>(DrawingHeight() * 0.5));
    Grid.ApplyDrag();
}

void TGeometricSet::ClearViews() {
    const TViewScope scope(*this);
    // A picture not made by a fit may hold what a fit would not draw.
    if (!fitting_) fitted_.Valid = false;
    const int width = DrawingWidth();
    const int height = DrawingHeight();
    FillCanvasBox(DrawingImage, width, height, kDrawingBackground);
    FillCanvasBox(HitMapImage, width, height, kHitMapBackground);
}

void TGeometricSet::ClearPointPlots() {
    const TViewScope scope(*this);
    if (PlotImage) FillCanvasBox(PlotImage, PlotImage->Width(), PlotImage->Height(), clBlack);
    if (BWImage) FillCanvasBox(BWImage, BWImage->Width(), BWImage->Height(), clWhite);
}

void TGeometricSet::ResetPickStates() {
    const TViewScope scope(*this);
    // Each constructed class clears its working instance's PickState here as it is built.
    WorkTwoCircleCenterDis.PickState.fill(false);
    WorkMiddlePointLine.PickState.fill(false);
    WorkPointLineDis.PickState.fill(false);
    WorkMiddleSeparateLine.PickState.fill(false);
    WorkPointCircleTangentLine.PickState.fill(false);
    WorkCircleCenterLineDis.PickState.fill(false);
    WorkCircleCenterLineDis.CircleFitted = WorkCircleCenterLineDis.CirclePicked = false;
    WorkCircleLineCrossPoints.PickState.fill(false);
    WorkTwoCircleCrossPoints.PickState.fill(false);
    WorkTwoCircleTangentLine.PickState.fill(false);
    WorkParallelLine.PickState.fill(false);
    // The crossing tool's four input flags; a new crossing still waiting for its angle stays.
    WorkTwoLineCrossPoint.PointsLine1 = WorkTwoLineCrossPoint.PointsLine2 = false;
    WorkTwoLineCrossPoint.PickedLine1 = WorkTwoLineCrossPoint.PickedLine2 = false;
    MadeInputs.fill(nullptr);
    // The picks recorded for the construction under way go with it.
    RecordStep.PointTable.clear();
}

// Lookups

TElement* TGeometricSet::ElementAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Elements.size()) return nullptr;
    return Elements[static_cast<std::size_t>(index)].get();
}

int TGeometricSet::DrawingWidth() const {
    if (DrawingImage) return DrawingImage->Width();
    return viewDepth_ > 0 ? ImageWidth : View.ImageWidth;
}

int TGeometricSet::DrawingHeight() const {
    if (DrawingImage) return DrawingImage->Height();
    return viewDepth_ > 0 ? ImageHeight : View.ImageHeight;
}

TCanvas* TGeometricSet::DrawingCanvas() const {
    return DrawingImage ? DrawingImage->Canvas() : nullptr;
}

// Adding and showing elements

bool TGeometricSet::AddImageElement(TImageElement& record) {
    const TViewScope scope(*this);
    const TElementKind* kind = KindOfImage(record.GetName());
    std::unique_ptr<TElement> element;
    if (!kind || !kind->FromImage || !kind->FromImage(*this, record, element)) return false;
    if (!element) return false;

    if (InchUnits && !ImportingDxf) element->ToInch();
    element->GlobalToPixel(&Grid);
    element->UpdateRealBox();
    // A set without a drawing (a dialog's, or under test) has nothing to draw on.
    AppendNewElement(std::move(element), DrawingCanvas());
    // While the document records, the commit puts the element where the step being recorded
    // places it (in insert mode among the steps); otherwise it stays last.
    if (IsRecording()) {
        CommitNewElement();
        RecordImageStep();
    } else {
        ShowNewElement();
    }
    return true;
}

int TGeometricSet::AddedIndex() const {
    return IsRecording() ? CommittedIndex : static_cast<int>(Elements.size()) - 1;
}

void TGeometricSet::ShowNewElement() {
    const TViewScope scope(*this);
    // Appended inside the fitted box, the element alone is drawn: a fit would change nothing.
    if (InBatch() || !ExtendsFittedView()) RefitIfAuto();
    SelectLastElement();
    DrawLastElement();
}

void TGeometricSet::SelectLastElement() {
    const TViewScope scope(*this);
    if (InBatch()) {
        // Numbered by the batch's drawing, its result shown once at the end.
        ListLastElement(nullptr);
        batch_.Result = true;
        return;
    }
    ListLastElement(DrawingCanvas());
    ShowLastResult();
}

void TGeometricSet::ListLastElement(TCanvas* canvas) {
    const TViewScope scope(*this);
    if (Elements.empty()) return;
    const int last = static_cast<int>(Elements.size()) - 1;
    Current = last;
    // A batch that reordered the list rebuilds the trees at its end.
    if (batch_.Trees) return;
    TElement& element = *Elements.back();
    const std::size_t nodes = TreeNodes.size();
    element.AddTreeNode(canvas, TreeView, XTreeView, TreeNodes, last);
    if (TreeNodes.size() == nodes + 1 && TreeNodes.back())
        TreeNodes.back()->SetStateIndex(element.Checked ? kNodeTicked : kNodeUnticked);
}

void TGeometricSet::ClearResultGrid() {
    const TViewScope scope(*this);
    if (ResultGrid)
        for (int row = 1; row < ResultGrid->RowCount(); ++row)
            for (int col = 0; col < ResultGrid->ColCount(); ++col)
                ResultGrid->SetCell(col, row, "");
    if (ResultCaption) ResultCaption->SetCaption("");
}
