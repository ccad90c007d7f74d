// The application settings file, the device start-up and the command objects over the devices.
#include "mainform.h"

#include "appwindows.h"
#include "calibrationforms.h"
#include "captions.h"
#include "compensationforms.h"
#include "countercard.h"
#include "files.h"
#include "firststart.h"
#include "imagewidget.h"
#include "inifile.h"
#include "kdmessage.h"
#include "lightspanel.h"
#include "machine.h"
#include "motioncard.h"
#include "recoorsetupform.h"
#include "screencursor.h"
#include "stringgridwidget.h"
#include "triggermanager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <utility>

namespace {

// The calibration box's four slots come first; the zoom calibrations follow, "Zoom" and the pulses.
constexpr int kCalibrationSlots = 4;
constexpr int kZoomItemText = 6054;
// The zoom the calibration in use was made for, kept across starts; and what is told of it.
constexpr const char* kCalibrationZoomSection = "ZoomCalibration";
constexpr const char* kCalibrationZoomKey = "CalibrationZoom";
constexpr const char* kCalibrationZoomUnknownKey = "CalibrationZoomUnknown";
// The zoom each quick slot was saved at: "SlotZoom1" to "SlotZoom4"; missing when not known.
std::string SlotZoomKey(std::size_t slot) {
    return "SlotZoom" + std::to_string(slot + 1);
}
// A slot's item in the calibration box: its caption, then the zoom it was made for or "empty".
constexpr int kEmptySlotItemText = 6481;
constexpr int kOtherZoomText = 6462;
constexpr int kZoomChosenText = 6463;
constexpr int kZoomMarkText = 6464;
// The rows of the X readout's box above its figure, which the mark may take.
constexpr int kMarkAboveFigure = 7;

std::string WithZooms(int text, int first, int second = 0) {
    return FillText(MessageTable().Text(text), {std::to_string(first), std::to_string(second)});
}

std::filesystem::path Folder() {
    return tavro::MachineFolder();
}

// The machine the program runs on, and the files of a first start on an empty folder; what is to
// be told of them waits for the language.
void PrepareMachine(std::unique_ptr<TSimulatedMachine>& simulated, TStartNotices& notices) {
    if (simulated) return;
    simulated = std::make_unique<TSimulatedMachine>(tavro::sim::TheMachine());
    WriteFirstStartFiles(Folder(), simulated->Machine().Settings(), kStartZoomPulses, &notices);
}

// The operator's hand as the window system tells it. A modal window over the main window takes
// the hand off whatever jogged: the stage stops once (the release of a key or a button goes to
// that window). A middle drag on the live image jogs only while its button is held: a popup (a
// menu opened by Alt+F or from the menu bar) takes the pointer and the release with it, the
// window the live image is in (the main window, or the ImageBox of its own) or the application
// losing the focus takes it too, so does the live image going out of sight, a mouse event
// anywhere that has the middle button up says it was let go, and a tick asks the window system's
// own button state for a release that reached no widget. Each ends the drag through the one stop.
// The watch goes with the live image or the window's controls, whichever goes first.
class THandWatch : public QObject {
public:
    THandWatch(TMotionOwner& motion, QWidget& window, QWidget& dragView, std::function<bool()> dragging)
        : QObject(&dragView), motion_(motion), window_(window), dragView_(dragView),
          dragging_(std::move(dragging)) {
        tick_.setInterval(kTickMs);
        connect(&tick_, &QTimer::timeout, this, [this] { Tick(); });
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::WindowBlocked:
            if (watched == &window_) motion_.StopEveryMotion();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            Mouse(watched, *static_cast<QMouseEvent*>(event));
            break;
        case QEvent::Show:
            if (IsPopup(watched)) LetGo();
            break;
        case QEvent::Hide:
            // The live image hidden (its page left, its ImageBox closed): no hand steers a drag
            // it cannot see.
            if (watched == &dragView_) LetGo();
            break;
        case QEvent::WindowDeactivate:
            if (watched == &window_ || watched == dragView_.window()) LetGo();
            break;
        case QEvent::ApplicationStateChange:
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
                Qt::ApplicationActive)
                LetGo();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kTickMs = 50;

    static bool IsPopup(QObject* object) {
        const auto* widget = qobject_cast<QWidget*>(object);
        return widget && widget->isWindow() && widget->windowType() == Qt::Popup;
    }

    void Mouse(QObject* watched, const QMouseEvent& event) {
        // The window's own object sees the event before the widget it goes to.
        if (!watched->isWidgetType()) return;
        if (watched == &dragView_ && event.type() == QEvent::MouseButtonPress &&
            event.button() == Qt::MiddleButton) {
            // Only what the window system delivered is followed by its button state.
            pressFromWindowSystem_ = event.spontaneous();
            tick_.start();
            return;
        }
        if (event.buttons() & Qt::MiddleButton) return;
        // The live image's own release ends its drag (or makes its click).
        if (watched == &dragView_ && event.type() == QEvent::MouseButtonRelease &&
            event.button() == Qt::MiddleButton)
            return;
        LetGo();
    }

    void Tick() {
        if (!dragging_()) {
            tick_.stop();
            return;
        }
        const bool released = pressFromWindowSystem_ && !(QGuiApplication::mouseButtons() & Qt::MiddleButton);
        if (released || QApplication::activePopupWidget() || QApplication::activeModalWidget()) LetGo();
    }

    void LetGo() {
        if (!dragging_()) return;
        tick_.stop();
        motion_.StopEveryMotion();
    }

    TMotionOwner& motion_;
    QWidget& window_;
    QWidget& dragView_;
    std::function<bool()> dragging_;
    QTimer tick_;
    bool pressFromWindowSystem_ = false;
};

} // namespace

void TMainForm::LoadCursors() {
    tavro::LoadArrowCursors();
}

void TMainForm::ReadSettings() {
    PrepareMachine(SimulatedMachine, StartNotices);
    FileFolders.reset();
    AppIni = std::make_unique<tavro::TIniFile>(Folder() / kAppSettingsFileName);
    FileFolders = std::make_unique<TFileFoldersKept>(*AppIni);
    ReadStartSettings(*AppIni, AutoInspection, WindowSettings);
    ::ReadSettings(*AppIni, {&AutoInspection, &MeasureUI, &Cnc, &Calibrate, &CrossAxis}, WindowSettings);
    IniLanguage = WindowSettings.IniLanguage;
    InimmDROdigit = WindowSettings.InimmDROdigit;
    IniInDROdigit = WindowSettings.IniInDROdigit;
    // Top and Left place the window's frame, as the operator sees it.
    resize(WindowSettings.Width, WindowSettings.Height);
    move(WindowSettings.Left, WindowSettings.Top);
    bNTSCPAL = WindowSettings.bNTSCPAL;
    TimerInterval = WindowSettings.TimerInterval;
    bLoadImgeFile = WindowSettings.bLoadImgeFile;
    if (AppIni->ValueExists(kCalibrationZoomSection, kCalibrationZoomKey))
        ZoomChoice.CalibrationZoom = AppIni->ReadInteger(kCalibrationZoomSection, kCalibrationZoomKey, 0);
    ZoomChoice.CalibrationZoomUnknown =
        AppIni->ReadBool(kCalibrationZoomSection, kCalibrationZoomUnknownKey, false);
    for (std::size_t slot = 0; slot < TZoomCalibrationChoice::SlotCount; ++slot)
        if (AppIni->ValueExists(kCalibrationZoomSection, SlotZoomKey(slot)))
            ZoomChoice.SlotZooms[slot] = AppIni->ReadInteger(kCalibrationZoomSection, SlotZoomKey(slot), 0);
}

bool TMainForm::WriteSettings(std::string* reason) {
    JoyStickTimer->stop();
    if (!AppIni) return true;
    WindowSettings.IniLanguage = IniLanguage;
    WindowSettings.InimmDROdigit = InimmDROdigit;
    WindowSettings.IniInDROdigit = IniInDROdigit;
    WindowSettings.Top = pos().y();
    WindowSettings.Left = pos().x();
    WindowSettings.Width = width();
    WindowSettings.Height = height();
    WindowSettings.bNTSCPAL = bNTSCPAL;
    ::WriteSettings(*AppIni, {&AutoInspection, &MeasureUI, &Cnc, &Calibrate, &CrossAxis}, WindowSettings);
    if (ZoomChoice.CalibrationZoom)
        AppIni->WriteInteger(kCalibrationZoomSection, kCalibrationZoomKey, *ZoomChoice.CalibrationZoom);
    if (ZoomChoice.CalibrationZoomUnknown)
        AppIni->WriteBool(kCalibrationZoomSection, kCalibrationZoomUnknownKey, true);
    else
        AppIni->DeleteKey(kCalibrationZoomSection, kCalibrationZoomUnknownKey);
    for (std::size_t slot = 0; slot < TZoomCalibrationChoice::SlotCount; ++slot) {
        if (const std::optional<int> zoom = ZoomChoice.SlotZooms[slot])
            AppIni->WriteInteger(kCalibrationZoomSection, SlotZoomKey(slot), *zoom);
        else
            AppIni->DeleteKey(kCalibrationZoomSection, SlotZoomKey(slot));
    }
    return SaveSettingsAtClose(*AppIni, reason);
}

void TMainForm::InitDevices() {
    LoadCursors();
    PrepareMachine(SimulatedMachine, StartNotices);
    SimulatedMachine->ShowBesideWhenShown(*this);

    // The stage's waits are times on the machine's own clock.
    Cnc.ClockMicroseconds = [&machine = SimulatedMachine->Machine()] { return machine.NowMicroseconds(); };
    Devices = StartDevices(Folder(), {&Cnc, &JoyStick, &LampManager, &MeasureUI});
    CounterCard = Devices.CounterCard.get();
    MotionCard = Devices.MotionCard.get();
    Rs232Foot = Devices.Pedal.Foot.get();
    TriggerManager = Devices.Pedal.Manager.get();
    ImageCardType = Devices.ImageCardType;
    if (Devices.CompensationStarted) CompensationCommands.CompensationTicked = true;
    if (Devices.Pedal.ButtonVisible) Btn_RS232FootInput->setVisible(true);
    LightsPanel->DarkenAfterStartUp();
    // The jogs let go when the stage is stopped: a drag jogs again only from a new press, the
    // stick from its next reading.
    Motion.AddJogEnder([this] { JoyStick.Jogging = false; });
    Motion.AddJogEnder([this] {
        // The drag had switched the stick off until its release.
        if (PanPressed && Cnc.JoystickPresent) JoyStick.Enable();
        PanPressed = false;
    });
    auto* watch = new THandWatch(Motion, *this, *imageRawImage, [this] { return PanPressed; });
    // The window's controls go first while it is destroyed; a live image kept in the ImageBox goes
    // only after the members, and is hidden on its way: the watch ends with the controls.
    if (QWidget* controls = centralWidget())
        connect(controls, &QObject::destroyed, watch, [watch] { delete watch; });
}

void TMainForm::JoyStickTimerTimer() {
    ::JoyStickTimerTimer(JoyStick, Cnc);
}

void TMainForm::StartJoystickPolling() {
    // Only when one of the polled kinds opened with a calibration that fits its box.
    if (Devices.JoystickTimerOn) JoyStickTimer->start();
}

void TMainForm::WireCommandObjects() {
    // The readout panel's commands.
    TReadoutPanel& readout = ReadoutPanel;
    readout.CounterCard = CounterCard;
    readout.DeviceUses = &Cnc.DeviceUses;
    readout.Calibrate = &Calibrate;
    readout.Engine = &MeasureUI.Measure;
    readout.PlotWidth = PlotImage->Picture.Width();
    readout.PlotHeight = PlotImage->Picture.Height();
    static_assert(sizeof(bUpdateDro) == sizeof(std::uint8_t));
    readout.ReadoutRefresh = reinterpret_cast<std::uint8_t*>(&bUpdateDro);
    readout.ShowImagePage = [this] { PageControl1->setCurrentWidget(TS_Image); };
    readout.LocalMachineSwitch = {Btn_LocalMachineSwitch->isEnabled(), Btn_LocalMachineSwitch->isChecked()};
    readout.Reset = {Btn_Reset->isEnabled(), Btn_Reset->isChecked()};

    // The calibration menu.
    TCalibrationCommands& calibration = CalibrationCommands;
    calibration.Calibrate = &Calibrate;
    calibration.MeasureUI = &MeasureUI;
    calibration.Cnc = &Cnc;
    calibration.CounterCard = CounterCard;
    calibration.MakeStagePoint = [this] { return MakeStagePoint(); };
    calibration.StagePosition = [this] {
        TImgPoint position;
        if (CounterCard) {
            position.RealX = CounterCard->GetPosition(0);
            position.RealY = CounterCard->GetPosition(1);
            position.RealZ = CounterCard->GetPosition(2);
        }
        return position;
    };
    // However a calibration is taken from the box or a slot, the zoom it was made for comes with
    // it, and the mark follows at once.
    calibration.CalibrationTaken = [this](int item) {
        std::optional<int> madeFor;
        const auto zoomFile = static_cast<std::size_t>(item - kCalibrationSlots);
        if (item >= 0 && item < kCalibrationSlots)
            madeFor = ZoomChoice.SlotZooms[static_cast<std::size_t>(item)];
        else if (item >= kCalibrationSlots && zoomFile < ZoomCalibrationPulses.size())
            madeFor = ZoomCalibrationPulses[zoomFile];
        const TZoomCalibrationChoice::TAnswer answer = ZoomChoice.Took(madeFor, Calibrate.LocalScale(0, 0));
        ShowZoomMark(answer.Mismatch);
        if (!answer.Mismatch && madeFor && ZoomChoice.Zoom())
            StatusBar1->showMessage(QString::fromStdString(WithZooms(kZoomChosenText, *madeFor)));
    };
    calibration.ShowRuler = [this] {
        if (!bRulerShow) P_ShowRuler->trigger();
    };
    calibration.ShowPlaneWindow = [this](bool show) {
        if (!PlaneCabForm) return;
        // The plane window's "Input" and "Ok" change the menu's ticks too.
        for (QPushButton* button : {PlaneCabForm->SpeedButton1, PlaneCabForm->SpeedButton2})
            connect(button, &QPushButton::clicked, this, &TMainForm::ShowCommandStates, Qt::UniqueConnection);
        PlaneCabForm->ShowCount();
        PlaneCabForm->setVisible(show);
    };

    // The scale compensation menu.
    CompensationCommands.CounterCard = CounterCard;

    // The joystick box is polled once the start-up questions are answered (StartJoystickPolling).
    ShowCommandStates();
}

void TMainForm::ListZoomCalibrations() {
    // "Zoom <pulses>.clf", by the zoom's pulses.
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    // A listing that fails on the way (the folder changed under it) keeps what it found.
    for (std::filesystem::directory_iterator it(Folder() / kZoomCalibrationFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= 9 || name.compare(0, 5, "Zoom ") != 0 ||
            name.compare(name.size() - 4, 4, ".clf") != 0)
            continue;
        int pulses = 0;
        const char* first = name.data() + 5;
        const char* last = name.data() + name.size() - 4;
        const auto [stop, error] = std::from_chars(first, last, pulses);
        if (error == std::errc{} && stop == last) found.emplace_back(pulses, it->path().string());
    }
    std::sort(found.begin(), found.end());
    CalibrationCommands.ZoomCalibrationFiles.clear();
    ZoomCalibrationPulses.clear();
    for (const auto& [pulses, file] : found) {
        CalibrationCommands.ZoomCalibrationFiles.push_back(file);
        ZoomCalibrationPulses.push_back(pulses);
    }
    ShowZoomCalibrationItems();
}

void TMainForm::ShowZoomCalibrationItems() {
    ShowZoomCalibrationItems(IniLanguage);
}

void TMainForm::ShowZoomCalibrationItems(int language) {
    const QSignalBlocker quiet(cbCalibrateFile);
    while (cbCalibrateFile->count() > kCalibrationSlots)
        cbCalibrateFile->removeItem(cbCalibrateFile->count() - 1);
    const QString zoom = QString::fromStdString(MessageTable().Text(kZoomItemText));
    // Each slot names the zoom its calibration was made for, or that it holds none.
    for (const TCaptionRow& row : CaptionRowsOf("TMainForm")) {
        std::string caption;
        if (std::string_view(row.Object) != "cbCalibrateFile" || std::string_view(row.Property) != "Items" ||
            row.Item < 0 || row.Item >= std::min(kCalibrationSlots, cbCalibrateFile->count()) ||
            !CaptionText(row, language, caption))
            continue;
        const auto slot = static_cast<std::size_t>(row.Item);
        const std::optional<int> made = ZoomChoice.SlotZooms[slot];
        const QString what = !Calibrate.CoefficientSetHolds(row.Item)
                                 ? QString::fromStdString(MessageTable().Text(kEmptySlotItemText))
                                 : zoom + ' ' + (made ? QString::number(*made) : QStringLiteral("?"));
        cbCalibrateFile->setItemText(row.Item, QString::fromStdString(caption) + " (" + what + ')');
    }
    for (const int pulses : ZoomCalibrationPulses)
        cbCalibrateFile->addItem(zoom + ' ' + QString::number(pulses));
}

void TMainForm::ShowCommandStates() {
    const auto show = [](QToolButton* button, const TSpeedButtonState& state) {
        button->setEnabled(state.Enabled);
        button->setChecked(state.Down);
    };
    show(Btn_LocalMachineSwitch, ReadoutPanel.LocalMachineSwitch);
    show(Btn_Reset, ReadoutPanel.Reset);
    C_PlaneCalibration->setChecked(CalibrationCommands.PlaneCalibrationChecked);
    C_PlaneCalTranform->setChecked(CalibrationCommands.PlaneTransformChecked);
    if (cbZoom->currentIndex() != CalibrationCommands.ZoomIndex)
        cbZoom->setCurrentIndex(CalibrationCommands.ZoomIndex);
    StartOpticalCompFunMIt->setChecked(CompensationCommands.CompensationTicked);
    bPlaneCalibration = CalibrationCommands.PlaneCalibrationChecked;
    PlaneCalibrationCount = CalibrationCommands.PickedPoints;
}

std::optional<int> TMainForm::ZoomReading() {
    // The simulated machine reads its zoom as a coded zoom does; a real motorised zoom is where
    // its motor was driven; a manual zoom without a code cannot be read.
    if (SimulatedMachine) return SimulatedMachine->Machine().Zoom();
    if (Cnc.Motorized) return Cnc.ZoomPosition;
    return std::nullopt;
}

void TMainForm::FollowZoom() {
    ZoomChoice.Calibrated = ZoomCalibrationPulses;
    const TZoomCalibrationChoice::TAnswer answer =
        ZoomChoice.Reading(ZoomReading(), Calibrate.LocalScale(0, 0));
    if (answer.Choose) {
        // As the operator chooses it in the calibration box; a file that does not load is told by
        // the load and leaves the calibration as it was, which the next frame then marks.
        const int zoom = *ZoomChoice.Zoom();
        const double before = Calibrate.LocalScale(0, 0);
        cbCalibrateFile->setCurrentIndex(kCalibrationSlots + static_cast<int>(*answer.Choose));
        cbCalibrateFileChange();
        if (Calibrate.LocalScale(0, 0) != before)
            StatusBar1->showMessage(QString::fromStdString(WithZooms(kZoomChosenText, zoom)));
    }
    if (answer.Changed || !ZoomMark) ShowZoomMark(answer.Mismatch);
}

void TMainForm::ShowZoomMark(bool mismatch) {
    // A calibration whose zoom is not known names it "?".
    const std::string madeFor = ZoomChoice.CalibrationZoomUnknown || !ZoomChoice.CalibrationZoom
                                    ? std::string("?")
                                    : std::to_string(*ZoomChoice.CalibrationZoom);
    const QString told = mismatch && ZoomChoice.Zoom()
                             ? QString::fromStdString(FillText(MessageTable().Text(kOtherZoomText),
                                                               {madeFor, std::to_string(*ZoomChoice.Zoom())}))
                             : QString();
    if (!ZoomMark) {
        ZoomMark = new QLabel(PanelDRO);
        ZoomMark->setObjectName("ZoomMark");
        ZoomMark->setStyleSheet(
            QStringLiteral("QLabel { background: #ffb000; color: black; padding: 0 2px; }"));
        // Small, in the corner of the X readout beside its centred figure.
        QFont small = font();
        small.setPixelSize(10);
        ZoomMark->setFont(small);
    }
    // The readouts: a mark over them, their figures in the mark's colour, the whole text as tip.
    if (mismatch)
        ZoomMark->setText(QStringLiteral("\u26A0 ") +
                          QString::fromStdString(FillText(MessageTable().Text(kZoomMarkText), {madeFor})));
    // Above the X readout's figure, at the panel's top edge.
    ZoomMark->adjustSize();
    ZoomMark->resize(ZoomMark->width(), std::min(ZoomMark->height(), Xdimension->y() + kMarkAboveFigure));
    ZoomMark->move(Xdimension->geometry().right() - ZoomMark->width(), 0);
    ZoomMark->setToolTip(told);
    ZoomMark->setVisible(mismatch);
    ZoomMark->raise();
    for (QLabel* readout : {Xdimension, Ydimension, Zdimension}) {
        QPalette colours = readout->palette();
        colours.setColor(QPalette::WindowText,
                         mismatch ? QColor(0xC0, 0x60, 0x00) : palette().color(QPalette::WindowText));
        readout->setPalette(colours);
        readout->setToolTip(told);
    }
    // The object grid: its values' caption in the mark's colour, the whole text as tip.
    if (QTableWidgetItem* caption = ObjectStringGrid->item(0, 1)) {
        caption->setBackground(mismatch ? QBrush(QColor(0xFF, 0xB0, 0x00)) : QBrush());
        caption->setToolTip(told);
    }
    ObjectStringGrid->setToolTip(told);
    // The status line tells it once; another text there stays.
    if (mismatch) StatusBar1->showMessage(told);
}
