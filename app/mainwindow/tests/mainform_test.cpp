// The main window as designed and as start-up leaves it: its controls by name and state, their
// captions in three languages, the order of start-up, the wiring of its members and what happens
// to an error in a handler.
#include "appwindows.h"
#include "captions.h"
#include "eventguard.h"
#include "imagewidget.h"
#include "kdmessage.h"
#include "mainform.h"
#include "filechoice.h"
#include "services.h"
#include "startform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <map>
#include <set>
#include <stdexcept>

namespace {

// An upper bound for waiting on the event loop, not an expected duration: a passing test leaves
// its wait as soon as the event has come.
constexpr int kDeadlineMs = 20000;

#if defined(__SANITIZE_ADDRESS__)
// While an object of this type lives, allocations of the current thread are left out of the leak
// report. Keep its scope small, or real leaks go unnoticed.
struct TLeakCheckPause {
    __lsan::ScopedDisabler disabled;
};
#else
struct TLeakCheckPause {};
#endif

// The design state of a control: hidden (H), disabled (D), checked or down (K).
struct TDesignState {
    bool hidden = false;
    bool disabled = false;
    bool checked = false;
};

// Controls of the window outside the caption rows.
const char* const kNamedControls[] = {
    "timerLive",
    "JoyStickTimer",
    "imageRawImage",
    "PlotImage",
    "BWImage",
    "InspectImg",
    "InspectionBackImage1",
    "ObjectStepPnl",
    "ObjectTreeView",
    "ObjectXTreeView",
    "ObjectStringGrid",
    "ObjectIDPanel",
    "ViewScrollBox",
    "WordExcelImage",
    "ListBox1",
    "PageControl1",
    "TS_Image",
    "TS_Geometric",
    "TabSheet2",
    "P_Camera",
    "LoadBmp",
    "LED00",
    "LED10",
    "LED20",
    "LED30",
    "LED40",
    "LED01",
    "LED11",
    "LED21",
    "LED31",
    "LED41",
    "tbLEDLight",
    "PanelXYAF",
    "Btn_Home",
    "AutoAction",
    "C_TableSetup",
    "C_RCalibration",
    "Image1",
    "Image_Harvick",
    "cbZoom",
    "Btn_OpenGate",
    "Btn_CloseGate",
    "Btn_bCall",
    "StatusBar1",
    "ToolBar1",
    "ToolBar2",
    "ToolBar5",
    "tbGeoBasic",
    "tbGeo",
    "tbImage",
    "PanelDRO",
    "PanelMain",
    "Panel6",
    "ScrollBox1",
    "ScrollBox2",
    "Panel_Z",
    "Xdimension",
    "Ydimension",
    "Zdimension",
    "Rdimension",
    "Adimension",
    "NumOfPoint",
    "UpDown1",
    "SpeedButton47",
    "temp1SBtn",
    "ShowMagnification",
    "RadioGroupCall",
    "PopupMenu1",
    "PopupMenuCoor",
    "W_SPC",
    "Dravin1",
    "NHarvick1",
    "Btn_MachineOrigin1",
    "Btn_TranslateCoordinate1",
    "Btn_2PointsFormX1",
    "Btn_2PointsFormY1",
    "Btn_RotateCoordinate1",
    "Btn_PointLineTransform11",
    "Btn_PointLineTransform21",
    "Btn_TwoPointsMidpoint1",
    "Btn_TwoLinesIntersection1",
    "Btn_PanAfterRotate1",
};

// The design states of the controls; every other control is shown, enabled and up.
const std::map<std::string, TDesignState>& DesignStates() {
    // Built once on first use and returned by reference. Callers rely on that: an iterator from
    // one call is compared with end() from another, which is valid only because both belong to the
    // same map.
    static const std::map<std::string, TDesignState> states = [] {
        std::map<std::string, TDesignState> s;
        // Indexing creates a default entry, and the three loops add their flags to it, so a name
        // may stand in several lists. AutoAction is in the first two and ends hidden and disabled;
        // P_PlotRealObject is in the first and third and ends hidden and checked.
        for (const char* name :
             {"LoadBmp", "P_DepthMeasuring", "P_BlackWhiteExchange", "P_ShowMagnification", "P_CallSwitch",
              "P_PlotRealObject", "AutoAction", "PointToPontDist1", "C_LensCalibration",
              "C_OpticalCenterCalibration", "G_OpticalCalibration", "C_TableSetup", "C_FunctionSet",
              "Windows", "Btn_ToWord", "Btn_ToExcel", "MM2Inch", "Degree2Sec", "Btn_MachineOrigin1",
              "Btn_TranslateCoordinate1", "Btn_2PointsFormX1", "Btn_2PointsFormY1", "Btn_RotateCoordinate1",
              "Btn_PointLineTransform11", "Btn_PointLineTransform21", "Btn_TwoPointsMidpoint1",
              "Btn_TwoLinesIntersection1", "Btn_PanAfterRotate1", "Btn_CMMPointPoint", "Btn_Depth",
              "Btn_RS232FootInput", "PlotImage", "BWImage", "RadioGroupCall", "ShowMagnification",
              "temp1SBtn", "ListBox1", "Image1", "Image_Harvick", "Btn_bCall", "Btn_OpenGate",
              "Btn_CloseGate", "InspectionBackImage1", "LED01", "LED11", "LED21", "LED31", "LED41",
              // learning is the engineer's
              "Btn_Learn",
              // controls without a command stay out of sight
              "Btn_FootInput", "C_CNCSetup", "P_ToolOfAutoMeasuring",
              // the layout's own choices where the design says nothing: one element tree shown, the
              // picture box and the report picture out of sight
              "ObjectTreeView", "Panel1", "WordExcelImage"})
            s[name].hidden = true;
        for (const char* name :
             {"P_DepthMeasuring", "P_LockRegressionObject", "Btn_Lock", "AutoAction", "T_RePan", "Btn_RePan",
              "Btn_Home", "temp1SBtn", "Btn_bCall", "ToolBar2", "Btn_InputCoordinates", "Btn_Focus"})
            s[name].disabled = true;
        for (const char* name :
             {"P_PlotRealObject", "G_DisplayDataGroupNumber", "G_ShowCrossMark", "Btn_XY", "Btn_mm", "Btn_dd",
              "Btn_DisplayDataGroupNumber", "Btn_ShowCrossMark", "Btn_PanXY", "PR_Retry"})
            s[name].checked = true;
        return s;
    }();
    return states;
}

// Reads the state of an action or a widget. Timers are neither, so the caller has to pass over
// them first: the widget cast would give null and the return line would dereference it.
TDesignState StateOf(QObject* control) {
    if (auto* action = qobject_cast<QAction*>(control)) {
        // A hidden action reads as disabled; its own enabled state shows once it is shown.
        const bool hidden = !action->isVisible();
        action->setVisible(true);
        const TDesignState state{hidden, !action->isEnabled(), action->isChecked()};
        // Puts the visibility back, so that reading the state leaves the form as it was.
        action->setVisible(!hidden);
        return state;
    }
    auto* widget = qobject_cast<QWidget*>(control);
    const auto* button = qobject_cast<QAbstractButton*>(control);
    // isHidden() tells whether the widget itself was hidden, which works on a form that was never
    // shown; isVisible() would be false for all its children. isEnabled() also turns false when a
    // parent is disabled. A widget that is not a button counts as unchecked.
    return {widget->isHidden(), !widget->isEnabled(), button && button->isChecked()};
}

// The page of a tab widget reports its tab's visibility.
QObject* Find(TMainForm& form, const std::string& name) {
    // PedalTm is reached through the form's member; the other names go through a recursive search
    // by object name, which gives null when nothing matches.
    if (name == "PedalTm") return form.PedalTm;
    return form.findChild<QObject*>(QString::fromStdString(name));
}

// Joins three sources: the list above, the objects of the caption rows and the names with a design
// state. The set drops repeats such as LoadBmp, which is both listed and given a state. Because
// the states take part, a misspelt name there fails as a missing control instead of being ignored.
std::set<std::string> Inventory() {
    std::set<std::string> names(std::begin(kNamedControls), std::end(kNamedControls));
    for (const TCaptionRow& row : CaptionRowsOf("TMainForm"))
        if (std::string(row.Object) != "TMainForm") names.insert(row.Object);
    for (const auto& [name, state] : DesignStates())
        names.insert(name);
    return names;
}

// The form is only constructed, without FormCreate, so the states are those of the design before
// start-up changes them.
TEST(MainFormDesign, EveryControlExistsInItsDesignState) {
    TMainForm form;
    for (const std::string& name : Inventory()) {
        SCOPED_TRACE(name);
        QObject* control = Find(form, name);
        // Fatal, since the state cannot be read from a null pointer; the trace above names the
        // missing control. Wrong states further down are non-fatal, so one run reports them all.
        ASSERT_NE(control, nullptr);
        if (qobject_cast<QTimer*>(control) || qobject_cast<QMenu*>(control)) continue;
        // Whether a page is hidden depends on which tab is current, so the pages are checked for
        // existence only.
        if (name == "TS_Image" || name == "TS_Geometric" || name == "TabSheet2") continue;
        const auto it = DesignStates().find(name);
        // A control without an entry is expected shown, enabled and up, so adding a control with
        // any other state needs an entry in DesignStates.
        const TDesignState expected = it == DesignStates().end() ? TDesignState{} : it->second;
        const TDesignState actual = StateOf(control);
        EXPECT_EQ(actual.hidden, expected.hidden);
        EXPECT_EQ(actual.disabled, expected.disabled);
        EXPECT_EQ(actual.checked, expected.checked);
    }
    // A menu item and its tool button stay two controls.
    EXPECT_NE(static_cast<QObject*>(form.G_Point), static_cast<QObject*>(form.Btn_Point));
    EXPECT_EQ(form.size(), QSize(1036, 780));
}

TEST(MainFormDesign, PagesTimersAndShortcutsAsDesigned) {
    TMainForm form;
    EXPECT_EQ(form.PageControl1->count(), 3);
    // A tab made invisible keeps its place in the tab widget, which is why the count above is
    // still 3.
    EXPECT_FALSE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabSheet2)));
    // These are the design intervals. Start-up changes the live timer from 80 to 150, as the tests
    // on started windows expect.
    const std::pair<QTimer*, int> timers[] = {{form.timerLive, 80}, {form.JoyStickTimer, 200}};
    for (const auto& [timer, interval] : timers) {
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
        EXPECT_EQ(timer->interval(), interval);
    }
    // The empty text gives an empty key sequence, so the ShowImageBox1 row checks that this action
    // has no shortcut.
    const std::pair<QAction*, const char*> keys[] = {
        {form.E_SelectView, "R"},
        {form.E_FillView, "T"},
        {form.P_ClearImage, "Ctrl+P"},
        {form.ShowImageBox1, ""},
        {form.H_TAVRO25Help, "F1"},
        {form.Exit, "Esc"},
        {form.E_Undo, "Ctrl+Z"},
        {form.E_DeletebyCall, "Ctrl+Del"},
        {form.UISetup, "Ctrl+Shift+O"},
        {form.AutoAction, "Ctrl+Alt+A"},
        {form.P_CCDSetup, "Ctrl+Shift+Alt+F12"},
    };
    for (const auto& [action, key] : keys)
        EXPECT_EQ(action->shortcut(), QKeySequence(key)) << action->objectName().toStdString();
    EXPECT_EQ(form.ImageList1.Width(), 16);
    const std::pair<TImageWidget*, QSize> pictures[] = {{form.imageRawImage, {640, 480}},
                                                        {form.PlotImage, {640, 480}},
                                                        {form.BWImage, {640, 480}},
                                                        {form.InspectImg, {495, 414}},
                                                        {form.InspectionBackImage1, {495, 414}}};
    // Measures the bitmap inside each image control, not the widget, whose size may differ.
    for (const auto& [image, size] : pictures)
        EXPECT_EQ(QSize(image->Picture.Width(), image->Picture.Height()), size)
            << image->objectName().toStdString();
}

TEST(MainFormDesign, SpeedButtonGroupsKeepOneDownAndAllUpWhereAllowed) {
    TMainForm form;
    form.show();
    // Btn_XY is down by design, so this click shows both halves of the exclusion: Btn_RA goes down
    // and Btn_XY comes up.
    form.Btn_RA->click();
    EXPECT_TRUE(form.Btn_RA->isChecked());
    EXPECT_FALSE(form.Btn_XY->isChecked());
    form.Btn_RA->click();
    EXPECT_TRUE(form.Btn_RA->isChecked()) << "a group without all up keeps its button down";
    // Two clicks on the same button: the first puts it down, the second lets it up again, leaving
    // its group with none down.
    form.Btn_DeleteSelect->click();
    EXPECT_TRUE(form.Btn_DeleteSelect->isChecked());
    form.Btn_DeleteSelect->click();
    EXPECT_FALSE(form.Btn_DeleteSelect->isChecked()) << "group 5 allows all up";
    // Btn_mm and Btn_dd are both down by design. Choosing inches has to release the first and
    // leave the second alone.
    form.Btn_inch->click();
    EXPECT_FALSE(form.Btn_mm->isChecked());
    EXPECT_TRUE(form.Btn_dd->isChecked()) << "groups are apart";
    // A menu item's check is left for its command: a checked tool item chosen again stays checked.
    form.P_ToolOfPointCloudMeasuring->trigger();
    EXPECT_TRUE(form.P_ToolOfPointCloudMeasuring->isChecked());
    EXPECT_TRUE(form.Btn_ToolOfpointGroupMeasuring->isChecked());
    // Triggering a plain checkable action twice would uncheck it. The item has to stay checked
    // here, so its command must set the check and not merely let it toggle.
    form.P_ToolOfPointCloudMeasuring->trigger();
    EXPECT_TRUE(form.P_ToolOfPointCloudMeasuring->isChecked());
    form.Btn_Point->click();
    EXPECT_TRUE(form.Btn_Point->isChecked());
}

// Every window of the program, made as the entry makes them, for one test.
class Started : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the windows are made, because their construction is what writes the
        // trace; a later handler would miss the first entries.
        previous_ = SetStartupTrace([this](const std::string& entry) { trace.push_back(entry); });
        windows = std::make_unique<TApplicationWindows>();
    }
    void TearDown() override {
        // The windows go first, while the handler can still take entries. Only then is the
        // handler, which captures this fixture, replaced by the former one.
        windows.reset();
        SetStartupTrace(previous_);
        // The language is shared by the whole process and a test here changes it, so each test
        // leaves language 1 behind.
        MessageTable().SetLanguage(1);
    }
    // Position of the first entry with this text, or -1 when there is none. The -1 lets a waiting
    // loop test for less than zero and makes a comparison with a found entry fail.
    long IndexOf(const std::string& entry) const {
        const auto it = std::find(trace.begin(), trace.end(), entry);
        return it == trace.end() ? -1 : it - trace.begin();
    }

    std::vector<std::string> trace;
    std::unique_ptr<TApplicationWindows> windows;

private:
    TStartupTrace previous_;
};

TEST_F(Started, TheStepsAndTheWindowsComeInTheirOrder) {
    // The main window's entry comes before its constructor's steps, so it is noted before the form
    // is built. The whole list is 1 + 12 + 28 + 22 = 63 entries.
    std::vector<std::string> expected{"window:TMainForm"};
    for (int step = 1; step <= 12; ++step)
        expected.push_back("ctor:" + std::to_string(step));
    for (int step = 1; step <= 28; ++step)
        expected.push_back("FormCreate:" + std::to_string(step));
    for (const char* window : {"TSpcDefineForm",
                               "TMeasureSetupForm",
                               "TSpcFm",
                               "TAcquisitionDeviceForm",
                               "TBSSmoothFm",
                               "TManualInput",
                               "TPasswordForm",
                               "TFundamentalFm",
                               "TUISetupForm",
                               "TMethodSetUpFm",
                               "TCoorSetupFm",
                               "TReCoorSetupForm",
                               "TExportDataFormatFm",
                               "TAngleSetupFm",
                               "TDistanceMethodFm",
                               "TShapeFm",
                               "TPlaneCabForm",
                               "TCheckUnitFm",
                               "TCalibrateCircleForm",
                               "TRatioForm",
                               "TAboutBox",
                               "TOpticalSetUpFm"})
        expected.push_back(std::string("window:") + window);
    // Compares the complete trace, so a missing, repeated, swapped or additional entry fails, and
    // so does a timer event that slipped in between.
    EXPECT_EQ(trace, expected) << "no live timer event during start-up";
    // The main window and the 22 windows listed above.
    EXPECT_EQ(TApplicationWindows::Order().size(), 23u);

    // The about box started the live timer as its last act; its first event comes from the loop.
    EXPECT_TRUE(MainForm->timerLive->isActive());
    EXPECT_EQ(MainForm->timerLive->interval(), 150);
    // Events are handled in slices of at most 20 ms until the live timer has left its entry or the
    // deadline has passed.
    const QDeadlineTimer deadline(kDeadlineMs);
    while (IndexOf("timerLive") < 0 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The last window sits at index 62, so the timer's entry must be at 63 or later. If it never
    // came, its index is -1 and this fails.
    EXPECT_GT(IndexOf("timerLive"), IndexOf("window:TOpticalSetUpFm"));
}

TEST_F(Started, TheMeasuringObjectsPointAtTheWindowsOwnMembers) {
    TMainForm& m = *MainForm;
    // Each row pairs a pointer held by one object with the member it must point at; void pointers
    // let unlike types share a table. Where a base class is pointed at, the member is cast to that
    // base first, because a base part can lie at another address than the whole object and a void
    // comparison does not adjust for it.
    const std::pair<const void*, const void*> pointers[] = {
        {m.MeasureUI.LiveImage, &m.imageRawImage->Picture},
        {m.MeasureUI.PlotImage, &m.PlotImage->Picture},
        {m.MeasureUI.Calibrate, &m.Calibrate},
        {m.MeasureUI.GeometricSet, &m.GeometricSet},
        {m.MeasureUI.Cnc, static_cast<TStageReader*>(&m.Cnc)},
        {m.MeasureUI.Combination, &m.CombineImageElement},
        {m.MeasureUI.ColorFrame, &m.ColorImage},
        {m.MeasureUI.GrayFrame, &m.GrayImage},
        {m.GeometricSet.Document, static_cast<TStepRecorder*>(&m.AutoInspection)},
        {m.GeometricSet.DrawingImage, &m.InspectImg->Picture},
        {m.GeometricSet.HitMapImage, &m.InspectionBackImage1->Picture},
        {m.GeometricSet.TreeView, &m.ObjectTreeViewModel},
        {m.GeometricSet.XTreeView, &m.ObjectXTreeViewModel},
        {m.GeometricSet.ResultGrid, &m.ObjectStringGridModel},
        {m.GeometricSet.StatusControl, &m.ObjectStepPnlCaption},
        {m.GeometricSet.BWImage, &m.BWImage->Picture},
        {m.GeometricSet.PlotImage, &m.PlotImage->Picture},
        {m.GeometricSet.ReportImage, &m.WordExcelImage->Picture},
        {m.AutoInspection.MeasureUI, &m.MeasureUI},
        {m.AutoInspection.MeasureEngine, &m.MeasureUI.Measure},
        {m.AutoInspection.MeasuringSet, &m.GeometricSet},
        {m.AutoInspection.Calibration, &m.Calibrate},
        {m.AutoInspection.ColourImage, &m.ColorImage},
        {m.AutoInspection.GrayImage, &m.GrayImage},
        {m.AutoInspection.Stage, &m.Cnc},
        {m.AutoInspection.StepList, &m.ListBox1Model},
        {m.AutoInspection.Icons, &m.ImageList2},
        {m.AutoInspection.ArrowIcons, &m.ImageList3},
        {m.AutoInspection.RulerShown, &m.bRulerShow},
        {m.CrossAxis.Calibration, &m.Calibrate},
        {m.CrossAxis.TargetImage, &m.imageRawImage->Picture},
        {m.CameraContext.GrayFlag, &m.bGrayCamera},
        {m.CameraContext.GrayFrame, &m.GrayImage},
        {m.CameraContext.ColourFrame, &m.ColorImage},
        {m.CameraContext.RulerFlag, &m.bRulerShow},
        {m.CameraContext.Calibrate, &m.Calibrate},
        {m.CameraContext.Engine, &m.MeasureUI.Measure},
        {m.CameraContext.FrameGrabber, m.FrameGrabber},
    };
    // The index is the only name a failing row has: pointer 0 is the LiveImage row, and so on down
    // the table.
    for (std::size_t i = 0; i < std::size(pointers); ++i)
        EXPECT_EQ(pointers[i].first, pointers[i].second) << "pointer " << i;
    // The cross axis keeps its own copy of the lens centre, so the values are compared here and
    // not addresses.
    const auto [x, y] = m.MeasureUI.Measure.GetLensCentre();
    EXPECT_EQ(std::pair(m.CrossAxis.CentreX, m.CrossAxis.CentreY), std::pair(x, y));
    EXPECT_EQ(m.ExePath.back(), '/');
}

TEST_F(Started, AManualMachineShowsItsOwnControls) {
    TMainForm& m = *MainForm;
    // The expectations below describe a manual machine only, so a motorised one ends the test here
    // instead of producing a string of misleading failures.
    ASSERT_FALSE(m.Cnc.Motorized);
    const QWidget* const hiddenOnes[] = {m.PanelXYAF, m.Btn_PanXY, m.Btn_PanZ, m.Btn_Focus, m.cbZoom};
    for (const QWidget* hidden : hiddenOnes)
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    // Disabled by design, so this shows that start-up enabled it.
    EXPECT_TRUE(m.Btn_Home->isEnabled());
    EXPECT_FALSE(m.AutoAction->isEnabled());
    // Another change made by start-up: the design hides this item.
    EXPECT_TRUE(m.C_TableSetup->isVisible());
    EXPECT_FALSE(m.C_RCalibration->isVisible());
    EXPECT_EQ(m.PageControl1->currentWidget(), m.TS_Image);
    EXPECT_EQ(MessageTable().Caption, "TAVRO Zezi");
    // The gate of machine type 0 stays hidden and disabled.
    EXPECT_TRUE(m.Btn_OpenGate->isHidden());
    EXPECT_FALSE(m.Btn_CloseGate->isEnabled());
    // The pedal timer belongs to the pedal controls.
    ASSERT_NE(m.PedalTm, nullptr);
    EXPECT_FALSE(m.PedalTm->isActive());
    EXPECT_EQ(m.PedalTm->interval(), 250);
    // The live image starts blue, the plot image black.
    EXPECT_EQ(m.imageRawImage->Picture.Picture().pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(m.PlotImage->Picture.Picture().pixel(10, 10), qRgb(0, 0, 0));
}

// Switches the started window through languages 0, 1 and 2, English, traditional and simplified
// Chinese. The loop ends on 2, so the two checks after it see the window in that language.
TEST_F(Started, TheCaptionRowsFindEveryControlInThreeLanguages) {
    TMainForm& m = *MainForm;
    const char* const files[] = {"File[&F]", "檔案", "档案"};
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        const std::vector<std::string> misses = ChangeLanguage(m, language);
        // ChangeLanguage returns the rows it could not apply. Comparing with an empty list,
        // instead of asking for emptiness, makes a failure print them.
        EXPECT_EQ(misses, std::vector<std::string>{});
        EXPECT_EQ(m.File->text(), QString::fromUtf8(files[language]));
        // Exchanging the texts of a combo box can lose its selection; the first entry has to stay
        // chosen in each language.
        EXPECT_EQ(m.cbCalibrateFile->currentIndex(), 0);
    }
    EXPECT_EQ(m.ObjectStringGridModel.Cells[0][0], MessageTable().Text(1506));
    EXPECT_EQ(m.Panel_A->text(), QStringLiteral("θ"));
}

TEST_F(Started, AnErrorInAHandlerIsShownOnceAndTheWindowGoesOn) {
    TMainForm& m = *MainForm;
    // Added beside the command that the form has connected itself, so both run on one trigger. The
    // call is direct, and the exception therefore travels out through trigger() to the guard
    // around it.
    QObject::connect(m.P_Capture, &QAction::triggered, &m,
                     [] { throw std::runtime_error("The camera went away"); });
    // Takes the message boxes in place of a user, so that the error can be counted and read
    // without anything waiting for a click.
    tavro::MessageBoxRecorder boxes;
    // The capture's own command asks for no file without a camera; a choice is cancelled.
    tavro::FileChoiceRecorder files;
    {
        // The platform's signal frames are not unwound cleanly and keep a guard's count (a few
        // bytes per error); that is the platform's, not ours.
        const TLeakCheckPause pause;
        // The exception leaves the lambda before its return true, and the guard turns it into
        // false after showing the message.
        EXPECT_FALSE(DeliverGuarded([&] {
            m.P_Capture->trigger();
            return true;
        }));
    }
    // Fatal, because the next line reads the first call and needs it to exist.
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "The camera went away");
    // The window still answers its controls.
    m.Btn_RA->click();
    // The click has to do its work, not just be accepted: the panel's new place proves that the
    // command ran after the error.
    EXPECT_EQ(m.Panel_R->pos(), QPoint(6, 5));
    // Without an error the guard hands back the handler's own result and shows nothing, so the
    // count stays at one.
    EXPECT_TRUE(DeliverGuarded([] { return true; }));
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST(FillCanvasBox, ALargerBitmapTakesTheGivenSizeFilled) {
    // Larger than the 40 by 30 asked for in both directions, so the bitmap has to shrink and not
    // only be painted over.
    TImage image(100, 80);
    FillCanvasBox(&image, 40, 30, clRed);
    // Fatal, so that the loops below read no pixel outside the picture.
    ASSERT_EQ(std::pair(image.Width(), image.Height()), std::pair(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(image.Picture().pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
}

TEST(StartForm, ClosesItselfAfterItsInterval) {
    // The interval is in milliseconds, short enough that the test hardly waits.
    TStartForm splash(30);
    EXPECT_EQ(splash.StartFormImage->size(), QSize(577, 385));
    EXPECT_EQ(splash.VersionLabel->text(), "Version 2.00.2006.001");
    EXPECT_EQ(splash.VersionLabel->pos(), QPoint(372, 352));
    QTimer guard;
    guard.setSingleShot(true);
    // exec() blocks until the dialog is done. Should its own timer fail, this one ends it after 20
    // seconds with 99, a result that marks the rescue, so the test fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, &splash, [&] { splash.done(99); });
    guard.start(kDeadlineMs);
    EXPECT_NE(splash.exec(), 99) << "the splash's own timer closes it";
}

} // namespace
