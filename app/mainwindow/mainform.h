#pragma once
// The main window: the holder of the shared measuring state and of every command control. Its
// members are the landed measuring objects held by value (the document, the lights, the stage,
// the joystick, two measuring sets, the interaction, the calibration, the frame buffers, the
// cross hair, the combination collection, the image operations) and the devices by pointer.
// Construction and FormCreate wire them in a fixed order; the steps of the settings, the devices
// and the live loop are member functions defined in their own files.

#include "aboutbox.h"
#include "autoinspection.h"
#include "calibrate.h"
#include "calibrationcommands.h"
#include "cameracontext.h"
#include "cnc.h"
#include "combineimageelement.h"
#include "control.h"
#include "crossaxis.h"
#include "geometricset.h"
#include "imagelist.h"
#include "imageops.h"
#include "joystick.h"
#include "kzimage.h"
#include "lampmanager.h"
#include "languageswitch.h"
#include "listbox.h"
#include "measureui.h"
#include "scrollbox.h"
#include "spchost.h"
#include "stringgrid.h"
#include "xtreeview.h"

// The dialogs and report commands of the command handlers (mainform_commands.cpp).
#include "bssmoothfm.h"
#include "methodsetupfm.h"

// The settings, the devices and the command objects over them (mainform_settings.cpp).
#include "appsettings.h"
#include "compensationcommands.h"
#include "devicestartup.h"
#include "firststart.h"
#include "readoutpanel.h"
#include "simulatedmachine.h"
#include "zoomcalibrationchoice.h"

// The mouse on the two views and the coordinate-system commands (mainform_mouse.cpp).
#include "anglesetupfm.h"
#include "coorsetupfm.h"
#include "shiftstate.h"
// Access levels, companion link, point-by-point measuring (mainform_access.cpp).
#include "companionlink.h"
#include "triggermanager.h"
// Part programs (mainform_program.cpp).
#include "programrun.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QSlider;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class TCounterCard;
class TImageBox;
class TImageWidget;
class TLightsPanel;
class TMotionCard;
class TPedalControls;
class TRadioGroup;
class TRS232COM;
class TSpeedGroup;
class TStringGridWidget;
class TTAVROFrameGrabber;
class TTreeViewWidget;
class TTriggerManager;

namespace tavro {
class TIniFile;
}

// The class of each kind of control in the control table (mainformcontrols.inc).
struct TMainFormKinds {
    using Menu = QAction; // a top-level menu is its action in the menu bar
    using SubMenu = QAction;
    using Item = QAction;
    using Popup = QMenu;
    using ToolBar = QWidget; // a strip of tool buttons that hide and show one by one
    using ToolButton = QToolButton;
    using SpeedButton = QToolButton;
    using Panel = QLabel; // a panel shows a caption and holds controls
    using Label = QLabel;
    using PageControl = QTabWidget;
    using Page = QWidget;
    using ScrollBox = QScrollArea;
    using Edit = QLineEdit;
    using ComboBox = QComboBox;
    using UpDown = QSpinBox;
    using RadioGroup = ::TRadioGroup;
    using ListBox = QListWidget;
    using Image = TImageWidget;
    using StringGrid = TStringGridWidget;
    using TreeView = TTreeViewWidget;
    using XTreeView = TXTreeViewWidget;
    using StatusBar = QStatusBar;
    using Timer = QTimer;
};

class TMainFormCameraHost;
class TRunningBackup;
struct TBackupResult;
class TMainFormExchangeHost;
class TMainFormRunHost;
class QProgressBar;
struct TProgramFile;
class TManualInput;

class TMainForm : public QMainWindow, public TAboutBoxHost, public TLanguageHost, public TSpcHost {
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Completes the construction once the window exists (the entry calls it right after the
    // constructor, as the platform runs a form's creation handler).
    void FormCreate();

    // ---- The window-free models that the controls show (before the controls: they outlive them) ----
    TStringGrid ObjectStringGridModel{4, 2};
    TTreeView ObjectTreeViewModel;
    TXTreeView ObjectXTreeViewModel;
    TControl ObjectStepPnlCaption;
    TControl ObjectIDPanelCaption;
    TScrollBox ViewScrollBoxModel;
    TListBox ListBox1Model;
    TImageList ImageList1{16, 16};
    TImageList ImageList2{32, 32};
    TImageList ImageList3{32, 32};

    // ---- Controls, one member per row of the control table ----
    // A menu item's check and a tool button's down state are set apart. A click on a checkable
    // item leaves its check as it was for the handler to set; a click on a tool or speed button
    // puts it down (or up) before the handler runs, as the design's speed buttons do.
#define CONTROL(name, kind, parent, flags, group, shortcut, text, x, y, w, h, command)                       \
    TMainFormKinds::kind* name = nullptr;
#include "mainformcontrols.inc"
#undef CONTROL

    // The light and stage panel (its buttons under their names below) and the pedal controls,
    // which own PedalTm.
    TLightsPanel* LightsPanel = nullptr;
    QToolButton *LED00 = nullptr, *LED10 = nullptr, *LED20 = nullptr, *LED30 = nullptr, *LED40 = nullptr;
    QToolButton *LED01 = nullptr, *LED11 = nullptr, *LED21 = nullptr, *LED31 = nullptr, *LED41 = nullptr;
    QSlider* tbLEDLight = nullptr;
    QToolButton *LED0123OFF = nullptr, *LED4OFF = nullptr;
    QToolButton *Btn_OpenGate = nullptr, *Btn_CloseGate = nullptr;
    QToolButton *Btn_PanXY = nullptr, *Btn_PanZ = nullptr;
    TPedalControls* PedalControls = nullptr;
    QTimer* PedalTm = nullptr;
    // The groups of the speed buttons, by group number.
    std::map<int, TSpeedGroup*> SpeedGroups;

    // ---- Members, in declaration order ----
    std::unique_ptr<tavro::TIniFile> AppIni;
    // The file dialogs' last folders, kept in AppIni while it is the settings file.
    std::unique_ptr<TFileFoldersKept> FileFolders;
    int IniLanguage = 0;
    TRS232COM* Rs232Foot = nullptr;
    TTriggerManager* TriggerManager = nullptr;
    TAutoInspection AutoInspection;
    TCounterCard* CounterCard = nullptr;
    TMotionCard* MotionCard = nullptr;
    TLampManager LampManager;
    bool bPlaneCalibration = false;
    int PlaneCalibrationCount = 0;
    TCNC Cnc;
    TJoyStick JoyStick;
    // Every way out, pause or interruption stops the stage through it (motionowner.h).
    TMotionOwner Motion{Cnc};
    TGeometricSet GeometricSet;
    TGeometricSet AngleGeometricSet;
    TMeasureUI MeasureUI;
    TCalibrate Calibrate;
    bool bGrayCamera = false;
    bool bRulerShow = false;
    std::array<bool, 3> bCameraGray{};
    std::array<int, 3> CameraSetting{};
    int CurrentCamera = 0;
    // The camera last chosen in the camera settings window, which the image page selects.
    int SelectedCamera = 0;
    KzImageBW8 GrayImage;
    KzImageC24 ColorImage;
    TTAVROFrameGrabber* FrameGrabber = nullptr;
    int ImageCardType = 0;
    int TimerInterval = 0;
    TCameraContext CameraContext;
    bool bUpdateDro = true;
    std::array<bool, 3> bNTSCPAL{};
    float StageX = 0, StageY = 0, StageZ = 0, StageR = 0, StageA = 0;
    TImgPoint PanPressPoint;
    TImgPoint PanReleasePoint;
    std::string ImagePath, ExePath, IconPath, QIconPath, FIconPath;
    char Edition = 0;
    int InimmDROdigit = 0;
    int IniInDROdigit = 0;
    bool AbsoluteReadout = true;
    TCrossAxis CrossAxis;
    TColor PickColour = 0xFFFFFF;
    bool bUsePickColour = false;
    bool bLoadImgeFile = false;
    TCombineImageElement CombineImageElement;
    KzImage ImageOps;
    bool StageMoveBusy = false;
    // Flags of the commands (Parts of the later commands set them).
    bool bInputCoordinatesOpen = false;
    // The calibration menu's commands and their states (wired with the devices).
    TCalibrationCommands CalibrationCommands;

    // ---- Settings, machine configuration and device start-up (mainform_settings.cpp) ----
    // The simulated machine the program runs on, before the devices that reach its boards.
    std::unique_ptr<TSimulatedMachine> SimulatedMachine;
    // What the first start has to tell of the folder, told once the language is set.
    TStartNotices StartNotices;
    // What the device start-up made: the cards, the pedal thread and its port.
    TStartedDevices Devices;
    TReadoutPanel ReadoutPanel;
    TCompensationCommands CompensationCommands;
    // What the settings file holds for the window itself.
    TWindowSettings WindowSettings;
    // Registers the eight arrow cursors.
    void LoadCursors();
    // The 200 ms poll of the joystick box.
    void JoyStickTimerTimer();
    // The joystick timer, started at the end of the start-up questions.
    void StartJoystickPolling();
    // The command objects' ticks, downs and enabled states shown on their controls.
    void ShowCommandStates();
    // The zoom calibrations of the machine folder into the calibration box, after its four slots,
    // named by their zoom in the language shown.
    void ListZoomCalibrations();
    void ShowZoomCalibrationItems();
    void ShowZoomCalibrationItems(int language);
    std::vector<int> ZoomCalibrationPulses;
    // Each live frame: the zoom's own calibration chosen where the zoom comes to rest on one,
    // otherwise a calibration of another zoom marked on the readouts and the object grid and told
    // on the status line. The zoom is read from the simulated machine, or a motorised zoom's motor.
    void FollowZoom();
    std::optional<int> ZoomReading();
    void ShowZoomMark(bool mismatch);
    TZoomCalibrationChoice ZoomChoice;
    QLabel* ZoomMark = nullptr;

    // ---- Live loop, position readouts and exit (mainform_live.cpp) ----
    // Live timer events counted until the camera is switched on, on the fourth.
    int CameraStartCount = 0;
    bool CameraStartPending = true;
    // The point-to-point command's polling mode; the close ends it before the devices go.
    bool bCmmPointMode = false;
    // The camera command of P_Camera: live imaging on (with a frame grabber) or off.
    void P_CameraClick();
    // The scales' X, Y, Z into the point; unchanged without a scale reader.
    void ReadScalePosition(TImgPoint& point);
    static double PolarAngle(double x, double y);
    // The live frame's own overlays: the stage position's cross on the element drawing, a ruler
    // point from the keys, the stage calibration's progress on the live image.
    void DrawStagePositionCross(TImgPoint position);
    void TakeRulerPoint(TImgPoint position);
    void DrawCalibrationProgress();

    // ---- The one way out of the program (mainform_live.cpp) ----
    // The operator's close (the close box, File "Exit", Esc: every one through close()) asks the
    // exit question, then keeps the work: the part and the SPC items in a backup of their own, the
    // settings; what cannot be kept is asked about. A close request while the question is open,
    // or while the work is being kept, is refused: the question stands. The system's close (a
    // signal, the desktop's logout, the X server's loss, a quit of the application) keeps the work
    // without a question, also while the question is open. Both then shut the devices down once
    // and end the event loop. With the event loop gone (the process ending by exit()) only the
    // work is kept.
    bool OperatorClose();
    void CloseForSystem(bool eventLoopGone = false);
    bool Closed() const {
        return closeState_ == TCloseState::Closed;
    }
    // Work that must end before the devices go (a part program running): each runs once, first
    // thing of the shut-down.
    std::vector<std::function<void()>> StopOnClose;
    // The part and the SPC items kept in the background of the live loop (runningbackup.h).
    std::unique_ptr<TRunningBackup> RunningBackup;
    void TickRunningBackup();
    // The project file just opened or saved holds the part: the running backup stands on it.
    void ProjectFileHoldsPart();
    // The start's offer of what a program that ended without closing left (KeepWhatWasLeft):
    // Yes loads it, No leaves it in the backup folder under its own name.
    void OfferRestore(const TBackupResult& left);

    // ---- Steps that the settings, the devices and the live loop fill (their own files) ----
    void ReadSettings(); // FormCreate's reads of the application settings
    // The close's writes, saved at once; false with the reason when the file was not saved.
    bool WriteSettings(std::string* reason = nullptr);
    void InitDevices();        // device start-up
    void WireCommandObjects(); // the command objects over the devices
    void timerLiveTimer();
    void GrabAndShowFrame();
    void DisplayFrame();
    void UpdateDro();
    void BuildDroFormat(bool inch) override;
    TImgPoint MakeStagePoint();
    bool FormCloseQuery(); // the exit question and the work kept; true: the window may close
    void FormClose();      // the devices shut down
    void LiveImageSwitched(bool on);

    // ---- Commands used by the start-up ----
    void Btn_XYClick();
    void Btn_RAClick();
    void ShowReadoutPair(bool cartesian);
    void SetupObjectGrid() override;
    void ChangeLanguage(int language) override;
    // The access levels (later commands fill them).
    void HideEngineeringItems() override;
    void ShowEngineeringItems() override;
    void ShowAllEngineeringItems() override;

    // ---- Where the about box, the language switch and the SPC window reach the window ----
    int LanguageIndex() const override {
        return IniLanguage;
    }
    bool PartInInches() const override {
        return GeometricSet.InchUnits;
    }
    void PrepareCameraWindow() override;
    void EnableLiveTimer() override;
    void SetCaption(const std::string& caption) override;
    // The caption, then the open project's file name when the project has one.
    void ShowTitle();
    std::string TitleCaption; // the caption SetCaption gave
    tavro::TIniFile* ApplicationIni() override {
        return AppIni.get();
    }
    QWidget* CaptionWindow(std::string_view window) override;
    void SetSpcGridTitles() override;
    void SetAngleCaption(const QString& caption) override;
    void RefreshSelection() override;
    void SetStatusText(const QString& text) override;
    void SetLanguageIndex(int language) override {
        IniLanguage = language;
    }
    void CaptionsApplied(int language) override;
    bool Busy() const override {
        return false;
    }
    void SpcWindowClosed() override;
    // The camera settings window's view of this window.
    TCameraWindowHost& CameraHost();

    // ---- The command table: each control's command beside it (mainformcontrols.inc) ----
    // Connects every row's command to its control's event, once.
    void ConnectCommands();
    // False for a control of the table that is Off (has no command): nothing may enable it.
    bool HasCommand(const QObject* control) const;
    void RunCommand(void (*command)(TMainForm& form, QObject* control), QObject* control);
    // The live timer's tick.
    void LiveTimerTick();

    // ---- Measuring tool, construction, view, unit, edit and dialog commands ----
    void ConnectCommandHandlers();
    // The rows of the image tool, element and coordinate-system tables that name the control.
    void RunToolCommandOf(const QObject* control);
    void RunElementCommandOf(const QObject* control);
    void RunFrameCommandOf(const QObject* control);
    // The File menu and the project buttons.
    void NewClick();
    void OpenClick();
    // The question New asks of a part that holds elements, alone: false keeps the part.
    bool OfferToSavePart();
    void SaveClick();
    void SaveNewFileClick();
    void DXFINPUTClick();
    void DXFClick();
    void LoadBmpClick();
    void P_CaptureClick();
    void ExitClick();
    // Windows and dialogs of the menus.
    void UISetupClick();
    void P_CCDSetupClick();
    void G_GoeMothodClick();
    void H_AboutTAVRO25Click();
    void OpticalCalibrationClick();
    void ChooseLanguage(int language);
    void E_SelectViewClick();
    void Degree2SecClick();
    void tbCoorClick();
    void Btn_PCIFootClick();
    void Btn_RS232FootInputClick();
    void cbZoomChange();
    void cbCalibrateFileChange();
    void Btn_LocalMachineSwitchClick();
    void Btn_bCallClick();
    void P_CallSwitchClick();
    void SaveCalibratedSlotClick(int slot);
    // The element menu's items enabled for what can be done when it opens.
    void PopupMenu1Popup();
    // Rows of the command table that run a command, for the walk of every control.
    struct TCommandedControl {
        std::string Name;
        QObject* Control;
    };
    std::vector<TCommandedControl> CommandedControls() const;
    // The element trees: a click makes the node's element current, Up and Down move the choice.
    void ObjectTreeViewClick();
    void ObjectTreeViewKeyDown(std::uint16_t key);
    // The element popup's "call": the selected element is one pick of the current construction.
    void CallInputClick();
    // The program comes forward as a whole: its other open windows rise with the active one.
    void ApplicationActivate();
    // Every measuring command first puts all image tool buttons up and unchecks their items, then
    // the element buttons.
    void ReleaseImageToolButtons();
    void ReleaseElementButtons();
    // The image tools and the element commands, by their row in the command tables.
    void RunToolCommand(std::size_t row);
    bool RunElementCommand(std::size_t row);
    void Btn_LockClick();
    void Btn_DepthClick();
    void P_BlackWhiteExchangeClick();
    void P_PlotRealObjectClick();
    void P_ImageProcessConfigurationClick();
    // NumOfPoint shows the last preset plus UpDown1's position.
    int NumOfPointBase = 3;
    void UpDown1Click();
    void Btn_BSplineDblClick();
    // View, unit and display.
    void temp1SBtnClick();
    void Btn_SelectViewClick();
    void Btn_BestFittedWindowClick();
    bool ShowsInches() const;
    void Btn_mmClick();
    void Btn_inchClick();
    void MM2InchClick();
    void ShowUnitButtons(bool inch);
    void SetAngleFormat(bool degMinSec);
    void Btn_ShowCrossMarkClick();
    void Btn_DisplayDataGroupNumberClick();
    void P_ShowRulerClick();
    bool bShowMagnification = false;
    void P_ShowMagnificationClick();
    void UpdateMagnification();
    static double Magnification(double pixelLength);
    static QString MagnificationCaption(double magnification);
    void ShowImageBox1Click();
    TImageBox* ImageBox = nullptr; // made by the first "Show ImageBox"
    void Panel1Resize();
    void P_ClearImageClick();
    void ResetMeasureState();
    void Btn_CrossLine_abs_incClick();
    void G_DigitClick();
    void G_OuputFormatClick();
    // Edit, file, dialogs and help.
    void ShowSelectedElement();
    void ClearTreeSelection();
    void E_DeletebyCallClick();
    void Btn_DeleteSelectClick();
    void E_RegtangleSelectDeleteClick();
    void E_UndoClick();
    void PopmenuDeleteNodeClick();
    void PopmenuDeleteAllClick();
    void PopmenuDetailClick();
    void P_DataDeleteClick();
    void Btn_InputCoordinatesClick();
    void W_SPCClick();
    void H_TAVRO25HelpClick();
    void OpenMakerWebSite();
    void Word1Click();
    void Excel1Click();
    void Btn_ToExcelClick();
    void PageControl1Change();
    // How the modal dialogs of these commands are shown (modally unless a test drives them).
    TSmoothShow SmoothDialogShow;
    TDigitDialogShow DigitDialogShow;
    std::function<void(TManualInput&)> ManualInputShow;
    // The window's side of the project, picture and DXF import commands.
    std::shared_ptr<TMainFormExchangeHost> ExchangeHost;

    // ---- Mouse on the live image and the drawing view, coordinate-system commands ----
    void ConnectMouseHandlers();
    // The Default box of the coordinate set-up dialog: the frame commands then use the stored
    // offset record without asking.
    bool bCoorSetupDefault = false;
    // A middle press on the live image began the gesture under way; only such a gesture jogs.
    bool PanPressed = false;
    // How the coordinate set-up and the angle choice are shown: modally when empty; tests drive them.
    TCoorSetupShow CoorSetupShow;
    TAngleShow AngleShow;
    // Where the mouse's jog requests and stage moves go: the stage controller when empty.
    std::function<void(const TMouseDeflection& deflection, double deadZone)> MouseJogger;
    std::function<bool(float x, float y, float z, int passes, double tolerance)> StageMover;

    void imageRawImageMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void imageRawImageMouseMove(TShiftState shift, int x, int y);
    void imageRawImageMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void InspectImgMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void InspectImgMouseMove(TShiftState shift, int x, int y);
    void InspectImgMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // The arrow cursor (1 up, then clockwise to 8) of a drag direction, Y up.
    static int DirectionSector(double dx, double dy);
    // A frame grabber in use or a loaded picture shown.
    bool ImageSourceActive() const;
    void AddManualClickPoint(int x, int y);
    void DrawTargetCircle(TColor colour);
    void ChooseCrossAngleAfterConstruction();
    void SelectStepOfCurrentElement();

    // The coordinate-system commands: mode 1000 is the machine origin, 1002 to 1010 the tools.
    // The popup and main-menu set asks the set-up dialog first where the tool takes an offset;
    // the tool-bar set never asks.
    enum class TCommandSet { Popup, ToolBar };
    void CoordinateCommand(std::int16_t mode, TCommandSet set);
    void Btn_MachineOriginClick() {
        CoordinateCommand(1000, TCommandSet::Popup);
    }
    void Btn_TranslateCoordinateClick() {
        CoordinateCommand(1002, TCommandSet::Popup);
    }
    void Btn_RePanClick() {
        CoordinateCommand(1010, TCommandSet::Popup);
    }
    void Btn_PanAfterRotate1Click() {
        CoordinateCommand(1010, TCommandSet::ToolBar);
    }
    // T_CoorSetup and Btn_CoorSetup: the set-up dialog on its own; the Default box is kept
    // however it closes, the offset record only after OK.
    void CoorSetupClick();
    void EnableCoordinateCommands(bool on);
    bool UpdateCoordinateCommands(const TAutoMethodInspection& step);
    void UpdateCoordinateCommandsFrom(int k);
    // The reference-frame dialog closed: an accepted definition starts with nothing captured.
    void ReferenceFrameAccepted(bool accepted) {
        if (accepted) ResetFrameCapture();
    }
    void RadioGroupCallClick();
    // Steps of the handlers.
    void JogFromDrag(int x, int y);
    void Jog(const TMouseDeflection& request);
    // A synchronous stage move with StageMoveBusy set around it.
    bool MoveStage(float x, float y, float z);
    void PickOnLiveImage(TMouseButton button, int x, int y);
    // The element at the index joins the combination; two held picks are merged.
    void AddPick(int index, const TImgPoint& pick);

    // ---- Reference-frame capture, object grid, SPC items ----
    void ConnectCaptureHandlers();
    // Elements of the current two-element reference-frame definition captured so far: 0 or 1.
    std::uint32_t FundamentalStage = 0;
    // Where the captured elements stand in the part's list: the frame is built from them.
    std::array<int, 2> FundamentalElements{-1, -1};
    // The object grid's row last selected.
    int ObjectGridRow = 0;
    // What follows a press that went to the stage-point path: the angle choice after a new crossing.
    std::function<void()> AfterStagePointPress = [this] { ChooseCrossAngleAfterConstruction(); };
    // The live image's press after the window's own handling: a frame capture while the
    // document is armed, else a stage point.
    void MeasureDispatch(int x, int y, TMouseButton button, TShiftState shift);
    // A new definition starts with nothing captured (the dialog's OK).
    void ResetFrameCapture();
    bool PickFrameEdgePoint(int x, int y);
    bool FitFrameCircle(int x, int y, TImgCircle& circle);
    bool FitFrameLine(int x, int y, TImgLine& line);
    TImgCircle FindObjectCircle(int x, int y);
    bool BuildManualFrameLine(int x, int y, TImgLine& line, const TImgCircle& circle);
    // The SPC item of one quantity of one element, one member per element type; each acts only
    // for its own type name. False when nothing was appended.
    bool DefinePoint2DSpcItem(const std::string& type, int element, int quantity);
    bool DefineLineSpcItem(const std::string& type, int element, int quantity);
    bool DefineDepthSpcItem(const std::string& type, int element, int quantity);
    bool DefineCircleSpcItem(const std::string& type, int element, int quantity);
    bool DefineTwoLineCrossPointSpcItem(const std::string& type, int element, int quantity);
    bool DefineRegressionLineSpcItem(const std::string& type, int element, int quantity);
    bool DefineArcSpcItem(const std::string& type, int element, int quantity);
    bool DefineParallelLineSpcItem(const std::string& type, int element, int quantity);
    bool DefineEllipseSpcItem(const std::string& type, int element, int quantity);
    // The dialog's definition, the quantity name and the first value into the SPC window's
    // working item; false (with text 3) when the dialog's entries do not hold.
    bool ApplySpcDefinition(const std::string& quantity, double value);
    void ObjectStringGridSelectCell(int col, int row, bool& canSelect);
    // Column 3 below the title row is painted red where it holds text.
    static bool ObjectCellMarked(int col, int row, const std::string& text);
    void ObjectStringGridDblClick();
    // The Windows menu's ways into learning and into a reference-frame definition.
    void W_LearnClick();
    void W_ReferenceFrameClick();

    // ---- Part programs: learning, the step list, the program file, the run (mainform_program.cpp) ----
    void WireProgram();
    void UnwireProgram();
    // The learning state on the Learn item and the step list, shown beside the drawing while on.
    void ShowLearning();
    void ShowStepList();
    // A new part starts a new program.
    void StartNewProgram();
    // True, after telling the operator, when the program learns: the command's work is one a
    // program cannot repeat.
    bool RefuseWhileLearning();
    void SaveProgramClick();
    void OpenProgramClick();
    // The step list's menu: the selected step measured again in place, or deleted with what it
    // measured (while learning).
    void MeasureStepAgainClick();
    void DeleteStepClick();
    void UseProgram(TProgramFile program);
    // The teacher told in the status bar when the program's features cannot show a part's turn.
    void TellWhetherRunsTurnThePart();
    // The program as the steps stand now, in its file's form, labelled as Save Program labels it.
    TProgramFile TaughtProgram() const;
    // Taught steps that their file (or no file) does not hold yet.
    bool TaughtProgramUnsaved();
    // Before unsaved steps go: the question that names the part program (Yes runs Save Program).
    // False after Cancel, or when Yes did not save it.
    bool KeepTaughtProgram();
    // The running backup holds the taught program while it is not saved (after each change).
    void KeepProgramInBackup();
    // What the running backup of a program that ended without closing held, taught further.
    void RestoreTaughtProgram(const std::filesystem::path& file);
    // The SPC file of the program beside it, named by it.
    std::filesystem::path ProgramSpcFile() const;
    // The program's SPC items (those its SPC steps feed) saved to it; its items loaded from it.
    void SaveProgramSpc();
    void TakeProgramSpc();
    // The controls that would change the part under a run (rows flagged P, and every image tool,
    // element and frame row): disabled while a run owns the part, their tip saying why.
    std::vector<QObject*> PartCommands() const;
    void ShowRunOwnsPart(bool owned);
    // Run: a run of the program on the part laid down now; while a run waits, the operator's go.
    // A part that is not what the last run made is offered for saving first, as New does.
    void RunProgramClick();
    void StopProgramRun();
    bool ProgramRunning() const;
    // After every live frame.
    void TickProgramRun();
    void DrawRunGuidance();
    void ShowRunProgress(int step, int count, const std::string& text);
    void ProgramRunEnded(const std::string& verdict, int shown);
    // "MeasureFailureMethod": 0 retry, 1 skip, 2 stop.
    void SetFailureMethod(int method);
    void ShowFailureMethod();
    // The run's capture of a reference-frame element at a live-image pixel.
    void CaptureFrameElementAgain(const TAutoMethodInspection& taught, int x, int y);
    // The part frame of a reference-frame definition from FundamentalElements.
    void BuildFramePartSystem(int kind);
    std::unique_ptr<TProgramRun> ProgramRun;
    std::string ProgramFileName;
    std::string RunVerdict;
    std::uint64_t LiveFramesShown = 0;
    QProgressBar* RunProgress = nullptr;
    // The events of a reference-frame capture under way, recorded with its step.
    std::vector<TStepEvent> FrameGesture;

    // ---- Access levels, companion link, point-by-point measuring, lamp and joystick controls ----
    void ConnectAccessHandlers();
    // Sets every control of the level table as level 0, 1 or 2 has it.
    void ApplyAccessLevel(int level);
    // The program's own real folder with its trailing separator, and the companion's beside it.
    std::string ProgramFolder;
    std::string CompanionFolder;
    bool CompanionProgramPath();
    void Dravin1Click();
    void DdeServerConv1Open();
    void DdeServerConv1Close();
    // The document's DDE link: its value lines and server item, published to the companion.
    void PublishDdeValues(const std::string& text, const std::string& item, const std::string& value);
    std::vector<std::string> DdeValueLines;
    std::string DdeServerItemText;
    std::unique_ptr<TCompanionServer> CompanionServer;
    // Starts the companion without waiting for it; tests put a fake in place.
    std::function<bool(const std::string& program, qint64* pid)> StartCompanion;
    // How long a started companion has to open the conversation and take the signal.
    static constexpr int CompanionStartWaitMs = 5000;
    QTimer* CompanionWait = nullptr;
    bool CompanionSignalPending = false;
    qint64 CompanionPid = 0;
    void CompanionConversationOpened(qint64 pid);
    // Point-by-point measuring on the counter card's input 0, polled every CmmPollStepMs.
    static constexpr int CmmPollStepMs = 10;
    bool bCmmFirstTaken = false;
    bool bCmmSecondTaken = false;
    TImgPoint CmmFirstPoint;
    TImgPoint CmmSecondPoint;
    QTimer* CmmPollTimer = nullptr;
    bool CmmPressHeld = false;
    bool CmmPressTaken = false;
    int CmmHeldPolls = 0;
    void Btn_CMMPointPointClick();
    void EndCmmPointMode();
    void PollCmmTrigger();
    void TakeCmmPress();
    void TakeCmmPoint(TImgPoint point);
    std::shared_ptr<TCompanionLink> companionLink_;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window system's close requests reach the window's handle first, where a second one
    // would close the window while the first is still asking.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reference-frame capture steps (mainform_capture.cpp).
    bool CaptureFrameElement(TAutoMethodInspection& step, int x, int y);
    void NoteFrameEvent(int x, int y, TMouseButton button, TShiftState shift);
    void CompleteFrameStep(TAutoMethodInspection& step);
    void FinishFrameDefinition(int kind);
    bool DefineSpcItem(std::size_t family, const std::string& type, int element, int quantity);
    void BuildControls();
    void PlaceLightsPanel();
    void ConnectHandlers();
    // The close's steps (mainform_live.cpp).
    enum class TCloseState { Open, Asking, Keeping, Closed };
    bool KeepWork(bool ask);
    void EndRunningBackup(bool workKept);
    void FinishClose();
    // The stage stopped and the stick's polling held while a close asks and keeps the work;
    // true when the stick was polled (a declined close polls it again).
    bool HoldMotionForClose();
    // The scale reader and the motion card go once no wait loop uses them.
    void ShutDownStageDevices();
    TCloseState closeState_ = TCloseState::Open;
    // The system asked while the work was being kept: a question of that step answered No closes too.
    bool systemWaiting_ = false;
    std::unique_ptr<TMainFormCameraHost> cameraHost_;
    // Made where its class is known; shared, so the window's other files need not know it.
    std::shared_ptr<TMainFormRunHost> runHost_;
    QObject* runStopKey_ = nullptr;
    TStagePointTaker previousTaker_;
    bool refillingStepList_ = false;
    // The program's text at its last save or open, and the step list's changes (each may be a
    // change of the steps) against the last one the running backup took.
    std::string savedProgramText_;
    std::uint64_t stepListChanges_ = 0, backedUpChanges_ = 0;
    // The program just saved or opened is the one its file holds.
    void ProgramSaved();
    // The elements of the part the last whole run made, with their step numbers.
    std::vector<std::pair<const TElement*, int>> runPart_;
    bool wholeRun_ = false;
    // The program's SPC file could not be read: it is never written over.
    bool programSpcRefused_ = false;
    // A control's state before a run took the part.
    struct TRunHeld {
        QObject* Control;
        bool Enabled;
        QString Tip;
        QString Why; // the tip the run gave it
    };
    std::vector<TRunHeld> runHeld_;
    // The controls in the rows' order.
    std::vector<QObject*> controls_;
    // Who was told of unopened files before this window.
    std::function<void(const std::filesystem::path&)> previousTeller_;
};

// What start-up records for tests: constructor and creation steps, the windows in order and the
// first live timer events. Null records nothing.
using TStartupTrace = std::function<void(const std::string& entry)>;
TStartupTrace SetStartupTrace(TStartupTrace trace);
void StartupTrace(const std::string& entry);
