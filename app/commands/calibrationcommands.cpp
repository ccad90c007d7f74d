#include "calibrationcommands.h"

#include "calibrate.h"
#include "cnc.h"
#include "countercard.h"
#include "filenamechoice.h"
#include "kdmessage.h"
#include "measureui.h"
#include "services.h"

namespace {

tavro::MsgResult Ask(const std::string& text, tavro::MsgButtons buttons = tavro::MsgButtons::Ok) {
    return tavro::MessageBox(text, MessageTable().Caption, buttons);
}

tavro::MsgResult AskText(int index, tavro::MsgButtons buttons = tavro::MsgButtons::Ok) {
    return Ask(MessageTable().Text(index), buttons);
}

void Tell(const char* text) {
    tavro::MessageBox(text, "TAVRO", tavro::MsgButtons::Ok);
}

const TFileKind kCalibrationFile{".clf", ".CLF"};
// "Calibrated %1 holds no calibration ..."
constexpr int kEmptySlotText = 6480;

} // namespace

// ---- Stage calibration and the calibration file --------------------------------------------------

void TCalibrationCommands::LinearCalibration() { StartStageCalibration(TCalibrate::MethodLinear); }
void TCalibrationCommands::MatrixCalibration() { StartStageCalibration(TCalibrate::MethodLinearMatrix); }
void TCalibrationCommands::NonlinearCalibration() { StartStageCalibration(TCalibrate::MethodNonLinear); }

void TCalibrationCommands::StartStageCalibration(std::uint8_t method) {
    if (AskText(1004, tavro::MsgButtons::YesNoCancel) != tavro::MsgResult::Yes || !MeasureUI) return;
    switch (method) {
    case TCalibrate::MethodLinearMatrix: MeasureUI->StartMatrixCalibration(); break;
    case TCalibrate::MethodNonLinear: MeasureUI->StartNonlinearCalibration(); break;
    default: MeasureUI->StartLinearCalibration(); break;
    }
}

void TCalibrationCommands::LoadCalibratedFile() {
    if (!Calibrate) return;
    if (const auto name = ChooseFileToOpen(CalibrationFileFilter, kCalibrationFile))
        Calibrate->LoadCalibrationFile(*name);
}

void TCalibrationCommands::SaveCalibratedFile() {
    if (!Calibrate) return;
    if (const auto name = ChooseFileToSave(CalibrationFileFilter, kCalibrationFile))
        Calibrate->SaveCalibrationFile(*name);
}

bool TCalibrationCommands::LoadCalibratedSlot(int slot) {
    if (slot < 1 || slot > 4 || !Calibrate) return false;
    // A slot never saved would put a mapping of every pixel onto one point in place of the
    // calibration in use: every tool would then find nothing.
    if (!Calibrate->CoefficientSetHolds(slot - 1)) {
        Ask(FillText(MessageTable().Text(kEmptySlotText), {std::to_string(slot)}));
        return false;
    }
    if (AskText(2599 + slot, tavro::MsgButtons::YesNo) == tavro::MsgResult::No) return false;
    if (StagePosition) Calibrate->SetStagePoint(StagePosition());
    Calibrate->RestoreCoefficientSet(slot - 1);
    if (CalibrationTaken) CalibrationTaken(slot - 1);
    return true;
}

void TCalibrationCommands::SaveCalibratedSlot(int slot) {
    if (slot < 1 || slot > 4 || !Calibrate) return;
    Calibrate->SaveCoefficientSet(slot - 1);
}

void TCalibrationCommands::CalibrateFileChange(int item) {
    if (item >= 0 && item <= 3) {
        LoadCalibratedSlot(item + 1);
        return;
    }
    const std::size_t zoom = static_cast<std::size_t>(item - 4);
    if (item < 4 || zoom >= ZoomCalibrationFiles.size() || !Calibrate) return;
    // A file that cannot be read is told and changes nothing.
    if (StagePosition) Calibrate->SetStagePoint(StagePosition());
    if (!Calibrate->LoadCalibrationFile(ZoomCalibrationFiles[zoom])) return;
    // The reference again at the lens centre from the mapping as read: the file keeps six digits,
    // and the lens centre must read the stage itself.
    if (Calibrate->bLenCenter) {
        TImgPoint centre = Calibrate->LenCenter;
        Calibrate->PointToStageAsReference(centre);
    }
    if (CalibrationTaken) CalibrationTaken(item);
}

// ---- Lens centre and zoom ---------------------------------------------------------------------

void TCalibrationCommands::RCalibration() {
    if (!Calibrate || !MeasureUI) return;
    // The measuring interaction keeps its section counter: a repeated command continues.
    MeasureUI->SelectObjectOfCircleMeasuring();
    Calibrate->bRCalibrating = true;
    ratioCalibrating_ = true;
    Tell("Calibrate 1 mm Radius Of Circle");
}

void TCalibrationCommands::OpticalCenterCalibration() {
    if (!Calibrate || !MeasureUI) return;
    MeasureUI->SelectObjectOfCircleMeasuring();
    Calibrate->LenCenterPoints.clear();
    Calibrate->bLenCenterCalibrating = true;
    Tell("First ,calibrate 0.8 mm Radius Of Circle  2 times in order! ");
}

void TCalibrationCommands::AfterImageRelease() {
    if (!Calibrate || !ratioCalibrating_ || Calibrate->bRCalibrating) return;
    ratioCalibrating_ = false;
    if (Calibrate->bMotorized) SelectZoomInUse();
}

void TCalibrationCommands::SelectZoomInUse() {
    if (Calibrate && Cnc) Calibrate->SelectZoomSection(Cnc->ZoomPosition);
}

int TCalibrationCommands::SnapZoomPosition(int position) {
    // Halfway positions go up, like every other position from the half step on.
    const int snapped = (position + ZoomPositionStep / 2) / ZoomPositionStep * ZoomPositionStep;
    return position < 0 ? 0 : std::min(snapped, ZoomPositionMax);
}

std::string TCalibrationCommands::ZoomCaption(int position) {
    return std::to_string(SnapZoomPosition(position) / ZoomPositionStep + 1) + "X";
}

void TCalibrationCommands::FocusSectionChange(int position) {
    FocusPosition = SnapZoomPosition(position);
    FocusCaption = ZoomCaption(FocusPosition);
}

void TCalibrationCommands::ZoomChange(int index) {
    ZoomIndex = index;
    // "12X" has no position of its own: the one last chosen stays.
    if (index >= 0 && index <= 10) LastZoomPosition = index * ZoomPositionStep;
    FocusSectionChange(LastZoomPosition);
    if (Cnc) {
        // Always arrive from above, so the gear's backlash is taken the same way every time; a
        // first move that was stopped goes no further, and the section follows where it stands.
        if (Cnc->MoveZoom(LastZoomPosition + 50)) Cnc->MoveZoom(LastZoomPosition);
    }
    SelectZoomInUse();
}

// ---- Plane calibration -------------------------------------------------------------------------

void TCalibrationCommands::PlaneCalibration() {
    if (PlaneCalibrationChecked) {
        PlaneCalibrationChecked = false;
        PickedPoints = 0;
        // An abandoned calibration's points must not enter the next fit.
        if (CounterCard) CounterCard->PlaneTransform.Points.clear();
        if (ShowPlaneWindow) ShowPlaneWindow(false);
        return;
    }
    const tavro::MsgResult answer = AskText(2606, tavro::MsgButtons::YesNo);
    PickedPoints = 0;
    if (answer != tavro::MsgResult::Yes) return;
    PlaneCalibrationChecked = true;
    if (ShowRuler) ShowRuler();
    if (ShowPlaneWindow) ShowPlaneWindow(true);
}

void TCalibrationCommands::PlaneTransform() {
    if (!CounterCard) return;
    TPlaneTransform& transform = CounterCard->PlaneTransform;
    if (!transform.Fitted) {
        AskText(2609);
        return;
    }
    transform.Enabled = !transform.Enabled;
    PlaneTransformChecked = transform.Enabled;
}

void TCalibrationCommands::PlaneInput() {
    ++PickedPoints;
    tavro::Beep(1000, 50);
    if (CounterCard && MakeStagePoint) CounterCard->PlaneTransform.Points.push_back(MakeStagePoint());
}

void TCalibrationCommands::PlaneOk() {
    if (!CounterCard) return;
    TPlaneTransform& transform = CounterCard->PlaneTransform;
    if (transform.Fit()) {
        PlaneCalibrationChecked = false;
        AskText(2610);
        if (ShowPlaneWindow) ShowPlaneWindow(false);
    } else {
        tavro::Beep(700, 50);
        AskText(2611);
    }
    PickedPoints = 0;
    transform.Points.clear();
    // A failed re-fit leaves no transform to switch on.
    PlaneTransformChecked = transform.Enabled && transform.Fitted;
}
