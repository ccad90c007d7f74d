// Presses on the live image and pedal steps: the stage position, the press dispatch, and
// stage-point measuring with its finishing operations.

#include "calibrate.h"
#include "geometricset.h"
#include "image.h"
#include "interactivetool.h"
#include "kdmessage.h"
#include "measureui.h"
#include "services.h"
#include "stagereader.h"

namespace {

// Scale readings travel as single-precision values.
double SinglePrecision(double value) {
    return static_cast<double>(static_cast<float>(value));
}

// "Learning mode is not available!!"
constexpr int kLearningNotAvailableText = 6230;

// Learning refuses the stage point input of these measure modes.
bool RefusedWhileLearning(int mode) {
    return (mode >= 5 && mode <= 14) || mode == 16 || (mode >= 18 && mode <= 20);
}

} // namespace

TImgPoint TMeasureUI::ReadStagePoint() const {
    TImgPoint point;
    if (!Cnc) return Calibrate ? Calibrate->StagePoint : point;
    point.RealX = SinglePrecision(Cnc->StagePosition(0));
    point.RealY = SinglePrecision(Cnc->StagePosition(1));
    point.RealZ = SinglePrecision(Cnc->StagePosition(2));
    return point;
}

bool TMeasureUI::ImageInputActive() const {
    return ImageToolMode && !StagePointMode && !tavro::ShiftKeyDown();
}

bool TMeasureUI::StageInputActive() const {
    return !ImageToolMode && StagePointMode && !tavro::ShiftKeyDown();
}

void TMeasureUI::TakeStagePoint(int x, int y, TShiftState shift, TMouseButton button) {
    const TEventScope event(*this, TStepEvent::Press, x, y, shift, button);
    const TImgPoint stagePoint = ReadStagePoint();
    // Every mapping of this press is offset by the position just read.
    if (Calibrate) Calibrate->SetStagePoint(stagePoint);
    StagePointInput(x, y, shift, button, stagePoint);
    if (!ImageInputActive()) return;
    if (Measure.LockOn && shift.Contains(ssRight)) {
        LockedToolPress(x, y, shift, button, stagePoint);
        return;
    }
    if (Measure.BinariseOn && shift.Contains(ssLeft)) {
        Dragging = true;
        DragStart = DragEnd = TPoint{x, y};
    }
    CalibrationPress(x, y, shift, button, stagePoint);
    PickToolPress(x, y, shift, button, stagePoint);
    InteractiveToolPress(x, y, button, stagePoint);
}

void TMeasureUI::CalibrationPress(int, int, TShiftState shift, TMouseButton, TImgPoint) {
    if (!shift.Contains(ssRight) || !Calibrate || !Calibrate->bCalibrating) return;
    Calibrate->ComputeCalibration();
    // The stage reading is anchored at the lens centre once it is known, else at the view's middle.
    TImgPoint reference;
    if (Calibrate->bMotorized || Calibrate->bLenCenter) {
        reference = Calibrate->LenCenter;
    } else if (LiveImage) {
        reference.PixelX = LiveImage->Width() * 0.5;
        reference.PixelY = LiveImage->Height() * 0.5;
    }
    Calibrate->PointToStageAsReference(reference);
}

void TMeasureUI::InteractiveToolPress(int x, int y, TMouseButton button, TImgPoint) {
    if (!Measure.JxToolsOn) return;
    interaction::WithInteractiveTool(Measure, Measure.ToolCode, [&](auto& tool) {
        if constexpr (interaction::kHasOutline<decltype(tool)>) tool.MouseDown(x, y, static_cast<int>(button));
    });
}

// ---- Stage-point measuring ----

TImgPoint TMeasureUI::TakenPoint(int x, int y) const {
    TImgPoint point;
    point.PixelX = x;
    point.PixelY = y;
    if (Calibrate) Calibrate->PointToStage(point);
    return point;
}

void TMeasureUI::FeedStageInput(int x, int y) {
    if (!GeometricSet) return;
    switch (StageMeasureMode) {
    case ModePoint: GeometricSet->StagePointToPoint(x, y, Calibrate); break;
    case ModeLine: GeometricSet->StagePointToLine(x, y, Calibrate); break;
    case ModeCircle: GeometricSet->StagePointToCircle(x, y, Calibrate); break;
    case ModeEllipse: GeometricSet->StagePointToEllipse(x, y, Calibrate); break;
    case ModeArc: GeometricSet->StagePointToArc(x, y, Calibrate); break;
    default: break;
    }
}

void TMeasureUI::StagePointInput(int x, int y, TShiftState, TMouseButton button, TImgPoint) {
    if (!StageInputActive()) return;
    // The construction-only modes take no stage points a program could repeat.
    if (Recording() && RefusedWhileLearning(StageMeasureMode)) {
        const TKdMessage& texts = MessageTable();
        tavro::MessageBox(texts.Text(kLearningNotAvailableText), texts.Caption, tavro::MsgButtons::Ok);
        return;
    }
    if (button == mbLeft) {
        switch (StageMeasureMode) {
        case ModePoint:
        case ModeLine:
        case ModeCircle:
        case ModeEllipse:
        case ModeArc:
        case ModePointGroup: break;
        default: return;
        }
        // A pedal step in point-group mode is taken like a click, so the right press that
        // finishes the group finds it.
        if (PedalBusy && StageMeasureMode != ModePointGroup) {
            FeedStageInput(x, y);
            return;
        }
        TImgPoint taken = TakenPoint(x, y);
        StagePoints.push_back(taken);
        if (StageMeasureMode == ModePoint) AddElement(taken);
    } else if (button == mbRight) {
        switch (StageMeasureMode) {
        case ModePoint: FinishStagePointGroup(); break;
        case ModeLine: FinishStageLine(); break;
        case ModeCircle: FinishStageCircle(); break;
        case ModeEllipse: FinishStageEllipse(); break;
        case ModeArc: FinishStageArc(); break;
        case ModePointGroup: FinishStagePointGroupStep(); break;
        default: break;
        }
    }
}

void TMeasureUI::FinishStagePointGroup() {
    TImgPointGroup group;
    group.Points = StagePoints;
    // The measuring set refuses an empty group.
    AddElement(group);
    StagePoints.clear();
}

void TMeasureUI::FinishStageLine() {
    const std::size_t taken = StagePoints.size();
    if (FitStageLine(StagePoints, WorkLine)) {
        if (taken == 2) {
            AddElement(WorkLine);
        } else {
            TImgRegressionLine line = RegressionRecord(WorkLine, StagePoints);
            AddElement(line);
        }
    }
    StagePoints.clear();
}

void TMeasureUI::FinishStageCircle() {
    // A failed fit keeps the points, so the operator can take more and finish again.
    if (!FitStageCircle(StagePoints, WorkCircle, 1.0)) return;
    AddElement(WorkCircle);
    StagePoints.clear();
}

void TMeasureUI::FinishStageArc() {
    TImgCircle circle;
    if (!FitStageArc(StagePoints, circle, Measure.FitTolerance)) return;
    AddElement(WorkArcFit);
    StagePoints.clear();
}

void TMeasureUI::FinishStageEllipse() {
    if (FitStageEllipse(StagePoints, WorkEllipse)) AddElement(WorkEllipse);
    StagePoints.clear();
}

// The measuring set adds no empty group, so the group mode finishes as the point mode does.
void TMeasureUI::FinishStagePointGroupStep() {
    FinishStagePointGroup();
}
