// Learning steps of the image and stage tools, and their replay by a run: a step is the tool
// with its settings and the events of the live image that gave the element, each with the
// machine position its pixel saw, so a run repeats the measurement wherever the part now lies.

#include "calibrate.h"
#include "geometricset.h"
#include "image.h"
#include "interactivetool.h"
#include "measureui.h"

#include <algorithm>
#include <cmath>

namespace {

// A circle the locator takes varies in radius by at most this share of it.
constexpr double kRoundShare = 0.1;

// Long gestures keep their last events: a measurement never needs more.
constexpr std::size_t kMaxGestureEvents = 512;

struct TToolKind {
    int Code;
    int Kind;
    void (TMeasureUI::*Select)();
};

// Each image tool code, the step kind it records and its selector.
constexpr TToolKind kToolKinds[] = {
    {1, 1, &TMeasureUI::SelectPointInRectangle},
    {2, 2, &TMeasureUI::SelectLineInRectangle},
    {5, 3, &TMeasureUI::SelectCircleInRectangle},
    {6, 4, &TMeasureUI::SelectEllipseInRectangle},
    {3, 5, &TMeasureUI::SelectArcInRectangle},
    {11, 6, &TMeasureUI::SelectObjectOfCentroidMeasuring},
    {25, 10, &TMeasureUI::SelectToolOfPointMeasuring},
    {26, 11, &TMeasureUI::SelectToolOfLineMeasuring},
    {27, 12, &TMeasureUI::SelectToolOfCircleMeasuring},
    {28, 13, &TMeasureUI::SelectToolOfArcMeasuring},
    {29, 14, &TMeasureUI::SelectToolOfEllipseMeasuring},
    {30, 15, &TMeasureUI::SelectToolOfpointGroupMeasuring},
    {31, 16, &TMeasureUI::SelectEdgePointMeasuring},
    {19, 22, &TMeasureUI::SelectToolOfPointAutoMeasuring},
    {20, 23, &TMeasureUI::SelectToolOfLineAutoMeasuring},
    {21, 24, &TMeasureUI::SelectToolOfCircleAutoMeasuring},
    {23, 26, &TMeasureUI::SelectToolOfEllipseAutoMeasuring},
    {24, 27, &TMeasureUI::SelectToolOfArcAutoMeasuring},
    {7, 28, &TMeasureUI::SelectObjectOfPointMeasuring},
    {8, 29, &TMeasureUI::SelectObjectOfLineMeasuring},
    {9, 30, &TMeasureUI::SelectObjectOfCircleMeasuring},
    {10, 31, &TMeasureUI::SelectObjectOfEllipseMeasuring},
};

const TToolKind* ToolKindOf(int code) {
    for (const TToolKind& row : kToolKinds)
        if (row.Code == code) return &row;
    return nullptr;
}

TShiftState ShiftOf(std::uint8_t flags) {
    TShiftState shift;
    shift.Flags = flags;
    return shift;
}

} // namespace

int TMeasureUI::ImageStepKind(int toolCode) {
    const TToolKind* row = ToolKindOf(toolCode);
    return row ? row->Kind : 0;
}

int TMeasureUI::StageStepKind(int stageMode, bool finishing) {
    switch (stageMode) {
    case ModePoint:
        return finishing ? 68 : 62;
    case ModeLine:
        return 64;
    case ModeCircle:
        return 65;
    case ModeArc:
        return 66;
    case ModeEllipse:
        return 67;
    case ModePointGroup:
        return 68;
    default:
        return 0;
    }
}

bool TMeasureUI::SelectToolByCode(int code) {
    const TToolKind* row = ToolKindOf(code);
    if (!row) return false;
    (this->*row->Select)();
    return true;
}

bool TMeasureUI::Recording() const {
    return !replaying_ && GeometricSet && GeometricSet->IsRecording();
}

TMeasureUI::TEventScope::TEventScope(TMeasureUI& owner, std::uint8_t kind, int x, int y, TShiftState shift,
                                     TMouseButton button)
    : owner_(owner) {
    ++owner_.eventDepth_;
    if (owner_.eventDepth_ == 1) owner_.NoteEvent(kind, x, y, shift, button);
}

TMeasureUI::TEventScope::~TEventScope() {
    --owner_.eventDepth_;
}

void TMeasureUI::NoteEvent(std::uint8_t kind, int x, int y, TShiftState shift, TMouseButton button) {
    if (!Recording()) return;
    // The middle button is the stage's (a jog, a click-to-move): its events move the stage on the
    // way to a feature and are no part of measuring it, nor is the place they were made a station.
    if (kind != TStepEvent::Move && button == mbMiddle) return;
    // A move counts only while a button that measures drags something.
    if (kind == TStepEvent::Move && !(shift.Flags & (ssLeft | ssRight))) return;
    if (gestureTaken_ && kind == TStepEvent::Press) {
        Gesture.clear();
        gestureTaken_ = false;
        gestureResults_ = 0;
    }
    // A drag keeps only its last move: the tools read where it ended.
    if (kind == TStepEvent::Move && !Gesture.empty() && Gesture.back().Kind == TStepEvent::Move)
        Gesture.pop_back();
    TStepEvent event;
    event.Kind = kind;
    event.Button = static_cast<std::uint8_t>(button);
    event.Shift = shift.Flags;
    event.PixelX = x;
    event.PixelY = y;
    const TImgPoint stage = ReadStagePoint();
    event.StageX = stage.RealX;
    event.StageY = stage.RealY;
    event.StageZ = stage.RealZ;
    TImgPoint seen;
    seen.PixelX = x;
    seen.PixelY = y;
    if (Calibrate) {
        Calibrate->SetStagePoint(stage);
        Calibrate->PointToStage(seen);
    }
    event.RealX = seen.RealX;
    event.RealY = seen.RealY;
    if (Gesture.size() >= kMaxGestureEvents) Gesture.erase(Gesture.begin());
    Gesture.push_back(event);
}

bool TMeasureUI::FillImageStep(TAutoMethodInspection& step) {
    if (eventDepth_ == 0 || !Recording()) return false;
    const bool stage = !ImageToolMode && StagePointMode;
    // The point mode's press adds its point; only its right press finishes a group.
    const bool finishing = !Gesture.empty() && Gesture.back().Button == mbRight;
    const int kind = stage ? StageStepKind(StageMeasureMode, finishing) : ImageStepKind(Measure.ToolCode);
    if (kind == 0) return false;
    step.Kind = static_cast<std::int16_t>(kind);
    step.ToolCode = stage ? 0 : Measure.ToolCode;
    step.StageMode = stage ? static_cast<int>(StageMeasureMode) : static_cast<int>(ModeNone);
    step.Threshold = ThresholdMode;
    step.InvertBinary = InvertBinary ? 1 : 0;
    step.Locked = Measure.LockOn ? 1 : 0;
    step.PointsNeeded = PointsNeeded;
    step.DetectPixel = Measure.DetectPixel;
    step.ElementCounter = ElementCounter;
    step.Scale = 1.0;
    step.ToolRect = {DragStart.x, DragStart.y, DragEnd.x, DragEnd.y};
    // Every further element of one gesture comes from the same events: the first step plays them.
    step.GestureOrdinal = gestureResults_++;
    if (step.GestureOrdinal == 0) step.Gesture = Gesture;
    gestureTaken_ = true;
    for (auto it = Gesture.rbegin(); it != Gesture.rend(); ++it)
        if (it->Kind == TStepEvent::Press) {
            step.PickX = it->PixelX;
            step.PickY = it->PixelY;
            break;
        }
    interaction::WithInteractiveTool(Measure, Measure.ToolCode, [&](auto& tool) {
        const std::size_t n = std::min<std::size_t>(tool.anchors.size(), std::size(step.ImagePoints1));
        std::copy_n(tool.anchors.begin(), n, step.ImagePoints1);
    });
    const TImgPoint position = ReadStagePoint();
    step.StageX = position.RealX;
    step.StageY = position.RealY;
    step.StageZ = position.RealZ;
    if (Calibrate) step.ZoomSection = Calibrate->CurrentZoom;
    if (ReadLights) ReadLights(step.LampLevels, step.LampSegments);
    return true;
}

// ---- Replay ----

void TMeasureUI::BeginReplay(const TAutoMethodInspection& step) {
    replaying_ = true;
    ThresholdMode = step.Threshold;
    InvertBinary = step.InvertBinary != 0;
    PointsNeeded = step.PointsNeeded;
    StagePoints.clear();
    ClickPoints.clear();
    Measure.PickedPoints.clear();
    Dragging = false;
    if (step.ToolCode != 0) {
        SelectToolByCode(step.ToolCode);
    } else {
        // A stage-point step: the mode's command with its points emptied.
        ImageToolMode = false;
        StagePointMode = true;
        StageMeasureMode = static_cast<std::uint16_t>(step.StageMode);
        if (GeometricSet) GeometricSet->SetMeasureMode(static_cast<std::int16_t>(step.StageMode));
    }
    Measure.LockOn = step.Locked != 0;
    if (Measure.LockOn) {
        Measure.LockCollecting = true;
        Measure.LockPoints.clear();
    }
}

bool TMeasureUI::ReplayEvent(const TStepEvent& event, double x, double y) {
    const TImgPoint stage = ReadStagePoint();
    TImgPoint seen;
    seen.RealX = x;
    seen.RealY = y;
    if (Calibrate) {
        Calibrate->SetStagePoint(stage);
        Calibrate->PointToImage(seen);
    }
    if (!std::isfinite(seen.PixelX) || !std::isfinite(seen.PixelY)) return false;
    const int px = static_cast<int>(std::lround(seen.PixelX));
    const int py = static_cast<int>(std::lround(seen.PixelY));
    if (LiveImage && (px < 0 || py < 0 || px >= LiveImage->Width() || py >= LiveImage->Height()))
        return false;
    const TShiftState shift = ShiftOf(event.Shift);
    const TMouseButton button = static_cast<TMouseButton>(std::min<int>(event.Button, mbMiddle));
    switch (event.Kind) {
    case TStepEvent::Press:
        TakeStagePoint(px, py, shift, button);
        break;
    case TStepEvent::Move:
        ImageMouseMove(px, py, shift);
        break;
    default:
        FinishImageTool(px, py, shift, button);
        break;
    }
    return true;
}

void TMeasureUI::EndReplay() {
    replaying_ = false;
    Measure.LockOn = false;
    Measure.LockCollecting = false;
    Dragging = false;
}

bool TMeasureUI::LocateCircle(double x, double y, double radius, double& foundX, double& foundY,
                              bool& whole) {
    if (!ColorFrame || !LiveImage || !Calibrate) return false;
    const int width = LiveImage->Width(), height = LiveImage->Height();
    if (width <= 0 || height <= 0) return false;
    TMeasure& engine = Measure;
    const std::int8_t code = engine.ToolCode;
    const bool lockOn = engine.LockOn;
    const bool binariseOn = engine.BinariseOn;
    engine.ToolCode = 5;
    engine.LockOn = false;
    engine.BinariseOn = true;
    double best = -1;
    // A hole and a boss show with either polarity.
    for (bool invert : {false, true}) {
        engine.Circles.clear();
        engine.SetThresholdMode(-1);
        engine.SetRoi(0, 0, width - 1, height - 1);
        engine.BinariseColourFrame(*ColorFrame, invert);
        engine.RunTool();
        for (TImgCircle circle : engine.Circles) {
            // Round: the outline of a slot or a corner fits a circle too, a poor one.
            if (!(circle.MaxRadius - circle.MinRadius <= kRoundShare * circle.Radius)) continue;
            Calibrate->CircleToStage(circle);
            if (!std::isfinite(circle.Radius) || std::abs(circle.Radius - radius) > 0.2 * radius) continue;
            const double d = std::hypot(circle.Center.RealX - x, circle.Center.RealY - y);
            if (best >= 0 && d >= best) continue;
            best = d;
            foundX = circle.Center.RealX;
            foundY = circle.Center.RealY;
            const double r =
                Calibrate->LengthToImage(circle.Radius, circle.Center.PixelX, circle.Center.PixelY);
            whole = circle.Center.PixelX - r >= 2 && circle.Center.PixelY - r >= 2 &&
                    circle.Center.PixelX + r <= width - 3 && circle.Center.PixelY + r <= height - 3;
        }
    }
    engine.Circles.clear();
    engine.ToolCode = code;
    engine.LockOn = lockOn;
    engine.BinariseOn = binariseOn;
    return best >= 0;
}
