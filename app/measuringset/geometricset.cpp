#include "geometricset.h"

#include "control.h"
#include "files.h"
#include "image.h"
#include "stringgrid.h"
#include "treeview.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

bool CrossReset = true;

namespace {

constexpr int kNodeTicked = 2;
constexpr int kNodeUnticked = 1;

constexpr TColor kDrawingBackground = clBlack;
constexpr TColor kHitMapBackground = clWhite;
constexpr TColor kDrawingFontColor = 0x800000;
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

// A new element of the working instance's class.
template <typename T> T* CreateLike(const T& work, std::unique_ptr<TElement>& element) {
    element = work.Create();
    return dynamic_cast<T*>(element.get());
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
    ClearViews();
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
    if (drawing) drawing->Canvas()->Font.Color = kDrawingFontColor;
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

void TGeometricSet::ResetCoordinateSystem() {
    const TViewScope scope(*this);
    Grid.SetImageOrigin(0.0, 0.0);
    Grid.MoveOriginTo(0, 0);
    ClearViews();
    Grid.SetDragStart(0, 0);
    Grid.SetDragEnd(static_cast<int>(DrawingWidth() * 0.5), static_cast<int>(DrawingHeight() * 0.5));
    Grid.ApplyDrag();
}

void TGeometricSet::ClearViews() {
    const TViewScope scope(*this);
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
    std::unique_ptr<TElement> element;
    if (record.GetName() == "Point") {
        const auto* point = dynamic_cast<const TImgPoint*>(&record);
        if (!point || !std::isfinite(point->RealX) || !std::isfinite(point->RealY)) return false;
        TPoint2D* created = CreateLike(WorkPoint2D, element);
        if (!created) return false;
        created->SetFromImgPoint(*point);
    } else if (record.GetName() == "Line") {
        const auto* line = dynamic_cast<const TImgLine*>(&record);
        if (!line) return false;
        TLine* created = CreateLike(WorkLine, element);
        if (!created) return false;
        created->SetFromImgLine(*line);
        // Ends that are not finite, or too far apart to measure, make no line.
        if (!std::isfinite(created->Length)) return false;
    } else if (record.GetName() == "Circle") {
        const auto* circle = dynamic_cast<const TImgCircle*>(&record);
        TCircle* created = CreateLike(WorkCircle, element);
        if (!circle || !created || !created->SetFromImgCircle(*circle)) return false;
    } else if (record.GetName() == "RegressionLine") {
        const auto* line = dynamic_cast<const TImgRegressionLine*>(&record);
        if (!line || !line->Line.StartPoint.HasFiniteReal() || !line->Line.EndPoint.HasFiniteReal() ||
            !std::ranges::all_of(line->InputPoints, &TImgPoint::HasFiniteReal) ||
            !std::isfinite(line->AverageShift) || !std::isfinite(line->MaxShift) ||
            !std::isfinite(line->MinShift))
            return false;
        TRegressionLine* created = CreateLike(WorkRegressionLine, element);
        if (!created) return false;
        // The image tool's shifts are kept as they came.
        created->SetFromImgRegressionLine(*line);
        created->UpdateLengthAndDeltas();
        created->UpdateMiddlePoint();
        if (!std::isfinite(created->Length)) return false;
    } else if (record.GetName() == "PointGroup") {
        const auto* group = dynamic_cast<const TImgPointGroup*>(&record);
        // A group without points is no element (and would pull the view to the machine origin).
        if (!group || group->Points.empty() || !std::ranges::all_of(group->Points, &TImgPoint::HasFiniteReal))
            return false;
        TPoint2DCollect* created = CreateLike(WorkPoint2DCollect, element);
        if (!created) return false;
        created->SetFromImgPointGroup(*group);
    } else if (record.GetName() == "Rectangle") {
        const auto* rect = dynamic_cast<const TImgRect*>(&record);
        if (!rect || !std::ranges::all_of(rect->InputPoints, &TImgPoint::HasFiniteReal) ||
            !std::ranges::all_of(rect->Corners, &TImgPoint::HasFiniteReal) || !std::isfinite(rect->Width) ||
            !std::isfinite(rect->Height))
            return false;
        TRectangle* created = CreateLike(WorkRectangle, element);
        if (!created) return false;
        created->SetFromImgRect(*rect);
    } else if (record.GetName() == "BSpline") {
        const auto* spline = dynamic_cast<const TImgBSpline*>(&record);
        TBSpline* created = CreateLike(WorkBSpline, element);
        if (!spline || !created || !created->SetFromImgBSpline(*spline)) return false;
    } else if (record.GetName() == "Ellipse") {
        const auto* ellipse = dynamic_cast<const TImgEllipse*>(&record);
        TEllipse* created = CreateLike(WorkEllipse, element);
        if (!ellipse || !created || !created->SetFromImgEllipse(*ellipse)) return false;
        // Built from the record's millimetres, before the unit conversion scales it.
        created->BuildOutline(this);
    } else if (record.GetName() == "Arc") {
        const auto* arc = dynamic_cast<const TImgArc*>(&record);
        TArc* created = CreateLike(WorkArc, element);
        if (!arc || !created || !created->SetFromImgArc(*arc)) return false;
    }
    if (!element) return false;

    if (InchUnits && !ImportingDxf) element->ToInch();
    element->GlobalToPixel(&Grid);
    element->UpdateRealBox();
    // A set without a drawing (a dialog's, or under test) has nothing to draw on.
    if (TCanvas* canvas = DrawingCanvas()) element->Draw(canvas);
    Elements.push_back(std::move(element));
    ShowNewElement();
    return true;
}

void TGeometricSet::ShowNewElement() {
    const TViewScope scope(*this);
    RefitIfAuto();
    SelectLastElement();
    DrawLastElement();
}

void TGeometricSet::SelectLastElement() {
    const TViewScope scope(*this);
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
    const TViewScope scope(*this);
    if (ResultGrid)
        for (int row = 1; row < ResultGrid->RowCount(); ++row)
            for (int col = 0; col < ResultGrid->ColCount(); ++col)
                ResultGrid->SetCell(col, row, "");
    if (ResultCaption) ResultCaption->SetCaption("");
}
