// The measuring tool, construction, view, unit, edit and dialog commands of the main window.
#include "mainform.h"
#include "imagebox.h"

#include "acquisitiondeviceform.h"
#include "appwindows.h"
#include "checkunitfm.h"
#include "countercard.h"
#include "distancemethodfm.h"
#include "dxfexport.h"
#include "dxfimport.h"
#include "element.h"
#include "files.h"
#include "freememory.h"
#include "hourglass.h"
#include "imagewidget.h"
#include "inifile.h"
#include "kdmessage.h"
#include "manualinput.h"
#include "measuresetupform.h"
#include "opener.h"
#include "openprogress.h"
#include "outputformatfm.h"
#include "picturecommands.h"
#include "projectcommands.h"
#include "runningbackup.h"
#include "services.h"
#include "shapefm.h"
#include "spcform.h"
#include "uisetupform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// What a tool command does with the lock controls: offered again (tools with a locked variant),
// cleared (the automatic tools) or left as they are.
enum class TLock : std::uint8_t { Left, Offered, Cleared };

struct TToolRow {
    QToolButton* TMainForm::*Button;
    QAction* TMainForm::*Item;
    int Prompt;
    void (TMeasureUI::*Select)();
    TLock Lock;
    bool CountsElement;
};

const TToolRow kTools[] = {
    {&TMainForm::Btn_PointInRectangle, &TMainForm::P_RectangularSelectPointMeasuring, 2518,
     &TMeasureUI::SelectPointInRectangle, TLock::Left, false},
    {&TMainForm::Btn_LineInRectangle, &TMainForm::P_RectangularSelectLineMeasuring, 2519,
     &TMeasureUI::SelectLineInRectangle, TLock::Offered, false},
    {&TMainForm::Btn_ArcInRectangle, &TMainForm::P_RectangularSelectArcMeasuring, 2521,
     &TMeasureUI::SelectArcInRectangle, TLock::Left, false},
    {&TMainForm::Btn_CircleInRectangle, &TMainForm::P_RectangularSelectCircleMeasuring, 2520,
     &TMeasureUI::SelectCircleInRectangle, TLock::Offered, false},
    {&TMainForm::Btn_EllipseInRectangle, &TMainForm::P_RectangularSelectEllipseMeasuring, 2559,
     &TMeasureUI::SelectEllipseInRectangle, TLock::Offered, false},
    {&TMainForm::Btn_ObjectOfPointMeasuring, &TMainForm::P_ObjectPointMeasuring, 2529,
     &TMeasureUI::SelectObjectOfPointMeasuring, TLock::Left, false},
    {&TMainForm::Btn_ObjectOfLineMeasuring, &TMainForm::P_ObjectLineMeasuring, 2530,
     &TMeasureUI::SelectObjectOfLineMeasuring, TLock::Offered, false},
    {&TMainForm::Btn_ObjectOfCircleMeasuring, &TMainForm::P_ObjectCircleMeasuring, 2531,
     &TMeasureUI::SelectObjectOfCircleMeasuring, TLock::Offered, false},
    {&TMainForm::Btn_ObjectOfEllipseMeasuring, &TMainForm::P_ObjectEllipseMeasuring, 2558,
     &TMeasureUI::SelectObjectOfEllipseMeasuring, TLock::Offered, false},
    {&TMainForm::Btn_ObjectOfCentroidMeasuring, &TMainForm::P_ObjectCentroidMeasuring, 2532,
     &TMeasureUI::SelectObjectOfCentroidMeasuring, TLock::Left, false},
    {&TMainForm::Btn_ToolOfPointAutoMeasuring, &TMainForm::P_ToolOfPointAutoMeasuring, 2522,
     &TMeasureUI::SelectToolOfPointAutoMeasuring, TLock::Cleared, false},
    {&TMainForm::Btn_ToolOfLineAutoMeasuring, &TMainForm::P_ToolOfLineAutoMeasuring, 2523,
     &TMeasureUI::SelectToolOfLineAutoMeasuring, TLock::Cleared, true},
    {&TMainForm::Btn_ToolOfCircleAutoMeasuring, &TMainForm::P_ToolOfCircleAutoMeasuring, 2524,
     &TMeasureUI::SelectToolOfCircleAutoMeasuring, TLock::Cleared, true},
    {&TMainForm::Btn_ToolOfEllipseAutoMeasuring, &TMainForm::P_ToolOfEllipseAutoMeasuring, 2560,
     &TMeasureUI::SelectToolOfEllipseAutoMeasuring, TLock::Cleared, true},
    {&TMainForm::Btn_ToolOfArcAutoMeasuring, &TMainForm::P_ToolOfArcAutoMeasuring, 2525,
     &TMeasureUI::SelectToolOfArcAutoMeasuring, TLock::Cleared, true},
    {&TMainForm::Btn_ToolOfPointMeasuring, &TMainForm::P_ToolOfPointMeasuring, 2526,
     &TMeasureUI::SelectToolOfPointMeasuring, TLock::Left, false},
    {&TMainForm::Btn_ToolOfLineMeasuring, &TMainForm::P_ToolOfLineMeasuring, 2527,
     &TMeasureUI::SelectToolOfLineMeasuring, TLock::Left, false},
    {&TMainForm::Btn_ToolOfCircleMeasuring, &TMainForm::P_ToolOfCircleMeasuring, 2528,
     &TMeasureUI::SelectToolOfCircleMeasuring, TLock::Left, false},
    // Every item of a tool runs it, the interactive arc, ellipse, point cloud and edge point ones too.
    {&TMainForm::Btn_ToolOfArcMeasuring, &TMainForm::P_ToolOfArcMeasuring, 2595,
     &TMeasureUI::SelectToolOfArcMeasuring, TLock::Left, false},
    {&TMainForm::Btn_ToolOfEllipseMeasuring, &TMainForm::P_ToolOfEllipseMeasuring, 2594,
     &TMeasureUI::SelectToolOfEllipseMeasuring, TLock::Left, false},
    {&TMainForm::Btn_ToolOfpointGroupMeasuring, &TMainForm::P_ToolOfPointCloudMeasuring, 2596,
     &TMeasureUI::SelectToolOfpointGroupMeasuring, TLock::Left, false},
    {&TMainForm::Btn_EdgePointMeasuring, &TMainForm::P_ToolOfeEdgePointMeasuring, 2597,
     &TMeasureUI::SelectEdgePointMeasuring, TLock::Left, false},
};

// The element and construction commands: the mode's prompt and preset come from the measuring
// set's own table of modes.
struct TElementRow {
    QToolButton* TMainForm::*Button;
    QAction* TMainForm::*Item;
    std::int16_t Mode;
    bool ClearsStagePoints;
    bool CountsElement;
};

const TElementRow kElements[] = {
    {&TMainForm::Btn_Point, &TMainForm::G_Point, 0, true, false},
    {&TMainForm::Btn_Line, &TMainForm::G_Line, 1, true, true},
    {&TMainForm::Btn_Circle, &TMainForm::G_Circle, 2, true, true},
    {&TMainForm::Btn_Ellipse, &TMainForm::G_Ellipse, 4, true, true},
    {&TMainForm::Btn_LineMidPoint, &TMainForm::G_LineMidPoint, 5, false, false},
    {&TMainForm::Btn_CenterToCenterDistance, &TMainForm::G_CenterToCenterDistance, 6, false, false},
    {&TMainForm::Btn_TwoLineCrossPoint, &TMainForm::G_TwoLineCrossPoint, 7, false, false},
    {&TMainForm::Btn_PointLineDistance, &TMainForm::G_PointLineDistance, 8, false, false},
    {&TMainForm::Btn_CenterToLineDistance, &TMainForm::G_CenterToLineDistance, 9, false, false},
    {&TMainForm::Btn_CircleAndLineIntersection, &TMainForm::G_CircleAndLineIntersection, 10, false, false},
    {&TMainForm::Btn_CirclesIntersection, &TMainForm::G_CirclesIntersection, 11, false, false},
    {&TMainForm::Btn_CentralLine, &TMainForm::G_CentralLine, 12, false, false},
    {&TMainForm::Btn_PointCircleTangentLines, &TMainForm::G_PointCircleTangentLines, 13, false, false},
    {&TMainForm::Btn_RegressionLine, &TMainForm::G_RegressionLine, 14, false, false},
    {&TMainForm::Btn_Arc, &TMainForm::G_Arc, 15, false, false},
    {&TMainForm::Btn_BSpline, &TMainForm::G_BSpline, 16, false, false},
    {&TMainForm::Btn_PointGroup, &TMainForm::G_PointGroup, 17, false, false},
    {&TMainForm::Btn_Width, &TMainForm::G_Width, 18, false, false},
    {&TMainForm::Btn_TwoCircleTangentLine, &TMainForm::G_TwoCircleTangentLine, 19, false, false},
};

constexpr std::int16_t kBSplineMode = 16;
// The construction tools are the measure modes 0 to 19.
constexpr std::int16_t kConstructionModes = 20;
// "Kept as calibrated file ": the quick slot's save says where the calibration went.
constexpr int kSlotSavedText = 6055;
enum : std::uint8_t { kNoDrag = 0, kZoomWindow = 4, kSelectWindow = 5 };

// Runs a handler for one event of a control that has no signal for it (a panel's click, a resize).
class TEventHook : public QObject {
public:
    TEventHook(QWidget* control, QEvent::Type type, std::function<void()> handler)
        : QObject(control), type_(type), handler_(std::move(handler)) {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) handler_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

// Up and Down on an element tree go to the measuring set, not to the widget's own navigation,
// so the choice moves once, in the list's order.
class TTreeKeyHook : public QObject {
public:
    TTreeKeyHook(QWidget* tree, std::function<void(std::uint16_t)> handler)
        : QObject(tree), handler_(std::move(handler)) {
        tree->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
        handler_(key == Qt::Key_Up ? 38 : 40);
        return true;
    }

private:
    std::function<void(std::uint16_t)> handler_;
};

constexpr const char* kHelpFile = "TAVRO Zezi.chm";
// "The help file is missing:", "The maker's web site address is not set: ...", "No program of the
// desktop opens this file. It is kept at:".
constexpr int kHelpMissingText = 6052;
constexpr int kWebSiteUnsetText = 6053;
constexpr int kUnopenedText = 6051;

void Tell(const std::string& text) {
    tavro::MessageBox(text, MessageTable().Caption, tavro::MsgButtons::Ok);
}

void ShowStatus(QStatusBar* bar, int text) {
    bar->showMessage(QString::fromStdString(MessageTable().Text(text)));
}

// The Excel reports join the measuring set with their own issue; until then the items say so.
template <class Set> bool ExportExcel(Set& set, bool table) {
    if constexpr (requires { set.ExportExcelTable(); set.ExportExcelList(); })
        return table ? set.ExportExcelTable() : set.ExportExcelList();
    tavro::MessageBox("The Excel report is not available.", MessageTable().Caption);
    return false;
}

} // namespace

// The window's side of the project, picture and DXF import commands.
class TMainFormExchangeHost : public TProjectHost, public TPictureHost, public TDxfImportHost {
public:
    explicit TMainFormExchangeHost(TMainForm& form) : form_(form), openProgress_(form.StatusBar1) {}

    // TProjectHost
    void temp1SBtnClick() override {
        form_.temp1SBtn->setChecked(true);
        form_.temp1SBtnClick();
    }
    // The coordinate commands are connected to their controls by their own handlers.
    void Btn_MachineOriginClick() override { form_.Btn_MachineOrigin->trigger(); }
    // A new part starts a new program, once its unsaved steps were offered for saving.
    bool ProgramMayClose() override { return form_.KeepTaughtProgram(); }
    void PartClosed() override { form_.StartNewProgram(); }
    void ReleaseElementButtons() override { form_.ReleaseElementButtons(); }
    void ReleaseImageToolButtons() override { form_.ReleaseImageToolButtons(); }
    void SetStatusText(const std::string& text) override {
        form_.StatusBar1->showMessage(QString::fromStdString(text));
    }
    void ResetMeasureState() override { form_.ResetMeasureState(); }
    void P_ClearImageClick() override { form_.P_ClearImageClick(); }
    void ShowSelectedElement() override { form_.ShowSelectedElement(); }
    void ShowUnit(bool inch) override {
        form_.ShowUnitButtons(inch);
        if (form_.CounterCard) form_.CounterCard->InchUnits = inch;
    }
    void ProjectNameChanged() override { form_.ShowTitle(); }
    TReadProgress* OpenProgress(const std::string& fileName) override {
        openProgress_.Begin(fileName);
        return &openProgress_;
    }

    // TPictureHost
    void SetCameraLive(bool live) override { form_.P_Camera->setChecked(live); }
    void GrabAndShowFrame() override { form_.GrabAndShowFrame(); }
    bool HasFrameGrabber() override { return form_.FrameGrabber != nullptr; }
    TImage& RawImage() override { return form_.imageRawImage->Picture; }
    KzImageC24& ColourImage() override { return form_.ColorImage; }
    bool ShowMagnification() override { return form_.P_ShowMagnification->isChecked(); }
    TLabel MagnificationLabel() override {
        const QLabel* label = form_.ShowMagnification;
        return {label->x(), label->y(), label->width(), label->height(), label->text().toStdString()};
    }
    void SetLoadBmpChecked(bool checked) override { form_.LoadBmp->setChecked(checked); }
    void Refresh() override { form_.imageRawImage->update(); }

    // TDxfImportHost
    bool AskDxfUnitIsMillimetre() override { return ::AskDxfUnitIsMillimetre(&form_); }
    void Btn_mmClick() override { form_.Btn_mmClick(); }
    void Btn_inchClick() override { form_.Btn_inchClick(); }

private:
    TMainForm& form_;
    TOpenProgress openProgress_;
};

// ---- Release routines ----

void TMainForm::ReleaseImageToolButtons() {
    for (const TToolRow& row : kTools) {
        (this->*row.Button)->setChecked(false);
        (this->*row.Item)->setChecked(false);
    }
    for (QToolButton* button : {Btn_Depth, Btn_Lock, Btn_ObjectOfPointMeasuring2})
        button->setChecked(false);
    P_LockRegressionObject->setEnabled(false);
    Btn_Lock->setEnabled(false);
    // Without a counter card there is no latched pedal read to end.
    if (CounterCard) CounterCard->ExternalReadDisable0();
    bCmmPointMode = false;
}

void TMainForm::ReleaseElementButtons() {
    for (const TElementRow& row : kElements) {
        (this->*row.Button)->setChecked(false);
        (this->*row.Item)->setChecked(false);
    }
    Btn_InputCoordinates->setChecked(false);
    G_InputCoordinates->setChecked(false);
    Btn_CMMPointPoint->setChecked(false);
}

// ---- Image tools ----

void TMainForm::RunToolCommandOf(const QObject* control) {
    // The geometry tool bar's object-point button is the image tool bar's.
    if (control == Btn_ObjectOfPointMeasuring2) control = Btn_ObjectOfPointMeasuring;
    for (std::size_t row = 0; row < std::size(kTools); ++row)
        if (control == this->*kTools[row].Button || control == this->*kTools[row].Item)
            return RunToolCommand(row);
}

void TMainForm::RunToolCommand(std::size_t index) {
    const TToolRow& row = kTools[index];
    ShowStatus(StatusBar1, row.Prompt);
    ReleaseElementButtons();
    ReleaseImageToolButtons();
    (this->*row.Button)->setChecked(true);
    if (row.Button == &TMainForm::Btn_ObjectOfPointMeasuring) Btn_ObjectOfPointMeasuring2->setChecked(true);
    if (row.Lock != TLock::Left) {
        Btn_Lock->setChecked(false);
        P_LockRegressionObject->setChecked(false);
        MeasureUI.Measure.LockOn = false;
    }
    if (row.Lock == TLock::Offered) {
        Btn_Lock->setEnabled(true);
        P_LockRegressionObject->setEnabled(true);
    }
    (this->*row.Item)->setChecked(true);
    (MeasureUI.*row.Select)();
    if (row.CountsElement) ++MeasureUI.ElementCounter;
}

void TMainForm::Btn_LockClick() {
    const bool on = !MeasureUI.Measure.LockOn;
    Btn_Lock->setChecked(on);
    P_LockRegressionObject->setChecked(on);
    MeasureUI.Measure.LockOn = on;
    // Switching off keeps the locked object drawable until the next lock run decides.
    if (on) MeasureUI.Measure.LockCollecting = true;
}

void TMainForm::Btn_DepthClick() {
    ShowStatus(StatusBar1, 2561);
    ReleaseElementButtons();
    ReleaseImageToolButtons();
    Btn_Depth->setChecked(true);
    P_DepthMeasuring->setChecked(!P_DepthMeasuring->isChecked());
    Btn_Depth->setChecked(false);
}

void TMainForm::P_BlackWhiteExchangeClick() {
    MeasureUI.StageMeasureMode = TMeasureUI::ModeNone;
    MeasureUI.InvertBinary = !MeasureUI.InvertBinary;
    P_BlackWhiteExchange->setChecked(MeasureUI.InvertBinary);
}

void TMainForm::P_PlotRealObjectClick() {
    MeasureUI.PlotRealObject = !MeasureUI.PlotRealObject;
    P_PlotRealObject->setChecked(MeasureUI.PlotRealObject);
}

void TMainForm::P_ImageProcessConfigurationClick() {
    if (MeasureSetupForm) MeasureSetupForm->exec();
}

// ---- Element and construction commands ----

void TMainForm::RunElementCommandOf(const QObject* control) {
    for (std::size_t row = 0; row < std::size(kElements); ++row)
        if (control == this->*kElements[row].Button || control == this->*kElements[row].Item) {
            RunElementCommand(row);
            return;
        }
}

bool TMainForm::RunElementCommand(std::size_t index) {
    const TElementRow& row = kElements[index];
    const TGeometricSet::TToolButton* mode = TGeometricSet::ToolButton(row.Mode);
    // The count is checked first: a command never half runs.
    const int preset = mode ? mode->Preset : 0;
    bool isNumber = true;
    const int count = preset > 0 ? preset : NumOfPoint->text().toInt(&isNumber);
    if (!isNumber) {
        tavro::MessageBox("'" + NumOfPoint->text().toStdString() + "' is not a valid integer value",
                          MessageTable().Caption);
        return false;
    }
    if (mode) ShowStatus(StatusBar1, mode->StatusText);
    if (preset > 0) {
        NumOfPointBase = preset;
        const QSignalBlocker quiet(UpDown1);
        UpDown1->setValue(0);
        NumOfPoint->setText(QString::number(preset));
    }
    ReleaseImageToolButtons();
    ReleaseElementButtons();
    (this->*row.Button)->setChecked(true);
    (this->*row.Item)->setChecked(true);
    PointsNeeded = count;
    // SetMeasureMode also empties the pick counter and the set's pending picks.
    GeometricSet.SetMeasureMode(row.Mode);
    MeasureUI.ElementButtonClicked();
    if (row.ClearsStagePoints) MeasureUI.StagePoints.clear();
    MeasureUI.ImageToolMode = false;
    MeasureUI.StagePointMode = true;
    MeasureUI.StageMeasureMode = static_cast<std::uint16_t>(row.Mode);
    if (row.CountsElement) ++MeasureUI.ElementCounter;
    if (row.Mode == kBSplineMode) Btn_BSplineDblClick();
    return true;
}

void TMainForm::UpDown1Click() {
    NumOfPoint->setText(QString::number(NumOfPointBase + UpDown1->value()));
    PointsNeeded = NumOfPoint->text().toInt();
}

void TMainForm::Btn_BSplineDblClick() {
    RunSmoothDialog(GeometricSet.WorkBSpline.SmoothDegree, IniLanguage, SmoothDialogShow);
}

// ---- View, unit and display ----

void TMainForm::temp1SBtnClick() {
    if (!GeometricSet.SelectionShown) return;
    GeometricSet.ClearSelection();
    GeometricSet.SelectionShown = false;
}

void TMainForm::Btn_SelectViewClick() {
    // Down until the zoom window is drawn on the drawing view.
    Btn_SelectView->setChecked(true);
    temp1SBtnClick();
    GeometricSet.DragAction = kZoomWindow;
}

void TMainForm::Btn_BestFittedWindowClick() {
    const THourglass busy;
    temp1SBtnClick();
    GeometricSet.FitView();
}

// The readouts' unit: the counter card's flag, or the measuring set's without a card.
bool TMainForm::ShowsInches() const {
    return CounterCard ? CounterCard->InchUnits : GeometricSet.InchUnits;
}

void TMainForm::ShowUnitButtons(bool inch) {
    (inch ? Btn_inch : Btn_mm)->setChecked(true);
}

void TMainForm::Btn_mmClick() {
    ShowUnitButtons(false);
    if (!ShowsInches()) return;
    if (CounterCard) CounterCard->InchUnits = false;
    GeometricSet.ToggleInchUnits();
    BuildDroFormat(GeometricSet.InchUnits);
}

void TMainForm::Btn_inchClick() {
    ShowUnitButtons(true);
    if (ShowsInches()) return;
    if (CounterCard) CounterCard->InchUnits = true;
    GeometricSet.ToggleInchUnits();
    BuildDroFormat(GeometricSet.InchUnits);
}

void TMainForm::MM2InchClick() {
    GeometricSet.ToggleInchUnits();
    if (CounterCard) CounterCard->InchUnits = GeometricSet.InchUnits;
    ShowUnitButtons(GeometricSet.InchUnits);
    BuildDroFormat(GeometricSet.InchUnits);
}

void TMainForm::SetAngleFormat(bool degMinSec) {
    AngleInDegMinSec = degMinSec;
    (degMinSec ? Btn_dms : Btn_dd)->setChecked(true);
    GeometricSet.ShowSelectedResult();
}

void TMainForm::Btn_ShowCrossMarkClick() {
    ShowCrossMarks = !ShowCrossMarks;
    Btn_ShowCrossMark->setChecked(ShowCrossMarks);
    G_ShowCrossMark->setChecked(ShowCrossMarks);
    GeometricSet.RedrawAll();
}

void TMainForm::Btn_DisplayDataGroupNumberClick() {
    ShowNumbers = !ShowNumbers;
    Btn_DisplayDataGroupNumber->setChecked(ShowNumbers);
    G_DisplayDataGroupNumber->setChecked(ShowNumbers);
    GeometricSet.RedrawAll();
}

void TMainForm::P_ShowRulerClick() {
    CrossAxis.bCrossAxisShow = !CrossAxis.bCrossAxisShow;
    bRulerShow = !bRulerShow;
    P_ShowRuler->setChecked(bRulerShow);
    MeasureUI.ElementButtonClicked();
    if (Calibrate.bMotorized || Calibrate.bLenCenter)
        MeasureUI.Measure.SetLensCentre(Calibrate.LenCenter.PixelX, Calibrate.LenCenter.PixelY);
    else
        MeasureUI.Measure.SetLensCentre(PlotImage->Picture.Width() / 2.0, PlotImage->Picture.Height() / 2.0);
}

void TMainForm::P_ShowMagnificationClick() {
    bShowMagnification = !bShowMagnification;
    P_ShowMagnification->setText(QString::fromStdString(MessageTable().Text(bShowMagnification ? 2568 : 2569)));
    ShowMagnification->setVisible(bShowMagnification);
    P_ShowMagnification->setChecked(bShowMagnification);
    if (bShowMagnification) UpdateMagnification();
}

// The pixel pitch of a 17-inch screen of 1152 x 864 pixels (431.8 mm over a 1440-pixel diagonal)
// over the stage length of one pixel.
double TMainForm::Magnification(double pixelLength) {
    return pixelLength > 1e-8 ? 431.8 / std::sqrt(2073600.0) / pixelLength : 0.0;
}

// Blanks keep the figure's right edge in place: two per character short of five.
QString TMainForm::MagnificationCaption(double magnification) {
    const QString figure = QLocale::c().toString(magnification, 'f', 1);
    const auto blanks = std::max<qsizetype>(0, 2 * (5 - figure.size()));
    return QString(blanks, ' ') + figure + "X";
}

void TMainForm::UpdateMagnification() {
    ShowMagnification->setText(MagnificationCaption(Magnification(Calibrate.LengthToStage(1.0))));
}

// The image panel holds the live image in a window of its own, or gives it back to its page.
void TMainForm::ShowImageBox1Click() {
    if (!ImageBox) {
        ImageBox = new TImageBox(*Panel1, *ScrollBox1, *this);
        ImageBox->OnClosed = [this] { ShowImageBox1->setChecked(false); };
    }
    ImageBox->SetShown(!ImageBox->Shown());
    ShowImageBox1->setChecked(ImageBox->Shown());
}

void TMainForm::Panel1Resize() {
    Panel1->setMinimumSize(650, 490);
    const int standard = AcquisitionDeviceForm ? AcquisitionDeviceForm->rgSyncTypeCamera2->ItemIndex() : -1;
    if (standard == 0) Panel1->setMaximumSize(650, 490);
    if (standard == 1) Panel1->setMaximumSize(778, 586);
}

void TMainForm::P_ClearImageClick() {
    MeasureUI.ElementButtonClicked();
    MeasureUI.Measure.PickedPoints.clear();
    MeasureUI.StagePoints.clear();
    ResetMeasureState();
    MeasureUI.Measure.PickValid = false;
}

void TMainForm::ResetMeasureState() {
    TMeasure& engine = MeasureUI.Measure;
    engine.PickedPoints.clear();
    engine.Corner1X = engine.Corner1Y = engine.Corner2X = engine.Corner2Y = 0;
    engine.PickX = engine.PickY = 0;
    engine.WorkPoint = TImgPoint{};
    MeasureUI.MousePoint = TImgPoint{};
    MeasureUI.DragStart = TPoint{};
    MeasureUI.DragEnd = TPoint{};
}

void TMainForm::Btn_CrossLine_abs_incClick() {
    AbsoluteReadout = !AbsoluteReadout;
    Btn_CrossLine_abs_inc->setChecked(!AbsoluteReadout);
}

void TMainForm::G_DigitClick() {
    TDroDigits digits{InimmDROdigit, IniInDROdigit};
    if (!RunDigitDialog(digits, IniLanguage, ShowsInches(), DigitDialogShow)) return;
    InimmDROdigit = digits.Millimetre;
    IniInDROdigit = digits.Inch;
    BuildDroFormat(ShowsInches());
}

void TMainForm::G_OuputFormatClick() {
    TExportDataFormatFm dialog(this);
    dialog.ExecuteInLanguage(IniLanguage, &GeometricSet.OutputFlags);
}

// ---- Edit, file, dialogs and help ----

void TMainForm::ShowSelectedElement() {
    if (ShapeFm) ShapeFm->ShowSelectedElement();
}

void TMainForm::ClearTreeSelection() {
    ObjectTreeViewModel.SetSelected(nullptr);
    ObjectXTreeViewModel.SetSelected(nullptr);
}

void TMainForm::E_DeletebyCallClick() {
    if (!GeometricSet.Elements.empty()) {
        if (GeometricSet.DragAction == kSelectWindow) {
            GeometricSet.DeleteSelectedElements();
            ClearTreeSelection();
            Btn_DeleteSelect->setChecked(false);
            GeometricSet.DragAction = kNoDrag;
        } else {
            GeometricSet.DeleteCurrentElement();
            ClearTreeSelection();
        }
    }
    ShowSelectedElement();
}

void TMainForm::Btn_DeleteSelectClick() {
    if (!Btn_DeleteSelect->isChecked()) {
        GeometricSet.DragAction = kNoDrag;
        return;
    }
    const THourglass busy;
    ClearTreeSelection();
    temp1SBtnClick();
    GeometricSet.DragAction = kSelectWindow;
    GeometricSet.SelectionShown = true;
}

void TMainForm::E_RegtangleSelectDeleteClick() {
    Btn_DeleteSelect->setChecked(!Btn_DeleteSelect->isChecked());
    E_RegtangleSelectDelete->setChecked(Btn_DeleteSelect->isChecked());
    Btn_DeleteSelectClick();
}

void TMainForm::E_UndoClick() {
    GeometricSet.RestoreDeleted();
}

void TMainForm::PopmenuDeleteNodeClick() {
    // Over the grid, or with no node chosen, the element the grid shows is the one meant.
    if (!ObjectTreeViewModel.Selected() && !ObjectXTreeViewModel.Selected())
        GeometricSet.DeleteCurrentElement();
    else
        GeometricSet.DeleteSelectedNode();
    ShowSelectedElement();
}

void TMainForm::PopupMenu1Popup() {
    // The element menu offers what can be done now: a call only into a construction under way.
    const bool any = !GeometricSet.Elements.empty();
    const std::int16_t mode = GeometricSet.MeasureMode;
    CallInput->setEnabled(any && mode >= 0 && mode < kConstructionModes);
    PopmenuDeleteNode->setEnabled(any);
    PopmenuDetail->setEnabled(any);
    rResourceReturn->setEnabled(!GeometricSet.UndoStack.Empty());
}

bool TMainForm::OfferToSavePart() {
    return TProjectCommands(GeometricSet, *ExchangeHost).OfferToSave();
}

void TMainForm::PopmenuDeleteAllClick() {
    TProjectCommands(GeometricSet, *ExchangeHost).NewClick();
    ShowSelectedElement();
}

void TMainForm::ApplicationActivate() {
    QWidget* active = QApplication::activeWindow();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window != active) window->raise();
    // The window the operator clicked stays on top.
    if (active) active->raise();
}

void TMainForm::ObjectTreeViewClick() {
    if (!GeometricSet.Elements.empty() && ShapeFm) ShapeFm->ApplyToElement();
    GeometricSet.SelectByTreeNode();
    ShowSelectedElement();
    // Showing the element's step must not change the construction the operator is in.
    const std::int16_t mode = GeometricSet.MeasureMode;
    SelectStepOfCurrentElement();
    GeometricSet.MeasureMode = mode;
}

void TMainForm::ObjectTreeViewKeyDown(std::uint16_t key) {
    GeometricSet.MoveSelectionByKey(key);
}

void TMainForm::CallInputClick() {
    // The right button (1) is the one that runs the construction on what is picked.
    GeometricSet.RunMeasureMode(1, 0, 0);
    ChooseCrossAngleAfterConstruction();
    ShowSelectedElement();
}

void TMainForm::PopmenuDetailClick() {
    if (!GeometricSet.Elements.empty() && ShapeFm) ShapeFm->show();
}

void TMainForm::P_DataDeleteClick() {
    if (tavro::MessageBox(MessageTable().Text(2614), MessageTable().Caption, tavro::MsgButtons::YesNo) !=
        tavro::MsgResult::Yes)
        return;
    if (!MeasureUI.Measure.PickedPoints.empty()) MeasureUI.Measure.PickedPoints.pop_back();
    if (!MeasureUI.StagePoints.empty()) MeasureUI.StagePoints.pop_back();
}

void TMainForm::Btn_InputCoordinatesClick() {
    // Typed elements are no measurement a program repeats.
    if (RefuseWhileLearning()) return;
    ShowStatus(StatusBar1, 2517);
    ReleaseImageToolButtons();
    ReleaseElementButtons();
    if (bInputCoordinatesOpen) {
        bInputCoordinatesOpen = false;
        return;
    }
    Btn_InputCoordinates->setChecked(true);
    bInputCoordinatesOpen = true;
    {
        TManualInput dialog;
        if (ManualInputShow) {
            dialog.Prepare(IniLanguage, &GeometricSet);
            ManualInputShow(dialog);
        } else {
            dialog.ExecuteInLanguage(IniLanguage, &GeometricSet);
        }
    }
    bInputCoordinatesOpen = false;
    Btn_InputCoordinates->setChecked(false);
}

void TMainForm::W_SPCClick() {
    if (!SpcFm) return;
    if (W_SPC->isChecked()) {
        SpcFm->close();
        W_SPC->setChecked(false);
    } else {
        SpcFm->show();
        W_SPC->setChecked(true);
    }
}

void TMainForm::H_TAVRO25HelpClick() {
    // The help file stands beside the program; a missing one is named, never passed over.
    const std::filesystem::path help = std::filesystem::path(ProgramFolder) / kHelpFile;
    std::error_code error;
    if (!std::filesystem::is_regular_file(help, error)) {
        Tell(MessageTable().Text(kHelpMissingText) + "\n" + help.string());
        return;
    }
    tavro::OpenDocument(help);
}

void TMainForm::OpenMakerWebSite() {
    // Only an http or https address of the setting is ever handed on; an unset one is named.
    if (!AboutBox) return;
    const QUrl site = AboutBox->WebSite();
    if (site.isEmpty()) {
        const std::filesystem::path settings =
            AppIni ? AppIni->FileName() : tavro::MachineFolder() / kAppSettingsFileName;
        Tell(MessageTable().Text(kWebSiteUnsetText) + "\n" + settings.string());
        return;
    }
    if (AboutBox->OpenUrl) AboutBox->OpenUrl(site);
}

void TMainForm::Word1Click() {
    const THourglass busy;
    GeometricSet.ExportWordReport();
}

void TMainForm::Excel1Click() {
    const THourglass busy;
    ExportExcel(GeometricSet, false);
}

void TMainForm::Btn_ToExcelClick() {
    const THourglass busy;
    ExportExcel(GeometricSet, true);
}

void TMainForm::PageControl1Change() {
    const bool imagePage = PageControl1->currentWidget() == TS_Image;
    if (imagePage && FrameGrabber) {
        LiveImageSwitched(true);
        FrameGrabber->SelectCamera(SelectedCamera);
        CurrentCamera = SelectedCamera;
    } else if (imagePage && LoadBmp->isChecked()) {
        LiveImageSwitched(true);
    } else {
        LiveImageSwitched(false);
    }
}

// ---- Wiring ----

void TMainForm::ConnectCommandHandlers() {
    ExchangeHost = std::make_shared<TMainFormExchangeHost>(*this);
    // A written file the desktop cannot open is not passed over: the operator learns where it is.
    previousTeller_ = tavro::SetUnopenedTeller([](const std::filesystem::path& file) {
        Tell(MessageTable().Text(kUnopenedText) + "\n" + file.string());
    });
    // The count is the last preset plus the arrows' steps: it never goes below the preset.
    NumOfPoint->setReadOnly(true);
    UpDown1->setRange(0, 9999);
    new TEventHook(Panel1, QEvent::Resize, [this] { Panel1Resize(); });
    Panel1Resize();
    Panel1->setCursor(Qt::PointingHandCursor);
    for (QTreeView* tree :
         {static_cast<QTreeView*>(ObjectTreeView), static_cast<QTreeView*>(ObjectXTreeView)})
        new TTreeKeyHook(tree, [this](std::uint16_t key) { ObjectTreeViewKeyDown(key); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    // The B-spline button's double click is its second gesture: the smoothing alone.
    new TEventHook(Btn_BSpline, QEvent::MouseButtonDblClick, [this] { Btn_BSplineDblClick(); });
}

// ---- The File menu ----

void TMainForm::NewClick() {
    TProjectCommands(GeometricSet, *ExchangeHost).NewClick();
    tavro::GiveBackFreeMemory(); // the part let go
}

// A project just opened or saved: its file holds the part, and the running backup need not write
// what it holds.
void TMainForm::OpenClick() {
    if (TProjectCommands(GeometricSet, *ExchangeHost).OpenClick()) ProjectFileHoldsPart();
    tavro::GiveBackFreeMemory(); // the part before and what the reader needed only while it read
}

void TMainForm::SaveClick() {
    if (TProjectCommands(GeometricSet, *ExchangeHost).SaveClick()) ProjectFileHoldsPart();
}

void TMainForm::SaveNewFileClick() {
    if (TProjectCommands(GeometricSet, *ExchangeHost).SaveNewFileClick()) ProjectFileHoldsPart();
}

void TMainForm::ProjectFileHoldsPart() {
    if (RunningBackup) RunningBackup->BackedByFile(GeometricSet, GeometricSet.ProjectFileName);
}

void TMainForm::DXFINPUTClick() {
    // Imported elements are no measurement a program repeats.
    if (RefuseWhileLearning()) return;
    TDxfImportCommand(GeometricSet, *ExchangeHost).Execute();
}

void TMainForm::DXFClick() {
    TDxfExportCommand(GeometricSet).Execute();
}

void TMainForm::LoadBmpClick() {
    TPictureCommands(*ExchangeHost).LoadBmpClick();
}

void TMainForm::P_CaptureClick() {
    TPictureCommands(*ExchangeHost).P_CaptureClick();
}

void TMainForm::ExitClick() {
    // The close question, the backup and the settings follow the window's close.
    close();
}

// ---- Windows and dialogs of the menus ----

void TMainForm::UISetupClick() {
    if (UISetupForm) UISetupForm->show();
}

void TMainForm::P_CCDSetupClick() {
    if (AcquisitionDeviceForm) AcquisitionDeviceForm->exec();
}

void TMainForm::G_GoeMothodClick() {
    if (DistanceMethodFm) DistanceMethodFm->ShowFromMenu();
}

void TMainForm::H_AboutTAVRO25Click() {
    if (AboutBox) AboutBox->exec();
}

void TMainForm::OpticalCalibrationClick() {
    if (OpticalSetUpFm) CompensationCommands.OpticalCalibrationClick(*OpticalSetUpFm, IniLanguage);
}

void TMainForm::E_SelectViewClick() {
    Btn_SelectView->setChecked(true);
    Btn_SelectViewClick();
}

void TMainForm::Degree2SecClick() {
    SetAngleFormat(!AngleInDegMinSec);
}

void TMainForm::tbCoorClick() {
    tbCoor->showMenu();
}

void TMainForm::SaveCalibratedSlotClick(int slot) {
    CalibrationCommands.SaveCalibratedSlot(slot);
    // The slot keeps the zoom the calibration was made for, and the box names it.
    if (slot >= 1 && slot <= 4) ZoomChoice.Saved(static_cast<std::size_t>(slot - 1));
    ShowZoomCalibrationItems();
    StatusBar1->showMessage(QString::fromStdString(MessageTable().Text(kSlotSavedText)) +
                            QString::number(slot));
}

void TMainForm::cbZoomChange() {
    CalibrationCommands.ZoomChange(cbZoom->currentIndex());
}

void TMainForm::cbCalibrateFileChange() {
    CalibrationCommands.CalibrateFileChange(cbCalibrateFile->currentIndex());
}

void TMainForm::Btn_LocalMachineSwitchClick() {
    ReadoutPanel.LocalMachineSwitch.Down = Btn_LocalMachineSwitch->isChecked();
    ReadoutPanel.Btn_LocalMachineSwitchClick();
}
