// Releases on the live image: the rectangle and object tools on the finished drag rectangle, the
// interactive tools' completion, and the presses of the edge-picking tools.

#include "calibrate.h"
#include "constructed.h"
#include "geometricset.h"
#include "image.h"
#include "interactivetool.h"
#include "kdmessage.h"
#include "kzimage.h"
#include "measureui.h"
#include "services.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {
// "The tool found no edge it could fit: nothing was measured. ..."
constexpr int kNoEdgeFoundText = 6482;
} // namespace

void TMeasureUI::FinishImageTool(int x, int y, TShiftState shift, TMouseButton button) {
    const TEventScope event(*this, TStepEvent::Release, x, y, shift, button);
    const TImgPoint stagePoint = ReadStagePoint();
    if (Calibrate) Calibrate->SetStagePoint(stagePoint);
    if (!ImageInputActive()) return;
    // The edge-picking tools take their search centre from the press.
    if (Measure.PickToolOn) Measure.ClearPickPosition();
    // The first call of a release ends the drag, so a second call runs no tool again.
    if (Dragging) {
        Dragging = false;
        // Widened: the two coordinates' differences may each fill an int.
        const long long distance = std::llabs(static_cast<long long>(DragStart.x) - x) +
                                   std::llabs(static_cast<long long>(DragStart.y) - y);
        const int dragDistance = static_cast<int>(std::min<long long>(distance, std::numeric_limits<int>::max()));
        if (Measure.BinariseOn) FinishBinariseTool(x, y, dragDistance);
    }
    if (Measure.JxToolsOn) FinishInteractiveTool(x, y, button);
}

bool TMeasureUI::RunEngineOnDrag(int x, int y) {
    DragEnd = TPoint{x, y};
    if (!ColorFrame) return false;
    Measure.SetThresholdMode(ThresholdMode);
    Measure.SetRoi(DragStart.x, DragStart.y, DragEnd.x, DragEnd.y);
    Measure.BinariseColourFrame(*ColorFrame, InvertBinary);
    Measure.RunTool();
    return true;
}

void TMeasureUI::FinishBinariseTool(int x, int y, int dragDistance) {
    // The rectangle tools but the point tool want a rectangle; the object tools take a click.
    switch (Measure.ToolCode) {
    case 2:
    case 3:
    case 5:
    case 6:
        if (dragDistance <= 0) return;
        break;
    default: break;
    }
    switch (Measure.ToolCode) {
    case 1:
    case 7:
        Measure.Points.clear();
        if (RunEngineOnDrag(x, y)) AddSampledPointGroup();
        break;
    case 2:
    case 8:
        Measure.RegressionLines.clear();
        if (RunEngineOnDrag(x, y)) AddRegressionLines();
        break;
    case 3:
        Measure.Arcs.clear();
        if (!RunEngineOnDrag(x, y)) break;
        // The engine's arc fit fills the stage values itself.
        for (TImgArc& arc : Measure.Arcs)
            AddElement(arc);
        break;
    case 5:
    case 9:
        Measure.Circles.clear();
        if (!RunEngineOnDrag(x, y)) break;
        if (CollectCalibrationPoint(Measure.Circles.empty() ? nullptr : &Measure.Circles.front().Center)) break;
        if (Measure.ToolCode == 9 && OpticalCalibrationRelease()) break;
        for (TImgCircle& circle : Measure.Circles) {
            if (Calibrate) Calibrate->CircleToStage(circle);
            AddElement(circle);
        }
        break;
    case 6:
    case 10:
        Measure.Ellipses.clear();
        if (!RunEngineOnDrag(x, y)) break;
        if (CollectCalibrationPoint(Measure.Ellipses.empty() ? nullptr : &Measure.Ellipses.front().Center)) break;
        for (TImgEllipse& ellipse : Measure.Ellipses) {
            // The rectangle tool's ellipse fit fills the stage values itself.
            if (Measure.ToolCode == 10 && Calibrate) Calibrate->EllipseToStage(ellipse);
            AddElement(ellipse);
        }
        break;
    case 11:
        // The engine reports a centroid only when the click found an object; a click on an empty
        // area would otherwise add the last centroid again.
        if (!RunEngineOnDrag(x, y) || Measure.Points.empty()) break;
        if (Calibrate) Calibrate->PointToStage(Measure.WorkPoint);
        AddElement(Measure.WorkPoint);
        break;
    default: break;
    }
}

void TMeasureUI::AddSampledPointGroup() {
    TImgPointGroup group;
    const std::size_t step = static_cast<std::size_t>(std::max(1, Measure.SamplingStep));
    for (std::size_t i = 0; i < Measure.Points.size(); ++i) {
        if (Calibrate) Calibrate->PointToStage(Measure.Points[i]);
        if (i % step == 0) group.Points.push_back(Measure.Points[i]);
    }
    // The measuring set adds no empty group.
    AddElement(group);
}

void TMeasureUI::AddRegressionLines() {
    for (TImgRegressionLine& found : Measure.RegressionLines) {
        if (Calibrate) Calibrate->LineToStage(found.Line);
        TImgRegressionLine record = RegressionRecord(found.Line, found.InputPoints);
        AddElement(record);
    }
}

bool TMeasureUI::CollectCalibrationPoint(const TImgPoint* firstCentre) {
    if (!Calibrate || !Calibrate->bCalibrating) return false;
    if (firstCentre) {
        // The feature's pixel position with the stage position it was seen at.
        TImgPoint point = *firstCentre;
        point.RealX = Calibrate->StagePoint.RealX;
        point.RealY = Calibrate->StagePoint.RealY;
        Calibrate->CalibratePoints.push_back(point);
    }
    return true;
}

bool TMeasureUI::OpticalCalibrationRelease() {
    if (!Calibrate) return false;
    if (Calibrate->bLenCenterCalibrating) {
        LensCentreRelease();
        return true;
    }
    if (Calibrate->bRCalibrating) {
        ZoomRatioRelease();
        return true;
    }
    return false;
}

// ---- Locked re-run ----

void TMeasureUI::LockedToolPress(int, int, TShiftState, TMouseButton, TImgPoint) {
    // The result vector the locked fit of the code fills.
    std::size_t (*filled)(const TMeasure&) = nullptr;
    switch (Measure.ToolCode) {
    case 2:
    case 8:
        Measure.RegressionLines.clear();
        filled = [](const TMeasure& m) { return m.RegressionLines.size(); };
        break;
    case 5:
    case 9:
        Measure.Circles.clear();
        filled = [](const TMeasure& m) { return m.Circles.size(); };
        break;
    case 6:
    case 10:
        Measure.Ellipses.clear();
        filled = [](const TMeasure& m) { return m.Ellipses.size(); };
        break;
    default: return;
    }
    // One run fits the gathered points and empties them; the next releases gather anew.
    Measure.LockCollecting = false;
    Measure.RunTool();
    // A failed fit adds nothing: its record still holds an earlier fit.
    if (filled(Measure) > 0) {
        switch (Measure.ToolCode) {
        case 2: {
            TImgRegressionLine line = RegressionRecord(Measure.WorkLine, {});
            AddElement(line);
            break;
        }
        case 8: AddElement(Measure.WorkLine); break;
        case 5:
        case 9: AddElement(Measure.WorkCircle); break;
        default: AddElement(Measure.WorkEllipse); break;
        }
    }
    Measure.LockCollecting = true;
}

void TMeasureUI::FinishInteractiveTool(int x, int y, TMouseButton button) {
    interaction::WithInteractiveTool(Measure, Measure.ToolCode, [&](auto& tool) {
        if constexpr (interaction::kHasOutline<decltype(tool)>) {
            // Which release completes a measurement is the tool's own rule; one that completed
            // without a fit is told, or the operator sees only the tool's red mark.
            const bool completedBefore = tool.measured;
            if (tool.MouseUp(x, y, static_cast<int>(button)))
                AddElement(interaction::ResultOf(tool));
            else if (!completedBefore && tool.measured)
                ShowTableMessage(kNoEdgeFoundText);
        }
    });
}

// ---- Edge-picking tools ----

void TMeasureUI::PickToolPress(int x, int y, TShiftState shift, TMouseButton, TImgPoint) {
    if (!Measure.PickToolOn) return;
    if (ColorFrame) Measure.BinariseColourFrame(*ColorFrame, InvertBinary);
    Measure.SetPickPosition(x, y);
    if (shift.Contains(ssLeft)) {
        switch (Measure.ToolCode) {
        case 19:
            if (Measure.PickedPointsToPoint()) AddElement(Measure.PickedPoint);
            break;
        case 20:
        case 21:
        case 23:
        case 24: Measure.PickEdgePoint(); break;
        default: break;
        }
    }
    if (shift.Contains(ssRight)) FitPickedPoints();
}

void TMeasureUI::FitPickedPoints() {
    std::size_t least = 0;
    switch (Measure.ToolCode) {
    case 20: least = 2; break;
    case 21: least = 3; break;
    case 23: least = 5; break;
    case 24: least = 3; break;
    default: return;
    }
    if (Measure.PickedPoints.size() < least) {
        const TKdMessage& texts = MessageTable();
        tavro::MessageBox(texts.Text(1003), texts.Caption, tavro::MsgButtons::Ok);
        return;
    }
    // A failed fit keeps the picked points, so the operator can pick more.
    switch (Measure.ToolCode) {
    case 20: {
        if (!Measure.PickedPointsToLine()) return;
        TImgRegressionLine record = RegressionRecord(Measure.WorkLine, Measure.PickedPoints);
        AddElement(record);
        break;
    }
    case 21:
        if (!Measure.PickedPointsToCircle()) return;
        AddElement(Measure.WorkCircle);
        break;
    case 23:
        if (!Measure.PickedPointsToEllipse()) return;
        AddElement(Measure.WorkEllipse);
        break;
    case 24:
        if (!Measure.PickedPointsToArc()) return;
        AddElement(Measure.WorkArc);
        break;
    default: return;
    }
    Measure.PickedPoints.clear();
}

// ---- Mouse move ----

void TMeasureUI::ImageMouseMove(int x, int y, TShiftState shift) {
    const TEventScope event(*this, TStepEvent::Move, x, y, shift, mbLeft);
    const bool shiftKey = tavro::ShiftKeyDown();
    // Shift with the left button moves the lens centre, in every mode.
    if (shiftKey && shift.Contains(ssLeft)) Measure.SetLensCentre(x, y);
    if (!ImageToolMode || StagePointMode || shiftKey) return;
    if (Measure.PickToolOn || Measure.JxToolsOn) {
        Measure.ToolMouseMove(x, y);
    } else if (Dragging && shift.Contains(ssLeft) && Measure.BinariseOn) {
        // No lower bound: the engine clips the rectangle when it runs.
        if (LiveImage) {
            x = std::min(x, LiveImage->Width());
            y = std::min(y, LiveImage->Height());
        }
        DragEnd = TPoint{x, y};
    }
    if (Measure.PickToolOn && Measure.ShowDetectSection && Measure.ToolCode >= 19 && Measure.ToolCode <= 24)
        DrawCursorSquare(x, y, Measure.DetectPixel);
}

void TMeasureUI::DrawCursorSquare(int x, int y, int halfSize) {
    if (!LiveImage) return;
    TCanvas& canvas = *LiveImage->Canvas();
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = 65535;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(x - halfSize, y - halfSize, x + halfSize, y + halfSize);
}
