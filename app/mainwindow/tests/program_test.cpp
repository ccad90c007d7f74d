// Part programs through the whole program on the simulated machine, started as the entry starts
// it and driven only through its controls and the simulator's: a program taught on the README's
// two holes, their distance and an SPC item of it, kept in a file, and run in a fresh start on
// the part laid down again, on the motorised machine and on the manual one.
#include "mainform.h"
#include "whenshown.h"
#include "engineerlevel.h"

#include "appwindows.h"
#include "camera.h"
#include "circle.h"
#include "coorsetupfm.h"
#include "distancemethodfm.h"
#include "editablegrid.h"
#include "filechoice.h"
#include "formatfloat.h"
#include "fundamentalfm.h"
#include "imagewidget.h"
#include "inifile.h"
#include "kdmessage.h"
#include "machine.h"
#include "opener.h"
#include "passwordform.h"
#include "passwordstore.h"
#include "programentry.h"
#include "programfile.h"
#include "programmessages.h"
#include "services.h"
#include "shapefm.h"
#include "shiftstate.h"
#include "simulatedmachine.h"
#include "simulatorwindow.h"
#include "spcdefineform.h"
#include "spcfile.h"
#include "spcform.h"
#include "stringgridwidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "startuptest.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

namespace {

namespace fs = std::filesystem;
namespace sim = tavro::sim;

// The README's holes of the test part: the small one 1.2 mm and the large one 2 mm across, 3.8 mm
// apart.
constexpr sim::Vec2 kSmallHole{-4.0, -1.8};
constexpr double kSmallRadius = 0.6;
constexpr sim::Vec2 kLargeHole{-4.0, 2.0};
constexpr double kLargeRadius = 1.0;
constexpr double kHoleDistance = 3.8;
// The grabber's frame is the camera picture less this crop.
constexpr int kCropLeft = 64;
constexpr int kCropTop = 48;

void Send(QWidget* view, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

void Click(QWidget* view, Qt::MouseButton button, QPoint at) {
    Send(view, QEvent::MouseButtonPress, button, at);
    Send(view, QEvent::MouseButtonRelease, button, at);
}

class ProgramMission : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("TAVRO_HOME")) savedHome_ = home;
        ::setenv("TAVRO_HOME", dir_.path().toUtf8().constData(), 1);
        home_ = dir_.path().toStdString();
        // The engineer's password, so the test can unlock learning as the engineer does.
        ASSERT_TRUE(WriteEngineerPasswords(home_));
        sim::TheMachine().LayPart({});
        // The motorised start offers to search the machine's home: not now, whatever was asked
        // before it. Every other box goes to the recorder.
        recorder_ = tavro::SetMessageBoxHandler(
            [this](const std::string& text, const std::string& caption, tavro::MsgButtons buttons) {
                if (text.find("Search Home!!") != std::string::npos) return tavro::MsgResult::No;
                return recorder_(text, caption, buttons);
            });
    }
    void TearDown() override {
        program_.reset();
        tavro::SetMessageBoxHandler(recorder_);
        sim::TheMachine().LayPart({});
        ::setenv("TAVRO_HOME", savedHome_.c_str(), 1);
    }

    // A start as the entry starts it; a motorised one drives the simulated motion card.
    void Start(bool motorised) {
        // The program before ends as the operator ends it: Exit, the question answered Yes.
        if (program_ && MainForm && !MainForm->Closed()) {
            MainForm->Exit->trigger();
            ASSERT_TRUE(MainForm->Closed());
        }
        program_.reset();
        if (fs::exists(home_ / "TAVROPAR.ini")) {
            tavro::TIniFile config((home_ / "TAVROPAR.ini").string());
            config.WriteInteger("KERNEL", "Motorized", motorised ? 1 : 0);
            config.WriteInteger("KERNEL", "MotionCardType", 1);
            ASSERT_TRUE(config.UpdateFile());
        } else {
            ASSERT_FALSE(motorised) << "the first start writes the manual machine's files";
        }
        program_ = std::make_unique<TProgram>(10);
        ASSERT_TRUE(program_->Start());
        ASSERT_NE(MainForm, nullptr);
        ASSERT_TRUE(
            WaitFor([] { return MainForm->timerLive->isActive() && MainForm->P_Camera->isChecked(); }));
        ASSERT_EQ(MainForm->Cnc.Motorized != 0, motorised);
    }

    // The engineer's level, through the about box's logo and the password window.
    void UnlockEngineerLevel() {
        UnlockThroughAbout();
        ASSERT_TRUE(WaitFor([] { return MainForm->W_Learn->isVisible(); }));
    }

    // The part laid down again with the simulator's "Part on the table" (angle in degrees).
    static void LayPart(double x, double y, double degrees) {
        sim::SimulatorWindow& simulator = MainForm->SimulatedMachine->Window();
        for (auto [name, value] :
             {std::pair{"partX", x}, std::pair{"partY", y}, std::pair{"partAngle", degrees}})
            simulator.findChild<QDoubleSpinBox*>(name)->setValue(value);
        simulator.findChild<QPushButton*>("layPart")->click();
    }

    // The stage placed at once (the operator's hands), then live frames until it shows there.
    void PlaceStage(double x, double y) {
        sim::TheMachine().PlaceAt(sim::Axis::X, x);
        sim::TheMachine().PlaceAt(sim::Axis::Y, y);
        WaitForFramesAt(x, y);
    }
    void WaitForFramesAt(double x, double y) {
        int ticks = 0;
        ASSERT_TRUE(WaitFor([&] {
            const bool there = std::abs(MainForm->StageX - x) < 0.01 && std::abs(MainForm->StageY - y) < 0.01;
            ticks = there ? ticks + 1 : 0;
            return ticks > 3;
        }));
    }

    static QPoint PixelOf(sim::Vec2 table) {
        const sim::Vec2 pixel = sim::Camera(sim::TheMachine()).Geometry().StageToPixel(table);
        return {static_cast<int>(std::lround(pixel.x)) - kCropLeft,
                static_cast<int>(std::lround(pixel.y)) - kCropTop};
    }

    // The interactive circle tool: three clicks on the hole's edge and a right click.
    static void MeasureHole(sim::Vec2 centre, double radius) {
        MainForm->Btn_ToolOfCircleMeasuring->click();
        for (double degrees : {30.0, 150.0, 270.0}) {
            const double a = degrees * std::numbers::pi / 180.0;
            Click(MainForm->imageRawImage, Qt::LeftButton,
                  PixelOf({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}));
        }
        Click(MainForm->imageRawImage, Qt::RightButton, PixelOf(centre));
    }

    // A click on the element drawing where it shows the element (its colour in the pick image),
    // after the mouse came there: a right one picks, a left one selects.
    static void ClickOnDrawing(int index, Qt::MouseButton button) {
        const TImage* hits = MainForm->GeometricSet.HitMapImage;
        ASSERT_NE(hits, nullptr);
        for (int y = 0; y < hits->Height(); ++y)
            for (int x = 0; x < hits->Width(); ++x)
                if (MainForm->GeometricSet.HitIndexAt(x, y) == index) {
                    Send(MainForm->InspectImg, QEvent::MouseMove, Qt::NoButton, QPoint(x, y));
                    Click(MainForm->InspectImg, button, QPoint(x, y));
                    return;
                }
        FAIL() << "element " << index << " is not on the drawing";
    }
    static void PickOnDrawing(int index) { ClickOnDrawing(index, Qt::RightButton); }

    // The hand hovers the element on the drawing, then clicks its centre: a coordinate tool's pick.
    static void PickCentreOnDrawing(int index) {
        const TImage* hits = MainForm->GeometricSet.HitMapImage;
        ASSERT_NE(hits, nullptr);
        bool hovered = false;
        for (int y = 0; y < hits->Height() && !hovered; ++y)
            for (int x = 0; x < hits->Width() && !hovered; ++x)
                if (MainForm->GeometricSet.HitIndexAt(x, y) == index) {
                    Send(MainForm->InspectImg, QEvent::MouseMove, Qt::NoButton, QPoint(x, y));
                    hovered = true;
                }
        ASSERT_TRUE(hovered);
        const auto* circle = dynamic_cast<const TCircle*>(MainForm->GeometricSet.ElementAt(index));
        ASSERT_NE(circle, nullptr);
        const QPoint centre(circle->Center.PixelX, circle->Center.PixelY);
        Send(MainForm->InspectImg, QEvent::MouseMove, Qt::NoButton, centre);
        Click(MainForm->InspectImg, Qt::RightButton, centre);
    }

    // The part frame by "Two Points Form X" on two circles, its set-up dialog confirmed.
    static void TwoPointsFormX(int first, int second) {
        WhenShown<TCoorSetupFm>([](TCoorSetupFm& form) { form.Btn_OK->click(); });
        MainForm->T_2PointsFormX->trigger();
        PickCentreOnDrawing(first);
        PickCentreOnDrawing(second);
    }

    // A reference frame by two circles fitted from edge points, captured with the live image's
    // clicks: three on each hole's edge, a right click to take it.
    static void DefineFrameByTwoHoles(sim::Vec2 first, double firstRadius, sim::Vec2 second,
                                      double secondRadius, bool partFrame,
                                      const std::function<void(double, double)>& placeStage) {
        WhenShown<TFundamentalFm>([partFrame](TFundamentalFm& form) {
            form.PointCircleSbt->click();
            form.ObjectFundamentalCbx->setChecked(partFrame);
            form.Btn_OK->click();
        });
        MainForm->W_ReferenceFrame->trigger();
        for (auto [centre, radius] : {std::pair{first, firstRadius}, std::pair{second, secondRadius}}) {
            placeStage(centre.x + 0.2, centre.y + 0.1);
            for (double degrees : {20.0, 140.0, 260.0}) {
                const double a = degrees * std::numbers::pi / 180.0;
                Click(MainForm->imageRawImage, Qt::LeftButton,
                      PixelOf({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}));
            }
            Click(MainForm->imageRawImage, Qt::RightButton, PixelOf(centre));
        }
    }

    // The tolerance dialog as the operator uses it: the element chosen on the drawing, its result
    // caption clicked, then the nominal and the tolerance typed in the quantity's row.
    static void SetTolerance(int element, int row, const std::string& nominal, const std::string& tolerance) {
        const TImage* hits = MainForm->GeometricSet.HitMapImage;
        QPoint at(-1, -1);
        for (int y = 0; y < hits->Height() && at.x() < 0; ++y)
            for (int x = 0; x < hits->Width() && at.x() < 0; ++x)
                if (MainForm->GeometricSet.HitIndexAt(x, y) == element) at = QPoint(x, y);
        ASSERT_GE(at.x(), 0);
        Send(MainForm->InspectImg, QEvent::MouseMove, Qt::NoButton, at);
        Click(MainForm->InspectImg, Qt::LeftButton, at);
        Click(MainForm->ObjectIDPanel, Qt::LeftButton, QPoint(3, 3));
        ASSERT_TRUE(WaitFor([] { return ShapeFm->isVisible(); }));
        TEditableGrid* grid = ShapeFm->StringGrid1;
        for (auto [col, text] : {std::pair{2, nominal}, std::pair{3, tolerance}}) {
            const QPoint cell = grid->CellRect(col, row).center();
            Click(grid->viewport(), Qt::LeftButton, cell);
            for (char c : text) {
                const Qt::Key key = c == '.' ? Qt::Key_Period : Qt::Key(c);
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
                QApplication::sendEvent(grid->Editor(), &press);
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(grid->Editor(), &enter);
        }
        ShapeFm->Btn_OK->click();
    }

    // The object grid's row double-clicked and the SPC item dialog confirmed as it stands.
    static void DoubleClickGridRow(int row) {
        WhenShown<TSpcDefineForm>([](TSpcDefineForm& form) { form.SpcOKBbtn->click(); });
        DoubleClickCell(row);
    }
    static void DoubleClickCell(int row) {
        TStringGridWidget* grid = MainForm->ObjectStringGrid;
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        Send(grid->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, cell.center());
        Send(grid->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, cell.center());
        Send(grid->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, cell.center());
        Send(grid->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, cell.center());
        QApplication::processEvents();
    }

    // The step list's menu on a line, and one of its items chosen.
    static void StepMenu(int line, QAction* item) {
        QListWidget* list = MainForm->ListBox1;
        const QPoint at = list->visualItemRect(list->item(line)).center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menu);
        item->trigger();
        MainForm->PopupSteps->hide();
    }

    static int StepsOfKind(int kind) {
        int n = 0;
        for (const TAutoMethodInspection& step : MainForm->AutoInspection.Steps)
            n += step.Kind == kind;
        return n;
    }

    // The engineer's level and learning on.
    void Learn() {
        UnlockEngineerLevel();
        MainForm->W_Learn->trigger();
        ASSERT_TRUE(MainForm->W_Learn->isChecked());
    }
    // Each hole measured with the stage brought over it.
    void MeasureSmallHole() {
        PlaceStage(-3.8, -1.7);
        MeasureHole(kSmallHole, kSmallRadius);
    }
    void MeasureLargeHole() {
        PlaceStage(-3.9, 2.1);
        MeasureHole(kLargeHole, kLargeRadius);
    }
    // The distance of the two circles' centres, without asking for its method.
    static void CentreDistance(int first, int second) {
        DistanceMethodFm->TwoCircleCb->setChecked(true);
        MainForm->Btn_CenterToCenterDistance->click();
        PickOnDrawing(first);
        PickOnDrawing(second);
    }

    // Teaches the README's program: both holes, their distance and an SPC item of it.
    void TeachTwoHoles() {
        Learn();
        MeasureSmallHole();
        MeasureLargeHole();
        ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 2u);
        CentreDistance(0, 1);
        ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 3u);
        // Its length (the grid's first row) becomes an SPC item.
        DoubleClickGridRow(1);
        // The distance within 5 µm of 3.8; the small hole's diameter within 1 µm of 1.21, which it
        // is not.
        SetTolerance(2, 1, "3.8", "0.005");
        SetTolerance(0, 3, "1.21", "0.001");
    }

    void SaveProgram(const fs::path& file) {
        tavro::FileChoiceRecorder choices;
        choices.Answer(file.string());
        MainForm->PR_SaveProgram->trigger();
        ASSERT_TRUE(fs::exists(file));
    }
    void OpenProgram(const fs::path& file) {
        tavro::FileChoiceRecorder choices;
        choices.Answer(file.string());
        MainForm->PR_OpenProgram->trigger();
    }

    // On the motorised machine: the small hole (and the large one) taught and saved, the file
    // changed as one from elsewhere would be, and opened with Open Program.
    void OpenProgramTaughtAndChanged(const fs::path& file, bool bothHoles,
                                     const std::function<void(TProgramFile&)>& change) {
        Start(false);
        Start(true);
        Learn();
        MeasureSmallHole();
        if (bothHoles) MeasureLargeHole();
        ASSERT_EQ(MainForm->AutoInspection.Steps.size(), bothHoles ? 2u : 1u);
        MainForm->W_Learn->trigger();
        SaveProgram(file);
        TProgramFile program;
        int faultLine = 0;
        ASSERT_TRUE(LoadProgramFile(file, program, faultLine)) << faultLine;
        change(program);
        std::string error;
        ASSERT_TRUE(SaveProgramFile(file, program, error)) << error;
        OpenProgram(file);
    }

    // Exit through its menu: its own question, answered Yes, and no other.
    void ExitAskingOnlyItsOwnQuestion() {
        const std::size_t told = boxes_.Calls().size();
        MainForm->Exit->trigger();
        ASSERT_EQ(boxes_.Calls().size(), told + 1);
        EXPECT_EQ(boxes_.Calls().back().text, MessageTable().Text(2541) + MessageTable().Caption + "?");
        EXPECT_TRUE(MainForm->Closed());
    }

    // A run's end: a motorised run that looks around for a part laid far off takes a while.
    static bool WaitForRunEnd() {
        return Eventually(
            [] {
                QApplication::processEvents();
                return !MainForm->ProgramRunning();
            },
            std::chrono::seconds(180));
    }
    static bool WaitForWaitingRun() {
        return Eventually(
            [] {
                QApplication::processEvents();
                return MainForm->ProgramRun->WaitingForOperator();
            },
            std::chrono::seconds(180));
    }
    // The run started with the Run button and waited for to its end.
    void RunToEnd() {
        MainForm->Btn_Run->click();
        ASSERT_TRUE(WaitForRunEnd());
    }

    // The operator's hands on a manual machine: the stage moved the way the arrow on the live
    // image points, in steps that halve when the arrow turns round, until the run goes on; each
    // new place is walked to from full steps again.
    void FollowTheArrows(int maxMoves = 200) {
        double step = 0.6;
        int lastSector = -1;
        for (int moves = 0; moves < maxMoves; ++moves) {
            QApplication::processEvents();
            const TAutoInspection& document = MainForm->AutoInspection;
            if (!MainForm->ProgramRunning()) return;
            if (!document.ReplayOverlay || document.ReplayBlink) {
                // Nothing to follow now: the target is reached, or the run is busy.
                step = 0.6;
                lastSector = -1;
                WaitForFrames(2);
                continue;
            }
            const int sector = TAutoInspection::DirectionIcon(document.DirectionX, document.DirectionY);
            if (lastSector >= 0 && std::abs(sector - lastSector) == 4) step /= 2;
            lastSector = sector;
            const double a = (90.0 - 45.0 * sector) * std::numbers::pi / 180.0;
            const double x = sim::TheMachine().Position(sim::Axis::X) + step * std::cos(a);
            const double y = sim::TheMachine().Position(sim::Axis::Y) + step * std::sin(a);
            PlaceStage(x, y);
        }
    }
    void WaitForFrames(int n) {
        const std::uint64_t until = MainForm->LiveFramesShown + static_cast<std::uint64_t>(n);
        ASSERT_TRUE(WaitFor([until] { return MainForm->LiveFramesShown >= until; }));
    }

    const TSpcStatistic* Item(const std::string& name) {
        for (const TSpcStatistic& item : SpcFm->Items)
            if (item.ItemName == name) return &item;
        return nullptr;
    }

    // Values as an SPC file keeps them (12 significant digits).
    static void ExpectSameValues(const std::vector<double>& got, const std::vector<double>& expected) {
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9 * std::abs(expected[i])) << i;
    }
    // An SPC item's values in the order they were taken.
    static std::vector<double> ValuesOf(const TSpcStatistic& item) {
        std::vector<double> values;
        for (std::size_t r = 0; r < item.Subgroups.size(); ++r) {
            const double* first = item.Subgroups.ValuesOf(r);
            values.insert(values.end(), first, first + item.Subgroups.RecordSize());
        }
        values.insert(values.end(), item.Values, item.Values + item.OpenCount);
        return values;
    }

    // The part's results after a run: two holes and their distance, as the scene has them (mm
    // per unit of the part's elements).
    void ExpectTheTwoHoles(double perUnit = 1.0) {
        const TResourceVector& elements = MainForm->GeometricSet.Elements;
        ASSERT_EQ(elements.size(), 3u);
        const auto* small = dynamic_cast<const TCircle*>(elements[0].get());
        const auto* large = dynamic_cast<const TCircle*>(elements[1].get());
        const auto* distance = dynamic_cast<const TLine*>(elements[2].get());
        ASSERT_TRUE(small && large && distance);
        EXPECT_NEAR(small->Diameter * perUnit, 2 * kSmallRadius, 0.001);
        EXPECT_NEAR(large->Diameter * perUnit, 2 * kLargeRadius, 0.001);
        EXPECT_NEAR(distance->Length * perUnit, kHoleDistance, 0.002);
    }

    // A file dialog no step of a test answers is cancelled, never left waiting.
    tavro::FileChoiceRecorder unscriptedFiles_;
    tavro::MessageBoxRecorder boxes_;
    tavro::MessageBoxHandler recorder_;
    tavro::ShiftKeyOverride shiftUp_{false};
    std::unique_ptr<TProgram> program_;
    fs::path home_;

private:
    QTemporaryDir dir_;
    std::string savedHome_;
};

TEST_F(ProgramMission, TaughtOnTheTwoHolesItRunsOnThePartLaidDownAgain) {
    Start(false);
    TeachTwoHoles();
    // Every measurement and construction is a step, shown in the step list beside the drawing.
    EXPECT_EQ(StepsOfKind(12), 2) << "the two holes, by the interactive circle tool";
    EXPECT_EQ(StepsOfKind(38), 1) << "the centre distance";
    ASSERT_EQ(StepsOfKind(1015), 1) << "the SPC item of the distance";
    EXPECT_TRUE(MainForm->ListBox1->isVisible());
    EXPECT_EQ(MainForm->ListBox1->count(), 4);
    // The element chosen last on the drawing (the small hole, for its tolerance) is its step's.
    EXPECT_EQ(MainForm->ListBox1->currentRow(), 0);
    EXPECT_EQ(MainForm->AutoInspection.CurrentStep, 0);
    ASSERT_EQ(SpcFm->Items.size(), 1u);
    const std::string itemName = SpcFm->Items[0].ItemName;
    EXPECT_EQ(SpcFm->Items[0].QuantityName, "Line_Length");
    EXPECT_EQ(SpcFm->Items[0].ElementNumber, 3) << "the distance, not the element shown before";
    const fs::path file = home_ / "programs" / "two holes.tpp";
    SaveProgram(file);

    // A fresh start on the motorised machine; the part laid 1.5 mm right, 0.8 mm down, turned 3°.
    Start(true);
    OpenProgram(file);
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 4u);
    ASSERT_NE(Item(itemName), nullptr) << "the program's SPC item is back";
    const int before = Item(itemName)->TotalCount;
    LayPart(1.5, -0.8, 3.0);
    RunToEnd();
    ExpectTheTwoHoles();
    EXPECT_EQ(Item(itemName)->TotalCount, before + 1);
    // The verdict: the small hole out of its tolerance, the distance within its own.
    const std::string verdict = ProgramText(kTextRunOutOfTolerance, "1");
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), verdict);
    EXPECT_NE(
        MainForm->ObjectIDPanel->text().toStdString().find(ProgramText(kTextRunShortOutOfTolerance, "1")),
        std::string::npos);
    EXPECT_EQ(MainForm->GeometricSet.ShownIndex, 0) << "the grid shows the element out of tolerance";
    const auto* distance = dynamic_cast<const TLine*>(MainForm->GeometricSet.ElementAt(2));
    ASSERT_NE(distance, nullptr);
    EXPECT_TRUE(distance->Tolerances[TLine::LengthRecord].UpperSet)
        << "the taught tolerance came with the program";
    EXPECT_FALSE(distance->Tolerances[TLine::LengthRecord].OutOfTolerance);
    // The run's part is reported as a part measured by hand.
    {
        tavro::OpenerRecorder opened;
        MainForm->Word1->trigger();
        MainForm->Excel1->trigger();
        ASSERT_EQ(opened.Opened().size(), 2u);
        for (const fs::path& report : opened.Opened())
            EXPECT_GT(fs::file_size(report), 0u) << report;
        EXPECT_EQ(opened.Opened()[0].extension(), ".docx");
        EXPECT_EQ(opened.Opened()[1].extension(), ".xlsx");
    }

    // On the manual machine the operator brings the stage where the arrows point.
    Start(false);
    OpenProgram(file);
    const int manualBefore = Item(itemName)->TotalCount;
    LayPart(1.5, -0.8, 3.0);
    MainForm->Btn_Run->click();
    // The arrow, and the status bar saying what it asks.
    ASSERT_TRUE(WaitFor([] { return MainForm->AutoInspection.ReplayOverlay != 0; }));
    EXPECT_NE(MainForm->StatusBar1->currentMessage().toStdString().find(ProgramText(kTextGuidance)),
              std::string::npos);
    FollowTheArrows();
    ASSERT_TRUE(WaitForRunEnd());
    ExpectTheTwoHoles();
    EXPECT_EQ(Item(itemName)->TotalCount, manualBefore + 1);
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), verdict);
}

TEST_F(ProgramMission, ANewPartStartsANewProgramAndTheGridTellsHowToMakeAnItem) {
    Start(false);
    Learn();
    MeasureSmallHole();
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 1u);
    // The step's line follows the language.
    const QString english = MainForm->ListBox1->item(0)->text();
    MainForm->L_TriditionalChinese->trigger();
    EXPECT_NE(MainForm->ListBox1->item(0)->text(), english);
    MainForm->L_English->trigger();
    EXPECT_EQ(MainForm->ListBox1->item(0)->text(), english);
    // A step can be taken back: not while another step uses what it measured.
    MeasureLargeHole();
    CentreDistance(0, 1);
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 3u);
    std::size_t told = boxes_.Calls().size();
    StepMenu(0, MainForm->PS_DeleteStep);
    ASSERT_EQ(boxes_.Calls().size(), told + 1);
    EXPECT_EQ(boxes_.Calls().back().text, ProgramText(kTextStepNeeded, 1, "3"));
    EXPECT_EQ(MainForm->AutoInspection.Steps.size(), 3u);
    StepMenu(2, MainForm->PS_DeleteStep);
    StepMenu(1, MainForm->PS_DeleteStep);
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 1u);
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    EXPECT_EQ(MainForm->ListBox1->count(), 1);
    EXPECT_EQ(MainForm->GeometricSet.Elements[0]->Number, 0);
    EXPECT_EQ(MainForm->AutoInspection.Steps[0].ElementIndex, 0);
    MainForm->E_Undo->trigger();
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), 1u)
        << "a deleted step's element does not come back alone";
    PlaceStage(-3.8, -1.7);

    const fs::path project = home_ / "hole.kdp";
    {
        tavro::FileChoiceRecorder choices;
        choices.Answer(project.string());
        MainForm->SaveNewFile->trigger();
    }
    ASSERT_TRUE(fs::exists(project));

    // New asks first of the taught step, which no file holds: Cancel keeps the part and its
    // program; then No gives the step up, and the part, just saved, is closed without its
    // question: no step of the old part is left, and closing the part records no return to the
    // machine frame.
    told = boxes_.Calls().size();
    boxes_.Answer(tavro::MsgResult::Cancel);
    MainForm->New->trigger();
    ASSERT_EQ(boxes_.Calls().size(), told + 1);
    EXPECT_EQ(boxes_.Calls().back().text, ProgramText(kTextProgramNotSaved));
    EXPECT_EQ(boxes_.Calls().back().buttons, tavro::MsgButtons::YesNoCancel);
    EXPECT_EQ(MainForm->AutoInspection.Steps.size(), 1u);
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    boxes_.Answer(tavro::MsgResult::No);
    MainForm->New->trigger();
    ASSERT_EQ(boxes_.Calls().size(), told + 2);
    EXPECT_EQ(boxes_.Calls().back().text, ProgramText(kTextProgramNotSaved));
    EXPECT_TRUE(MainForm->AutoInspection.Steps.empty());
    EXPECT_EQ(MainForm->ListBox1->count(), 0);
    EXPECT_TRUE(MainForm->W_Learn->isChecked()) << "learning goes on with the new part";
    MeasureHole(kSmallHole, kSmallRadius);
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 1u);
    EXPECT_EQ(MainForm->AutoInspection.Steps[0].Kind, 12);
    EXPECT_EQ(MainForm->AutoInspection.Steps[0].ElementIndex, 0);

    // A construction's mode takes no stage point while learning: a program could not repeat it.
    MainForm->Btn_CenterToCenterDistance->click();
    const std::size_t boxesBefore = boxes_.Calls().size();
    Click(MainForm->imageRawImage, Qt::LeftButton, PixelOf(kSmallHole));
    ASSERT_EQ(boxes_.Calls().size(), boxesBefore + 1);
    EXPECT_EQ(boxes_.Calls().back().text, "Learning mode is not available!!");
    EXPECT_EQ(MainForm->AutoInspection.Steps.size(), 1u);

    // Nor does a drawing imported while learning: no file is asked for.
    {
        tavro::FileChoiceRecorder choices;
        MainForm->DXFINPUT->trigger();
        EXPECT_TRUE(choices.Calls().empty());
        ASSERT_EQ(boxes_.Calls().size(), boxesBefore + 2);
        EXPECT_EQ(boxes_.Calls().back().text, ProgramText(kTextNotRepeatable));
    }

    // Open starts anew too, once the program's and the part's questions are answered.
    {
        tavro::FileChoiceRecorder choices;
        choices.Answer(project.string());
        boxes_.Answer(tavro::MsgResult::No);
        boxes_.Answer(tavro::MsgResult::No);
        MainForm->Open->trigger();
    }
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    EXPECT_TRUE(MainForm->AutoInspection.Steps.empty());

    // Without learning a double-click on the grid tells how an item is made.
    MainForm->W_Learn->trigger();
    ASSERT_FALSE(MainForm->W_Learn->isChecked());
    const std::size_t before = boxes_.Calls().size();
    DoubleClickCell(1);
    ASSERT_EQ(boxes_.Calls().size(), before + 1);
    EXPECT_EQ(boxes_.Calls().back().text, MessageTable().Text(6240));
    EXPECT_TRUE(SpcFm->Items.empty());
}

TEST_F(ProgramMission, AGridDoubleClickMakesTheItemOfTheRowClicked) {
    Start(false);
    Learn();
    MeasureSmallHole();
    MeasureLargeHole();
    // The grid shows the hole just measured: its centre's X becomes the item.
    DoubleClickGridRow(1);
    CentreDistance(0, 1);
    // Then the distance just made: its length, an item of its own.
    DoubleClickGridRow(1);
    ASSERT_EQ(SpcFm->Items.size(), 2u);
    EXPECT_EQ(SpcFm->Items[0].ElementNumber, 2);
    EXPECT_EQ(SpcFm->Items[0].QuantityName, "Circle_CX");
    EXPECT_EQ(SpcFm->Items[1].ElementNumber, 3);
    EXPECT_EQ(SpcFm->Items[1].QuantityName, "Line_Length");
    EXPECT_EQ(SpcFm->Items[0].TotalCount, 1);
    EXPECT_EQ(SpcFm->Items[1].TotalCount, 1);
    EXPECT_EQ(StepsOfKind(1015), 2);
}

TEST_F(ProgramMission, FramesFollowThePartJustMeasured) {
    Start(false);
    Start(true);
    Learn();
    const auto place = [this](double x, double y) { PlaceStage(x, y); };
    // Two reference-frame definitions: each takes its own direction.
    DefineFrameByTwoHoles(kSmallHole, kSmallRadius, kLargeHole, kLargeRadius, true, place);
    DefineFrameByTwoHoles(kLargeHole, kLargeRadius, kSmallHole, kSmallRadius, false, place);
    const auto& steps = MainForm->AutoInspection.Steps;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(std::vector<int>(
                  {steps[0].Kind, steps[1].Kind, steps[2].Kind, steps[3].Kind, steps[4].Kind, steps[5].Kind}),
              std::vector<int>({1003, 1004, 1005, 1003, 1004, 1005}));
    EXPECT_NEAR(steps[1].FrameAngle, std::numbers::pi / 2, 0.001) << "small hole to large hole: up";
    EXPECT_NEAR(steps[4].FrameAngle, 3 * std::numbers::pi / 2, 0.001) << "large to small: down";
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 4u);
    // A coordinate frame on the second definition's circles.
    TwoPointsFormX(3, 2);
    ASSERT_EQ(StepsOfKind(59), 1);
    // A definition's step is not deleted alone.
    const std::size_t told = boxes_.Calls().size();
    StepMenu(4, MainForm->PS_DeleteStep);
    ASSERT_EQ(boxes_.Calls().size(), told + 1);
    EXPECT_EQ(boxes_.Calls().back().text, ProgramText(kTextStepInDefinition, 5));
    EXPECT_EQ(steps.size(), 7u);
    const fs::path file = home_ / "programs" / "frames.tpp";
    SaveProgram(file);

    // The part laid down again: the frames are built from the circles the run finds. The taught
    // part is offered for saving first, as New offers it.
    const sim::PartPose pose{1.5, -0.8, 3.0 * std::numbers::pi / 180.0};
    LayPart(1.5, -0.8, 3.0);
    boxes_.Answer(tavro::MsgResult::No);
    RunToEnd();
    EXPECT_EQ(boxes_.Calls().back().text, MessageTable().Text(1500));
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextRunNothingJudged));
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 4u);
    double sx = 0, sy = 0;
    pose.ToTable(kSmallHole.x, kSmallHole.y, sx, sy);
    const auto* small = dynamic_cast<const TCircle*>(MainForm->GeometricSet.ElementAt(3));
    ASSERT_NE(small, nullptr);
    EXPECT_NEAR(small->GetCenter().GlobalX, sx, 0.002);
    EXPECT_NEAR(small->GetCenter().GlobalY, sy, 0.002);
    // The coordinate step's frame: origin on the small hole found now, X axis towards the large one.
    EXPECT_NEAR(small->GetCenter().LocalX, 0.0, 0.002);
    EXPECT_NEAR(small->GetCenter().LocalY, 0.0, 0.002);
    const auto* large = dynamic_cast<const TCircle*>(MainForm->GeometricSet.ElementAt(2));
    ASSERT_NE(large, nullptr);
    EXPECT_NEAR(large->GetCenter().LocalX, kHoleDistance, 0.002);
    EXPECT_NEAR(large->GetCenter().LocalY, 0.0, 0.002);
}

TEST_F(ProgramMission, AStepThatFindsNothingFollowsTheFailureMethodAndKeepsWhatWasMeasured) {
    Start(false);
    TeachTwoHoles();
    const std::string itemName = SpcFm->Items[0].ItemName;
    const fs::path file = home_ / "programs" / "two holes.tpp";
    SaveProgram(file);
    Start(true);
    OpenProgram(file);
    const int values = Item(itemName)->TotalCount;
    // The part turned a quarter about its small hole: the small hole is found, the large one lies
    // where the program does not look.
    sim::PartPose turned{0, 0, std::numbers::pi / 2};
    double tx = 0, ty = 0;
    turned.ToTable(kSmallHole.x, kSmallHole.y, tx, ty);
    turned.x = kSmallHole.x - tx;
    turned.y = kSmallHole.y - ty;
    LayPart(turned.x, turned.y, 90.0);
    const auto measuredSmallHoleOnly = [&] {
        ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
        const auto* small = dynamic_cast<const TCircle*>(MainForm->GeometricSet.Elements[0].get());
        ASSERT_NE(small, nullptr);
        EXPECT_NEAR(small->Diameter, 2 * kSmallRadius, 0.001);
        EXPECT_EQ(Item(itemName)->TotalCount, values);
    };

    // Stop: the run ends at the second step.
    MainForm->PR_Stop->trigger();
    EXPECT_TRUE(MainForm->PR_Stop->isChecked() && !MainForm->PR_Retry->isChecked());
    RunToEnd();
    measuredSmallHoleOnly();
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextRunStopped, 2, 4));

    // Skip: the hole is passed over, with the distance and the SPC value that need it. A part not
    // measured whole is no pass: the verdict says how much was skipped, with the small hole's NG.
    MainForm->PR_Skip->trigger();
    RunToEnd();
    measuredSmallHoleOnly();
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextRunIncomplete, 3, 4, 1));
    EXPECT_NE(MainForm->ObjectIDPanel->text().toStdString().find(ProgramText(kTextRunShortIncompleteNg, "1")),
              std::string::npos);

    // Retry: the run waits for the operator; Esc ends it at once.
    MainForm->PR_Retry->trigger();
    MainForm->Btn_Run->click();
    ASSERT_TRUE(WaitForWaitingRun());
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextStepRetry, 2));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(MainForm, &escape);
    EXPECT_FALSE(MainForm->ProgramRunning());
    EXPECT_TRUE(MainForm->isVisible()) << "Esc ended the run, not the program";
    measuredSmallHoleOnly();

    // Retry once more: the operator lays the part straight, brings the hole into view and
    // presses Run; the run measures it there and goes on.
    MainForm->Btn_Run->click();
    ASSERT_TRUE(WaitForWaitingRun());
    MainForm->SimulatedMachine->Window().findChild<QPushButton*>("partHome")->click();
    PlaceStage(kLargeHole.x + 0.1, kLargeHole.y - 0.1);
    MainForm->PR_Run->trigger();
    ASSERT_TRUE(WaitForRunEnd());
    ExpectTheTwoHoles();
    EXPECT_EQ(Item(itemName)->TotalCount, values + 1);

    // One step measured again from the step list (shown while learning): its element is measured
    // anew, in the old one's place, and the distance made from it follows; no further SPC value
    // and no further step.
    Learn();
    ASSERT_TRUE(MainForm->ListBox1->isVisible());
    const TElement* before = MainForm->GeometricSet.Elements[1].get();
    const TElement* distanceBefore = MainForm->GeometricSet.Elements[2].get();
    StepMenu(1, MainForm->PS_MeasureAgain);
    ASSERT_TRUE(WaitForRunEnd());
    ExpectTheTwoHoles();
    EXPECT_NE(MainForm->GeometricSet.Elements[1].get(), before);
    EXPECT_EQ(MainForm->GeometricSet.Elements[1]->Number, 1);
    EXPECT_NE(MainForm->GeometricSet.Elements[2].get(), distanceBefore);
    EXPECT_EQ(MainForm->GeometricSet.Elements[2]->Number, 2);
    EXPECT_EQ(Item(itemName)->TotalCount, values + 1);
    EXPECT_EQ(MainForm->AutoInspection.Steps.size(), 4u);
    // The distance is made, not measured: nothing of its own to measure again.
    const std::size_t told = boxes_.Calls().size();
    StepMenu(2, MainForm->PS_MeasureAgain);
    EXPECT_FALSE(MainForm->ProgramRunning());
    ASSERT_EQ(boxes_.Calls().size(), told + 1);
    EXPECT_EQ(boxes_.Calls().back().text, ProgramText(kTextNothingToMeasureAgain, 3));
}

TEST_F(ProgramMission, NothingTaughtGoesWithoutAQuestionAndTheRunningBackupKeepsIt) {
    Start(false);
    Learn();
    MeasureSmallHole();
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 1u);

    // Open Program asks before the taught step goes: Cancel, and no file is asked for.
    std::size_t told = boxes_.Calls().size();
    {
        tavro::FileChoiceRecorder choices;
        boxes_.Answer(tavro::MsgResult::Cancel);
        MainForm->PR_OpenProgram->trigger();
        EXPECT_TRUE(choices.Calls().empty());
    }
    ASSERT_EQ(boxes_.Calls().size(), told + 1);
    EXPECT_EQ(boxes_.Calls().back().text, ProgramText(kTextProgramNotSaved));
    // Exit: its own question, then the program's; Cancel keeps the window and the step.
    boxes_.Answer(tavro::MsgResult::Yes);
    boxes_.Answer(tavro::MsgResult::Cancel);
    MainForm->Exit->trigger();
    ASSERT_EQ(boxes_.Calls().size(), told + 3);
    EXPECT_EQ(boxes_.Calls()[told + 1].text, MessageTable().Text(2541) + MessageTable().Caption + "?");
    EXPECT_EQ(boxes_.Calls()[told + 2].text, ProgramText(kTextProgramNotSaved));
    EXPECT_FALSE(MainForm->Closed());
    EXPECT_EQ(MainForm->AutoInspection.Steps.size(), 1u);

    // The running backup holds the part and the taught program; the program ends as by a crash,
    // and the next start offers both back.
    const fs::path backups = home_ / "TAVROTEMP";
    ASSERT_TRUE(
        WaitFor([&] { return fs::exists(backups / "Running.kdp") && fs::exists(backups / "Running.tpp"); }));
    program_.reset();
    boxes_.Answer(tavro::MsgResult::Yes);
    told = boxes_.Calls().size();
    Start(false);
    ASSERT_TRUE(WaitFor([&] { return boxes_.Calls().size() > told; }));
    EXPECT_EQ(boxes_.Calls()[told].text, ProgramText(kTextRestorePartAndProgram));
    ASSERT_TRUE(WaitFor([] { return MainForm->AutoInspection.Steps.size() == 1u; }));
    EXPECT_EQ(MainForm->AutoInspection.Steps[0].Kind, 12);
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 1u);

    // With the pedal switched on, the run's guidance names it (the part taught is not kept).
    ASSERT_TRUE(MainForm->Btn_RS232FootInput->isVisible());
    MainForm->Btn_RS232FootInput->click();
    ASSERT_TRUE(MainForm->Btn_RS232FootInput->isChecked());
    PlaceStage(2.0, 2.0);
    boxes_.Answer(tavro::MsgResult::No);
    MainForm->Btn_Run->click();
    ASSERT_TRUE(WaitFor([] { return MainForm->AutoInspection.ReplayOverlay != 0; }));
    EXPECT_NE(MainForm->StatusBar1->currentMessage().toStdString().find(ProgramText(kTextGuidancePedal)),
              std::string::npos);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(MainForm, &escape);
    ASSERT_FALSE(MainForm->ProgramRunning());

    // Exit once more: Yes to the program's question saves it through Save Program.
    const fs::path file = home_ / "programs" / "kept.tpp";
    {
        tavro::FileChoiceRecorder choices;
        choices.Answer(file.string());
        boxes_.Answer(tavro::MsgResult::Yes);
        boxes_.Answer(tavro::MsgResult::Yes);
        MainForm->Exit->trigger();
        ASSERT_EQ(choices.Calls().size(), 1u);
        // The dialog proposes a name where it opens, the start folder of every file dialog.
        EXPECT_EQ(choices.Calls()[0].proposed, "program.tpp");
        EXPECT_EQ(fs::path(choices.Calls()[0].folder), home_ / "Projects");
    }
    EXPECT_TRUE(MainForm->Closed());
    TProgramFile saved;
    int faultLine = 0;
    ASSERT_TRUE(LoadProgramFile(file, saved, faultLine)) << faultLine;
    EXPECT_EQ(saved.Steps.size(), 1u);
    EXPECT_FALSE(fs::exists(backups / "Running.tpp")) << "the saved program is no backup's";
}

TEST_F(ProgramMission, SelectingAnElementWhileLearningKeepsThePartFrame) {
    Start(false);
    Learn();
    const auto place = [this](double x, double y) { PlaceStage(x, y); };
    DefineFrameByTwoHoles(kSmallHole, kSmallRadius, kLargeHole, kLargeRadius, true, place);
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 2u);
    const auto* small = dynamic_cast<const TCircle*>(MainForm->GeometricSet.ElementAt(0));
    ASSERT_NE(small, nullptr);
    const double partX = small->GetCenter().LocalX, partY = small->GetCenter().LocalY;
    ASSERT_GT(std::hypot(partX - kSmallHole.x, partY - kSmallHole.y), 1.0) << "the part frame is in force";
    // The operator clicks the small hole to see its step: the step is chosen, the frame stays.
    ClickOnDrawing(0, Qt::LeftButton);
    EXPECT_EQ(MainForm->ListBox1->currentRow(), MainForm->GeometricSet.Elements[0]->Number);
    small = dynamic_cast<const TCircle*>(MainForm->GeometricSet.ElementAt(0));
    ASSERT_NE(small, nullptr);
    EXPECT_NEAR(small->GetCenter().LocalX, partX, 1e-9);
    EXPECT_NEAR(small->GetCenter().LocalY, partY, 1e-9);
}

TEST_F(ProgramMission, ARunOwnsThePartSaysWhatItMeasuredAndTheSpcHistoryGoesOn) {
    Start(false);
    TeachTwoHoles();
    const std::string itemName = SpcFm->Items[0].ItemName;
    const fs::path file = home_ / "programs" / "two holes.tpp";
    const fs::path spcFile = home_ / "programs" / "two holes.spf";
    SaveProgram(file);
    EXPECT_TRUE(fs::exists(spcFile)) << "the program's SPC items beside it";
    const std::vector<double> taught = ValuesOf(*Item(itemName));
    ASSERT_EQ(taught.size(), 1u);

    // Run on the taught part asks first, as New does: Cancel runs nothing and keeps the part.
    std::size_t told = boxes_.Calls().size();
    boxes_.Answer(tavro::MsgResult::Cancel);
    MainForm->Btn_Run->click();
    ASSERT_EQ(boxes_.Calls().size(), told + 1);
    EXPECT_EQ(boxes_.Calls().back().text, MessageTable().Text(1500));
    EXPECT_FALSE(MainForm->ProgramRunning());
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), 3u);

    // A second start on the motorised machine; the part laid turned a quarter about its small
    // hole, so the run waits at the large one.
    Start(true);
    OpenProgram(file);
    ASSERT_NE(Item(itemName), nullptr);
    // The item's values come with the program.
    ExpectSameValues(ValuesOf(*Item(itemName)), taught);
    sim::PartPose turned{0, 0, std::numbers::pi / 2};
    double tx = 0, ty = 0;
    turned.ToTable(kSmallHole.x, kSmallHole.y, tx, ty);
    LayPart(kSmallHole.x - tx, kSmallHole.y - ty, 90.0);
    MainForm->Btn_Run->click();
    ASSERT_TRUE(WaitForWaitingRun());

    // The run owns the part: what would change it is disabled, with the reason as its tip.
    const QString why = QString::fromStdString(ProgramText(kTextNotWhileRunning));
    for (QAction* item :
         {MainForm->New, MainForm->Open, MainForm->E_Undo, MainForm->E_DeletebyCall, MainForm->P_DataDelete,
          MainForm->DXFINPUT, MainForm->PR_OpenProgram, MainForm->Btn_TranslateCoordinate}) {
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
        EXPECT_EQ(item->toolTip(), why) << item->objectName().toStdString();
    }
    for (QToolButton* button : {MainForm->Btn_mm, MainForm->Btn_inch, MainForm->Btn_ToolOfCircleMeasuring,
                                MainForm->Btn_CenterToCenterDistance}) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_EQ(button->toolTip(), why) << button->objectName().toStdString();
    }
    // Their keys do nothing either: no question, no element undone or deleted.
    told = boxes_.Calls().size();
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_N, Qt::ControlModifier}, std::pair{Qt::Key_Z, Qt::ControlModifier},
          std::pair{Qt::Key_Delete, Qt::NoModifier}})
        QTest::keyClick(MainForm, key, modifiers);
    EXPECT_EQ(boxes_.Calls().size(), told);
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    EXPECT_TRUE(MainForm->ProgramRunning());
    // The retry names no pedal where none is started, and fits the status bar in every language.
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextStepRetry, 2));
    const int room = MainForm->StatusBar1->width() - MainForm->RunProgress->width() - 24;
    for (QAction* language :
         {MainForm->L_TriditionalChinese, MainForm->L_SimplifiedChinese, MainForm->L_English}) {
        language->trigger();
        const QFontMetrics metrics(MainForm->StatusBar1->font());
        for (const std::string& text : {ProgramText(kTextStepRetry, 12), ProgramText(kTextStepRetryPedal, 12),
                                        ProgramText(kTextRunIncomplete, 12, 40, 3)})
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(text)), room) << text;
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(MainForm, &escape);
    ASSERT_FALSE(MainForm->ProgramRunning());
    EXPECT_TRUE(MainForm->New->isEnabled() && MainForm->Btn_mm->isEnabled());
    EXPECT_NE(MainForm->Btn_mm->toolTip(), why);

    // The part laid straight: the run takes the part the last run made without a question.
    MainForm->SimulatedMachine->Window().findChild<QPushButton*>("partHome")->click();
    told = boxes_.Calls().size();
    RunToEnd();
    EXPECT_EQ(boxes_.Calls().size(), told);
    ExpectTheTwoHoles();
    const std::vector<double> secondStart = ValuesOf(*Item(itemName));
    ASSERT_EQ(secondStart.size(), 2u);
    // The program's SPC file holds the run's value at once.
    std::vector<TSpcStatistic> kept;
    ASSERT_TRUE(LoadSpfFile(spcFile, kept));
    ASSERT_EQ(kept.size(), 1u);
    ExpectSameValues(ValuesOf(kept[0]), secondStart);

    // A third start: the item goes on from the values of the two starts before.
    Start(false);
    OpenProgram(file);
    ASSERT_NE(Item(itemName), nullptr);
    ExpectSameValues(ValuesOf(*Item(itemName)), secondStart);
}

TEST_F(ProgramMission, AProgramTaughtInMillimetresRunsRightAfterASwitchToInch) {
    Start(false);
    Start(true);
    TeachTwoHoles();
    // The unit switched after teaching: the program keeps the machine's millimetres.
    MainForm->Btn_inch->click();
    ASSERT_TRUE(MainForm->GeometricSet.InchUnits);
    const sim::PartPose pose{1.5, -0.8, 3.0 * std::numbers::pi / 180.0};
    LayPart(1.5, -0.8, 3.0);
    boxes_.Answer(tavro::MsgResult::No); // the taught part is not kept
    RunToEnd();
    const auto expectTheHolesWhereThePartLies = [&](double perUnit) {
        ExpectTheTwoHoles(perUnit);
        const auto* small = dynamic_cast<const TCircle*>(MainForm->GeometricSet.ElementAt(0));
        ASSERT_NE(small, nullptr);
        // The stage went where the part lies: the hole was measured there.
        double sx = 0, sy = 0;
        pose.ToTable(kSmallHole.x, kSmallHole.y, sx, sy);
        EXPECT_NEAR(small->GetCenter().GlobalX * perUnit, sx, 0.002);
        EXPECT_NEAR(small->GetCenter().GlobalY * perUnit, sy, 0.002);
    };
    expectTheHolesWhereThePartLies(25.4);
    // The taught tolerances in the part's unit: the small hole out, the distance within.
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextRunOutOfTolerance, "1"));

    // Saved in inch, the file says millimetres truly, and runs so after the switch back.
    const fs::path file = home_ / "programs" / "unit.tpp";
    SaveProgram(file);
    std::ifstream in(file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("\nUnit 0\n"), std::string::npos);
    MainForm->Btn_mm->click();
    ASSERT_FALSE(MainForm->GeometricSet.InchUnits);
    OpenProgram(file);
    RunToEnd();
    expectTheHolesWhereThePartLies(1.0);
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextRunOutOfTolerance, "1"));
}

// The SPC item dialog as the operator fills it for the grid's row: the name and the deviations
// typed over what the fields hold (the nominal starts at the row's value and stays).
void DefineItemOfRow(int row, const std::string& name, const std::string& upper, const std::string& lower,
                     std::string* nominalShown = nullptr) {
    WhenShown<TSpcDefineForm>([=](TSpcDefineForm& form) {
        if (nominalShown) *nominalShown = form.Edit1->text().toStdString();
        for (auto [field, text] : {std::pair{form.SpcItemNameEdit, name}, std::pair{form.Edit2, upper},
                                   std::pair{form.Edit3, lower}}) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QString::fromStdString(text));
        }
        form.SpcOKBbtn->click();
    });
    TStringGridWidget* grid = MainForm->ObjectStringGrid;
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        Send(grid->viewport(), type, Qt::LeftButton, cell.center());
    QApplication::processEvents();
}

// Taught in millimetres with an SPC item of the centre distance, run after the switch to inch:
// the run's values come to the item in its millimetres, so the item judges them as the run's
// verdict does, and its program's SPC file keeps them so.
TEST_F(ProgramMission, AnInchRunPostsMillimetresIntoAnItemMadeInMillimetres) {
    Start(false);
    Start(true);
    Learn();
    MeasureSmallHole();
    MeasureLargeHole();
    CentreDistance(0, 1);
    std::string nominal;
    DefineItemOfRow(1, "D", "0.01", "-0.01", &nominal);
    ASSERT_EQ(SpcFm->Items.size(), 1u);
    const TSpcStatistic* item = Item("D");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(nominal,
              tavro::FormatFloat(MessageTable().NumberFormat,
                                 dynamic_cast<const TLine&>(*MainForm->GeometricSet.ElementAt(2)).Length))
        << "the nominal starts at the distance";
    EXPECT_NEAR(item->UpperLimit - item->Nominal, 0.01, 1e-9);
    EXPECT_NEAR(item->Nominal - item->LowerLimit, 0.01, 1e-9) << "-0.01 lies below the nominal";
    EXPECT_FALSE(item->InchUnits);
    SetTolerance(2, 1, "3.8", "0.005");
    const fs::path file = home_ / "programs" / "distance.tpp";
    SaveProgram(file);

    MainForm->Btn_inch->click();
    ASSERT_TRUE(MainForm->GeometricSet.InchUnits);
    LayPart(1.5, -0.8, 3.0);
    boxes_.Answer(tavro::MsgResult::No); // the taught part is not kept
    RunToEnd();
    ExpectTheTwoHoles(25.4);
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextRunInTolerance, 1));
    item = Item("D");
    ASSERT_NE(item, nullptr);
    const std::vector<double> values = ValuesOf(*item);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[1], kHoleDistance, 0.002) << "in the item's millimetres";
    EXPECT_EQ(item->OutCount, 0);
    EXPECT_EQ(SpcFm->SpcObjectStrGd.Cell(4, 1), "0") << "the SPC window counts nothing out of limits";
    std::vector<TSpcStatistic> kept;
    ASSERT_TRUE(LoadSpfFile(home_ / "programs" / "distance.spf", kept));
    ASSERT_EQ(kept.size(), 1u);
    ExpectSameValues(ValuesOf(kept[0]), values);
    EXPECT_FALSE(kept[0].InchUnits);
}

// Items X, A and B; a program feeding A and B; then the SPC window's list loses X (it opens a file
// of A and B). Each step still posts to its own item, and the program's SPC file holds both.
TEST_F(ProgramMission, EachSpcStepPostsToItsOwnItemWhenTheListChanges) {
    Start(false);
    Start(true);
    Learn();
    MeasureSmallHole();
    MeasureLargeHole();
    DefineItemOfRow(1, "X", "0.01", "0.01");
    CentreDistance(0, 1);
    DefineItemOfRow(1, "A", "0.01", "0.01");
    ClickOnDrawing(0, Qt::LeftButton);
    ASSERT_EQ(MainForm->GeometricSet.ShownIndex, 0);
    DefineItemOfRow(3, "B", "0.01", "0.01");
    ASSERT_EQ(SpcFm->Items.size(), 3u);
    ASSERT_EQ(StepsOfKind(1015), 3);
    // X's step taken back: the program feeds A and B.
    ASSERT_EQ(MainForm->AutoInspection.Steps[2].Spc.ItemName, "X");
    StepMenu(2, MainForm->PS_DeleteStep);
    ASSERT_EQ(StepsOfKind(1015), 2);
    const fs::path file = home_ / "programs" / "ab.tpp", spcFile = home_ / "programs" / "ab.spf";
    SaveProgram(file);
    const double distance = ValuesOf(*Item("A"))[0], diameter = ValuesOf(*Item("B"))[0];
    EXPECT_NEAR(distance, kHoleDistance, 0.002);
    EXPECT_NEAR(diameter, 2 * kSmallRadius, 0.002);

    // The SPC window opens the program's items: X is gone, A and B stand one place higher.
    {
        boxes_.Answer(tavro::MsgResult::No); // the list before is not saved
        tavro::FileChoiceRecorder choices;
        choices.Answer(spcFile.string());
        SpcFm->SpcOpenFileSBtn->click();
    }
    ASSERT_EQ(SpcFm->Items.size(), 2u);
    ASSERT_EQ(SpcFm->Items[0].ItemName, "A");

    LayPart(1.5, -0.8, 3.0);
    boxes_.Answer(tavro::MsgResult::No); // the taught part is not kept
    RunToEnd();
    ExpectTheTwoHoles();
    ASSERT_EQ(SpcFm->Items.size(), 2u);
    for (auto [name, value] : {std::pair{"A", distance}, std::pair{"B", diameter}}) {
        SCOPED_TRACE(name);
        const std::vector<double> values = ValuesOf(*Item(name));
        ASSERT_EQ(values.size(), 2u);
        EXPECT_NEAR(values[1], value, 0.002) << "the run's value in its own item";
    }
    std::vector<TSpcStatistic> kept;
    ASSERT_TRUE(LoadSpfFile(spcFile, kept));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].ItemName, "A");
    EXPECT_EQ(kept[1].ItemName, "B");
    ExpectSameValues(ValuesOf(kept[0]), ValuesOf(*Item("A")));
    ExpectSameValues(ValuesOf(kept[1]), ValuesOf(*Item("B")));

    // A new SPC list: the steps' items are gone. The run posts nothing, says its SPC steps were
    // skipped, and the program's SPC file keeps what it held.
    boxes_.Answer(tavro::MsgResult::No);
    SpcFm->SpcClearSBtn->click();
    ASSERT_TRUE(SpcFm->Items.empty());
    RunToEnd();
    EXPECT_TRUE(SpcFm->Items.empty());
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(),
              ProgramText(kTextRunIncomplete, 2, static_cast<int>(MainForm->AutoInspection.Steps.size()), 0));
    std::vector<TSpcStatistic> still;
    ASSERT_TRUE(LoadSpfFile(spcFile, still));
    ASSERT_EQ(still.size(), 2u);
    ExpectSameValues(ValuesOf(still[1]), ValuesOf(kept[1]));
}

TEST_F(ProgramMission, SavingAProgramTellsWhenItsFeaturesCannotShowThePartsTurn) {
    Start(false);
    Learn();
    MeasureSmallHole();
    SaveProgram(home_ / "programs" / "one hole.tpp");
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextNoTurnShown));
    MeasureLargeHole();
    SaveProgram(home_ / "programs" / "two holes.tpp");
    EXPECT_NE(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextNoTurnShown));
}

TEST_F(ProgramMission, TheManualMachineFindsAPartLaidAFewMillimetresOffAndTurned) {
    Start(false);
    TeachTwoHoles();
    const std::string itemName = SpcFm->Items[0].ItemName;
    const int values = Item(itemName)->TotalCount;
    // The small hole 3.1 mm from its taught place: not in the view the run looks through first.
    const sim::PartPose pose{-3.1, -0.9, 12.0 * std::numbers::pi / 180.0};
    double sx = 0, sy = 0;
    pose.ToTable(kSmallHole.x, kSmallHole.y, sx, sy);
    ASSERT_NEAR(std::hypot(sx - kSmallHole.x, sy - kSmallHole.y), 3.1, 0.05);
    LayPart(-3.1, -0.9, 12.0);
    boxes_.Answer(tavro::MsgResult::No); // the taught part is not kept
    MainForm->Btn_Run->click();
    // The arrows lead the operator to the places around the taught one in turn.
    FollowTheArrows(1500);
    ASSERT_TRUE(WaitForRunEnd());
    ExpectTheTwoHoles();
    const auto* small = dynamic_cast<const TCircle*>(MainForm->GeometricSet.ElementAt(0));
    ASSERT_NE(small, nullptr);
    EXPECT_NEAR(small->GetCenter().GlobalX, sx, 0.002);
    EXPECT_NEAR(small->GetCenter().GlobalY, sy, 0.002);
    EXPECT_EQ(Item(itemName)->TotalCount, values + 1);
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextRunOutOfTolerance, "1"));
}

// A run is judged by its program's tolerances, whatever part lay in the set before it: a project
// opened for a look, whose elements carry the numbers of the program's steps, changes nothing of
// the program. And a program only opened and run is no taught program to save at Exit.
TEST_F(ProgramMission, ARunIsJudgedByItsProgramsTolerancesAndExitAsksOnlyWhatChanged) {
    Start(false);
    TeachTwoHoles();
    const fs::path file = home_ / "programs" / "two holes.tpp";
    SaveProgram(file);
    // A project of the same part whose small hole has a wide tolerance: 1.21 +0.5.
    const fs::path project = home_ / "Projects" / "wide.kdp";
    fs::create_directories(project.parent_path());
    {
        auto& small = dynamic_cast<TCircle&>(*MainForm->GeometricSet.Elements.at(0));
        TStandardValue_Tolerance& diameter = small.Tolerances[TCircle::DiameterRecord];
        const TStandardValue_Tolerance taught = diameter;
        diameter.UpperTol = 0.5;
        ASSERT_TRUE(MainForm->GeometricSet.SaveToFile(project.string()));
        diameter = taught;
    }

    // The project opened for a look (a new part starts a new program), then the program.
    Start(true);
    {
        tavro::FileChoiceRecorder choices;
        choices.Answer(project.string());
        MainForm->Open->trigger();
    }
    OpenProgram(file);
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 4u);
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 3u);
    ASSERT_EQ(MainForm->GeometricSet.Elements[0]->Number, 0) << "numbered by the program's first step";
    const auto taughtTolerance = [] {
        const auto& copy = dynamic_cast<const TCircle&>(*MainForm->AutoInspection.Steps.at(0).FirstProduct);
        return copy.Tolerances[TCircle::DiameterRecord].UpperTol;
    };
    // The run does not keep the project's part (it is in its file).
    boxes_.Answer(tavro::MsgResult::No);
    RunToEnd();
    ExpectTheTwoHoles();
    EXPECT_DOUBLE_EQ(taughtTolerance(), 0.001);
    const auto& small = dynamic_cast<const TCircle&>(*MainForm->GeometricSet.Elements.at(0));
    EXPECT_DOUBLE_EQ(small.Tolerances[TCircle::DiameterRecord].UpperTol, 0.001);
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextRunOutOfTolerance, "1"))
        << "1.2 judged by 1.21 +0.001";

    // Run once more on the part the last run made, then Exit: its own question only.
    RunToEnd();
    EXPECT_DOUBLE_EQ(taughtTolerance(), 0.001);
    ExitAskingOnlyItsOwnQuestion();
}

// A program opened and run, twice, was not taught: Exit asks its own question only, even when the
// part is shown in inch between the runs (the program's millimetres, taken back through inch,
// would differ in their last digit).
TEST_F(ProgramMission, ExitAfterAProgramWasOnlyOpenedAndRunAsksOnlyTheExitQuestion) {
    Start(false);
    Start(true);
    TeachTwoHoles();
    const fs::path file = home_ / "programs" / "two holes.tpp";
    SaveProgram(file);
    const std::size_t told = boxes_.Calls().size();
    OpenProgram(file);
    EXPECT_EQ(boxes_.Calls().size(), told) << "nothing taught since the save";
    // The taught part is not kept.
    boxes_.Answer(tavro::MsgResult::No);
    RunToEnd();
    MainForm->Btn_inch->click();
    RunToEnd();
    ExitAskingOnlyItsOwnQuestion();
}

// A step taught where this machine's stage cannot go (a program from a larger table): the drive
// ends at the travel's end, the step fails there, and no tool plays where the stage is not.
TEST_F(ProgramMission, AStepPastTheTravelFailsWithoutPlayingItsTool) {
    // The step 120 mm further right, past the table's 100 mm: its stations and its circle with it.
    OpenProgramTaughtAndChanged(home_ / "programs" / "far.tpp", false, [](TProgramFile& program) {
        TAutoMethodInspection& step = program.Steps.at(0);
        for (TStepEvent& event : step.Gesture) {
            event.StageX += 120;
            event.RealX += 120;
        }
        step.StageX += 120;
        ASSERT_NE(step.FirstProduct, nullptr);
        step.FirstProduct->Translate(120, 0);
    });
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 1u);
    MainForm->PR_Stop->trigger();
    // The drives the run commands, counted on their way to the card.
    int drives = 0;
    MainForm->StageMover = [&drives](float x, float y, float z, int passes, double tolerance) {
        ++drives;
        return MainForm->Cnc.MoveTo(x, y, z, passes, tolerance);
    };
    // The taught part is not kept.
    boxes_.Answer(tavro::MsgResult::No);
    RunToEnd();
    MainForm->StageMover = nullptr;
    // The one drive, which says it did not arrive: no look around from where the stage stopped.
    EXPECT_EQ(drives, 1);
    EXPECT_LE(sim::TheMachine().Position(sim::Axis::X), sim::TheMachine().Settings().maximum[0] + 0.01);
    EXPECT_TRUE(MainForm->GeometricSet.Elements.empty()) << "nothing measured where the stage is not";
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextRunStopped, 1, 1));
}

// Esc in a box that a step's construction opens (two circles that do not cross) ends the run for
// good: when the box closes, the stage drives to no further step.
TEST_F(ProgramMission, EscInAConstructionsBoxEndsTheRunWithNoDriveAfterIt) {
    // The holes, their crossing points, then the small hole once more.
    OpenProgramTaughtAndChanged(home_ / "programs" / "crossing.tpp", true, [](TProgramFile& program) {
        TAutoMethodInspection crossing;
        crossing.Kind = 43;
        crossing.PointTable = {{0, -1}, {1, -1}};
        crossing.ElementIndex = 3;
        TAutoMethodInspection again = program.Steps.at(0);
        again.ElementIndex = 4;
        program.Steps.push_back(crossing);
        program.Steps.push_back(again);
    });
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 4u);
    MainForm->PR_Skip->trigger();
    // The taught part is not kept; the construction's box is answered with Esc.
    std::vector<std::string> inBox;
    const tavro::MessageBoxHandler kept =
        tavro::SetMessageBoxHandler([&inBox](const std::string& text, const std::string&, tavro::MsgButtons) {
            if (text == MessageTable().Text(1500)) return tavro::MsgResult::No;
            inBox.push_back(text);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(MainForm, &escape);
            return tavro::MsgResult::Ok;
        });
    RunToEnd();
    tavro::SetMessageBoxHandler(kept);
    ASSERT_EQ(inBox.size(), 1u);
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), ProgramText(kTextRunStopped, 3, 4));
    // The live loop goes on; the stage stays over the large hole, the part keeps the two holes.
    WaitForFrames(10);
    EXPECT_FALSE(MainForm->ProgramRunning());
    EXPECT_NEAR(sim::TheMachine().Position(sim::Axis::X), -3.9, 0.05);
    EXPECT_NEAR(sim::TheMachine().Position(sim::Axis::Y), 2.1, 0.05);
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), 2u);
}

} // namespace
