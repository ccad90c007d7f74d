/*
 * Brings the main window up, ties the measuring objects to its controls and takes them apart
 * again. The constructor builds the controls and the links that need no settings; FormCreate then
 * reads the settings, starts the devices and hands the shared images, calibration, stage and
 * counter card to the measuring engine and the automatic inspection. These objects keep plain
 * pointers to the window's members, so the destructor stops the timers and removes the controls
 * before the members go. Both start-up stages report numbered steps to an optional trace. The rest
 * answers closing, language changes and the requests of other windows.
 */
#include "mainform.h"

#include "acquisitiondeviceform.h"
#include "appwindows.h"
#include "backup.h"
#include "calibrationforms.h"
#include "countercard.h"
#include "directionicons.h"
#include "distancemethodfm.h"
#include "dxfexport.h"
#include "element.h"
#include "files.h"
#include "filetrouble.h"
#include "imagebox.h"
#include "imagewidget.h"
#include "inifile.h"
#include "kdmessage.h"
#include "lightspanel.h"
#include "measuresetupform.h"
#include "opener.h"
#include "outputflags.h"
#include "runningbackup.h"
#include "screencursor.h"
#include "shapefm.h"
#include "spcform.h"
#include "stringgridwidget.h"
#include "toolglyphs.h"
#include "triggermanager.h"
#include "uisetupform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <filesystem>

namespace {

// The trace lives inside the function, so it exists from the first call on, however early that
// comes, and is empty until SetStartupTrace fills it.
TStartupTrace& Trace() {
    static TStartupTrace trace;
    return trace;
}

// Step("FormCreate", 7) sends the entry "FormCreate:7".
void Step(const char* phase, int step) {
    StartupTrace(std::string(phase) + ':' + std::to_string(step));
}

// Machine types whose stage has no gate, and the two whose stage has one.
bool GateHidden(int machineType) {
    switch (machineType) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
    case 999:
        return true;
    default:
        return false;
    }
}

// A type in neither list, 8 for example, makes FormCreate leave both gate buttons as they were
// built.
bool GateShown(int machineType) {
    return machineType == 2 || machineType == 3;
}

// Callers append names directly, so the text must end in a slash: "/srv/data" becomes
// "/srv/data/", while "/srv/data/" stays as it is.
std::string WithSeparator(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

} // namespace

// The swap leaves the earlier trace in the parameter, so the caller gets it back and can restore
// it later.
TStartupTrace SetStartupTrace(TStartupTrace trace) {
    std::swap(Trace(), trace);
    return trace;
}

void StartupTrace(const std::string& entry) {
    if (Trace()) Trace()(entry);
}

// The camera settings window's view of the main window. Several of its names (the frame grabber,
// the camera context, the card type, the plot image) are members of the window, so it stands
// beside the window instead of being one of its bases.
class TMainFormCameraHost : public TCameraWindowHost {
public:
    // The host keeps only a reference. The window owns the host through cameraHost_, so the
    // reference holds as long as the host does.
    explicit TMainFormCameraHost(TMainForm& form) : form_(form) {}

    TCameraContext& CameraContext() override { return form_.CameraContext; }
    TTAVROFrameGrabber* FrameGrabber() const override { return form_.FrameGrabber; }
    // The grabber's pointer is kept in two places, the window and the camera context; both must
    // change together, or one would go on using the old grabber.
    void SetFrameGrabber(TTAVROFrameGrabber* grabber) override {
        form_.FrameGrabber = grabber;
        form_.CameraContext.FrameGrabber = grabber;
    }
    int ImageCardType() const override { return form_.ImageCardType; }
    // A camera number outside 0 to 2 reads as false here and is ignored by the setter below, so
    // neither reaches past the arrays.
    bool SyncIsPal(int camera) const override { return InRange(camera) && form_.bNTSCPAL[camera]; }
    void SetCameraImageType(int camera, int type) override {
        if (InRange(camera)) form_.bCameraGray[camera] = type == 1;
    }
    void SetSelectedCamera(int camera) override { form_.SelectedCamera = camera; }
    void SetCameraInUse(int camera) override { form_.CurrentCamera = camera; }
    void SetImageIsGray(bool gray) override { form_.bGrayCamera = gray; }
    void PlaceLiveImages(const TLiveImageBounds& bounds, int bitmapWidth, int bitmapHeight) override {
        // Plot and raw image get the same place and the same bitmap size, so a pixel of one lies
        // over the same pixel of the other. A bitmap size of zero or less moves them but keeps
        // their pictures' size.
        for (TImageWidget* image : {form_.PlotImage, form_.imageRawImage}) {
            image->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
            if (bitmapWidth > 0 && bitmapHeight > 0) image->Picture.SetSize(bitmapWidth, bitmapHeight);
            image->Picture.Left = bounds.Left;
            image->Picture.Top = bounds.Top;
        }
        // The scroll area takes its range from this inner widget, which has to be sized to its
        // children by hand after they moved.
        form_.ScrollBox1->widget()->resize(form_.ScrollBox1->widget()->childrenRect().size());
    }
    TLiveImageBounds PlotImage() const override {
        const QRect place = form_.PlotImage->geometry();
        return {place.left(), place.top(), place.width(), place.height()};
    }
    void SetLiveTimerInterval(int milliseconds) override { form_.timerLive->setInterval(milliseconds); }
    // The effective id is that of the nearest native window when the image has none of its own, so
    // asking for it does not force the image to become a native window.
    std::uintptr_t VideoOwnerWindow() const override {
        return static_cast<std::uintptr_t>(form_.imageRawImage->effectiveWinId());
    }
    tavro::TIniFile* ApplicationIni() override { return form_.AppIni.get(); }

private:
    static bool InRange(int camera) { return camera >= 0 && camera < 3; }
    TMainForm& form_;
};

// First stage of the start, with FormCreate as the second. What runs here must not rely on the
// settings file or the devices, since ReadSettings and InitDevices are called only there. The
// controls come first because the later steps reach into them: the lights panel needs PanelMain,
// and the picture sizes are read from InspectImg.
TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), cameraHost_(std::make_unique<TMainFormCameraHost>(*this)) {
    // 1. The controls of the design (the members above were built in declaration order, step 2).
    Step("ctor", 1);
    setObjectName("TMainForm");
    BuildControls();
    ApplyToolGlyphs(*this);
    PlaceLightsPanel();
    AddDirectionIcons(ImageList3);
    setGeometry(-4, -4, 1036, 780);
    Step("ctor", 2);
    // 3. The folders: the machine folder holds what the program keeps beside itself.
    Step("ctor", 3);
    ExePath = WithSeparator(tavro::MachineFolder());
    ImagePath = ExePath + "Image/";
    IconPath = ExePath + "Icon/";
    QIconPath = ExePath + "QIcon/";
    FIconPath = ExePath + "FIcon/";
    // 4. The application's activation brings its windows to the front.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) ApplicationActivate();
        });
    Step("ctor", 4);
    Step("ctor", 5);
    bUpdateDro = true;
    bInputCoordinatesOpen = false;
    Step("ctor", 6);
    // The inspection picture sets the size, and its background picture is made to match.
    ImageWidth = InspectImg->Picture.Width();
    ImageHeight = InspectImg->Picture.Height();
    InspectionBackImage1->Picture.SetSize(ImageWidth, ImageHeight);
    Step("ctor", 7);
    // The set and the inspection point at each other: this is one direction, and FormCreate sets
    // the other through MeasuringSet.
    GeometricSet.Document = &AutoInspection;
    Step("ctor", 8);
    SetupObjectGrid();
    // 9. Our pictures are 32-bit throughout.
    Step("ctor", 9);
    Step("ctor", 10);
    AutoInspection.MeasureUI = &MeasureUI;
    Step("ctor", 11);
    LoadOutputQuantityFlags(GeometricSet.OutputFlags);
    // 12. The arrow cursors come with the device start-up.
    Step("ctor", 12);
    ConnectHandlers();
}

TMainForm::~TMainForm() {
    tavro::SetUnopenedTeller(std::move(previousTeller_));
    // The timers stop, and the controls that show the members go, before the members do.
    timerLive->stop();
    JoyStickTimer->stop();
    UnwireProgram();
    // Both are deleted by hand because the base class would delete them only after this class's
    // members are gone, while they still refer to those members. A deleted child leaves its
    // parent's list, so nothing is deleted twice; takeCentralWidget passes the ownership to the
    // caller.
    delete PedalControls;
    delete takeCentralWidget();
}

// The panel makes the lamp, gate and pan buttons; the window's own pointers are set to the same
// buttons, so the rest of the window can use them by name. It runs after BuildControls, as it
// needs PanelMain, ScrollBox1's inner widget and a layout on PanelXYAF.
void TMainForm::PlaceLightsPanel() {
    LightsPanel = new TLightsPanel(LampManager, &Cnc, PanelMain);
    if (!PanelMain->layout()) new QVBoxLayout(PanelMain);
    PanelMain->layout()->addWidget(LightsPanel);
    // Addresses of the pointer members, so that the loop can fill all ten. For s = 2 it sets LED20
    // and LED21 and gives the buttons those same object names.
    QToolButton** unlit[] = {&LED00, &LED10, &LED20, &LED30, &LED40};
    QToolButton** lit[] = {&LED01, &LED11, &LED21, &LED31, &LED41};
    for (int s = 0; s < 5; ++s) {
        *unlit[s] = LightsPanel->Unlit[static_cast<std::size_t>(s)];
        *lit[s] = LightsPanel->Lit[static_cast<std::size_t>(s)];
        (*unlit[s])->setObjectName(QStringLiteral("LED%1").arg(s) + "0");
        (*lit[s])->setObjectName(QStringLiteral("LED%1").arg(s) + "1");
    }
    tbLEDLight = LightsPanel->tbLEDLight;
    LED0123OFF = LightsPanel->LED0123OFF;
    LED4OFF = LightsPanel->LED4OFF;
    Btn_OpenGate = LightsPanel->Btn_OpenGate;
    Btn_CloseGate = LightsPanel->Btn_CloseGate;
    Btn_PanXY = LightsPanel->Btn_PanXY;
    Btn_PanZ = LightsPanel->Btn_PanZ;
    tbLEDLight->setObjectName("tbLEDLight");
    LED0123OFF->setObjectName("LED0123OFF");
    LED4OFF->setObjectName("LED4OFF");
    Btn_OpenGate->setObjectName("Btn_OpenGate");
    Btn_CloseGate->setObjectName("Btn_CloseGate");
    Btn_PanXY->setObjectName("Btn_PanXY");
    Btn_PanZ->setObjectName("Btn_PanZ");
    // The pan buttons stand on the stage panel, the gate buttons over the live image.
    PanelXYAF->layout()->addWidget(Btn_PanXY);
    PanelXYAF->layout()->addWidget(Btn_PanZ);
    QWidget* overImage = ScrollBox1->widget();
    Btn_OpenGate->setParent(overImage);
    Btn_CloseGate->setParent(overImage);
    // The upper button starts at 30 and is 24 high, so it ends at 54 and leaves a gap of 2 pixels
    // above the lower one at 56.
    Btn_OpenGate->setGeometry(600, 30, 32, 24);
    Btn_CloseGate->setGeometry(600, 56, 32, 24);
}

// The measuring objects write to models without widgets; the change handlers set here copy each
// model's new state into the control that shows it. It runs at the end of the constructor, when
// the controls and the buttons of the lights panel exist.
void TMainForm::ConnectHandlers() {
    ConnectCommands();
    ObjectStepPnlCaption.OnChange = [this] {
        ObjectStepPnl->setText(QString::fromStdString(ObjectStepPnlCaption.Caption()));
    };
    ObjectIDPanelCaption.OnChange = [this] {
        ObjectIDPanel->setText(QString::fromStdString(ObjectIDPanelCaption.Caption()));
    };
    // Both element trees and the result grid offer the element menu; the coordinate button its own.
    for (QWidget* view : {static_cast<QWidget*>(ObjectTreeView), static_cast<QWidget*>(ObjectXTreeView),
                          static_cast<QWidget*>(ObjectStringGrid)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { PopupMenu1->popup(view->mapToGlobal(at)); });
    }
    tbCoor->setMenu(PopupMenuCoor);
    // Goes one way, from the model to the scroll bars. A bar limits the value to its own range, so
    // a position beyond the end shows as the end.
    ViewScrollBoxModel.OnChange = [this] {
        ViewScrollBox->horizontalScrollBar()->setValue(ViewScrollBoxModel.HorzPosition());
        ViewScrollBox->verticalScrollBar()->setValue(ViewScrollBoxModel.VertPosition());
    };
    ConnectCommandHandlers();
    ConnectMouseHandlers();
    ConnectCaptureHandlers();
    ConnectAccessHandlers();
}

void TMainForm::LiveTimerTick() {
    StartupTrace("timerLive");
    timerLiveTimer();
}

// Second stage of the start, in a fixed order. The settings come before the language, and the
// language before the first message; the devices follow, and only then are the grabber and the
// counter card handed on. Calibration, stage position and lens centre come after that, and the
// cross is placed last because it reads the centre from the engine.
void TMainForm::FormCreate() {
    Step("FormCreate", 1);
    FillCanvasBox(&PlotImage->Picture, PlotImage->Picture.Width(), PlotImage->Picture.Height(), clBlack);
    FillCanvasBox(&imageRawImage->Picture, imageRawImage->Picture.Width(), imageRawImage->Picture.Height(),
                  static_cast<TColor>(0xFF0000));
    Step("FormCreate", 2);
    Btn_XYClick();
    Step("FormCreate", 3);
    MeasureUI.SetLiveImage(&imageRawImage->Picture);
    Step("FormCreate", 4);
    GeometricSet.Init(&ObjectStepPnlCaption, &InspectImg->Picture, &InspectionBackImage1->Picture,
                      &ObjectTreeViewModel, &ObjectXTreeViewModel, &ObjectStringGridModel,
                      &ObjectIDPanelCaption, &ViewScrollBoxModel, &WordExcelImage->Picture);
    GeometricSet.BWImage = &BWImage->Picture;
    GeometricSet.PlotImage = &PlotImage->Picture;
    // The tolerance dialog follows every result the set shows, so its verdicts never lag.
    GeometricSet.ResultShown = [] {
        if (ShapeFm) ShapeFm->ShowSelectedElement();
    };
    // 5, 6, 8, 12 to 14, 19, 20, 26, 27: the settings file's reads, all at once; the steps below
    // apply what they need of them in the steps' order.
    Step("FormCreate", 5);
    ReadSettings();
    Step("FormCreate", 6);
    MessageTable().SetLanguage(static_cast<std::uint8_t>(IniLanguage));
    // A settings file that could not be read whole is said at once, in the language just chosen.
    if (AppIni) TellFileTrouble(IniTrouble(*AppIni, kSettingsUnreadableText, kSettingsDamagedText));
    TellStartNotices(StartNotices);
    TellOutputQuantityFlagsTrouble();
    Step("FormCreate", 7);
    // The steps below copy FrameGrabber and CounterCard as they stand after this call. A grabber
    // changed later reaches the camera context through SetFrameGrabber, which sets both copies.
    InitDevices();
    Step("FormCreate", 8);
    Step("FormCreate", 9);
    Edition = 0;
    LiveImageSwitched(false);
    Step("FormCreate", 10);
    // Without a motor the stage, focus and zoom controls disappear and automatic running is
    // disabled, while the table setup is offered in place of one of the calibration commands.
    if (!Cnc.Motorized) {
        for (QWidget* control : {static_cast<QWidget*>(PanelXYAF), static_cast<QWidget*>(Btn_PanXY),
                                 static_cast<QWidget*>(Btn_PanZ), static_cast<QWidget*>(Btn_Focus),
                                 static_cast<QWidget*>(cbZoom)})
            control->hide();
        P_DepthMeasuring->setVisible(false);
        Btn_Home->setEnabled(true);
        AutoAction->setEnabled(false);
        C_TableSetup->setVisible(true);
        C_RCalibration->setVisible(false);
    }
    Step("FormCreate", 11);
    MessageTable().Caption = "TAVRO Zezi";
    Image1->show();
    for (int step = 12; step <= 14; ++step)
        Step("FormCreate", step);
    Step("FormCreate", 15);
    bRulerShow = false;
    // The context gets addresses of the window's flags and frames, not copies, so a change to
    // bGrayCamera or bRulerShow is seen through it at once.
    CameraContext.FrameGrabber = FrameGrabber;
    CameraContext.GrayFlag = &bGrayCamera;
    CameraContext.GrayFrame = &GrayImage;
    CameraContext.ColourFrame = &ColorImage;
    CameraContext.RulerFlag = &bRulerShow;
    CameraContext.Calibrate = &Calibrate;
    CameraContext.Engine = &MeasureUI.Measure;
    Step("FormCreate", 16);
    // The engine and, in the next step, the inspection get the same two frames, so both measure in
    // the same picture.
    MeasureUI.SetImages(&ColorImage, &GrayImage);
    MeasureUI.AttachTools(&Calibrate, &tavro::ScreenCursor());
    MeasureUI.SetGeometricSet(&GeometricSet);
    MeasureUI.Combination = &CombineImageElement;
    MeasureUI.CounterCard = CounterCard;
    MeasureUI.PlotImage = &PlotImage->Picture;
    Step("FormCreate", 17);
    AutoInspection.SetMeasureEngine(&MeasureUI.Measure);
    AutoInspection.MeasuringSet = &GeometricSet;
    AutoInspection.ColourImage = &ColorImage;
    AutoInspection.GrayImage = &GrayImage;
    AutoInspection.Calibration = &Calibrate;
    AutoInspection.Icons = &ImageList2;
    AutoInspection.ArrowIcons = &ImageList3;
    AutoInspection.PlotImage = &PlotImage->Picture;
    AutoInspection.LiveImage = &imageRawImage->Picture;
    AutoInspection.Scales = CounterCard;
    AutoInspection.RulerShown = &bRulerShow;
    AutoInspection.Joystick = &JoyStick;
    Step("FormCreate", 18);
    PageControl1->setCurrentWidget(TS_Image);
    Step("FormCreate", 19);
    // A missing or non-positive interval would spin the loop: the default stands in.
    if (TimerInterval <= 0) TimerInterval = 150;
    // Setting the interval does not start a stopped timer; EnableLiveTimer does that.
    timerLive->setInterval(TimerInterval);
    Step("FormCreate", 20);
    // Being motorized is not enough for the zoom box: the calibration must be marked motorized
    // too.
    if (Cnc.Motorized && Calibrate.bMotorized) cbZoom->show();
    Step("FormCreate", 21);
    // Types 2 and 3 show and enable the gate buttons, type 0 for example hides and disables them,
    // and a type in neither list changes nothing.
    if (GateHidden(Cnc.MachineType) || GateShown(Cnc.MachineType)) {
        const bool shown = GateShown(Cnc.MachineType);
        for (QToolButton* gate : {Btn_OpenGate, Btn_CloseGate}) {
            gate->setEnabled(shown);
            gate->setVisible(shown);
        }
    }
    Step("FormCreate", 22);
    MeasureUI.SetStage(&Cnc);
    AutoInspection.Stage = &Cnc;
    Step("FormCreate", 23);
    ExePath = WithSeparator(tavro::MachineFolder());
    ImagePath = ExePath + "Image/";
    AutoInspection.StepList = &ListBox1Model;
    Step("FormCreate", 24);
    const int halfWidth = PlotImage->Picture.Width() / 2;
    const int halfHeight = PlotImage->Picture.Height() / 2;
    // The calibrated centre is used when there is one or the calibration is motorized; otherwise
    // the middle of the plot picture stands in, 320, 240 for one of 640 x 480.
    if (Calibrate.bLenCenter || Calibrate.bMotorized)
        MeasureUI.Measure.SetLensCentre(Calibrate.LenCenter.PixelX, Calibrate.LenCenter.PixelY);
    else
        MeasureUI.Measure.SetLensCentre(halfWidth, halfHeight);
    Step("FormCreate", 25);
    // The counter card may be missing; the calibration then keeps the stage point it has. Axes 0,
    // 1 and 2 are X, Y and Z.
    if (CounterCard) {
        TImgPoint stage;
        stage.RealX = CounterCard->GetPosition(0);
        stage.RealY = CounterCard->GetPosition(1);
        stage.RealZ = CounterCard->GetPosition(2);
        Calibrate.SetStagePoint(stage);
    }
    TImgPoint reference;
    if (Calibrate.bLenCenter) {
        reference = Calibrate.LenCenter;
    } else {
        reference.PixelX = halfWidth;
        reference.PixelY = halfHeight;
    }
    Calibrate.PointToStageAsReference(reference);
    // 26. The settings ask for a picture in place of the camera: the load command runs once.
    Step("FormCreate", 26);
    if (bLoadImgeFile) LoadBmpClick();
    Step("FormCreate", 27);
    CrossAxis.Calibration = &Calibrate;
    CrossAxis.TargetImage = &imageRawImage->Picture;
    // Read back from the engine rather than worked out again, so the cross and the engine share
    // one centre whichever branch above set it.
    const auto [centreX, centreY] = MeasureUI.Measure.GetLensCentre();
    CrossAxis.CentreX = centreX;
    CrossAxis.CentreY = centreY;
    Step("FormCreate", 28);
    Btn_bCall->setChecked(false);

    // The pedal's buttons and timer over the thread the device start-up made (or none).
    PedalControls = new TPedalControls(TriggerManager, Btn_RS232FootInput, Btn_PCIFoot);
    PedalControls->setParent(this);
    PedalTm = &PedalControls->PedalTm;
    PedalTm->setObjectName("PedalTm");
    WireCommandObjects();
    ListZoomCalibrations();
    // File, "Export DXF" and its button write through the exchange's writer.
    InstallDxfWriter();
    // From the first live tick on, the part and the SPC items are kept against any end.
    RunningBackup = std::make_unique<TRunningBackup>(BackupFolder(GeometricSet.ProgramFolder));
    WireProgram();
}

// OperatorClose decides: when it returns false, the event is ignored and the window stays open.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (OperatorClose())
        event->accept();
    else
        event->ignore();
}

void TMainForm::showEvent(QShowEvent* event) {
    // Installed again on every show: the handle may be new, and a filter is installed only once.
    if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
    QMainWindow::showEvent(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // A further close request that arrives while the operator is being asked, or while the work is
    // being kept, stops here before the widget sees it, so closeEvent is not entered a second
    // time. Ignoring it refuses the close, and returning true ends its delivery; all other events
    // go on to the base class.
    if (event->type() == QEvent::Close && watched == windowHandle() &&
        (closeState_ == TCloseState::Asking || closeState_ == TCloseState::Keeping)) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Commands used by the start-up ----

// The two readout layouts share one place: the chosen pair is shown there, the other hidden (the
// readouts keep updating all values).
void TMainForm::Btn_XYClick() {
    ShowReadoutPair(true);
}

void TMainForm::Btn_RAClick() {
    ShowReadoutPair(false);
}

void TMainForm::ShowReadoutPair(bool cartesian) {
    QWidget* first[] = {Panel_X, Xdimension, Panel_Y, Ydimension};
    QWidget* second[] = {Panel_R, Rdimension, Panel_A, Adimension};
    QWidget** shown = cartesian ? first : second;
    QWidget** hidden = cartesian ? second : first;
    // The three lists run in step: index 2 puts Panel_Y or Panel_A at 6, 44, and index 3 puts its
    // value beside it at 88, 44.
    const QPoint places[] = {{6, 5}, {88, 5}, {6, 44}, {88, 44}};
    for (int i = 0; i < 4; ++i) {
        shown[i]->move(places[i]);
        shown[i]->show();
        hidden[i]->hide();
    }
}

// Row 0 holds the titles: columns 0 to 3 take texts 1506 to 1509. The constructor calls this
// before FormCreate sets the language, so the titles first come in the language the table starts
// with.
void TMainForm::SetupObjectGrid() {
    for (int column = 0; column < 4; ++column)
        ObjectStringGridModel.Cells[column][0] = MessageTable().Text(1506 + column);
}

// The member hides the free function of the same name, so the leading colons in the body are
// needed to reach that one; the same holds for ChooseLanguage.
void TMainForm::ChangeLanguage(int language) {
    ::ChangeLanguage(*this, language);
}

void TMainForm::ChooseLanguage(int language) {
    ::ChooseLanguage(*this, language);
}

void TMainForm::Btn_PCIFootClick() {
    if (PedalControls) PedalControls->Btn_PCIFootClick();
}

void TMainForm::Btn_RS232FootInputClick() {
    if (PedalControls) PedalControls->Btn_RS232FootInputClick();
}

// ---- Hosts ----

void TMainForm::PrepareCameraWindow() {
    if (AcquisitionDeviceForm) AcquisitionDeviceForm->PrepareForCardType();
}

void TMainForm::EnableLiveTimer() {
    timerLive->start();
}

// The bare caption is kept apart from the shown title, so ShowTitle can build the title anew when
// the project changes without adding a second file name.
void TMainForm::SetCaption(const std::string& caption) {
    TitleCaption = caption;
    ShowTitle();
}

void TMainForm::ShowTitle() {
    QString title = QString::fromStdString(TitleCaption);
    // The file name is added only for a project that has been named, and without its folder:
    // caption "TAVRO" and file "/data/part1.prj" give "TAVRO - part1.prj".
    if (GeometricSet.ProjectNamed && !GeometricSet.ProjectFileName.empty())
        title += " - " + QString::fromStdString(
                             std::filesystem::path(GeometricSet.ProjectFileName).filename().string());
    setWindowTitle(title);
}

// Finds the window whose captions are to be written by its exact name. The result is null for an
// unknown name and also for a window that does not exist yet, so the caller has to test it.
QWidget* TMainForm::CaptionWindow(std::string_view window) {
    if (window == "TMainForm") return this;
    if (window == "TUISetupForm") return UISetupForm;
    if (window == "TAcquisitionDeviceForm") return AcquisitionDeviceForm;
    if (window == "TMeasureSetupForm") return MeasureSetupForm;
    if (window == "TDistanceMethodFm") return DistanceMethodFm;
    if (window == "TShapeFm") return ShapeFm;
    if (window == "TPlaneCabForm") return PlaneCabForm;
    return nullptr;
}

// Runs after the new captions are in the controls, since the fitting below measures the new texts.
// Windows not yet created are passed over.
void TMainForm::CaptionsApplied(int language) {
    BorrowToolTips(*this);
    if (ImageBox) ImageBox->FollowCaption();
    if (UISetupForm) UISetupForm->FitListsToItems();
    if (ShapeFm) ShapeFm->FitToTexts();
    // The zoom calibrations' items and the mark of another zoom's calibration name the zoom in the
    // new language, whether the menu or the start switched it.
    ShowZoomCalibrationItems(language);
    // Tests isHidden and not isVisible: a mark switched on while the main window itself is not
    // shown yet counts as not hidden, so it gets the new language during the start too.
    if (ZoomMark && !ZoomMark->isHidden()) ShowZoomMark(true);
}

void TMainForm::SetSpcGridTitles() {
    if (SpcFm) SpcFm->SetGridTitles();
}

void TMainForm::SetAngleCaption(const QString& caption) {
    Panel_A->setText(caption);
}

// Writes the texts again after a language change without moving the operator's selection. The
// result is shown again only when there is an element to show.
void TMainForm::RefreshSelection() {
    GeometricSet.RefreshTrees();
    if (!GeometricSet.Elements.empty()) GeometricSet.ShowSelectedResult();
    // The step list's lines name their tools in the language too.
    const int step = ListBox1Model.ItemIndex();
    AutoInspection.ListAllSteps();
    ListBox1Model.SetItemIndex(step);
}

void TMainForm::SetStatusText(const QString& text) {
    StatusBar1->showMessage(text);
}

void TMainForm::SpcWindowClosed() {
    W_SPC->setChecked(false);
}

// The window owns the host, so the reference must not be used after the window is gone.
TCameraWindowHost& TMainForm::CameraHost() {
    return *cameraHost_;
}
