// The language switch over a stand-in main window built from the main window's inventory, with
// the real set-up, image-processing, distance and tolerance windows beside it.
#include "calibrate.h"
#include "captionapply.h"
#include "captions.h"
#include "crossaxis.h"
#include "distancemethodfm.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "languageswitch.h"
#include "machinefolder.h"
#include "measuresetupform.h"
#include "measureui.h"
#include "shapefm.h"
#include "uisetupform.h"
#include "windowshot.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>

namespace {

// The main window's named components: menu items (with the two popup menus) and what carries a hint.
const char* const kMenuItems[] = {
    "File",
    "New",
    "Open",
    "Save",
    "SaveNewFile",
    "UISetup",
    "DXFINPUT",
    "LoadBmp",
    "ShowImageBox1",
    "DXF",
    "Word1",
    "Excel1",
    "Exit",
    "Edit",
    "E_Undo",
    "E_SelectView",
    "E_FillView",
    "E_DeletebyCall",
    "E_RegtangleSelectDelete",
    "Image",
    "P_CCDSetup",
    "P_Camera",
    "P_Capture",
    "P_ObjectMeasuring",
    "P_ObjectPointMeasuring",
    "P_ObjectLineMeasuring",
    "P_ObjectCircleMeasuring",
    "P_ObjectEllipseMeasuring",
    "P_ObjectCentroidMeasuring",
    "P_RectangularSelectMeasuring",
    "P_RectangularSelectPointMeasuring",
    "P_RectangularSelectLineMeasuring",
    "P_RectangularSelectCircleMeasuring",
    "P_RectangularSelectEllipseMeasuring",
    "P_RectangularSelectArcMeasuring",
    "P_ToolOfAutoMeasuring",
    "P_ToolOfMeasuring",
    "P_ToolOfPointMeasuring",
    "P_ToolOfLineMeasuring",
    "P_ToolOfCircleMeasuring",
    "P_ToolOfEllipseMeasuring",
    "P_ToolOfArcMeasuring",
    "P_ToolOfPointCloudMeasuring",
    "P_ToolOfeEdgePointMeasuring",
    "P_DepthMeasuring",
    "P_LockRegressionObject",
    "P_BlackWhiteExchange",
    "P_ImageProcessConfiguration",
    "P_ClearImage",
    "P_ShowRuler",
    "P_ShowMagnification",
    "P_DataDelete",
    "P_CallSwitch",
    "P_PlotRealObject",
    "Geometric",
    "G_BasicElement",
    "G_Point",
    "G_Line",
    "G_Circle",
    "G_Arc",
    "G_Ellipse",
    "P_ToolOfPointAutoMeasuring",
    "P_ToolOfLineAutoMeasuring",
    "P_ToolOfCircleAutoMeasuring",
    "P_ToolOfEllipseAutoMeasuring",
    "P_ToolOfArcAutoMeasuring",
    "PointToPontDist1",
    "G_Compound",
    "G_BSpline",
    "G_RegressionLine",
    "G_PointGroup",
    "G_LineMidPoint",
    "G_PointLineDistance",
    "G_PointCircleTangentLines",
    "G_TwoLineCrossPoint",
    "G_CentralLine",
    "G_Width",
    "G_CenterToLineDistance",
    "G_CircleAndLineIntersection",
    "G_CirclesIntersection",
    "G_CenterToCenterDistance",
    "G_TwoCircleTangentLine",
    "G_InputCoordinates",
    "G_DisplayDataGroupNumber",
    "G_ShowCrossMark",
    "G_GoeMothod",
    "G_OuputFormat",
    "G_Digit",
    "Coordinate",
    "T_MachineOrigin",
    "T_TranslateCoordinate",
    "T_2PointsFormX",
    "T_2PointsFormY",
    "T_RotateCoordinate",
    "T_PointLineTransform1",
    "T_PointLineTransform2",
    "T_TwoPointsMidpoint",
    "T_TwoLinesIntersection",
    "T_RePan",
    "T_CoorSetup",
    "Calibration",
    "C_ImageCalibration",
    "C_LinearCalibration",
    "C_NonlinearCalibration",
    "C_MatrixCalibration",
    "C_LoadCalibration",
    "C_LoadCalibratedFile",
    "C_LoadCalibratedFile1",
    "C_LoadCalibratedFile2",
    "C_LoadCalibratedFile3",
    "C_LoadCalibratedFile4",
    "C_SaveCalibration",
    "C_SaveCalibratedFile",
    "C_SaveCalibratedFile1",
    "C_SaveCalibratedFile2",
    "C_SaveCalibratedFile3",
    "C_SaveCalibratedFile4",
    "C_LensCalibration",
    "C_RCalibration",
    "C_OpticalCenterCalibration",
    "G_OpticalCalibration",
    "OpticalCalibration",
    "OpenOpticalfileMIt",
    "SaveOpticalFileMIt",
    "StartOpticalCompFunMIt",
    "C_TableSetup",
    "C_XYHome",
    "C_ZHome",
    "C_PlaneCalibration",
    "C_PlaneCalTranform",
    "C_FunctionSet",
    "C_CNCSetup",
    "Windows",
    "W_Learn",
    "W_ReferenceFrame",
    "Program",
    "PR_Run",
    "PR_OpenProgram",
    "PR_SaveProgram",
    "PR_WhenNotFound",
    "PR_Retry",
    "PR_Skip",
    "PR_Stop",
    "PS_MeasureAgain",
    "PS_DeleteStep",
    "Language",
    "L_English",
    "L_TriditionalChinese",
    "L_SimplifiedChinese",
    "Help",
    "H_TAVRO25Help",
    "H_AboutHarvick",
    "H_AboutTAVRO25",
    "PopmenuDeleteNode",
    "PopmenuDeleteAll",
    "rResourceReturn",
    "CallInput",
    "PopmenuDetail",
    "Btn_MachineOrigin",
    "Btn_TranslateCoordinate",
    "Btn_2PointsFormX",
    "Btn_2PointsFormY",
    "Btn_RotateCoordinate",
    "Btn_PointLineTransform1",
    "Btn_PointLineTransform2",
    "Btn_TwoPointsMidpoint",
    "Btn_TwoLinesIntersection",
    "Btn_RePan",
    "Btn_CoorSetup",
};
const char* const kHintTargets[] = {
    "Btn_Learn",
    "Btn_Run",
    "Panel_X",
    "Panel_Y",
    "Panel_R",
    "Panel_A",
    "Btn_Home",
    "Btn_LocalMachineSwitch",
    "Btn_ClearXY",
    "Btn_Reset",
    "Btn_XY",
    "Btn_RA",
    "Btn_mm",
    "Btn_inch",
    "Btn_dd",
    "Btn_dms",
    "ObjectStepPnl",
    "NumOfPoint",
    "tbLEDLight",
    "LED00",
    "LED01",
    "LED10",
    "LED11",
    "LED20",
    "LED21",
    "LED30",
    "LED31",
    "LED40",
    "LED41",
    "LED0123OFF",
    "LED4OFF",
    "ObjectStringGrid",
    "ObjectTreeView",
    "ObjectXTreeView",
    "Btn_PanXY",
    "Btn_PanZ",
    "Btn_Focus",
    "cbZoom",
    "Btn_OpenGate",
    "Btn_CloseGate",
    "Btn_NewProject",
    "Btn_OpenProject",
    "Btn_SaveProject",
    "Btn_ExportDXF",
    "Btn_ToWord",
    "Btn_ToExcel",
    "MM2Inch",
    "Degree2Sec",
    "Btn_SelectView",
    "Btn_BestFittedWindow",
    "Btn_DeleteSelect",
    "Btn_CrossLine_abs_inc",
    "Btn_DisplayDataGroupNumber",
    "Btn_ShowCrossMark",
    "tbCoor",
    "Btn_Point",
    "Btn_Line",
    "Btn_Circle",
    "Btn_Arc",
    "Btn_Ellipse",
    "Btn_ToolOfPointAutoMeasuring",
    "Btn_ToolOfLineAutoMeasuring",
    "Btn_ToolOfCircleAutoMeasuring",
    "Btn_ToolOfArcAutoMeasuring",
    "Btn_ToolOfEllipseAutoMeasuring",
    "Btn_PCIFoot",
    "Btn_CMMPointPoint",
    "Btn_PointGroup",
    "Btn_LineMidPoint",
    "Btn_PointLineDistance",
    "Btn_PointCircleTangentLines",
    "Btn_TwoLineCrossPoint",
    "Btn_CentralLine",
    "Btn_Width",
    "Btn_CenterToLineDistance",
    "Btn_CircleAndLineIntersection",
    "Btn_CirclesIntersection",
    "Btn_CenterToCenterDistance",
    "Btn_TwoCircleTangentLine",
    "Btn_BSpline",
    "Btn_RegressionLine",
    "Btn_InputCoordinates",
    "Btn_ObjectOfPointMeasuring2",
    "Btn_PointInRectangle",
    "Btn_LineInRectangle",
    "Btn_CircleInRectangle",
    "Btn_ArcInRectangle",
    "Btn_EllipseInRectangle",
    "Btn_ToolOfPointMeasuring",
    "Btn_ToolOfLineMeasuring",
    "Btn_ToolOfCircleMeasuring",
    "Btn_ToolOfArcMeasuring",
    "Btn_ToolOfEllipseMeasuring",
    "Btn_ToolOfpointGroupMeasuring",
    "Btn_EdgePointMeasuring",
    "Btn_ObjectOfPointMeasuring",
    "Btn_ObjectOfLineMeasuring",
    "Btn_ObjectOfCircleMeasuring",
    "Btn_ObjectOfCentroidMeasuring",
    "Btn_ObjectOfEllipseMeasuring",
    "Btn_Depth",
    "Btn_Lock",
    "Btn_FootInput",
    "Btn_RS232FootInput",
};

// Offers the switch the same object names as the main window but no behaviour. The controls hang
// below this widget, which lets findChild reach them by name and lets Qt delete them with it.
class FakeMainWindow : public QWidget {
public:
    FakeMainWindow() {
        for (const char* name : kMenuItems) {
            // The parent matters as well as addAction: findChild searches the object tree, and a
            // parentless action would not be found there.
            auto* action = new QAction(this);
            action->setObjectName(name);
            addAction(action);
        }
        for (const char* name : kHintTargets) {
            // The prefix decides the class: "Btn_Home" becomes a tool button, "Panel_X" a plain
            // widget. Both can carry a tool tip, which is what the hint rows need.
            QWidget* control = QString(name).startsWith("Btn_") ? new QToolButton(this) : new QWidget(this);
            control->setObjectName(name);
        }
        Panel1 = new QLabel(this);
        Panel1->setObjectName("Panel1");
        auto* pages = new QTabWidget(this);
        for (const char* name : {"TS_Image", "TS_Geometric"}) {
            // Created without a parent because addTab hands the page to the tab widget, which then
            // owns it.
            auto* page = new QWidget;
            page->setObjectName(name);
            pages->addTab(page, "?");
        }
        cbCalibrateFile = new QComboBox(this);
        cbCalibrateFile->setObjectName("cbCalibrateFile");
        cbCalibrateFile->addItems({"1", "2", "3", "4"});
        // Set before the handler is connected, so filling the list and choosing the third entry
        // leave CalibrateFileChanges at 0.
        cbCalibrateFile->setCurrentIndex(2);
        connect(cbCalibrateFile, &QComboBox::currentIndexChanged, this, [this] { ++CalibrateFileChanges; });
        // The three radio buttons get no object names, so they can be told apart only by their
        // place among the children of this box.
        auto* call = new QGroupBox(this);
        call->setObjectName("RadioGroupCall");
        for (int i = 0; i < 3; ++i)
            new QRadioButton(call);
    }
    QLabel* Panel1;
    QComboBox* cbCalibrateFile;
    int CalibrateFileChanges = 0;
};

// The main window's side of the switch, recording what it was asked to do.
class FakeHost : public TLanguageHost {
public:
    explicit FakeHost(std::map<std::string_view, QWidget*> windows) : windows_(std::move(windows)) {}
    // Looks the window up by its class name. A null answer stands for a window that does not
    // exist, and the switch then reports the rows of that window as misses.
    QWidget* CaptionWindow(std::string_view window) override {
        const auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : it->second;
    }
    // Notes the language the message table holds at the moment of the call, so the recorded text
    // proves whether the table was switched before the titles were set.
    void SetSpcGridTitles() override { Steps.push_back("spc in " + std::to_string(MessageTable().Language)); }
    void SetAngleCaption(const QString& caption) override { PanelA = caption; }
    void RefreshSelection() override { Steps.push_back("trees"); }
    // Records a table text for the same reason: with the old language still in place, the wording
    // of entry 1506 would give it away.
    void SetupObjectGrid() override { Steps.push_back("grid " + MessageTable().Text(1506)); }
    void SetStatusText(const QString& text) override { Status = text; }
    void SetLanguageIndex(int language) override { LanguageIndex = language; }

    // Keeps the order of the calls. The angle caption, status text and language index are kept as
    // last values instead, so their place in the order is not recorded.
    std::vector<std::string> Steps;
    QString PanelA = "A";
    QString Status = "Pick the first point";
    int LanguageIndex = 0;

private:
    std::map<std::string_view, QWidget*> windows_;
};

// Every visible text of a window and what its lists show, to compare two states.
std::vector<QString> TextsOf(QWidget* window) {
    // Children are visited in the order of the object tree, which a change of captions does not
    // touch, so two snapshots of one window can be compared element by element.
    std::vector<QString> texts{window->windowTitle()};
    for (QAction* action : window->findChildren<QAction*>())
        texts.insert(texts.end(), {action->text(), action->toolTip()});
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        texts.push_back(widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) texts.push_back(label->text());
        // QAbstractButton is the common base of push, tool and radio buttons and check boxes, so
        // one cast covers them.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts.push_back(button->text());
        if (auto* box = qobject_cast<QGroupBox*>(widget)) texts.push_back(box->title());
        // Takes the current entry alone; a change to another entry of the list does not show in
        // the snapshot.
        if (auto* combo = qobject_cast<QComboBox*>(widget)) texts.push_back(combo->currentText());
        // The tick is part of the text: a checked item "Line" gives "Line+", an unchecked one
        // "Line-". A switch that rewrote the items and lost their ticks would therefore change the
        // snapshot.
        if (auto* list = qobject_cast<QListWidget*>(widget))
            for (int i = 0; i < list->count(); ++i)
                texts.push_back(list->item(i)->text() +
                                (list->item(i)->checkState() == Qt::Checked ? "+" : "-"));
        if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts.insert(texts.end(), {tabs->tabText(i), tabs->tabToolTip(i)});
    }
    return texts;
}

class LanguageSwitchTest : public ::testing::Test {
protected:
    // The message table is shared by the whole process, so the language is put back to 1 for
    // whichever test runs next.
    ~LanguageSwitchTest() override { MessageTable().SetLanguage(1); }
    // Has to stay the first member: TAVRO_HOME points to the temporary folder before the windows
    // below are built and is put back only after they are destroyed.
    TestMachineFolder folder;
    FakeMainWindow main;
    TUISetupForm setup{&main};
    TMeasureUI interaction;
    TCrossAxis cross;
    TCalibrate calibration;
    // The form works on the objects passed here, so they are declared above it and destroyed after
    // it.
    TMeasureSetupForm measureSetup{interaction.Measure, interaction, cross, calibration};
    TDistanceMethodFm distance;
    TGeometricSet set;
    TShapeFm shape{&set};
    // The keys are the names by which the switch asks for a window, so they must match its caption
    // rows exactly.
    FakeHost host{{{"TMainForm", &main},
                   {"TUISetupForm", &setup},
                   {"TMeasureSetupForm", &measureSetup},
                   {"TDistanceMethodFm", &distance},
                   {"TShapeFm", &shape}}};
    const std::vector<QWidget*> windows{&main, &setup, &measureSetup, &distance, &shape};
};

// The windows of other folders label themselves there; here they are absent.
std::vector<std::string> MissesOutside(const std::vector<std::string>& misses) {
    // A search with rfind that may start only at position 0 is a test for a prefix. "TMainForm:
    // G_Digit.Caption" stays in the list, while a miss that begins with "TPlaneCabForm:" is
    // dropped.
    std::vector<std::string> inside;
    for (const std::string& miss : misses)
        if (miss.rfind("TAcquisitionDeviceForm:", 0) != 0 && miss.rfind("TPlaneCabForm:", 0) != 0)
            inside.push_back(miss);
    return inside;
}

TEST_F(LanguageSwitchTest, EveryRowFindsItsControlAndASecondSwitchChangesNothing) {
    // Language 1 is reached once from 0 and once from 2. It also comes last, because the three
    // literal checks after the loop read Traditional Chinese.
    for (int language : {0, 1, 2, 1}) {
        EXPECT_EQ(MissesOutside(ChangeLanguage(host, language)), std::vector<std::string>{}) << language;
        // The state after the first switch, one entry for each window. The repeated switch must
        // reproduce it, which would fail if captions were built by adding to the text already
        // there.
        std::vector<std::vector<QString>> once;
        for (QWidget* window : windows)
            once.push_back(TextsOf(window));
        ChangeLanguage(host, language);
        // Walks the snapshots in step with the window list; both loops use the same order.
        std::size_t k = 0;
        for (QWidget* window : windows)
            EXPECT_EQ(TextsOf(window), once[k++]) << language;
    }
    EXPECT_EQ(main.findChild<QAction*>("T_MachineOrigin")->text(), QString::fromUtf8("機械原點"));
    EXPECT_EQ(main.findChild<QWidget*>("Btn_Reset")->toolTip(),
              QString::fromUtf8("將目前相對座標還原為絕對座標"));
    // The spaces around the word belong to the caption and are compared too.
    EXPECT_EQ(shape.PageControl1->tabToolTip(1), QString::fromUtf8(" 位置度 "));
}

TEST_F(LanguageSwitchTest, AMissingControlIsReportedByName) {
    // Deleting a child takes it out of its parent, so the switch can no longer find it by name.
    // The fixture builds a new main window for each test, so nothing has to be put back.
    delete main.findChild<QAction*>("G_Digit");
    delete main.findChild<QWidget*>("Btn_Lock");
    const std::vector<std::string> misses = MissesOutside(ChangeLanguage(host, 0));
    // A miss reads window, control and property. The vector comparison also fixes the order, here
    // the caption row before the hint row, and shows that a missing control does not stop the rows
    // after it.
    EXPECT_EQ(misses, (std::vector<std::string>{"TMainForm: G_Digit.Caption", "TMainForm: Btn_Lock.Hint"}));
    // An absent window counts every row it would have taken.
    FakeHost alone{{}};
    // The result is not passed through MissesOutside, so rows for the two windows filtered out
    // elsewhere count as well. The number has to be adjusted when caption rows are added or
    // removed.
    EXPECT_EQ(ChangeLanguage(alone, 2).size(), 569u); // with the language items
}

TEST_F(LanguageSwitchTest, TheTableSwitchesFirstAndTheRefreshStepsFollowInOrder) {
    ChangeLanguage(host, 2);
    // "spc in 2" can only be recorded if the table already held language 2, and the grid text has
    // to be the one of language 2 too. Together they show that the table changes before the host
    // is asked to refresh.
    EXPECT_EQ(host.Steps, (std::vector<std::string>{"spc in 2", "trees", "grid " + TextInLanguage(2, 1506)}));
    // The host started with a prompt in its status line, so the empty text shows that the switch
    // cleared it.
    EXPECT_EQ(host.Status, "");
    EXPECT_EQ(host.PanelA, QString::fromUtf8("θ"));
    ChangeLanguage(host, 1);
    EXPECT_EQ(host.PanelA, QString::fromUtf8("θ"));
    // The English switch gives back the main window's own caption.
    ChangeLanguage(host, 0);
    // Both Chinese switches replaced the caption by θ, so "A" here was written by the English
    // switch and is not left over from the start.
    EXPECT_EQ(host.PanelA, "A");
}

TEST_F(LanguageSwitchTest, AnUnknownLanguageChangesNoCaptionButRefreshesTheRest) {
    // Starts from a known language other than the fixture's usual 1, so falling back to either 0
    // or 1 would be noticed.
    ChangeLanguage(host, 2);
    const std::vector<QString> before = TextsOf(&main);
    // Forgets the steps of the first switch and plants a prompt, so that what is checked below
    // comes from the call with language 3.
    host.Steps.clear();
    host.Status = "a prompt";
    host.PanelA = "θ";
    // No misses are reported because no caption rows are applied for a language that does not
    // exist.
    EXPECT_TRUE(ChangeLanguage(host, 3).empty());
    EXPECT_EQ(TextsOf(&main), before);
    EXPECT_EQ(MessageTable().Language, 2);
    // There is no "spc" entry: the grid titles are skipped, while the trees and the object grid
    // are still refreshed, in the language kept from before.
    EXPECT_EQ(host.Steps, (std::vector<std::string>{"trees", "grid " + TextInLanguage(2, 1506)}));
    EXPECT_EQ(host.Status, "");
    // Shows that an unknown number is not treated as English, which would have written "A".
    EXPECT_EQ(host.PanelA, QString::fromUtf8("θ"));
}

TEST_F(LanguageSwitchTest, TheMenuItemsSwitchEvenToTheLanguageInUseAndStoreTheChoice) {
    QAction english, traditional, simplified;
    // Each action is tied to one language: english to 0, traditional to 1 and simplified to 2, as
    // the stored index shows after each trigger.
    ConnectLanguageMenu(host, &english, &traditional, &simplified);
    simplified.trigger();
    EXPECT_EQ(host.LanguageIndex, 2);
    EXPECT_EQ(main.findChild<QAction*>("File")->text(), QString::fromUtf8("档案"));
    // Language 2 is already in use here. The planted text can disappear only if choosing the same
    // language again runs the whole switch instead of returning early.
    main.findChild<QAction*>("File")->setText("stale");
    host.Steps.clear();
    simplified.trigger();
    // The three steps are the grid titles, the trees and the object grid, so the refresh is
    // repeated as well.
    EXPECT_EQ(host.Steps.size(), 3u);
    EXPECT_EQ(main.findChild<QAction*>("File")->text(), QString::fromUtf8("档案"));
    english.trigger();
    EXPECT_EQ(host.LanguageIndex, 0);
    EXPECT_EQ(main.findChild<QAction*>("File")->text(), "File[&F]");
    traditional.trigger();
    EXPECT_EQ(host.LanguageIndex, 1);
}

TEST_F(LanguageSwitchTest, TheCalibrationListShowsItsFirstFileWithoutRunningItsHandler) {
    for (int language : {0, 2}) {
        // Moves away from the first entry, so that the switch really has to change the index. This
        // move runs the handler itself, which is why the counter is cleared after it.
        main.cbCalibrateFile->setCurrentIndex(3);
        main.CalibrateFileChanges = 0;
        ChangeLanguage(host, language);
        EXPECT_EQ(main.cbCalibrateFile->currentIndex(), 0);
        // The index went from 3 to 0 without a count, so the change was made without its signal
        // reaching the handler.
        EXPECT_EQ(main.CalibrateFileChanges, 0);
    }
    // The last pass used language 2, hence the Simplified Chinese wording.
    EXPECT_EQ(main.cbCalibrateFile->currentText(), QString::fromUtf8("校正档 1"));
}

TEST_F(LanguageSwitchTest, TheHelpItemsNameTheRunningEdition) {
    // Saved and put back around the switch because the table outlives this test. Restoring it
    // before the checks is fine: the menu texts were already built from the changed caption.
    const std::string caption = MessageTable().Caption;
    MessageTable().Caption = "TAVRO Lite";
    ChangeLanguage(host, 0);
    MessageTable().Caption = caption;
    // The object names keep their fixed product name; the visible text is put together from the
    // table's caption.
    EXPECT_EQ(main.findChild<QAction*>("H_TAVRO25Help")->text(), "TAVRO Lite Help");
    EXPECT_EQ(main.findChild<QAction*>("H_AboutTAVRO25")->text(), "About TAVRO Lite");
}

TEST_F(LanguageSwitchTest, TheSetUpWindowKeepsItsTicksRowAndLanguageItems) {
    QListWidget* list = setup.List("clDDMGeo");
    QListWidget* languages = setup.List("clDDMLang");
    // Read before the first switch and expected unchanged in all three languages, unlike the items
    // of the other list, whose texts are translated.
    const QString languageItem = languages->item(2)->text();
    // One item is cleared and another ticked, so a switch that reset the list to a uniform state
    // would fail at least one of the two checks.
    list->item(3)->setCheckState(Qt::Unchecked);
    list->item(5)->setCheckState(Qt::Checked);
    list->setCurrentRow(7);
    for (int language : {1, 0, 2}) {
        ChangeLanguage(host, language);
        EXPECT_EQ(list->item(3)->checkState(), Qt::Unchecked);
        EXPECT_EQ(list->item(5)->checkState(), Qt::Checked);
        EXPECT_EQ(list->currentRow(), 7);
        EXPECT_EQ(languages->item(2)->text(), languageItem);
    }
    // After the last pass, in language 2, the item texts have changed, so the ticks and the row
    // above survived a real rewrite of the list.
    EXPECT_EQ(list->item(12)->text(), QString::fromUtf8("中心线"));
}

// The delay read-out is a caption row: a switch writes the medium speed whatever the bar shows.
TEST_F(LanguageSwitchTest, TheDelayReadsMediumWhateverTheBar) {
    // The bar alternates between 2 and 50 over the four switches, that is 2, 50, 2, 50. Neither
    // position reads as medium, so the medium text must come from the switch.
    const std::pair<int, const char*> switches[] = {{0, "Medium"}, {1, "中速"}, {2, "中速"}, {0, "Medium"}};
    int position = 2;
    for (const auto& [language, medium] : switches) {
        measureSetup.DelayBar->setValue(position);
        // Checks the starting point: moving the bar has just written another speed into the label.
        // Without this, the check after the switch could pass on a text that was there before.
        EXPECT_NE(measureSetup.DelayLabel->text(), QString::fromUtf8(medium));
        ChangeLanguage(host, language);
        EXPECT_EQ(measureSetup.DelayLabel->text(), QString::fromUtf8(medium)) << position;
        position = position == 2 ? 50 : 2;
    }
    EXPECT_EQ(measureSetup.windowTitle(), "Image Process Configuration");
    EXPECT_EQ(measureSetup.GroupBox13->title(), "Real Time Plot Resolution");
}

TEST_F(LanguageSwitchTest, InTraditionalChineseTheToleranceTitleFollowsTheMessageTable) {
    ChangeLanguage(host, 1);
    EXPECT_EQ(shape.windowTitle(), QString::fromUtf8("公差"));
    // Changes two entries of the loaded table and applies the captions to this one window again,
    // with no language switch in between. The new wording can then only have been read from the
    // table.
    MessageTable().SetText(582, "公差設定");
    MessageTable().SetText(2077, " 平行 ");
    ApplyCaptions(&shape, "TShapeFm", 1);
    EXPECT_EQ(shape.windowTitle(), QString::fromUtf8("公差設定"));
    EXPECT_EQ(shape.Label10->text(), QString::fromUtf8(" 平行 "));
    // English and Simplified Chinese keep their literals there.
    ChangeLanguage(host, 2);
    EXPECT_EQ(shape.Label10->text(), QString::fromUtf8("平行度"));
}

// Each window as the operator sees it in each language; every caption fits its control.
TEST_F(LanguageSwitchTest, EveryCaptionFitsItsControlInEveryLanguage) {
    const std::pair<QWidget*, const char*> shown[] = {
        {&setup, "uisetup"}, {&measureSetup, "imageprocess"}, {&distance, "distance"}, {&shape, "tolerance"}};
    shape.PageControl1->setCurrentIndex(1); // the position page: most of the window's labels
    for (int language : {0, 1, 2}) {
        ChangeLanguage(host, language);
        for (const auto& [window, name] : shown) {
            // Gives the window its final font and style before the captions are measured; an
            // unpolished widget could report other text widths.
            window->ensurePolished();
            EXPECT_EQ(CaptionsThatDoNotFit(window), std::vector<std::string>{}) << name << " in " << language;
            // Writes one picture for each window and language, such as captions_tolerance_2.png,
            // for looking at. The result of saving is not checked.
            WindowShot(window).save(QString("captions_%1_%2.png").arg(name).arg(language));
        }
    }
    // The check itself names a title or caption wider than its hand-placed control.
    QWidget probe;
    // The title is far wider than the 80 pixels of the box, while "Fits" has 70 pixels to itself.
    // Exactly one entry must come back, so the check is shown both to report and to stay quiet.
    auto* box = new QGroupBox("A title far too long for its box", &probe);
    box->setObjectName("box");
    box->setGeometry(0, 0, 80, 40);
    auto* label = new QLabel("Fits", box);
    label->setGeometry(4, 16, 70, 16);
    EXPECT_EQ(CaptionsThatDoNotFit(&probe),
              std::vector<std::string>{"box: A title far too long for its box"});
}

// Qt's own dialogs and buttons speak the language chosen: the message boxes' buttons and the file
// dialog's labels from Qt's translations, English again after the switch back.
TEST_F(LanguageSwitchTest, QtsOwnDialogsAndButtonsFollowTheLanguage) {
    struct Case {
        int language;
        const char *ok, *yes, *no, *cancel;
    };
    // English comes last, so its row also proves that the Chinese translations are taken out
    // again.
    const Case cases[] = {
        {1, "確定", "是", "否", "取消"},
        {2, "确定", "是", "否", "取消"},
        {0, "OK", "&Yes", "&No", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ChangeLanguage(host, c.language);
        // Built after the switch, so its standard buttons take their texts in the language just
        // chosen.
        QMessageBox box(QMessageBox::NoIcon, "TAVRO", "?",
                        QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        const std::pair<QMessageBox::StandardButton, const char*> buttons[] = {
            {QMessageBox::Ok, c.ok},
            {QMessageBox::Yes, c.yes},
            {QMessageBox::No, c.no},
            {QMessageBox::Cancel, c.cancel}};
        for (const auto& [button, text] : buttons)
            EXPECT_TRUE(box.button(button)->text().startsWith(QString::fromUtf8(text)))
                << box.button(button)->text().toStdString();
        QFileDialog files;
        // The label looked up next exists in Qt's own widget dialog; a native one would not offer
        // it.
        files.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = files.findChild<QLabel*>("lookInLabel");
        ASSERT_NE(lookIn, nullptr);
        // Both sides are truth values: the label must be the English one exactly when language 0
        // is chosen. The Chinese wording itself is not fixed here.
        EXPECT_EQ(lookIn->text() == "Look in:", c.language == 0) << lookIn->text().toStdString();
    }
}

} // namespace
