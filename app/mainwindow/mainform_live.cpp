// The live loop, the position readouts and the exit of the main window.
#include "mainform.h"

#include "appwindows.h"
#include "backup.h"
#include "countercard.h"
#include "devicestartup.h"
#include "directionicons.h"
#include "droformat.h"
#include "element.h"
#include "filetrouble.h"
#include "imagewidget.h"
#include "inifile.h"
#include "kdmessage.h"
#include "keystate.h"
#include "motioncard.h"
#include "readouts.h"
#include "runningbackup.h"
#include "services.h"
#include "shiftstate.h"
#include "spcform.h"
#include "tavroframegrabber.h"
#include "triggermanager.h"
#include "units.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

const std::vector<TSpcStatistic>& SpcItems() {
    static const std::vector<TSpcStatistic> none;
    return SpcFm ? SpcFm->Items : none;
}

constexpr int kNoGrabberText = 2542;
constexpr int kRestoreText = 6330;
// "The running backup %1 cannot be restored: %2 It is kept as it is."
constexpr int kSetAsideText = 6356;
constexpr int kRunningBackupFailedText = 6333;
// The camera starts on the fourth live event, when the windows have settled.
constexpr int kCameraStartCount = 3;
constexpr const char* kSearchHomeText = " Search Home!!";

void ShowNoGrabber() {
    tavro::MessageBox(MessageTable().Text(kNoGrabberText), MessageTable().Caption, tavro::MsgButtons::Ok);
}

// The lens-centre pixel mapped through the calibration's current stage point.
TImgPoint LensCentreOnStage(const TCalibrate& calibrate, const TMeasure& engine) {
    TImgPoint point;
    const auto [x, y] = engine.GetLensCentre();
    point.PixelX = x;
    point.PixelY = y;
    calibrate.PointToStage(point);
    return point;
}

// The dead band keeps only a caption of the new one's width: the designed "0.000" has none of a
// readout's padding, and a reading that stays at 0 would leave it standing apart from the others.
void SetReadout(QLabel* panel, const std::string& text, double value, bool deadBand) {
    const std::string shown = panel->text().toStdString();
    if (deadBand && shown.size() == text.size() && !DroCaptionChanged(shown, value)) return;
    panel->setText(QString::fromStdString(text));
}

} // namespace

// ---- The live loop ----

void TMainForm::timerLiveTimer() {
    if (CameraStartCount == kCameraStartCount) {
        // Advanced first: a message box below lets further events through, which must not
        // start the camera again.
        CameraStartCount = kCameraStartCount + 1;
        CameraStartPending = false;
        P_CameraClick();
        // The scales' reference marks are the machine's home.
        const bool searchHome =
            Cnc.Motorized && tavro::MessageBox(kSearchHomeText, MessageTable().Caption,
                                               tavro::MsgButtons::YesNo) == tavro::MsgResult::Yes;
        // No axis moves before the operator has answered; from then on the stick jogs the stage,
        // also through the home search.
        StartJoystickPolling();
        // After this event: the search waits for the operator's hands, and the readouts and the
        // live image must run meanwhile, which they cannot from within their own timer's event.
        if (searchHome) QTimer::singleShot(0, this, [this] { ReadoutPanel.Btn_HomeClick(); });
    }
    if (CameraStartPending) ++CameraStartCount;
    if (P_Camera->isChecked() || LoadBmp->isChecked()) GrabAndShowFrame();
    if (bUpdateDro && CounterCard) UpdateDro();
    // A part program's run goes on with each frame shown.
    TickProgramRun();
    TickRunningBackup();
}

void TMainForm::TickRunningBackup() {
    if (!RunningBackup || Closed()) return;
    RunningBackup->Tick(GeometricSet, SpcItems());
    // Told once for each new reason: the part is at risk until it is saved some other way.
    if (const std::string failure = RunningBackup->TakeFailure(); !failure.empty())
        tavro::MessageBox(failure + "\n\n" + MessageTable().Text(kRunningBackupFailedText),
                          MessageTable().Caption, tavro::MsgButtons::Ok);
}

void TMainForm::OfferRestore(const TBackupResult& left) {
    if (!left.SetAside.empty())
        tavro::MessageBox(
            FillText(MessageTable().Text(kSetAsideText),
                     {left.SetAside.string(),
                      left.SetAsideReason.empty() ? EmptyProblem() : UnreadableProblem(left.SetAsideReason)}),
            MessageTable().Caption, tavro::MsgButtons::Ok);
    if (left.Part.empty() && left.Spc.empty()) return;
    if (tavro::MessageBox(MessageTable().Text(kRestoreText), MessageTable().Caption,
                          tavro::MsgButtons::YesNo) != tavro::MsgResult::Yes)
        return;
    if (!left.Part.empty()) {
        GeometricSet.LoadFromFile(left.Part.string());
        // As the Open command shows a part's unit.
        if (GeometricSet.InchUnits) MessageTable().NumberFormat = "0.0000";
        ShowUnitButtons(GeometricSet.InchUnits);
        RefreshSelection();
    }
    if (!left.Spc.empty() && SpcFm) SpcFm->LoadFile(left.Spc.string());
}

void TMainForm::GrabAndShowFrame() {
    const auto camera = static_cast<std::size_t>(CurrentCamera);
    if (camera < bCameraGray.size()) {
        bGrayCamera = bCameraGray[camera];
        CameraContext.CameraSetting = CameraSetting[camera];
    }
    if (LoadBmp->isChecked()) {
        DisplayFrame();
        return;
    }
    if (!FrameGrabber) {
        // The camera window can take its grabber away: live imaging ends, the program (and the
        // part) stay. Unchecked before the box, so the events it lets through grab nothing.
        P_Camera->setChecked(false);
        LiveImageSwitched(false);
        ShowNoGrabber();
        return;
    }
    if (bGrayCamera)
        ImageOps.CopyImageBW8(FrameGrabber->GrabGray(0), &GrayImage);
    else
        ImageOps.CopyImageC24(FrameGrabber->GrabColour(), &ColorImage);
    DisplayFrame();
}

void TMainForm::DisplayFrame() {
    TImgPoint position;
    ReadScalePosition(position);
    MeasureUI.DrawLiveFrame(position, &CrossAxis, PickColour, bUsePickColour, bGrayCamera,
                            [this](bool moved) {
                                const TImgPoint lens = LensCentreOnStage(Calibrate, MeasureUI.Measure);
                                if (moved || tavro::ShiftKeyDown()) DrawStagePositionCross(lens);
                                if (bRulerShow) TakeRulerPoint(lens);
                                if (Calibrate.bCalibrating) DrawCalibrationProgress();
                                DrawRunGuidance();
                            });
    ++LiveFramesShown;
    imageRawImage->update();
}

void TMainForm::DrawStagePositionCross(TImgPoint position) {
    if (GeometricSet.InchUnits) {
        position.RealX = MillimetresToInches(position.RealX);
        position.RealY = MillimetresToInches(position.RealY);
    }
    GeometricSet.DrawPositionCross(position);
}

void TMainForm::TakeRulerPoint(TImgPoint position) {
    position.RealZ = ReadoutZ(CounterCard);
    // The plane calibration takes Space for itself: there only the Execute key adds.
    const bool space = tavro::KeyDown(tavro::VK_SPACE);
    const bool planeCalibration = CalibrationCommands.PlaneCalibrationChecked;
    const bool key = space || tavro::KeyDown(tavro::VK_EXECUTE);
    if ((!space || !planeCalibration) && key && tavro::WindowActive(this))
        GeometricSet.AddImageElement(position);
}

void TMainForm::DrawCalibrationProgress() {
    TImage& live = imageRawImage->Picture;
    const int x = live.Width() / 2 - ImageList3.Width() / 2;
    const int y = live.Height() / 2 - ImageList3.Height() / 2;
    const std::size_t n = Calibrate.CalibratePoints.size();
    // Beyond ten points there is no picture of the count; the marker still shows.
    if (n <= LastCalibrationIcon / 2) ImageList3.Draw(*live.Canvas(), x, y, static_cast<int>(2 * n + 1));
    if (n >= 5) ImageList3.Draw(*live.Canvas(), x, y, ReplayMarkerIcon);
}

TImgPoint TMainForm::MakeStagePoint() {
    TImgPoint point = LensCentreStagePoint(CounterCard, &Calibrate, &MeasureUI.Measure);
    point.RealZ = ReadoutZ(CounterCard);
    return point;
}

void TMainForm::P_CameraClick() {
    if (P_Camera->isChecked()) {
        P_Camera->setChecked(false);
        LiveImageSwitched(false);
        return;
    }
    if (!FrameGrabber) {
        ShowNoGrabber();
        return;
    }
    P_Camera->setChecked(true);
    LiveImageSwitched(true);
    if (Cnc.Motorized) PanelXYAF->setVisible(true);
}

void TMainForm::LiveImageSwitched(bool) {}

// ---- Position readouts ----

void TMainForm::ReadScalePosition(TImgPoint& point) {
    ::ReadScalePosition(CounterCard, point);
}

double TMainForm::PolarAngle(double x, double y) {
    return ::PolarAngle(x, y);
}

void TMainForm::BuildDroFormat(bool inch) {
    ::BuildDroFormat(InimmDROdigit, IniInDROdigit, inch);
    // Every verdict compares values as shown: new digits judge them all again.
    GeometricSet.ShowSelectedResult();
    if (SpcFm) SpcFm->RejudgeItems();
}

void TMainForm::UpdateDro() {
    const TImgPoint lens = LensCentreStagePoint(CounterCard, &Calibrate, &MeasureUI.Measure);
    StageX = static_cast<float>(lens.RealX);
    StageY = static_cast<float>(lens.RealY);
    // Read once: the readout and StageZ show the same reading.
    const double z = CounterCard ? CounterCard->GetPosition(2) : 0.0;
    StageZ = static_cast<float>(z);

    TDroView view;
    view.Absolute = AbsoluteReadout;
    view.Inch = CounterCard && CounterCard->InchUnits;
    view.DegMinSec = AngleInDegMinSec;
    view.Origins = CounterCard;
    view.PartFrame = &GeometricSet.Grid;
    const TDroReadout readout = MakeDroReadout(lens.RealX, lens.RealY, z, view, MessageTable().NumberFormat);

    // The Galil controller's readings jitter in the last digit: unchanged captions stay.
    const bool deadBand = Cnc.Motorized && Cnc.MotionCardType == 2;
    SetReadout(Xdimension, readout.XCaption, readout.X, deadBand);
    SetReadout(Ydimension, readout.YCaption, readout.Y, deadBand);
    SetReadout(Zdimension, readout.ZCaption, readout.Z, deadBand);
    StageR = readout.R;
    SetReadout(Rdimension, readout.RCaption, readout.R, deadBand);
    StageA = readout.A;
    SetReadout(Adimension, readout.ACaption, readout.A, deadBand);
    if (Adimension->font().pointSize() != readout.AFontSize) {
        QFont font = Adimension->font();
        font.setPointSize(readout.AFontSize);
        Adimension->setFont(font);
    }
}

// ---- Exit ----

namespace {

constexpr int kCloseWithoutSettingsText = 6332;

// Nobody answers a box while the system ends the program: what it would say goes to the terminal,
// and a question takes the close's side.
class TTerminalBoxes {
public:
    TTerminalBoxes()
        : previous_(tavro::SetMessageBoxHandler(
              [](const std::string& text, const std::string& caption, tavro::MsgButtons buttons) {
                  std::fprintf(stderr, "TAVRO: %s: %s\n", caption.c_str(), text.c_str());
                  return buttons == tavro::MsgButtons::YesNo || buttons == tavro::MsgButtons::YesNoCancel
                             ? tavro::MsgResult::Yes
                             : tavro::MsgResult::Ok;
              })) {}
    ~TTerminalBoxes() { tavro::SetMessageBoxHandler(std::move(previous_)); }
    TTerminalBoxes(const TTerminalBoxes&) = delete;
    TTerminalBoxes& operator=(const TTerminalBoxes&) = delete;

private:
    tavro::MessageBoxHandler previous_;
};

bool CloseWithoutSettings(const std::string& file, const std::string& reason) {
    return tavro::MessageBox(file + "\n" + reason + "\n\n" + MessageTable().Text(kCloseWithoutSettingsText),
                             MessageTable().Caption, tavro::MsgButtons::YesNo) == tavro::MsgResult::Yes;
}

} // namespace

bool TMainForm::OperatorClose() {
    if (closeState_ == TCloseState::Closed) return true;
    // The question stands until it is answered; the work being kept is not interrupted.
    if (closeState_ != TCloseState::Open) return false;
    closeState_ = TCloseState::Asking;
    const bool polling = HoldMotionForClose();
    const bool mayClose = FormCloseQuery();
    // The system may have closed the program while the question was open.
    if (closeState_ == TCloseState::Closed) return true;
    if (!mayClose && !systemWaiting_) {
        closeState_ = TCloseState::Open;
        // The program goes on: the stick drives the stage again.
        if (polling) JoyStickTimer->start();
        return false;
    }
    FinishClose();
    return true;
}

void TMainForm::CloseForSystem(bool eventLoopGone) {
    if (closeState_ == TCloseState::Closed) return;
    if (closeState_ == TCloseState::Keeping) {
        systemWaiting_ = true;
        return;
    }
    const TTerminalBoxes terminal;
    closeState_ = TCloseState::Keeping;
    // First of all, also when the process ends right after (the X server gone).
    HoldMotionForClose();
    for (const auto& stop : StopOnClose)
        if (stop) stop();
    KeepWork(false);
    if (eventLoopGone) {
        closeState_ = TCloseState::Closed;
        return;
    }
    FinishClose();
    // The window goes too; its close request finds the program closed.
    close();
}

bool TMainForm::FormCloseQuery() {
    if (!ConfirmExit()) return false;
    closeState_ = TCloseState::Keeping;
    for (const auto& stop : StopOnClose)
        if (stop) stop();
    return KeepWork(true);
}

bool TMainForm::KeepWork(bool ask) {
    const TBackupResult backup = WriteBackup(GeometricSet, SpcItems(), tavro::LocalNow());
    if (!backup.Written() && !CloseWithoutBackup(backup) && ask && !systemWaiting_) return false;
    std::string reason;
    if (!WriteSettings(&reason) && !CloseWithoutSettings(AppIni ? AppIni->FileName().string() : "", reason) &&
        ask && !systemWaiting_)
        return false;
    EndRunningBackup(backup.Written());
    return true;
}

void TMainForm::EndRunningBackup(bool workKept) {
    if (!RunningBackup) return;
    RunningBackup->Stop();
    // Where the backup failed, the running one is what the next start can still offer.
    if (workKept) RunningBackup->Remove();
}

bool TMainForm::HoldMotionForClose() {
    const bool polling = JoyStickTimer->isActive();
    JoyStickTimer->stop();
    Motion.StopEveryMotion();
    return polling;
}

void TMainForm::FinishClose() {
    closeState_ = TCloseState::Closed;
    FormClose();
    // A box open below this close (the exit question itself) ends with the loop.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void TMainForm::FormClose() {
    timerLive->stop();
    // First everything that still reaches the devices: the polling loops, the timers and the
    // pedal thread, which would otherwise read a destroyed reader.
    bCmmPointMode = false;
    if (PedalTm) PedalTm->stop();
    JoyStickTimer->stop();
    if (TriggerManager) TriggerManager->Stop();
    AutoInspection.StopWaiting = 1;
    Motion.StopEveryMotion();

    FileFolders.reset();
    AppIni.reset();
    LampManager.Shutdown();
    // A close inside a settling move leaves the devices to the move's own return.
    Cnc.DeviceUses.ShutDownWhenUnused([this] { ShutDownStageDevices(); });
}

void TMainForm::ShutDownStageDevices() {
    if (CounterCard) {
        CounterCard->ExternalReadDisable0();
        for (TCounterCard** user :
             {&MeasureUI.CounterCard, &Cnc.CounterCard, &AutoInspection.Scales, &ReadoutPanel.CounterCard,
              &CalibrationCommands.CounterCard, &CompensationCommands.CounterCard})
            *user = nullptr;
        Devices.CounterCard.reset();
        CounterCard = nullptr;
    }
    if (Cnc.Motorized) {
        Cnc.MotionCard = nullptr;
        Devices.MotionCard.reset();
        MotionCard = nullptr;
    }
}
