// Measure modes: the picking prompt, the dispatch of a pick to the tool of the mode, pointing at
// elements on the drawing, the rubber bands of the zoom and selection windows, and the stage
// points fed to the working elements.

#include "geometricset.h"

#include "control.h"
#include "image.h"
#include "treeview.h"

#include <string>

namespace {

// Values of the button argument that RunMeasureMode and DrawingMouseUp receive; other values are
// ignored by both.
enum : std::uint8_t { kLeftButton = 0, kRightButton = 1 };
// The two DragAction values that use a rubber band; with another value a left press starts no
// band.
enum : std::uint8_t { kZoomWindow = 4, kSelectWindow = 5 };

// How a construction mode's first prompt counts its picks: a fixed number, or from the points
// needed N.
enum class TPicks : std::uint8_t { Fixed, N, TwiceN, NPlusOne, NPlusTwo };

// One construction mode's status text and button. FixedPicks is read only when Picks is Fixed, so
// the other rows leave it 0. Suffix goes unchanged behind the pick count.
struct TModeRow {
    TPicks Picks;
    int FixedPicks;
    const char* Suffix;
    TGeometricSet::TToolButton Button;
};

// Modes 0 to 19 in order. Mode 3 has no button and so no status text.
constexpr TModeRow kModes[] = {
    {TPicks::Fixed, 1, ":0/1", {0, 2501}},    {TPicks::Fixed, 2, ":0/1", {0, 2502}},
    {TPicks::N, 0, ":0/1", {3, 2503}},        {TPicks::Fixed, 5, ":0/1", {0, 0}},
    {TPicks::N, 0, ":0/1", {5, 2557}},        {TPicks::Fixed, 2, ":0/1", {0, 2504}},
    {TPicks::TwiceN, 0, ":0/2", {3, 2508}},   {TPicks::Fixed, 4, ":0/2", {0, 2505}},
    {TPicks::Fixed, 3, ":0/2", {0, 2506}},    {TPicks::NPlusTwo, 0, ":0/2", {3, 2509}},
    {TPicks::NPlusTwo, 0, ":0/2", {3, 2510}}, {TPicks::TwiceN, 0, ":0/2", {3, 2511}},
    {TPicks::Fixed, 4, ":0/2", {0, 2507}},    {TPicks::NPlusOne, 0, ":0/2", {3, 2512}},
    {TPicks::N, 0, ":0/1", {0, 2513}},        {TPicks::N, 0, ":0/1", {3, 2515}},
    {TPicks::N, 0, ":0/1", {3, 2514}},        {TPicks::N, 0, ":0/1", {0, 2516}},
    {TPicks::Fixed, 4, ":0/2", {0, 2543}},    {TPicks::TwiceN, 0, ":0/2", {3, 2544}},
};

// Returns null for a mode outside the table. The negative test has to come before the cast, which
// would turn -1 into a huge index.
const TModeRow* ModeRow(std::int16_t mode) {
    if (mode < 0 || static_cast<std::size_t>(mode) >= std::size(kModes)) return nullptr;
    return &kModes[mode];
}

} // namespace

// Joins the counts and the suffix without a separator, so the suffix brings its own colon: 0, 2
// and ":0/1" give "0/2:0/1".
std::string TGeometricSet::Prompt(long long taken, long long needed, const char* suffix) {
    return std::to_string(taken) + "/" + std::to_string(needed) + suffix;
}

// Null means the mode is not in the table. Mode 3 is in it, so it yields a non-null pointer to a
// button of {0, 0}.
const TGeometricSet::TToolButton* TGeometricSet::ToolButton(std::int16_t mode) {
    const TModeRow* row = ModeRow(mode);
    return row ? &row->Button : nullptr;
}

// Builds the prompt with no picks taken yet. With PointsNeeded at 3, mode 9 (NPlusTwo) gives
// "0/5:0/2" and mode 6 (TwiceN) gives "0/6:0/2". A mode outside the table gives an empty string.
std::string TGeometricSet::StartPrompt(std::int16_t mode) {
    const TModeRow* row = ModeRow(mode);
    if (!row) return {};
    const long long n = PointsNeeded;
    long long picks = row->FixedPicks;
    switch (row->Picks) {
    case TPicks::Fixed:
        break;
    case TPicks::N:
        picks = n;
        break;
    case TPicks::TwiceN:
        picks = 2 * n;
        break;
    case TPicks::NPlusOne:
        picks = n + 1;
        break;
    case TPicks::NPlusTwo:
        picks = n + 2;
        break;
    }
    return Prompt(0, picks, row->Suffix);
}

bool TGeometricSet::RecordsConstructions() const {
    return IsRecording();
}

void TGeometricSet::SetPrompt(const std::string& text) {
    if (StatusControl) StatusControl->SetCaption(text);
}

// Switching modes discards picks in progress, even when the same mode is set again. The mode
// number is stored unchecked; RunMeasureMode does the range test later.
void TGeometricSet::SetMeasureMode(std::int16_t mode) {
    const TViewScope scope(*this);
    MeasureMode = mode;
    // The coordinate modes from 1002 up have no table row, so their prompt is empty and the status
    // text on display stays.
    if (const std::string prompt = StartPrompt(mode); !prompt.empty()) SetPrompt(prompt);
    InputPoints.clear();
    ResetPickStates();
    // With the count at 0, the next stage point counts as the first of a new element and clears
    // the old point plots.
    PointsTaken = 0;
}

// The left button starts a band if a window action is set and then shows the selected result; the
// right button hands the position to the tool of the current mode.
void TGeometricSet::RunMeasureMode(std::uint8_t button, int x, int y) {
    const TViewScope scope(*this);
    if (button == kLeftButton) {
        if (DragAction == kZoomWindow)
            StartZoomBand(x, y);
        else if (DragAction == kSelectWindow)
            StartSelectBand(x, y);
        ShowSelectedResult();
        return;
    }
    // Without elements no tool runs, and that includes the coordinate tools.
    if (button != kRightButton || Elements.empty()) return;
    using Tool = void (TGeometricSet::*)(int, int);
    // Indexed directly by mode, so the order must match kModes: entry 7 is the tool whose prompt
    // and button are in row 7.
    static constexpr Tool kConstructionTools[] = {
        &TGeometricSet::ConstructPoint,
        &TGeometricSet::ConstructLine,
        &TGeometricSet::ConstructCircle,
        &TGeometricSet::ConstructRectangle,
        &TGeometricSet::ConstructEllipse,
        &TGeometricSet::ConstructLineMidPoint,
        &TGeometricSet::ConstructCenterToCenterDistance,
        &TGeometricSet::ConstructTwoLineCrossPoint,
        &TGeometricSet::ConstructPointLineDistance,
        &TGeometricSet::ConstructCenterToLineDistance,
        &TGeometricSet::ConstructCircleAndLineIntersection,
        &TGeometricSet::ConstructCirclesIntersection,
        &TGeometricSet::ConstructCentralLine,
        &TGeometricSet::ConstructPointCircleTangentLines,
        &TGeometricSet::ConstructRegressionLine,
        &TGeometricSet::ConstructArc,
        &TGeometricSet::ConstructBSpline,
        &TGeometricSet::ConstructPointGroup,
        &TGeometricSet::ConstructWidth,
        &TGeometricSet::ConstructTwoCircleTangentLine,
    };
    // The first entry belongs to mode 1002, so mode 1004 runs entry 2, PointLineTransform1Tool.
    static constexpr Tool kCoordinateTools[] = {
        &TGeometricSet::TranslateCoordinateTool,
        &TGeometricSet::RotateCoordinateTool,
        &TGeometricSet::PointLineTransform1Tool,
        &TGeometricSet::TwoPointsMidpointTool,
        &TGeometricSet::PointLineTransform2Tool,
        &TGeometricSet::TwoLinesIntersectionTool,
        &TGeometricSet::TwoPointsFormXTool,
        &TGeometricSet::TwoPointsFormYTool,
        &TGeometricSet::RePanTool,
    };
    constexpr int kFirstCoordinateMode = 1002;
    constexpr int kConstructionCount = static_cast<int>(std::size(kConstructionTools));
    constexpr int kCoordinateCount = static_cast<int>(std::size(kCoordinateTools));
    const int mode = MeasureMode;
    // Modes between the two ranges, such as 20 or 1001, fall through and do nothing.
    if (mode >= 0 && mode < kConstructionCount) {
        (this->*kConstructionTools[mode])(x, y);
    } else if (mode >= kFirstCoordinateMode && mode < kFirstCoordinateMode + kCoordinateCount) {
        (this->*kCoordinateTools[mode - kFirstCoordinateMode])(x, y);
    }
}

// The hit map stores an element's index as the pixel colour: value 5 stands for Elements[5]. White
// is background. The size test keeps a value beyond the current list from becoming an index.
// Returns -1 when nothing is hit.
int TGeometricSet::HitIndexAt(int x, int y) const {
    if (!HitMapImage) return -1;
    const TColor value = HitMapImage->Canvas()->GetPixel(x, y);
    if (value == clWhite || value >= Elements.size()) return -1;
    return static_cast<int>(value);
}

void TGeometricSet::DrawingMouseMove(TShiftState shift, int x, int y) {
    const TViewScope scope(*this);
    TCanvas* canvas = DrawingCanvas();
    // Hovering changes the current element only while the left button is up and no selection
    // window is set, so dragging a band does not move the pick.
    if (!shift.Contains(ssLeft) && DragAction != kSelectWindow && !Elements.empty()) {
        const int hit = HitIndexAt(x, y);
        if (hit < 0) {
            // The mouse left the element: it loses its highlight.
            if (TElement* current = ElementAt(Current); current && canvas) current->Draw(canvas);
        } else {
            Current = hit;
            MovePickToCurrent();
            // The node list can be shorter than the element list, so the index is checked again
            // before the trees follow the pick.
            if (static_cast<std::size_t>(Current) < TreeNodes.size()) {
                TTreeNode* node = TreeNodes[static_cast<std::size_t>(Current)];
                if (TreeView) TreeView->SetSelected(node);
                if (XTreeView) XTreeView->SetSelected(node);
            }
        }
    }
    if ((DragAction == kZoomWindow || DragAction == kSelectWindow) && BandActive) {
        const TPoint corner{x, y};
        if (corner == Grid.GetDragEnd()) return;
        // Drawing the old corner again erases that band, then the new one is drawn and stored. The
        // stored drag end must stay the corner of the band on screen, otherwise the next erase
        // would invert the wrong pixels and leave traces.
        DrawBand(Grid.GetDragEnd());
        DrawBand(corner);
        Grid.SetDragEnd(x, y);
    }
}

// Ends a band in a fixed order: erase it, restore the pen, store the release point, then run the
// zoom or the selection.
void TGeometricSet::DrawingMouseUp(std::uint8_t button, TShiftState, int x, int y) {
    const TViewScope scope(*this);
    if (button != kLeftButton || (DragAction != kZoomWindow && DragAction != kSelectWindow)) return;
    BandActive = false;
    // The band drawn last is the one to erase, also when the release lies elsewhere.
    DrawBand(Grid.GetDragEnd());
    // The pen is restored only after the erase, which still needs the inverting mode.
    if (TCanvas* canvas = DrawingCanvas()) {
        canvas->Pen.Mode = pmCopy;
        canvas->Pen.Style = psSolid;
    }
    Grid.SetDragEnd(x, y);
    if (DragAction == kZoomWindow) {
        ZoomToWindow();
    } else {
        NormaliseSelectRect();
        SelectInWindow();
    }
}

void TGeometricSet::StartZoomBand(int x, int y) {
    const TViewScope scope(*this);
    StartBand(x, y);
}

void TGeometricSet::StartSelectBand(int x, int y) {
    const TViewScope scope(*this);
    StartBand(x, y);
}

// Both corners start at the press position and no band is drawn yet; the first move to another
// pixel draws it.
void TGeometricSet::StartBand(int x, int y) {
    if (TCanvas* canvas = DrawingCanvas()) {
        // Each band inverts the pixels under it; drawing it again restores them.
        canvas->Pen.Mode = pmNot;
        // Rectangle also fills its interior, so a clear brush is needed to leave only the outline.
        canvas->Brush.Style = bsClear;
        canvas->Pen.Style = psDot;
    }
    Grid.SetDragStart(x, y);
    Grid.SetDragEnd(x, y);
    BandActive = true;
}

// Relies on the pen and brush that StartBand has set; a second call with the same corner removes
// the band.
void TGeometricSet::DrawBand(const TPoint& corner) {
    TCanvas* canvas = DrawingCanvas();
    if (!canvas) return;
    const TPoint start = Grid.GetDragStart();
    canvas->Rectangle(start.x, start.y, corner.x, corner.y);
}

// Stage points

void TGeometricSet::StagePointToPoint(int pixelX, int pixelY, TCalibrate* calibration) {
    const TViewScope scope(*this);
    WorkPoint2D.InputPoint(pixelX, pixelY, this, calibration);
    SetPrompt("0/1:0/1");
}

void TGeometricSet::StagePointToLine(int pixelX, int pixelY, TCalibrate* calibration) {
    const TViewScope scope(*this);
    FeedStagePoint(WorkLine, 2, pixelX, pixelY, calibration);
}

void TGeometricSet::StagePointToEllipse(int pixelX, int pixelY, TCalibrate* calibration) {
    const TViewScope scope(*this);
    FeedStagePoint(WorkEllipse, PointsNeeded, pixelX, pixelY, calibration);
}

// Shared path of the line, ellipse, arc and circle points. With 3 points needed the prompt runs
// 1/3, 2/3 and, once the element completes, 0/3.
void TGeometricSet::FeedStagePoint(TElement& work, int needed, int pixelX, int pixelY,
                                   TCalibrate* calibration) {
    // Counted before InputPoint, because completing the element resets the count; adding
    // afterwards would leave it at 1.
    ++PointsTaken;
    if (PointsTaken == 1) ClearPointPlots();
    InputPointsPicked = false;
    work.InputPoint(pixelX, pixelY, this, calibration);
    // A completed element has set the count back to 0.
    SetPrompt(Prompt(PointsTaken, needed, ":0/1"));
}

void TGeometricSet::StagePointToArc(int pixelX, int pixelY, TCalibrate* calibration) {
    const TViewScope scope(*this);
    FeedStagePoint(WorkArc, PointsNeeded, pixelX, pixelY, calibration);
}

void TGeometricSet::StagePointToCircle(int pixelX, int pixelY, TCalibrate* calibration) {
    const TViewScope scope(*this);
    FeedStagePoint(WorkCircle, PointsNeeded, pixelX, pixelY, calibration);
}
