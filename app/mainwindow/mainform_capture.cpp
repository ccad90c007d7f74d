// Reference-frame capture, the object grid and SPC items from element quantities.
#include "mainform.h"

#include "appwindows.h"
#include "countercard.h"
#include "fundamentalfm.h"
#include "imagewidget.h"
#include "kdmessage.h"
#include "programmessages.h"
#include "services.h"
#include "spcdefineform.h"
#include "spcform.h"
#include "spctext.h"
#include "stringgridwidget.h"

#include <QAction>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include <string_view>
#include <vector>

namespace {

// The operator's boxes: a message-table text, or a fixed text, with the table's caption.
void ShowText(int index) {
    tavro::MessageBox(MessageTable().Text(index), MessageTable().Caption, tavro::MsgButtons::Ok);
}
void ShowFixedText(const std::string& text) {
    tavro::MessageBox(text, MessageTable().Caption, tavro::MsgButtons::Ok);
}
const std::string kReInputPointSet = "Re input point set";

// The input kinds of the two-element definitions; the recorded kinds follow each (kind + 1 + stage).
bool IsTwoElementDefinition(int kind) {
    // Kind 1001 is left out because MeasureDispatch completes it with a single right press before
    // it asks this. The four kinds here need two captures, so 1003 records 1004 and 1005, and 1012
    // records 1013 and 1014.
    return kind == 1003 || kind == 1006 || kind == 1009 || kind == 1012;
}

// How the part frame is built from the two captured elements: the coordinate command's mode, its
// tool, which captured element each pick takes and the pixel position handed over ((-1, -1): a
// line's ends in turn, no press).
struct TFrameBuild {
    int Kind;
    std::int16_t Mode;
    void (TGeometricSet::*Tool)(int, int);
    std::vector<int> Picks;
    int PixelX, PixelY;
};

// The result points into a static table, so it stays valid after the call. A kind without a row
// gives nullptr, and BuildFramePartSystem then leaves the part frame alone. A pick is an index
// into FundamentalElements: {0, 1, 1} hands over the first captured element once and the second
// twice.
const TFrameBuild* FrameBuildOf(int kind) {
    static const TFrameBuild builds[] = {
        {1003, 1008, &TGeometricSet::TwoPointsFormXTool, {0, 1}, 0, 0},
        {1006, 1004, &TGeometricSet::PointLineTransform2Tool, {0, 1, 1}, -1, -1},
        {1012, 1004, &TGeometricSet::PointLineTransform2Tool, {0, 1, 1}, -1, -1},
        {1009, 1007, &TGeometricSet::TwoLinesIntersectionTool, {0, 0, 1, 1}, -1, -1},
    };
    for (const TFrameBuild& build : builds)
        if (build.Kind == kind) return &build;
    return nullptr;
}

// The element types with SPC quantities, each with its quantity names in grid-row order. The
// values are read by name through the measuring set, as the program's SPC steps post them.
struct TSpcFamily {
    std::string_view Type;
    std::vector<std::string_view> Names;
};

// The order of the names is a contract with the object grid: row 0 is the title, so entry n
// belongs to row n + 1. For a Circle, row 3 gives entry 2, Circle_Diameter. Inserting or moving a
// name shifts the quantity that every later row selects. The views point at string literals, so
// they never dangle.
const std::vector<TSpcFamily>& SpcFamilies() {
    static const std::vector<TSpcFamily> families = {
        {"Point2D", {"Point2D_X", "Point2D_Y", "Point2D_SVT_PositionRFS"}},
        {"Line",
         {"Line_Length", "Line_SX", "Line_SY", "Line_EX", "Line_EY", "Line_DeltaX", "Line_DeltaY",
          "Line_SVT_Straightness", "Line_SVT_Parallelism", "Line_SVT_Angularity", "Line_SVT_Perpendicularity"}},
        {"Depth", {"Depth_Depth"}},
        {"Circle",
         {"Circle_CX", "Circle_CY", "Circle_Diameter", "Circle_Radius", "Circle_MaxRadius", "Circle_MinRadius",
          "Circle_Area", "Circle_SVT_PositionRFS", "Circle_SVT_TrueCircle", "Circle_SVT_Concentricity"}},
        {"TwoLineCrossPoint",
         {"TwoLineCrossPoint_X", "TwoLineCrossPoint_Y", "TwoLineCrossPoint_Angle",
          "TwoLineCrossPoint_SVT_PositionRFS"}},
        {"RegressionLine",
         {"RegressionLine_Length", "RegressionLine_SX", "RegressionLine_SY", "RegressionLine_EX",
          "RegressionLine_EY", "RegressionLine_DeltaX", "RegressionLine_DeltaY", "RegressionLine_AveragecShift",
          "RegressionLine_MaxShift", "RegressionLine_MinShift", "RegressionLine_SVT_Straightness",
          "RegressionLine_SVT_Parallelism", "RegressionLine_SVT_Angularity",
          "RegressionLine_SVT_Perpendicularity"}},
        {"Arc",
         {"Arc_CX", "Arc_CY", "Arc_Diameter", "Arc_Radius", "Arc_StartAngle", "Arc_EndAngle", "Arc_ArcAngle",
          "Arc_ArcLength", "Arc_SVT_PositionRFS"}},
        {"ParallelLine",
         {"ParallelLine_FLLength", "ParallelLine_FLSX", "ParallelLine_FLSY", "ParallelLine_FLEX",
          "ParallelLine_FLEY", "ParallelLine_FLDeltaX", "ParallelLine_FLDeltaY", "ParallelLine_SLLength",
          "ParallelLine_SLSX", "ParallelLine_SLSY", "ParallelLine_SLEX", "ParallelLine_SLEY",
          "ParallelLine_SLDeltaX", "ParallelLine_SLDeltaY", "ParallelLine_AverageLength", "ParallelLine_MaxLength",
          "ParallelLine_MinLength", "ParallelLine_Angle"}},
        {"Ellipse",
         {"Ellipse_CX", "Ellipse_CY", "Ellipse_MA", "Ellipse_MB", "Ellipse_Area", "Ellipse_SVT_PositionRFS"}},
    };
    return families;
}

// These values index SpcFamilies directly, so both lists must keep the same order: kCircle is 3
// and the fourth family is Circle. With a mismatch, the type test in DefineSpcItem refuses the
// item instead of reading another family's names.
enum TSpcFamilyIndex : std::size_t { kPoint2D, kLine, kDepth, kCircle, kCrossPoint, kRegression, kArc, kParallel, kEllipse };

// Paints the excess column red where it holds text, after the default look.
class TObjectCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class paints first, so unmarked cells keep their normal look. For a marked cell the
    // red fill covers the text already painted, which is why the text is drawn again on top. Save
    // and restore keep painter changes from reaching the cells painted next.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString text = index.data().toString();
        if (!TMainForm::ObjectCellMarked(index.column(), index.row(), text.toStdString())) return;
        painter->save();
        painter->fillRect(option.rect, QColor(255, 0, 0));
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop, text);
        painter->restore();
    }
};

} // namespace

void TMainForm::ConnectCaptureHandlers() {
    // The view does not take ownership of its delegate, so the grid is also made its parent and
    // destroys it.
    ObjectStringGrid->setItemDelegate(new TObjectCellDelegate(ObjectStringGrid));
    // The signal delivers row before column while the handler takes column before row, hence the
    // swap.
    connect(ObjectStringGrid, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        bool canSelect = true;
        ObjectStringGridSelectCell(col, row, canSelect);
    });
    // The row is stored again before the double-click is handled, because currentCellChanged stays
    // silent when the cell was already current. ObjectStringGridDblClick reads the row from
    // ObjectGridRow, not from an argument.
    connect(ObjectStringGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        bool canSelect = true;
        ObjectStringGridSelectCell(col, row, canSelect);
        ObjectStringGridDblClick();
    });
}

// ---- The measurement dispatcher ----

void TMainForm::MeasureDispatch(int x, int y, TMouseButton button, TShiftState shift) {
    if (!AutoInspection.FrameArmed) {
        MeasureUI.TakeStagePoint(x, y, shift, button);
        if (AfterStagePointPress) AfterStagePointPress();
        return;
    }
    // The press is noted before the button is examined, so the gesture stored in the step holds
    // the gathering clicks and also the right press that completes the element.
    NoteFrameEvent(x, y, button, shift);
    if (button == mbLeft) {
        // Points are gathered only once the dialog has recorded its defining step.
        if (AutoInspection.Steps.empty()) return;
        if (AutoInspection.ManualLineInput)
            AddManualClickPoint(x, y);
        else
            PickFrameEdgePoint(x, y);
        return;
    }
    if (button != mbRight) return;

    // The step is built apart from InputStep, because CaptureFrameElement raises its kind. The
    // unchanged definition kind stays in the local variable and goes to FinishFrameDefinition,
    // which finds the frame build by it.
    TAutoMethodInspection step;
    step.Kind = AutoInspection.InputStep.Kind;
    step.FromPointSets = AutoInspection.InputStep.FromPointSets;
    const int kind = step.Kind;
    if (kind == 1001) {
        step.Kind = 1002;
        step.RefX = StageX;
        step.RefY = StageY;
        CompleteFrameStep(step);
        AutoInspection.FrameArmed = 0;
        return;
    }
    // A failed capture returns before the stage advances, so the next right press tries the same
    // element again. For 1009 the first success moves the stage from 0 to 1, and the second brings
    // it to 2, which resets it and finishes the definition.
    if (!IsTwoElementDefinition(kind) || !CaptureFrameElement(step, x, y)) return;
    if (++FundamentalStage >= 2) {
        FundamentalStage = 0;
        FinishFrameDefinition(kind);
    }
}

// Clears what an earlier definition may have left half done: the noted presses, the stage and the
// captured positions. The value -1 means not captured yet, and BuildFramePartSystem checks both
// positions through ElementAt before it uses them.
void TMainForm::ResetFrameCapture() {
    FrameGesture.clear();
    FundamentalStage = 0;
    FundamentalElements = {-1, -1};
    AutoInspection.ManualLineInput = 0;
}

// Captures one element, adds it to the measuring set and commits its step. A false result means
// that no step was committed, and the caller must then leave the stage as it is. The incoming step
// must still carry the definition's kind, since this method adds the offset for the stage.
bool TMainForm::CaptureFrameElement(TAutoMethodInspection& step, int x, int y) {
    const int kind = step.Kind;
    const int stage = FundamentalStage == 0 ? 0 : 1;
    step.Kind = static_cast<std::int16_t>(kind + 1 + stage);
    // Kind 1003 takes two circles and 1009 two lines. Kinds 1006 and 1012 take a circle first and
    // a line second, so only they depend on the stage here.
    const bool circleStage = kind == 1003 || ((kind == 1006 || kind == 1012) && stage == 0);
    const auto remember = [this, stage] { FundamentalElements[static_cast<std::size_t>(stage)] = GeometricSet.AddedIndex(); };

    if (circleStage) {
        TImgCircle circle;
        if (kind == 1003 && !step.FromPointSets) {
            circle = FindObjectCircle(x, y);
        } else if (!FitFrameCircle(x, y, circle)) {
            ShowText(3029);
            return false;
        }
        if (!GeometricSet.AddImageElement(circle)) return false;
        remember();
        // The manual line's stage reads the circle again.
        if (kind == 1012) GeometricSet.WorkImgCircle = circle;
        step.RefX = circle.Center.RealX;
        step.RefY = circle.Center.RealY;
    } else if (kind == 1012) {
        TImgLine line;
        if (!BuildManualFrameLine(x, y, line, GeometricSet.WorkImgCircle)) {
            ShowFixedText(kReInputPointSet);
            AutoInspection.ManualLineInput = 0;
            return false;
        }
        // BuildManualFrameLine has already put its element into the set through AddToSet, so
        // AddImageElement is not called on this path. The position is therefore taken from the end
        // of the list and not from AddedIndex.
        FundamentalElements[1] = static_cast<int>(GeometricSet.Elements.size()) - 1;
        step.ImageLine = line;
    } else {
        TImgLine line;
        if (!FitFrameLine(x, y, line)) {
            ShowFixedText(kReInputPointSet);
            return false;
        }
        if (!GeometricSet.AddImageElement(line)) return false;
        remember();
        step.ImageLine = line;
    }
    CompleteFrameStep(step);
    // For 1012 the left presses change meaning between the stages: after the circle they go to
    // AddManualClickPoint, and after the line they return to edge picking.
    if (kind == 1012) AutoInspection.ManualLineInput = stage == 0 ? 1 : 0;
    return true;
}

// Records a press with its pixel, stage and real coordinates. During playback nothing is noted, so
// replayed presses do not pile up in FrameGesture.
void TMainForm::NoteFrameEvent(int x, int y, TMouseButton button, TShiftState shift) {
    if (AutoInspection.Playing) return;
    TStepEvent event;
    event.Button = static_cast<std::uint8_t>(button);
    event.Shift = shift.Flags;
    event.PixelX = x;
    event.PixelY = y;
    TImgPoint seen;
    seen.PixelX = x;
    seen.PixelY = y;
    if (CounterCard) {
        TImgPoint stage;
        stage.RealX = event.StageX = CounterCard->GetPosition(0);
        stage.RealY = event.StageY = CounterCard->GetPosition(1);
        stage.RealZ = event.StageZ = CounterCard->GetPosition(2);
        // The current stage position must be set before PointToStage converts the pixel, otherwise
        // the real coordinates would be worked out from an earlier position. Without a counter
        // card the calibration keeps the stage point it has, and the event's stage fields keep
        // their defaults.
        Calibrate.SetStagePoint(stage);
    }
    Calibrate.PointToStage(seen);
    event.RealX = seen.RealX;
    event.RealY = seen.RealY;
    FrameGesture.push_back(event);
}

void TMainForm::CompleteFrameStep(TAutoMethodInspection& step) {
    // The clicks that captured the element, so a run captures it again where the part lies.
    step.Gesture = std::move(FrameGesture);
    // A moved-from container has no guaranteed content, so it is emptied explicitly. The second
    // element's gesture then starts without the first one's presses.
    FrameGesture.clear();
    if (Calibrate.bZoomSectionSelected) step.ZoomSection = Calibrate.CurrentZoom;
    if (CounterCard) {
        step.StageX = CounterCard->GetPosition(0);
        step.StageY = CounterCard->GetPosition(1);
        step.StageZ = CounterCard->GetPosition(2);
    }
    for (std::size_t i = 0; i < LampManager.SegmentLevel.size(); ++i)
        step.LampLevels[i] = LampManager.SegmentLevel[i];
    step.LampSegments = LampManager.SegmentMask;
    AutoInspection.CommitStep(step);
}

// Runs after both steps are committed. The definition is disarmed before the part frame is built,
// so later presses go back to ordinary measuring even when the frame is not wanted or cannot be
// built.
void TMainForm::FinishFrameDefinition(int kind) {
    AutoInspection.ComputeLineStepAngle();
    AutoInspection.FrameArmed = 0;
    if (AutoInspection.InputStep.PartFrame) BuildFramePartSystem(kind);
}

void TMainForm::BuildFramePartSystem(int kind) {
    const TFrameBuild* build = FrameBuildOf(kind);
    if (!build) return;
    // The part frame belongs to the definition's steps: the coordinate tool records none of its own.
    const std::uint8_t learning = std::exchange(AutoInspection.Learning, std::uint8_t{0});
    // The guard puts the learning state back on every way out, including the early return for a
    // missing element. Without it, such a return would leave learning switched off.
    const auto restore = qScopeGuard([this, learning] { AutoInspection.Learning = learning; });
    // The captured elements, wherever the part's list holds them, not list entries 0 and 1.
    for (int position : FundamentalElements)
        if (!GeometricSet.ElementAt(position)) return;
    GeometricSet.StartCoordinateCommand(build->Mode);
    for (int pick : build->Picks) {
        // The tool takes no element argument, so PickedIndex must be set before each call. Kind
        // 1009 calls its tool four times, twice for each line.
        PickedIndex = FundamentalElements[static_cast<std::size_t>(pick)];
        (GeometricSet.*build->Tool)(build->PixelX, build->PixelY);
    }
}

// ---- Element capture ----

bool TMainForm::PickFrameEdgePoint(int x, int y) {
    MeasureUI.SelectToolOfCircleAutoMeasuring();
    MeasureUI.Measure.BinariseColourFrame(ColorImage, false);
    MeasureUI.Measure.SetPickPosition(x, y);
    return MeasureUI.Measure.PickEdgePoint();
}

// The press position is unused, since the circle comes from the points gathered earlier. Three are
// the fewest that determine a circle. PickedPoints is emptied only after a successful fit, so
// after a failure the operator can add points to those already there.
bool TMainForm::FitFrameCircle(int, int, TImgCircle& circle) {
    TMeasure& engine = MeasureUI.Measure;
    if (engine.PickedPoints.size() < 3) {
        ShowText(1003);
        return false;
    }
    engine.ToolCode = 21;
    if (!engine.PickedPointsToCircle()) return false;
    circle = engine.WorkCircle;
    engine.PickedPoints.clear();
    return true;
}

// Works like FitFrameCircle but needs only two points. Clearing them on success matters for 1009,
// where the second line would otherwise be fitted through the first line's points as well.
bool TMainForm::FitFrameLine(int, int, TImgLine& line) {
    TMeasure& engine = MeasureUI.Measure;
    if (engine.PickedPoints.size() < 2) {
        ShowText(1003);
        return false;
    }
    engine.ToolCode = 20;
    if (!engine.PickedPointsToLine()) return false;
    line = engine.WorkLine;
    engine.PickedPoints.clear();
    return true;
}

TImgCircle TMainForm::FindObjectCircle(int x, int y) {
    TMeasure& engine = MeasureUI.Measure;
    MeasureUI.SelectObjectOfCircleMeasuring();
    // Old results are dropped before the run, so the front entry can only come from this search.
    // If nothing is found, a default circle is returned without a message, and the caller relies
    // on AddImageElement to decide whether it is accepted.
    engine.Circles.clear();
    engine.SetThresholdMode(-1);
    engine.SetRoi(x, y, x, y);
    if (MeasureUI.ColorFrame) engine.BinariseColourFrame(*MeasureUI.ColorFrame, MeasureUI.InvertBinary);
    engine.RunTool();
    TImgCircle circle;
    if (!engine.Circles.empty()) {
        circle = engine.Circles.front();
        Calibrate.CircleToStage(circle);
    }
    return circle;
}

// The line handed back is not the one fitted through the clicks but the segment that TPointLineDis
// forms from the circle's centre and that fitted line. Only its real coordinates are filled in;
// its pixel fields stay as the caller made them.
bool TMainForm::BuildManualFrameLine(int, int, TImgLine& line, const TImgCircle& circle) {
    if (!TMeasureUI::FitStageLine(MeasureUI.ClickPoints, MeasureUI.WorkLine)) return false;
    TPoint2D centre;
    centre.GlobalX = circle.Center.RealX;
    centre.GlobalY = circle.Center.RealY;
    TLine fitted;
    fitted.StartPoint.GlobalX = MeasureUI.WorkLine.StartPoint.RealX;
    fitted.StartPoint.GlobalY = MeasureUI.WorkLine.StartPoint.RealY;
    fitted.EndPoint.GlobalX = MeasureUI.WorkLine.EndPoint.RealX;
    fitted.EndPoint.GlobalY = MeasureUI.WorkLine.EndPoint.RealY;
    TPointLineDis segment;
    if (!segment.AddToSet(&centre, &fitted, InspectImg->Picture.Canvas(), &GeometricSet)) return false;
    GeometricSet.ShowNewElement();
    line.StartPoint.RealX = segment.StartPoint.GlobalX;
    line.StartPoint.RealY = segment.StartPoint.GlobalY;
    line.EndPoint.RealX = segment.EndPoint.GlobalX;
    line.EndPoint.RealY = segment.EndPoint.GlobalY;
    return true;
}

// ---- SPC items from element quantities ----

bool TMainForm::DefinePoint2DSpcItem(const std::string& type, int element, int quantity) {
    return DefineSpcItem(kPoint2D, type, element, quantity);
}
bool TMainForm::DefineLineSpcItem(const std::string& type, int element, int quantity) {
    return DefineSpcItem(kLine, type, element, quantity);
}
bool TMainForm::DefineDepthSpcItem(const std::string& type, int element, int quantity) {
    return DefineSpcItem(kDepth, type, element, quantity);
}
bool TMainForm::DefineCircleSpcItem(const std::string& type, int element, int quantity) {
    return DefineSpcItem(kCircle, type, element, quantity);
}
bool TMainForm::DefineTwoLineCrossPointSpcItem(const std::string& type, int element, int quantity) {
    return DefineSpcItem(kCrossPoint, type, element, quantity);
}
bool TMainForm::DefineRegressionLineSpcItem(const std::string& type, int element, int quantity) {
    return DefineSpcItem(kRegression, type, element, quantity);
}
bool TMainForm::DefineArcSpcItem(const std::string& type, int element, int quantity) {
    return DefineSpcItem(kArc, type, element, quantity);
}
bool TMainForm::DefineParallelLineSpcItem(const std::string& type, int element, int quantity) {
    return DefineSpcItem(kParallel, type, element, quantity);
}
bool TMainForm::DefineEllipseSpcItem(const std::string& type, int element, int quantity) {
    return DefineSpcItem(kEllipse, type, element, quantity);
}

// Refusals come in order: wrong type or no SPC window, a row without a quantity, no value, then a
// refused definition. WorkItem is the shared draft, and it enters the item list only through
// AppendItem at the end. The element index counts from 0 but the stored number from 1, so index 2
// becomes element 3.
bool TMainForm::DefineSpcItem(std::size_t family, const std::string& type, int element, int quantity) {
    const TSpcFamily& row = SpcFamilies()[family];
    if (type != row.Type || !SpcFm) return false;
    // A row outside the type's quantities (the title row, rows below the last) names none.
    if (quantity < 0 || quantity >= static_cast<int>(row.Names.size())) return false;
    const std::string name(row.Names[static_cast<std::size_t>(quantity)]);
    const std::optional<double> value = GeometricSet.QuantityValue(element, name);
    if (!value || !ApplySpcDefinition(name, *value)) return false;
    SpcFm->WorkItem.ElementNumber = element + 1;
    // The item keeps the unit it is made in; later values come to it in that unit.
    SpcFm->WorkItem.InchUnits = GeometricSet.InchUnits;
    return SpcFm->AppendItem();
}

bool TMainForm::ApplySpcDefinition(const std::string& quantity, double value) {
    if (!SpcFm || !SpcDefineForm) return false;
    // This is a reference to the shared draft, not a copy. A refusal further down can leave the
    // draft partly changed, but the list of items stays untouched because the caller then skips
    // AppendItem.
    TSpcStatistic& item = SpcFm->WorkItem;
    // A subgroup size outside 2 to 6 has no statistics: the definition is refused.
    if (!SpcDefineForm->FillItem(item)) {
        spc::ShowStructureError("", MessageTable().Caption);
        return false;
    }
    item.QuantityName = quantity;
    // An item begins only with a value it can keep.
    if (TSpcFm::RefusesValue(item, value)) return false;
    item.AddValue(value);
    return true;
}

// ---- The object grid ----

void TMainForm::ObjectStringGridSelectCell(int, int row, bool& canSelect) {
    ObjectGridRow = row;
    canSelect = true;
}

bool TMainForm::ObjectCellMarked(int col, int row, const std::string& text) {
    // Row 0 is the title row, so its text in column 3 is never marked.
    return col == 3 && row > 0 && !text.empty();
}

void TMainForm::ObjectStringGridDblClick() {
    if (GeometricSet.Elements.empty()) return;
    // Items come with the program's steps: the operator is told how to make one, where the
    // Window menu that the way goes through is shown.
    if (!AutoInspection.Learning || AutoInspection.Mode != 1) {
        if (Windows->isVisible()) ShowFixedText(ProgramText(kTextSpcWhileLearning));
        return;
    }
    if (!SpcFm || !SpcDefineForm) return;
    // The shown element becomes the current one, its node selected.
    const int index = GeometricSet.ElementAt(GeometricSet.ShownIndex) ? GeometricSet.ShownIndex : GeometricSet.Current;
    TElement* element = GeometricSet.ElementAt(index);
    if (!element) return;
    GeometricSet.Current = index;
    // The node list can be shorter than the element list, so the index is checked before the trees
    // are touched.
    if (static_cast<std::size_t>(index) < GeometricSet.TreeNodes.size()) {
        TTreeNode* node = GeometricSet.TreeNodes[static_cast<std::size_t>(index)];
        if (GeometricSet.TreeView) GeometricSet.TreeView->SetSelected(node);
        if (GeometricSet.XTreeView) GeometricSet.XTreeView->SetSelected(node);
    }
    const int number = index + 1;
    const std::string type = element->GetName();
    int quantity = ObjectGridRow - 1;
    if (type == "BSpline") return ShowText(540);
    if (type == "Point2DCollect") return ShowText(541);
    // While steps are being inserted, only elements below the count for the current step accept an
    // item. With a count of 4, indexes 0 to 3 pass and index 4 gets the message.
    if (AutoInspection.InsertMode && index >= AutoInspection.CountStepElements(AutoInspection.CurrentStep, 0))
        return ShowText(572);
    // The grid lists the larger ellipse axis first: the item follows the row's label and value.
    if (type == "Ellipse" && (quantity == 2 || quantity == 3)) {
        // Subtracting from 5 swaps entries 2 and 3. With MA = 4 and MB = 6, grid row 3 shows the
        // 6, so quantity 2 becomes 3 and the item follows Ellipse_MB. Equal axes need no swap.
        const auto major = GeometricSet.QuantityValue(index, "Ellipse_MA");
        const auto minor = GeometricSet.QuantityValue(index, "Ellipse_MB");
        if (major && minor && *minor > *major) quantity = 5 - quantity;
    }

    // The row's quantity names the item the operator is offered: one item per element and
    // quantity, never another element's by its number alone.
    const TSpcFamily* family = nullptr;
    for (const TSpcFamily& f : SpcFamilies())
        if (f.Type == type) family = &f;
    const std::string quantityName =
        family && quantity >= 0 && quantity < static_cast<int>(family->Names.size())
            ? std::string(family->Names[static_cast<std::size_t>(quantity)])
            : std::string();
    // The offered name joins the element number and the quantity: index 2 with Circle row 3 gives
    // "3 Circle_Diameter". A row without a quantity offers the number alone. The operator may
    // change the text, and the lookup after the dialog uses what is then in the box.
    SpcDefineForm->SpcItemNameEdit->setText(
        QString::fromStdString(std::to_string(number) + (quantityName.empty() ? "" : " " + quantityName)));
    if (const auto value = GeometricSet.QuantityValue(index, quantityName))
        SpcDefineForm->StartNominalAt(*value);
    SpcDefineForm->exec();
    if (!SpcDefineForm->Accepted) return;
    // The flag is cleared once it has been read, so this confirmation cannot count for a later
    // opening of the dialog.
    SpcDefineForm->Accepted = false;

    TAutoMethodInspection step;
    step.Kind = 1015;
    TAutoMethodInspection found;
    if (AutoInspection.FindSpcStep(SpcDefineForm->SpcItemNameEdit->text().toStdString(), found)) {
        // An item collects one quantity: another element's value of it, never another quantity.
        if (found.Spc.QuantityName != quantityName)
            return ShowFixedText(
                ProgramText(kTextSpcOtherQuantity, found.Spc.ItemName, found.Spc.QuantityName));
        // The found step brings its existing item along, and only the element number changes. It
        // is marked as defined and posted before the common CommitStep below, and no new entry is
        // added to the item list here.
        step = found;
        step.Spc.ElementNumber = number;
        step.SpcDefined = 1;
        AutoInspection.PostSpcStep(step);
    } else {
        // The count taken beforehand shows whether an item was really appended. All nine methods
        // are called, but each refuses a type other than its own, so at most one can add an item.
        // That item is then the last: with five items, SpcIndex is 4.
        const std::size_t before = SpcFm->Items.size();
        bool defined = false;
        for (const auto define :
             {&TMainForm::DefinePoint2DSpcItem, &TMainForm::DefineLineSpcItem, &TMainForm::DefineDepthSpcItem,
              &TMainForm::DefineCircleSpcItem, &TMainForm::DefineTwoLineCrossPointSpcItem,
              &TMainForm::DefineRegressionLineSpcItem, &TMainForm::DefineArcSpcItem,
              &TMainForm::DefineParallelLineSpcItem, &TMainForm::DefineEllipseSpcItem})
            defined = (this->*define)(type, index, quantity) || defined;
        // No item of its own (a rectangle, a row without a quantity, a refused definition): the
        // step is never built from another item.
        if (!defined || SpcFm->Items.size() == before) return;
        step.Spc = SpcFm->Items.back();
        step.SpcIndex = static_cast<std::int32_t>(SpcFm->Items.size()) - 1;
    }
    AutoInspection.CommitStep(step);
}

// ---- The Windows menu's ways into the two modes ----

void TMainForm::W_ReferenceFrameClick() {
    // The dialog blocks until it is closed, and its outcome is passed on either way, so
    // ReferenceFrameAccepted also runs after a cancelled dialog, with Confirmed telling the two
    // apart.
    if (!FundamentalFm) return;
    FundamentalFm->exec();
    ReferenceFrameAccepted(FundamentalFm->Confirmed);
}
