// The interaction object's wiring and the selection of image tools and stage calibrations.

#include "measureui.h"

#include "calibrate.h"
#include "geometricset.h"
#include "image.h"
#include "interactivetool.h"

TMeasureUI::TMeasureUI() = default;

TMeasureUI::~TMeasureUI() = default;

void TMeasureUI::SetImages(KzImageC24* colour, KzImageBW8* grey) {
    ColorFrame = colour;
    GrayFrame = grey;
}

void TMeasureUI::AttachTools(TCalibrate* calibrate, TCursor* screenCursor) {
    Calibrate = calibrate;
    Measure.Calibration = calibrate;
    interaction::ForEachInteractiveTool(Measure, [&](auto& tool) {
        if constexpr (interaction::kHasOutline<decltype(tool)>)
            tool.Attach(ColorFrame, LiveImage, Calibrate, screenCursor);
    });
}

bool TMeasureUI::AddElement(TImageElement& record) {
    // A refused record adds nothing, so no index may name it; a taken one is found where the set
    // put it, which while steps are inserted is not the end of the list.
    if (!GeometricSet || !GeometricSet->AddImageElement(record)) return false;
    const auto added = static_cast<std::uint32_t>(GeometricSet->AddedIndex());
    // The elements from there on moved up by one, and are still listed.
    for (std::uint32_t& index : LiveElements)
        if (index >= added) ++index;
    LiveElements.push_back(added);
    LiveElementsStale = true;
    return true;
}

TImgRegressionLine TMeasureUI::RegressionRecord(const TImgLine& line, const std::vector<TImgPoint>& inputPoints) {
    TImgRegressionLine record;
    record.Line = line;
    record.InputPoints = inputPoints;
    record.MaxShift = line.MaxDistance;
    record.MinShift = line.MinDistance;
    record.AverageShift = line.MeanDistance;
    return record;
}

// ---- Selection ----

void TMeasureUI::SelectImageTool(std::int8_t code, bool binarise, bool pick, bool interactive) {
    ImageToolMode = true;
    StagePointMode = false;
    StageMeasureMode = ModeNone;
    Measure.ToolCode = code;
    Measure.BinariseOn = binarise;
    Measure.PickToolOn = pick;
    Measure.JxToolsOn = interactive;
    ShowLensCentre = false;
}

void TMeasureUI::SelectInteractiveTool(std::int8_t code) {
    Measure.ToolCode = code;
    // Only the selected tool forgets its outline; the others keep theirs but are not driven.
    interaction::WithInteractiveTool(Measure, code, [](auto& tool) {
        if constexpr (interaction::kHasOutline<decltype(tool)>) tool.Reset();
    });
    SelectImageTool(code, false, false, true);
}

void TMeasureUI::SelectPointInRectangle() { SelectImageTool(1, true, false, false); }
void TMeasureUI::SelectLineInRectangle() { SelectImageTool(2, true, false, false); }
void TMeasureUI::SelectArcInRectangle() { SelectImageTool(3, true, false, false); }
void TMeasureUI::SelectCircleInRectangle() { SelectImageTool(5, true, false, false); }
void TMeasureUI::SelectEllipseInRectangle() { SelectImageTool(6, true, false, false); }
void TMeasureUI::SelectObjectOfPointMeasuring() { SelectImageTool(7, true, false, false); }
void TMeasureUI::SelectObjectOfLineMeasuring() { SelectImageTool(8, true, false, false); }
void TMeasureUI::SelectObjectOfCircleMeasuring() { SelectImageTool(9, true, false, false); }
void TMeasureUI::SelectObjectOfEllipseMeasuring() { SelectImageTool(10, true, false, false); }
void TMeasureUI::SelectObjectOfCentroidMeasuring() { SelectImageTool(11, true, false, false); }
void TMeasureUI::SelectToolOfPointAutoMeasuring() { SelectImageTool(19, false, true, false); }
void TMeasureUI::SelectToolOfLineAutoMeasuring() { SelectImageTool(20, false, true, false); }
void TMeasureUI::SelectToolOfCircleAutoMeasuring() { SelectImageTool(21, false, true, false); }
void TMeasureUI::SelectToolOfEllipseAutoMeasuring() { SelectImageTool(23, false, true, false); }
void TMeasureUI::SelectToolOfArcAutoMeasuring() { SelectImageTool(24, false, true, false); }
void TMeasureUI::SelectToolOfPointMeasuring() { SelectInteractiveTool(25); }
void TMeasureUI::SelectToolOfLineMeasuring() { SelectInteractiveTool(26); }
void TMeasureUI::SelectToolOfCircleMeasuring() { SelectInteractiveTool(27); }
void TMeasureUI::SelectToolOfArcMeasuring() { SelectInteractiveTool(28); }
void TMeasureUI::SelectToolOfEllipseMeasuring() { SelectInteractiveTool(29); }
void TMeasureUI::SelectToolOfpointGroupMeasuring() { SelectInteractiveTool(30); }
void TMeasureUI::SelectEdgePointMeasuring() { SelectInteractiveTool(31); }

void TMeasureUI::StartLinearCalibration() { StartCalibration(TCalibrate::MethodLinear); }
void TMeasureUI::StartMatrixCalibration() { StartCalibration(TCalibrate::MethodLinearMatrix); }
void TMeasureUI::StartNonlinearCalibration() { StartCalibration(TCalibrate::MethodNonLinear); }

void TMeasureUI::StartCalibration(std::uint8_t method) {
    ImageToolMode = true;
    StagePointMode = false;
    if (Calibrate) {
        Calibrate->CalibratePoints.clear();
        Calibrate->bCalibrating = true;
        Calibrate->CalibrateMethod = method;
    }
    // The sightings are taken at the lens centre once it is known, else at the view's middle.
    if (Calibrate && (Calibrate->bMotorized || Calibrate->bLenCenter))
        Measure.SetLensCentre(Calibrate->LenCenter.PixelX, Calibrate->LenCenter.PixelY);
    else if (LiveImage)
        Measure.SetLensCentre(LiveImage->Width() * 0.5, LiveImage->Height() * 0.5);
    Measure.BinariseOn = true;
    Measure.PickToolOn = false;
    StageMeasureMode = ModeNone;
    // The object circle tool's release takes the calibration points.
    Measure.ToolCode = 9;
    Measure.JxToolsOn = false;
}
