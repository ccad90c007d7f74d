// The measuring tool, element, view, unit and edit commands, driven through their buttons and
// menu items on a window made as the entry makes it.

#include "mainform.h"

#include "acquisitiondeviceform.h"
#include "aboutbox.h"
#include "appwindows.h"
#include "centredcurve.h"
#include "element.h"
#include "inifile.h"
#include "kdmessage.h"
#include "manualinput.h"
#include "opener.h"
#include "point2d.h"
#include "services.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary home folder and its own window, so settings written by one test
// do not reach the next. The folder is a member, so it already exists when SetUp points TAVRO_HOME
// at it.
class CommandWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null. The value is copied at once because the setenv call that follows may invalidate
        // the returned pointer.
        if (const char* home = std::getenv("TAVRO_HOME")) savedHome_ = home;
        ::setenv("TAVRO_HOME", dir_.path().toUtf8().constData(), 1);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. The settings are therefore complete on disk before the window is built.
        std::ofstream(fs::path(dir_.path().toStdString()) / "TAVROPAR.ini") << "[KERNEL]\nPedalType=-1\n";
        form = std::make_unique<TMainForm>();
        form->FormCreate();
    }
    void TearDown() override {
        // The window goes first, while TAVRO_HOME still names the temporary folder. Without this
        // reset, member order would destroy dir_ and its files before the window.
        form.reset();
        ::setenv("TAVRO_HOME", savedHome_.c_str(), 1);
    }
    // The name must belong to a QToolButton somewhere below the window. The expectation records a
    // wrong name without stopping, and the callers use the returned pointer directly.
    QToolButton* Button(const char* name) const {
        auto* button = form->findChild<QToolButton*>(name);
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    // Looks up by object name, with the same precondition as Button: the caller dereferences the
    // result without a check of its own.
    QAction* Item(const char* name) const {
        auto* item = form->findChild<QAction*>(name);
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    // The measuring buttons that are down and the measuring items that are checked.
    std::set<std::string> Down() const {
        // Only names from kMeasuringButtons are asked, so a checkable button outside that list
        // never shows up here. Returning a set lets a test compare the whole group at once, which
        // also catches a button that stayed down by mistake.
        std::set<std::string> down;
        for (const char* name : kMeasuringButtons)
            if (Button(name)->isChecked()) down.insert(name);
        return down;
    }
    // The lock's item is not in kMeasuringItems, so tests look at P_LockRegressionObject
    // separately.
    std::set<std::string> Checked() const {
        std::set<std::string> checked;
        for (const char* name : kMeasuringItems)
            if (Item(name)->isChecked()) checked.insert(name);
        return checked;
    }
    std::string Status() const { return form->StatusBar1->currentMessage().toStdString(); }
    // Elements are expected in the order given, as tests address them by index from 0. ASSERT_TRUE
    // leaves only this helper: after a refused point the remaining ones are skipped, but the
    // calling test goes on.
    void AddPoints(std::initializer_list<std::pair<double, double>> points) {
        for (const auto& [x, y] : points)
            ASSERT_TRUE(form->GeometricSet.AddManualPoint(x, y, 0));
    }

    // Btn_Lock and Btn_Depth are listed too, so an exact comparison with Down() also requires
    // these two to be up. A new measuring button has to be added here, or the tests will not
    // notice it staying down.
    static constexpr const char* kMeasuringButtons[] = {
        "Btn_ObjectOfPointMeasuring", "Btn_PointInRectangle", "Btn_ToolOfPointMeasuring",
        "Btn_ObjectOfLineMeasuring", "Btn_LineInRectangle", "Btn_ToolOfLineMeasuring",
        "Btn_ObjectOfCircleMeasuring", "Btn_CircleInRectangle", "Btn_ToolOfCircleMeasuring",
        "Btn_ObjectOfEllipseMeasuring", "Btn_EllipseInRectangle", "Btn_ToolOfEllipseMeasuring",
        "Btn_ObjectOfCentroidMeasuring", "Btn_ArcInRectangle", "Btn_ToolOfArcMeasuring", "Btn_Depth", "Btn_Lock",
        "Btn_ToolOfpointGroupMeasuring", "Btn_EdgePointMeasuring", "Btn_ToolOfPointAutoMeasuring",
        "Btn_ToolOfLineAutoMeasuring", "Btn_ToolOfCircleAutoMeasuring", "Btn_ToolOfArcAutoMeasuring",
        "Btn_ToolOfEllipseAutoMeasuring", "Btn_ObjectOfPointMeasuring2", "Btn_Point", "Btn_Line", "Btn_Circle",
        "Btn_Arc", "Btn_Ellipse", "Btn_BSpline", "Btn_RegressionLine", "Btn_PointGroup", "Btn_LineMidPoint",
        "Btn_PointLineDistance", "Btn_PointCircleTangentLines", "Btn_TwoLineCrossPoint", "Btn_CentralLine",
        "Btn_Width", "Btn_CenterToLineDistance", "Btn_CircleAndLineIntersection", "Btn_CirclesIntersection",
        "Btn_CenterToCenterDistance", "Btn_TwoCircleTangentLine", "Btn_InputCoordinates", "Btn_CMMPointPoint"};
    // Holds the menu side of the same commands. It is shorter than the button list because some
    // buttons, such as Btn_Depth and Btn_Lock, have no entry here.
    static constexpr const char* kMeasuringItems[] = {
        "P_ObjectPointMeasuring", "P_ObjectLineMeasuring", "P_ObjectCircleMeasuring", "P_ObjectEllipseMeasuring",
        "P_ObjectCentroidMeasuring", "P_RectangularSelectPointMeasuring", "P_RectangularSelectLineMeasuring",
        "P_RectangularSelectCircleMeasuring", "P_RectangularSelectEllipseMeasuring",
        "P_RectangularSelectArcMeasuring", "P_ToolOfPointMeasuring", "P_ToolOfLineMeasuring",
        "P_ToolOfCircleMeasuring", "P_ToolOfEllipseMeasuring", "P_ToolOfArcMeasuring",
        "P_ToolOfPointCloudMeasuring", "P_ToolOfeEdgePointMeasuring", "P_ToolOfPointAutoMeasuring",
        "P_ToolOfLineAutoMeasuring", "P_ToolOfCircleAutoMeasuring", "P_ToolOfEllipseAutoMeasuring",
        "P_ToolOfArcAutoMeasuring", "G_Point", "G_Line", "G_Circle", "G_Ellipse", "G_PointGroup",
        "G_LineMidPoint", "G_PointLineDistance", "G_PointCircleTangentLines", "G_TwoLineCrossPoint",
        "G_CentralLine", "G_Width", "G_CenterToLineDistance", "G_CircleAndLineIntersection",
        "G_CirclesIntersection", "G_CenterToCenterDistance", "G_TwoCircleTangentLine", "G_BSpline", "G_Arc",
        "G_RegressionLine", "G_InputCoordinates"};

    // Declared ahead of dir_, so it would outlive the folder if left to the destructor; TearDown
    // resets it explicitly.
    std::unique_ptr<TMainForm> form;

private:
    QTemporaryDir dir_;
    std::string savedHome_;
};

// A window behind its global pointer for one test.
template <class T> class Installed {
public:
    // saved_ reads the old pointer in the initialiser list, before the body overwrites the global.
    // The window is not owned: declare it before its Installed object, so that the global is
    // restored before the window is destroyed.
    Installed(T*& global, T* window) : global_(global), saved_(global) { global = window; }
    ~Installed() { global_ = saved_; }
    // A copy would put the old pointer back as soon as it was destroyed, while the original still
    // relies on the installed window.
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    T*& global_;
    T* saved_;
};

// What a tool command does to a lock that is on. Left keeps it on with its controls disabled,
// Offered switches it off with the controls enabled, and Cleared switches it off with the controls
// disabled.
enum class Lock { Left, Offered, Cleared };

struct ToolCase {
    const char* button;
    const char* item;
    // Number of the text in MessageTable() that the status bar must show after the command.
    int prompt;
    int code;
    Lock lock;
    // Amount by which the command raises ElementCounter, 0 or 1.
    int counted;
};

// Rows run in ascending tool code, with gaps. As an example, Btn_ToolOfLineAutoMeasuring must set
// code 20, show message 2523, switch the lock off with both controls disabled, and raise the
// element counter by 1. The automatic point tool is the one automatic tool that leaves the counter
// alone.
const ToolCase kToolCases[] = {
    {"Btn_PointInRectangle", "P_RectangularSelectPointMeasuring", 2518, 1, Lock::Left, 0},
    {"Btn_LineInRectangle", "P_RectangularSelectLineMeasuring", 2519, 2, Lock::Offered, 0},
    {"Btn_ArcInRectangle", "P_RectangularSelectArcMeasuring", 2521, 3, Lock::Left, 0},
    {"Btn_CircleInRectangle", "P_RectangularSelectCircleMeasuring", 2520, 5, Lock::Offered, 0},
    {"Btn_EllipseInRectangle", "P_RectangularSelectEllipseMeasuring", 2559, 6, Lock::Offered, 0},
    {"Btn_ObjectOfPointMeasuring", "P_ObjectPointMeasuring", 2529, 7, Lock::Left, 0},
    {"Btn_ObjectOfLineMeasuring", "P_ObjectLineMeasuring", 2530, 8, Lock::Offered, 0},
    {"Btn_ObjectOfCircleMeasuring", "P_ObjectCircleMeasuring", 2531, 9, Lock::Offered, 0},
    {"Btn_ObjectOfEllipseMeasuring", "P_ObjectEllipseMeasuring", 2558, 10, Lock::Offered, 0},
    {"Btn_ObjectOfCentroidMeasuring", "P_ObjectCentroidMeasuring", 2532, 11, Lock::Left, 0},
    {"Btn_ToolOfPointAutoMeasuring", "P_ToolOfPointAutoMeasuring", 2522, 19, Lock::Cleared, 0},
    {"Btn_ToolOfLineAutoMeasuring", "P_ToolOfLineAutoMeasuring", 2523, 20, Lock::Cleared, 1},
    {"Btn_ToolOfCircleAutoMeasuring", "P_ToolOfCircleAutoMeasuring", 2524, 21, Lock::Cleared, 1},
    {"Btn_ToolOfEllipseAutoMeasuring", "P_ToolOfEllipseAutoMeasuring", 2560, 23, Lock::Cleared, 1},
    {"Btn_ToolOfArcAutoMeasuring", "P_ToolOfArcAutoMeasuring", 2525, 24, Lock::Cleared, 1},
    {"Btn_ToolOfPointMeasuring", "P_ToolOfPointMeasuring", 2526, 25, Lock::Left, 0},
    {"Btn_ToolOfLineMeasuring", "P_ToolOfLineMeasuring", 2527, 26, Lock::Left, 0},
    {"Btn_ToolOfCircleMeasuring", "P_ToolOfCircleMeasuring", 2528, 27, Lock::Left, 0},
    {"Btn_ToolOfArcMeasuring", "P_ToolOfArcMeasuring", 2595, 28, Lock::Left, 0},
    {"Btn_ToolOfEllipseMeasuring", "P_ToolOfEllipseMeasuring", 2594, 29, Lock::Left, 0},
    {"Btn_ToolOfpointGroupMeasuring", "P_ToolOfPointCloudMeasuring", 2596, 30, Lock::Left, 0},
    {"Btn_EdgePointMeasuring", "P_ToolOfeEdgePointMeasuring", 2597, 31, Lock::Left, 0},
};

// All 22 rows run twice on one window, so each pass starts from what the previous one left. The
// steps before the command therefore rebuild the starting state every time.
TEST_F(CommandWindow, EveryToolCommandThroughItsButtonAndItsItem) {
    for (const ToolCase& tool : kToolCases) {
        for (const bool byItem : {false, true}) {
            SCOPED_TRACE(std::string(tool.button) + (byItem ? " by its item" : " by its button"));
            // A construction under way, the lock on, a stage point and a finger on UpDown1.
            Button("Btn_Circle")->click();
            // The handler is called directly because click() does nothing on a disabled button,
            // and the circle construction has just disabled Btn_Lock.
            form->Btn_LockClick();
            form->MeasureUI.StagePoints.assign(1, TImgPoint{});
            // Read after Btn_Circle, which raises the counter by one itself. Taken earlier, the
            // difference would be one too high.
            const int counter = form->MeasureUI.ElementCounter;
            if (byItem)
                Item(tool.item)->trigger();
            else
                Button(tool.button)->click();

            std::set<std::string> down{tool.button};
            // Code 7 has a second button for the same tool, and the two must go down together.
            if (tool.code == 7) down.insert("Btn_ObjectOfPointMeasuring2");
            // Btn_Lock is among the names compared, so in a Left row its button must be up
            // although LockOn is still true and the lock's item is checked.
            EXPECT_EQ(Down(), down);
            EXPECT_EQ(Checked(), std::set<std::string>{tool.item});
            EXPECT_EQ(form->MeasureUI.Measure.ToolCode, tool.code);
            // The circle construction had put the window in stage point mode. An image tool must
            // reverse both flags and drop the construction mode, or input would still go to the
            // construction.
            EXPECT_TRUE(form->MeasureUI.ImageToolMode);
            EXPECT_FALSE(form->MeasureUI.StagePointMode);
            EXPECT_EQ(form->MeasureUI.StageMeasureMode, TMeasureUI::ModeNone);
            EXPECT_EQ(Status(), MessageTable().Text(tool.prompt));
            EXPECT_EQ(form->MeasureUI.ElementCounter, counter + tool.counted);
            // Only Offered rows enable the controls. Left and Cleared rows both disable them and
            // differ in whether the lock itself is still on.
            const bool offered = tool.lock == Lock::Offered;
            EXPECT_EQ(form->Btn_Lock->isEnabled(), offered);
            EXPECT_EQ(form->P_LockRegressionObject->isEnabled(), offered);
            const bool stillOn = tool.lock == Lock::Left;
            EXPECT_EQ(form->MeasureUI.Measure.LockOn, stillOn);
            EXPECT_EQ(form->P_LockRegressionObject->isChecked(), stillOn);
            EXPECT_EQ(form->MeasureUI.StagePoints.size(), 1u);
            // The element command's preset stays.
            EXPECT_EQ(form->NumOfPoint->text(), "3");
            form->Btn_LockClick(); // off again for the next row
            // The click may leave the lock either way, depending on how the row ended. Writing the
            // flag makes the next pass start with the lock off, so that its own click switches it
            // on.
            form->MeasureUI.Measure.LockOn = false;
        }
    }
}

// One row describes the state a construction command must leave, whether started from its button
// or its item.
struct ElementCase {
    const char* button;
    const char* item;
    // Expected both in GeometricSet.MeasureMode and in MeasureUI.StageMeasureMode, which have to
    // agree.
    int mode;
    int prompt;
    const char* preset; // NumOfPoint afterwards (the edit holds 5 before)
    // Text of ObjectStepPnl straight after the command, before anything is picked, so the left
    // number of each pair is 0 in every row.
    const char* pickPrompt;
    // True where the command empties StagePoints; the other rows must keep the point placed
    // beforehand.
    bool clears;
    int counted;
};

const ElementCase kElementCases[] = {
    {"Btn_Point", "G_Point", 0, 2501, "5", "0/1:0/1", true, 0},
    {"Btn_Line", "G_Line", 1, 2502, "5", "0/2:0/1", true, 1},
    {"Btn_Circle", "G_Circle", 2, 2503, "3", "0/3:0/1", true, 1},
    {"Btn_Ellipse", "G_Ellipse", 4, 2557, "5", "0/5:0/1", true, 1},
    {"Btn_LineMidPoint", "G_LineMidPoint", 5, 2504, "5", "0/2:0/1", false, 0},
    {"Btn_CenterToCenterDistance", "G_CenterToCenterDistance", 6, 2508, "3", "0/6:0/2", false, 0},
    {"Btn_TwoLineCrossPoint", "G_TwoLineCrossPoint", 7, 2505, "5", "0/4:0/2", false, 0},
    {"Btn_PointLineDistance", "G_PointLineDistance", 8, 2506, "5", "0/3:0/2", false, 0},
    {"Btn_CenterToLineDistance", "G_CenterToLineDistance", 9, 2509, "3", "0/5:0/2", false, 0},
    {"Btn_CircleAndLineIntersection", "G_CircleAndLineIntersection", 10, 2510, "3", "0/5:0/2", false, 0},
    {"Btn_CirclesIntersection", "G_CirclesIntersection", 11, 2511, "3", "0/6:0/2", false, 0},
    {"Btn_CentralLine", "G_CentralLine", 12, 2507, "5", "0/4:0/2", false, 0},
    {"Btn_PointCircleTangentLines", "G_PointCircleTangentLines", 13, 2512, "3", "0/4:0/2", false, 0},
    {"Btn_RegressionLine", "G_RegressionLine", 14, 2513, "5", "0/5:0/1", false, 0},
    {"Btn_Arc", "G_Arc", 15, 2515, "3", "0/3:0/1", false, 0},
    {"Btn_BSpline", "G_BSpline", 16, 2514, "3", "0/3:0/1", false, 0},
    {"Btn_PointGroup", "G_PointGroup", 17, 2516, "5", "0/5:0/1", false, 0},
    {"Btn_Width", "G_Width", 18, 2543, "5", "0/4:0/2", false, 0},
    {"Btn_TwoCircleTangentLine", "G_TwoCircleTangentLine", 19, 2544, "3", "0/6:0/2", false, 0},
};

TEST_F(CommandWindow, EveryElementCommandThroughItsButtonAndItsItem) {
    int smoothDialogs = 0;
    // Answers the smoothing dialog without waiting for a user. It refuses each time, so the
    // B-spline row also proves that a cancelled dialog still leaves the construction chosen.
    form->SmoothDialogShow = [&](TBSSmoothFm& dialog, int) {
        ++smoothDialogs;
        dialog.Refuse();
    };
    for (const ElementCase& element : kElementCases) {
        for (const bool byItem : {false, true}) {
            SCOPED_TRACE(std::string(element.button) + (byItem ? " by its item" : " by its button"));
            // An image tool with the lock offered, the edit at 3 + 2, one stage point.
            Button("Btn_LineInRectangle")->click();
            // Puts the count back to its preset of 3 with the arrows at 0. Without it, a 5 left by
            // the previous pass would become 7 in the next step.
            Button("Btn_Circle")->click();
            form->UpDown1->stepBy(2);
            // The rows whose preset is "5" expect the count to be untouched, which means nothing
            // unless it really is 5 here.
            ASSERT_EQ(form->NumOfPoint->text(), "5");
            // Makes the image tool current again with the lock controls enabled, so the checks
            // below show that the construction command leaves the tool and disables them.
            Button("Btn_LineInRectangle")->click();
            form->MeasureUI.StagePoints.assign(1, TImgPoint{});
            const int counter = form->MeasureUI.ElementCounter;
            if (byItem)
                Item(element.item)->trigger();
            else
                Button(element.button)->click();

            EXPECT_EQ(Down(), std::set<std::string>{element.button});
            EXPECT_EQ(Checked(), std::set<std::string>{element.item});
            EXPECT_FALSE(form->Btn_Lock->isEnabled());
            EXPECT_FALSE(form->P_LockRegressionObject->isEnabled());
            EXPECT_EQ(form->GeometricSet.MeasureMode, element.mode);
            EXPECT_EQ(form->MeasureUI.StageMeasureMode, element.mode);
            EXPECT_TRUE(form->MeasureUI.StagePointMode);
            EXPECT_FALSE(form->MeasureUI.ImageToolMode);
            EXPECT_EQ(Status(), MessageTable().Text(element.prompt));
            EXPECT_EQ(form->ObjectStepPnl->text().toStdString(), element.pickPrompt);
            EXPECT_EQ(form->NumOfPoint->text().toStdString(), element.preset);
            // PointsNeeded is a separate global; the number shown in the edit and the number in
            // use must not drift apart.
            EXPECT_EQ(PointsNeeded, std::atoi(element.preset));
            // A row that sets the preset 3 must also return the arrows to 0, because they count
            // from the preset. In the "5" rows the arrows keep their offset of 2.
            if (std::string(element.preset) != "5") {
                EXPECT_EQ(form->UpDown1->value(), 0);
            }
            EXPECT_EQ(form->MeasureUI.StagePoints.empty(), element.clears);
            EXPECT_EQ(form->MeasureUI.ElementCounter, counter + element.counted);
        }
    }
    // The table holds one B-spline row and each row runs twice; a dialog from any other
    // construction would raise the count.
    EXPECT_EQ(smoothDialogs, 2); // the B-spline's button and item
}

TEST_F(CommandWindow, LockDepthBlackWhitePlotAndTheCountArrows) {
    // The lock on under an interactive tool stays on, checked and disabled; line-in-rectangle
    // switches it off and offers it again.
    Button("Btn_CircleInRectangle")->click();
    // A real click works here because the circle-in-rectangle tool leaves the lock enabled. Unlike
    // a direct call of the handler, it also goes through the button's own checked state.
    form->Btn_Lock->click();
    EXPECT_TRUE(form->MeasureUI.Measure.LockOn);
    EXPECT_TRUE(form->Btn_Lock->isChecked());
    EXPECT_TRUE(form->MeasureUI.Measure.LockCollecting);
    Button("Btn_ToolOfCircleMeasuring")->click();
    EXPECT_TRUE(form->MeasureUI.Measure.LockOn);
    EXPECT_TRUE(form->P_LockRegressionObject->isChecked());
    EXPECT_FALSE(form->P_LockRegressionObject->isEnabled());
    Item("P_RectangularSelectLineMeasuring")->trigger();
    EXPECT_FALSE(form->MeasureUI.Measure.LockOn);
    EXPECT_FALSE(form->P_LockRegressionObject->isChecked());
    EXPECT_TRUE(form->P_LockRegressionObject->isEnabled());
    // Switching the lock on from the menu must also press Btn_Lock, just as the button checked the
    // item earlier.
    form->P_LockRegressionObject->trigger();
    EXPECT_TRUE(form->MeasureUI.Measure.LockOn);
    EXPECT_TRUE(form->Btn_Lock->isChecked());
    // An automatic tool switches it off and leaves both controls disabled.
    Button("Btn_ToolOfArcAutoMeasuring")->click();
    EXPECT_FALSE(form->MeasureUI.Measure.LockOn);
    EXPECT_FALSE(form->Btn_Lock->isEnabled());
    EXPECT_FALSE(form->P_LockRegressionObject->isEnabled());

    // Depth: every measuring button up, the tool kept.
    form->Btn_DepthClick();
    EXPECT_EQ(Down(), std::set<std::string>{});
    // 24 is the code of the automatic arc tool chosen just before. Depth lifts its button but does
    // not replace the tool.
    EXPECT_EQ(form->MeasureUI.Measure.ToolCode, 24);
    EXPECT_EQ(Status(), MessageTable().Text(2561));

    // Two rounds switch each option there and back. InvertBinary starts off and reads true, then
    // false; PlotRealObject starts on and reads false, then true.
    for (int round = 0; round < 2; ++round) {
        form->P_BlackWhiteExchange->trigger();
        EXPECT_EQ(form->MeasureUI.InvertBinary, round == 0);
        EXPECT_EQ(form->P_BlackWhiteExchange->isChecked(), round == 0);
        EXPECT_EQ(form->MeasureUI.StageMeasureMode, TMeasureUI::ModeNone);
        form->P_PlotRealObject->trigger();
        EXPECT_EQ(form->MeasureUI.PlotRealObject, round == 1);
        EXPECT_EQ(form->P_PlotRealObject->isChecked(), round == 1);
    }

    // The arrows step from the preset and never below it.
    Button("Btn_Circle")->click();
    // From the preset 3, one step up gives 4 and one down gives 3. The second step down is
    // refused, so the text and PointsNeeded both stay at 3.
    const std::pair<int, const char*> steps[] = {{1, "4"}, {-1, "3"}, {-1, "3"}};
    for (const auto& [step, shown] : steps) {
        form->UpDown1->stepBy(step);
        EXPECT_EQ(form->NumOfPoint->text(), shown);
        EXPECT_EQ(PointsNeeded, std::atoi(shown));
    }
    // The user cannot type a count, which leaves the arrows and the commands' presets as the ways
    // to change it.
    EXPECT_TRUE(form->NumOfPoint->isReadOnly());
}

TEST_F(CommandWindow, UnitsDigitsAndReadoutLayout) {
    AddPoints({{10.0, 20.0}, {-3.5, 7.25}});
    ASSERT_TRUE(form->GeometricSet.AddManualCircle(1.0, 2.0, 0, 4.0));
    // Reads the elements afresh on each call and returns five numbers: x and y of both points,
    // then the circle's radius. The indices depend on the points having been added before the
    // circle.
    const auto values = [&] {
        std::vector<double> all;
        for (int i = 0; i < 2; ++i) {
            auto* point = dynamic_cast<TPoint2D*>(form->GeometricSet.ElementAt(i));
            all.insert(all.end(), {point->GetX(), point->GetY()});
        }
        all.push_back(dynamic_cast<TCentredCurve*>(form->GeometricSet.ElementAt(2))->GetRadius());
        return all;
    };
    const std::vector<double> first = values();
    // The expected values below assume a start in millimetres, so another starting unit ends the
    // test here.
    ASSERT_FALSE(form->ShowsInches());

    form->Btn_mm->click();
    // Compared exactly, without a tolerance: choosing the unit already in use must not recompute
    // anything.
    EXPECT_EQ(values(), first);
    EXPECT_FALSE(form->GeometricSet.InchUnits);

    form->Btn_inch->click();
    EXPECT_TRUE(form->GeometricSet.InchUnits);
    EXPECT_TRUE(form->ShowsInches());
    EXPECT_NEAR(values()[0], 10.0 / 25.4, 1e-9);
    form->Btn_inch->click(); // already in inches: nothing
    // 10 mm is about 0.3937 inch. A second conversion would divide by 25.4 again and give about
    // 0.0155.
    EXPECT_NEAR(values()[0], 10.0 / 25.4, 1e-9);
    form->Btn_mm->click();
    EXPECT_FALSE(form->ShowsInches());

    // MM2Inch toggles, so the first round ends in inches and the second back in millimetres.
    // Btn_inch has to follow, although it was not the button clicked.
    for (int round = 0; round < 2; ++round) {
        form->MM2Inch->click();
        EXPECT_EQ(form->ShowsInches(), round == 0);
        EXPECT_EQ(form->Btn_inch->isChecked(), round == 0);
    }
    // The values have been to inches and back twice by now, so rounding is allowed for.
    const std::vector<double> back = values();
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR(back[i], first[i], 1e-9) << i;

    // The digits dialog: OK takes both lists and rebuilds the format; Cancel keeps them.
    form->DigitDialogShow = [](TMethodSetUpFm& dialog, int) {
        dialog.cbmmNoDRO->setCurrentIndex(1);
        dialog.cbInNoDRO->setCurrentIndex(5);
        dialog.Confirm();
    };
    form->G_Digit->trigger();
    EXPECT_EQ(form->InimmDROdigit, 1);
    EXPECT_EQ(form->IniInDROdigit, 5);
    // The window is back in millimetres, so the format follows that list's choice of 1 and has one
    // decimal; the inch choice of 5 does not show in it.
    EXPECT_EQ(MessageTable().NumberFormat, "0.0");
    // Moves the list to another entry before refusing. Had the dialog been left unchanged, a
    // Cancel that wrongly stored the value would go unnoticed.
    form->DigitDialogShow = [](TMethodSetUpFm& dialog, int) {
        dialog.cbmmNoDRO->setCurrentIndex(4);
        dialog.Refuse();
    };
    form->G_Digit->trigger();
    EXPECT_EQ(form->InimmDROdigit, 1);

    // Readout layouts switch by what they show.
    form->Btn_RA->click();
    // The window is never shown in this test, so isVisible() would be false throughout.
    // isVisibleTo() tells whether the panel would appear once the window does.
    EXPECT_TRUE(form->Panel_R->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Panel_X->isVisibleTo(form.get()));
    EXPECT_EQ(form->Panel_R->pos(), QPoint(6, 5));
    form->Btn_XY->click();
    EXPECT_TRUE(form->Xdimension->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Adimension->isVisibleTo(form.get()));
}

// Both functions are static, so no window and no fixture are needed.
TEST(Magnification, LabelTextFromThePixelLength) {
    // The leading spaces are part of the expected text: 12.3 gets two, 0.0 gets four and 1234.5
    // none. A longer number widens the label and is not cut.
    const std::pair<double, const char*> byMagnification[] = {
        {12.3, "  12.3X"}, {0.0, "    0.0X"}, {1234.5, "1234.5X"}, {99999.0, "99999.0X"}};
    for (const auto& [m, text] : byMagnification)
        EXPECT_EQ(TMainForm::MagnificationCaption(m).toStdString(), text) << m;
    // A length of 0.01 gives 30.0. A length close to zero, such as 1e-8, or a negative one gives
    // 0.0 and not a huge or negative figure.
    const std::pair<double, const char*> byLength[] = {{0.01, "  30.0X"}, {1e-8, "    0.0X"}, {-1.0, "    0.0X"}};
    for (const auto& [length, text] : byLength)
        EXPECT_EQ(TMainForm::MagnificationCaption(TMainForm::Magnification(length)).toStdString(), text) << length;
}

TEST_F(CommandWindow, MagnificationLabelImagePanelAndMarks) {
    form->P_ShowMagnification->trigger();
    EXPECT_TRUE(form->ShowMagnification->isVisibleTo(form.get()));
    EXPECT_TRUE(form->ShowMagnification->text().endsWith("X"));
    // While the label is shown, the menu item carries message 2568 as its own text.
    EXPECT_EQ(form->P_ShowMagnification->text().toStdString(), MessageTable().Text(2568));
    form->P_ShowMagnification->trigger();
    EXPECT_FALSE(form->ShowMagnification->isVisibleTo(form.get()));

    // Without the camera window only the minimum holds; camera 2 on PAL grows to 778 x 586.
    form->show();
    form->ShowImageBox1->trigger();
    ASSERT_TRUE(form->Panel1->isVisible());
    form->Panel1->resize(100, 100);
    EXPECT_EQ(form->Panel1->size(), QSize(650, 490));
    TAcquisitionDeviceForm camera(form->CameraHost());
    // Declared after camera, so the global pointer is restored before the camera window it points
    // to is destroyed.
    const Installed<TAcquisitionDeviceForm> cameraWindow(AcquisitionDeviceForm, &camera);
    camera.rgSyncTypeCamera2->SetItemIndex(1);
    // 2000 x 2000 is cut to the maximum, 700 x 500 lies between the limits and is kept, and 10 x
    // 10 is raised to the minimum.
    const std::pair<QSize, QSize> sizes[] = {{{2000, 2000}, {778, 586}}, {{700, 500}, {700, 500}}, {{10, 10}, {650, 490}}};
    for (const auto& [asked, got] : sizes) {
        form->Panel1->resize(asked);
        EXPECT_EQ(form->Panel1->size(), got);
    }
    // With the other sync type the maximum is no larger than the minimum, so even a request for
    // 2000 x 2000 ends at 650 x 490. The limit is therefore taken from the current choice at each
    // resize.
    camera.rgSyncTypeCamera2->SetItemIndex(0);
    form->Panel1->resize(2000, 2000);
    EXPECT_EQ(form->Panel1->size(), QSize(650, 490));

    // ShowCrossMarks is a global that outlives the window. Each of the two buttons flips it once,
    // so it ends as it began and later tests are not affected.
    const bool marks = ShowCrossMarks;
    for (const char* control : {"Btn_ShowCrossMark", "SpeedButton47"}) {
        Button(control)->click();
        EXPECT_EQ(form->Btn_ShowCrossMark->isChecked(), ShowCrossMarks);
        EXPECT_EQ(form->G_ShowCrossMark->isChecked(), ShowCrossMarks);
    }
    EXPECT_EQ(ShowCrossMarks, marks);
}

TEST_F(CommandWindow, EditCommands) {
    // Catches the message boxes so that none waits for a user. An answer has to be given before
    // the command that asks is triggered.
    tavro::MessageBoxRecorder boxes;
    // An empty part: deletion only refreshes.
    form->E_DeletebyCall->trigger();
    EXPECT_TRUE(form->GeometricSet.Elements.empty());

    // A window selection of three deleted in one group, back with one undo.
    AddPoints({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    form->Btn_DeleteSelect->click();
    EXPECT_EQ(form->GeometricSet.DragAction, 5);
    // The indices have a gap at 2, so the selection is not one continuous run. Of four elements 4
    // - 3 = 1 stays, and a single undo must restore all three together.
    form->GeometricSet.Selection = {0, 1, 3};
    form->E_DeletebyCall->trigger();
    EXPECT_EQ(form->GeometricSet.Elements.size(), 1u);
    EXPECT_EQ(form->GeometricSet.DragAction, 0);
    EXPECT_FALSE(form->Btn_DeleteSelect->isChecked());
    form->E_Undo->trigger();
    EXPECT_EQ(form->GeometricSet.Elements.size(), 4u);

    // Ctrl+Z is the undo's alone.
    for (QAction* action : form->findChildren<QAction*>()) {
        if (action == form->E_Undo) continue;
        EXPECT_NE(action->shortcut(), QKeySequence("Ctrl+Z")) << action->objectName().toStdString();
    }
    // No selection is set this time, and the command takes away one element, 4 to 3. The
    // rResourceReturn item then undoes it just as E_Undo does.
    form->E_DeletebyCall->trigger();
    EXPECT_EQ(form->GeometricSet.Elements.size(), 3u);
    form->rResourceReturn->trigger();
    EXPECT_EQ(form->GeometricSet.Elements.size(), 4u);
    EXPECT_EQ(form->E_Undo->shortcut(), QKeySequence("Ctrl+Z"));

    // Deleting the last point: Yes with both lists empty changes nothing; No keeps the points.
    boxes.Answer(tavro::MsgResult::Yes);
    form->P_DataDelete->trigger();
    EXPECT_TRUE(form->MeasureUI.StagePoints.empty());
    form->MeasureUI.StagePoints.assign(2, TImgPoint{});
    // Both lists get two points because one confirmed deletion must shorten each of them by one,
    // from 2 to 1.
    form->MeasureUI.Measure.PickedPoints.assign(2, TImgPoint{});
    boxes.Answer(tavro::MsgResult::No);
    form->P_DataDelete->trigger();
    EXPECT_EQ(form->MeasureUI.StagePoints.size(), 2u);
    boxes.Answer(tavro::MsgResult::Yes);
    form->P_DataDelete->trigger();
    EXPECT_EQ(form->MeasureUI.StagePoints.size(), 1u);
    EXPECT_EQ(form->MeasureUI.Measure.PickedPoints.size(), 1u);
    // One box for each of the three triggers, so the question is asked even when there is nothing
    // to delete.
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(2614));
}

TEST_F(CommandWindow, TreeClickAndArrowKeysChooseTheElementAndKeepTheMode) {
    AddPoints({{1, 1}, {2, 2}, {3, 3}});
    auto* tree = static_cast<TTreeViewWidget*>(form->ObjectXTreeView);
    // The tree has to be rebuilt after the points are added, before TreeNodes and IndexOf are used
    // to find the first node.
    tree->Refresh();
    form->G_LineMidPoint->trigger();
    const std::int16_t mode = form->GeometricSet.MeasureMode;
    // The test proves that the mode survives a choice in the tree. With an idle mode at the start,
    // that check would pass without showing anything.
    ASSERT_NE(mode, form->GeometricSet.IdleMode);

    // A click on the first node makes its element current; the construction stays chosen.
    const QModelIndex first = tree->IndexOf(form->GeometricSet.TreeNodes[0]);
    ASSERT_TRUE(first.isValid());
    // setCurrentIndex() does not emit clicked(), so the signal is sent by hand to complete what a
    // mouse click does.
    tree->setCurrentIndex(first);
    emit tree->clicked(first);
    EXPECT_EQ(form->GeometricSet.Current, 0);
    EXPECT_EQ(form->GeometricSet.MeasureMode, mode);

    // Down moves the choice once, in the list's order; Up at the top stays there.
    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(tree, &event);
    };
    press(Qt::Key_Down);
    // There are three elements, so a key handled twice would show up as 2 here and not be hidden
    // by the end of the list.
    EXPECT_EQ(form->GeometricSet.Current, 1);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(form->GeometricSet.Current, 0);
}

TEST_F(CommandWindow, ManualInputSmoothingHelpAndWebSite) {
    // Manual input: a second click while the dialog runs only clears the flag.
    int shown = 0;
    // Runs inside the click on Btn_InputCoordinates, in place of the open dialog. Triggering the
    // menu item from here re-enters the command, and shown staying at 1 proves that no second
    // dialog was started.
    form->ManualInputShow = [&](TManualInput&) {
        ++shown;
        EXPECT_TRUE(form->bInputCoordinatesOpen);
        EXPECT_TRUE(form->Btn_InputCoordinates->isChecked());
        form->G_InputCoordinates->trigger();
        EXPECT_FALSE(form->bInputCoordinatesOpen);
    };
    Button("Btn_Circle")->click();
    // click() has no effect on a disabled button, so the button is enabled explicitly first.
    form->Btn_InputCoordinates->setEnabled(true);
    form->Btn_InputCoordinates->click();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form->bInputCoordinatesOpen);
    EXPECT_FALSE(form->Btn_InputCoordinates->isChecked());
    EXPECT_EQ(Down(), std::set<std::string>{});
    // 2 is the circle's mode, set by Btn_Circle above. Manual input lifts that button but leaves
    // its construction mode in place.
    EXPECT_EQ(form->GeometricSet.MeasureMode, 2); // the modes stay
    EXPECT_EQ(Status(), MessageTable().Text(2517));

    // Smoothing: OK takes the bar, Cancel keeps the degree; the mode stays 16.
    const std::pair<bool, int> answers[] = {{true, 40}, {false, 40}};
    for (const auto& [ok, degree] : answers) {
        form->SmoothDialogShow = [ok](TBSSmoothFm& dialog, int) {
            dialog.tbSmooth->setValue(ok ? 40 : 70);
            ok ? dialog.Confirm() : dialog.Refuse();
        };
        form->Btn_BSpline->click();
        EXPECT_EQ(form->GeometricSet.WorkBSpline.SmoothDegree, degree);
        EXPECT_EQ(form->GeometricSet.MeasureMode, 16);
    }

    // Help opens the file beside the program through the desktop; a missing file is named, and
    // so is one the desktop cannot open.
    {
        QTemporaryDir programFolder;
        form->ProgramFolder = programFolder.path().toStdString() + "/";
        const fs::path help = fs::path(form->ProgramFolder) / "TAVRO Zezi.chm";
        tavro::MessageBoxRecorder boxes;
        // Records the files handed to the desktop, so no help viewer starts during the test.
        tavro::OpenerRecorder opened;
        form->H_TAVRO25Help->trigger();
        EXPECT_TRUE(opened.Opened().empty());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(6052) + "\n" + help.string());
        std::ofstream(help) << "help";
        form->H_TAVRO25Help->trigger();
        ASSERT_EQ(opened.Opened().size(), 1u);
        EXPECT_EQ(opened.Opened()[0], help);
        EXPECT_EQ(boxes.Calls().size(), 1u);
        // This handler reports failure for every file. The previous one is put back straight after
        // the trigger, so the replacement covers a single command.
        const auto previous = tavro::SetOpenerHandler([](const fs::path&) { return false; });
        form->H_TAVRO25Help->trigger();
        tavro::SetOpenerHandler(previous);
        ASSERT_EQ(boxes.Calls().size(), 2u);
        EXPECT_EQ(boxes.Calls()[1].text, MessageTable().Text(6051) + "\n" + help.string());
    }

    // The web commands hand on only an http(s) address of the setting.
    std::vector<QUrl> urls;
    TAboutBox about(*form);
    // Scoped like the camera window: the global AboutBox is restored before about is destroyed.
    const Installed<TAboutBox> aboutBox(AboutBox, &about);
    about.OpenUrl = [&](const QUrl& url) { urls.push_back(url); };
    // An address that is not set (or not such an address) is named with the file that holds it.
    const std::pair<const char*, bool> settings[] = {
        {"https://maker.example/", true}, {"file:///bin/sh", false}, {"", false}};
    // Each address is tried through both menu items, so an accepted one is opened twice without a
    // box, while a refused one gives two boxes and opens nothing. The setting is written while the
    // window is running, so it must be read when the command is triggered.
    for (const auto& [site, opens] : settings) {
        form->AppIni->WriteString("MainForm", "WebSite", site);
        urls.clear();
        tavro::MessageBoxRecorder boxes;
        form->H_AboutHarvick->trigger();
        form->NHarvick1->trigger();
        EXPECT_EQ(urls.size(), opens ? 2u : 0u) << site;
        ASSERT_EQ(boxes.Calls().size(), opens ? 0u : 2u) << site;
        if (!opens) {
            EXPECT_EQ(boxes.Calls()[0].text,
                      MessageTable().Text(6053) + "\n" + form->AppIni->FileName().string());
        }
    }
}

} // namespace
