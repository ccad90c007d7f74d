// The stage moves only when the operator means it: the whole program on the motorised simulated
// machine (Orvane card, the serial stick box on its port), driven through its controls, the
// simulator's hands and real signals. However the program or a run ends or pauses while the stage
// jogs or drives, every axis comes to rest at once; a close in the middle of a settling move does
// not crash; a declined close gives the stick back.
#include "whenshown.h"
#include "wholeprogram.h"
#include "engineerlevel.h"

#include "aboutbox.h"
#include "kdmessage.h"
#include "motioncard.h"
#include "passwordform.h"
#include "passwordstore.h"
#include "programrun.h"
#include "services.h"
#include "simulatedmachine.h"
#include "simulatorwindow.h"
#include "wait.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <array>
#include <csignal>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace sim = tavro::sim;
using namespace wholeprogram;

// The serial box's whole range, at rest on 128.
const char* kBoxCalibration =
    "1\n255\n128\n254\n127\n127\n1\n255\n128\n254\n127\n127\n1\n255\n128\n254\n127\n127\n";

std::array<double, 3> Stage() {
    sim::Machine& m = sim::TheMachine();
    return {m.Position(sim::Axis::X), m.Position(sim::Axis::Y), m.Position(sim::Axis::Z)};
}

// No axis drives, jogs or moves along a path: the stage stands still over a few milliseconds.
bool AtRest() {
    sim::Machine& m = sim::TheMachine();
    if (m.Busy(sim::Axis::X) || m.Busy(sim::Axis::Y) || m.Busy(sim::Axis::Z)) return false;
    const std::array<double, 3> before = Stage();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Stage() == before;
}

double StageX() {
    return sim::TheMachine().Position(sim::Axis::X);
}

// At rest within one live tick and the stage's deceleration, and it stays there.
::testing::AssertionResult ComesToRest() {
    // One live tick and the deceleration take well under a second; the deadline leaves room for a
    // starved test process, while a jog nobody ended would run on past any deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
    while (!AtRest()) {
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "still moving";
        QApplication::processEvents();
    }
    const std::array<double, 3> rest = Stage();
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < later)
        QApplication::processEvents();
    if (Stage() != rest) return ::testing::AssertionFailure() << "moved on";
    return ::testing::AssertionSuccess();
}

// The about box opened through its menu over whatever moves: the stage at rest while it is up.
bool RestUnderTheAboutBox() {
    bool rest = false;
    WhenShown<QDialog>([&](QDialog& box) {
        rest = static_cast<bool>(ComesToRest());
        box.reject();
    });
    MainForm->H_AboutTAVRO25->trigger();
    return rest;
}

void PressCloseBox() {
    QCloseEvent close;
    QApplication::sendEvent(MainForm->windowHandle(), &close);
}

void Key(QWidget* to, QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// Esc pressed once the stage, driving back from far right, has passed x = below: the drive's wait
// runs the window's events. Where the stage was then.
class EscOnTheWay {
public:
    explicit EscOnTheWay(double below) {
        watch_.setInterval(0);
        QObject::connect(&watch_, &QTimer::timeout, [this, below] {
            if (at_ != 0 || StageX() > below) return;
            at_ = StageX();
            watch_.stop();
            Key(MainForm, QEvent::KeyPress, Qt::Key_Escape);
        });
        watch_.start();
    }
    double At() const { return at_; }

private:
    QTimer watch_;
    double at_ = 0;
};

// The motorised machine with the stick on its port; the home search is declined, every other box
// is answered by the test's script (Yes when it has none) and noted.
class Motion : public Program {
protected:
    Motion() {
        previous_ = tavro::SetMessageBoxHandler(
            [this](const std::string& text, const std::string&, tavro::MsgButtons) {
                if (text.find("Search Home!!") != std::string::npos) return tavro::MsgResult::No;
                texts.push_back(text);
                return answer ? answer(text) : tavro::MsgResult::Yes;
            });
    }
    ~Motion() override { tavro::SetMessageBoxHandler(previous_); }
    void PrepareFolder(const fs::path& folder) override {
        std::ofstream(folder / "TAVROPAR.ini")
            << "[KERNEL]\nMotorized=1\nMotionCardType=1\nCounterCardType=0\nJoyStickType=2\nJoyStickPort="
            << sim::TheMachine().Settings().joystickPort << "\nPedalType=-1\n";
        std::ofstream(folder / "JoyStick.sys") << kBoxCalibration;
        ASSERT_TRUE(WriteEngineerPasswords(folder));
        sim::TheMachine().SetJoystick(0, 0, 0);
        sim::TheMachine().LayPart({});
        PlaceStageAtFirstSight();
    }
    void SetUp() override {
        Program::SetUp();
        ASSERT_TRUE(WaitFor([] { return MainForm->JoyStickTimer->isActive(); }));
    }
    void TearDown() override {
        sim::TheMachine().SetJoystick(0, 0, 0);
        Program::TearDown();
        // The next test's stage starts at rest wherever this one left it.
        WaitFor(AtRest);
    }
    // The stick pushed right until the stage runs.
    static bool Jogging() {
        sim::TheMachine().SetJoystick(0.6, 0, 0);
        const double from = StageX();
        return WaitFor([&] { return sim::TheMachine().Busy(sim::Axis::X) && StageX() > from + 0.3; });
    }
    // The engineer's level, through the about box's logo and the password window, then learning.
    static void Learn() {
        UnlockThroughAbout();
        ASSERT_TRUE(WaitFor([] { return MainForm->W_Learn->isVisible(); }));
        MainForm->W_Learn->trigger();
        ASSERT_TRUE(MainForm->W_Learn->isChecked());
    }

    std::vector<std::string> texts;
    std::function<tavro::MsgResult(const std::string&)> answer;

private:
    tavro::MessageBoxHandler previous_;
};

// ---- The stick's signs on a machine whose card changed ----

// Utility set the stick's signs for the Galil card; the machine now has the Orvane card, so the
// start gives the stick that card's signs and says so, in the machine's language (English, which
// its settings file chooses by having none).
class CardChangedUnderTheStick : public Motion {
protected:
    void PrepareFolder(const fs::path& folder) override {
        Motion::PrepareFolder(folder);
        std::ofstream(folder / "TAVROPAR.ini", std::ios::app)
            << "JoyStickSignX=0\nJoyStickSignY=0\nJoyStickSignZ=0\nJoyStickSignCard=2\n";
    }
};

TEST_F(CardChangedUnderTheStick, TellsTheSignsWereResetInTheMachinesLanguage) {
    ASSERT_EQ(MessageTable().Language, 0);
    const std::string told = MessageTable().Text(6414);
    ASSERT_EQ(told.rfind("The motion card has changed", 0), 0u) << told;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1) << "told once, in English";
}

// ---- Every way out while the stick jogs ----

enum class TWayOut { CloseBoxYes, ExitYes, Terminate, HangUp, ModalWindow, DeclinedAfterAFailedWrite };

class EveryWayOut : public Motion, public ::testing::WithParamInterface<TWayOut> {};

TEST_P(EveryWayOut, LeavesEveryAxisAtRestWithinATick) {
    ASSERT_TRUE(Jogging());
    switch (GetParam()) {
    case TWayOut::CloseBoxYes:
    case TWayOut::ExitYes: {
        // At rest already while the question is open.
        bool restWhileAsked = false;
        answer = [&](const std::string&) {
            restWhileAsked = static_cast<bool>(ComesToRest());
            return tavro::MsgResult::Yes;
        };
        if (GetParam() == TWayOut::ExitYes)
            MainForm->Exit->trigger();
        else
            PressCloseBox();
        EXPECT_TRUE(restWhileAsked);
        EXPECT_TRUE(MainForm->Closed());
        break;
    }
    case TWayOut::Terminate:
    case TWayOut::HangUp:
        ::kill(::getpid(), GetParam() == TWayOut::Terminate ? SIGTERM : SIGHUP);
        ASSERT_TRUE(WaitFor([] { return MainForm->Closed(); }));
        break;
    case TWayOut::ModalWindow: {
        // A middle drag on the live image jogs; the about box opens over it and takes the release.
        sim::TheMachine().SetJoystick(0, 0, 0);
        ASSERT_TRUE(ComesToRest());
        QWidget* live = MainForm->imageRawImage;
        const QPointF centre(live->width() / 2.0, live->height() / 2.0);
        const QPointF right = centre + QPointF(live->width() * 0.45, 0);
        QMouseEvent press(QEvent::MouseButtonPress, centre, live->mapToGlobal(centre), Qt::MiddleButton,
                          Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(live, &press);
        QMouseEvent drag(QEvent::MouseMove, right, live->mapToGlobal(right), Qt::NoButton, Qt::MiddleButton,
                         Qt::NoModifier);
        QApplication::sendEvent(live, &drag);
        const double from = StageX();
        ASSERT_TRUE(WaitFor([&] { return std::abs(StageX() - from) > 0.3; }));
        EXPECT_TRUE(RestUnderTheAboutBox());
        // The drag let go: the stick drives the stage again.
        EXPECT_TRUE(ComesToRest());
        ASSERT_TRUE(Jogging());
        sim::TheMachine().SetJoystick(0, 0, 0);
        break;
    }
    case TWayOut::DeclinedAfterAFailedWrite: {
        // TAVRO.INI cannot be written: the operator lets go of the stick while asked, and stays.
        fs::remove(Folder() / "TAVRO.INI");
        fs::create_directory(Folder() / "TAVRO.INI");
        answer = [&](const std::string& text) {
            if (text.find(MessageTable().Text(6332)) == std::string::npos) return tavro::MsgResult::Yes;
            sim::TheMachine().SetJoystick(0, 0, 0);
            return tavro::MsgResult::No;
        };
        PressCloseBox();
        EXPECT_FALSE(MainForm->Closed());
        ASSERT_TRUE(ComesToRest());
        // The stick drives the stage again.
        ASSERT_TRUE(Jogging());
        sim::TheMachine().SetJoystick(0, 0, 0);
        fs::remove(Folder() / "TAVRO.INI");
        break;
    }
    }
    EXPECT_TRUE(ComesToRest());
}

std::string WayName(const ::testing::TestParamInfo<TWayOut>& info) {
    const char* names[] = {"CloseBoxYes", "ExitYes",     "Terminate",
                           "HangUp",      "ModalWindow", "DeclinedAfterAFailedWrite"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, EveryWayOut,
                         ::testing::Values(TWayOut::CloseBoxYes, TWayOut::ExitYes, TWayOut::Terminate,
                                           TWayOut::HangUp, TWayOut::ModalWindow,
                                           TWayOut::DeclinedAfterAFailedWrite),
                         WayName);

// ---- The simulator's hands under a modal window ----

// The operator's hand on the simulator (its window takes the keyboard) holds the key or drags the
// pad; a box of the program opens, and the release goes to it.
void HoldThenOpenABox(bool byPad) {
    sim::SimulatorWindow& simulator = MainForm->SimulatedMachine->Window();
    QWidget* pad = simulator.findChild<QWidget*>("joystickPad");
    ASSERT_NE(pad, nullptr);
    simulator.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return simulator.isActiveWindow(); }));
    const double from = StageX();
    if (byPad) {
        const QPointF at(pad->width() * 0.9, pad->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, pad->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(pad, &press);
    } else {
        Key(&simulator, QEvent::KeyPress, Qt::Key_Right);
    }
    ASSERT_TRUE(WaitFor([&] { return StageX() > from + 0.3; }));
    EXPECT_TRUE(RestUnderTheAboutBox());
    EXPECT_TRUE(ComesToRest());
}

// On the motorised machine the pad is the stick TAVRO polls.
TEST_F(Motion, AModalWindowOverThePadStopsTheStage) {
    HoldThenOpenABox(true);
}

// On the manual machine the key is the hand on the stage.
class ManualMotion : public Program {
protected:
    tavro::MessageBoxRecorder boxes;
};

TEST_F(ManualMotion, AModalWindowOverAHeldKeyStopsTheStage) {
    ASSERT_FALSE(MainForm->Cnc.Motorized);
    HoldThenOpenABox(false);
}

// ---- A close in the middle of a settling move ----

enum class TCloseInSettle { Terminate, CloseBoxYes };

class CloseWhileSettling : public Motion, public ::testing::WithParamInterface<TCloseInSettle> {};

TEST_P(CloseWhileSettling, NeitherCrashesNorLeavesAnAxisMoving) {
    // A middle click on the live image moves the stage there; once the card reports the move done
    // and the readings settle, the close comes.
    bool closing = false;
    const double from = StageX();
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The card reports the move done: the readings settle now.
        if (closing || !MainForm->Cnc.DeviceUses.InUse() || !MainForm->MotionCard ||
            !MainForm->MotionCard->IsAllStopped() || StageX() < from + 0.2)
            return;
        closing = true;
        if (GetParam() == TCloseInSettle::Terminate)
            ::kill(::getpid(), SIGTERM);
        else
            PressCloseBox();
    });
    QWidget* live = MainForm->imageRawImage;
    const QPoint at(live->width() - 20, live->height() / 2);
    watch.start();
    wholeprogram::Click(live, Qt::MiddleButton, at);
    EXPECT_GT(StageX(), from + 0.2);
    ASSERT_TRUE(WaitFor([] { return MainForm->Closed(); }));
    watch.stop();
    EXPECT_TRUE(closing) << "the close came while the move settled";
    // The move has returned: the devices went after it.
    ASSERT_TRUE(WaitFor([] { return MainForm->CounterCard == nullptr; }));
    EXPECT_FALSE(MainForm->Cnc.DeviceUses.InUse());
    EXPECT_TRUE(ComesToRest());
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWhileSettling,
                         ::testing::Values(TCloseInSettle::Terminate, TCloseInSettle::CloseBoxYes),
                         [](const ::testing::TestParamInfo<TCloseInSettle>& info) {
                             return std::string(info.param == TCloseInSettle::Terminate ? "Terminate"
                                                                                        : "CloseBoxYes");
                         });

// A system close while the home search waits for the operator: the search's reader stays until
// the search has returned, then the devices go.
TEST_F(ManualMotion, ASignalDuringTheHomeSearchLeavesTheReaderToTheSearch) {
    tavro::WaitScript script;
    bool signalled = false;
    script.OnPoll = [&](const tavro::WaitScript::Call&) {
        if (std::exchange(signalled, true)) return;
        ::kill(::getpid(), SIGTERM);
        EXPECT_TRUE(WaitFor([] { return MainForm->Closed(); }));
        EXPECT_NE(MainForm->CounterCard, nullptr) << "still the search's";
    };
    script.MaxPolls = 50;
    MainForm->Btn_Home->click();
    EXPECT_TRUE(signalled);
    EXPECT_TRUE(MainForm->Closed());
    EXPECT_EQ(MainForm->CounterCard, nullptr) << "gone once the search returned";
}

// ---- Esc during a run's drive ----

TEST_F(Motion, EscDuringARunsDriveStopsTheStageAndTheRunForGood) {
    Learn();
    ASSERT_TRUE(PlaceStage(-3.7, -1.6));
    ASSERT_NE(MeasureHole(), nullptr);
    MainForm->W_Learn->trigger();
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 1u);

    // The stage far off: the run drives back to the hole, long enough (some seconds) that a
    // loaded machine's test still presses Esc while the drive is under way.
    ASSERT_TRUE(PlaceStage(30.0, -1.6));
    // Esc once the drive is under way (its wait runs the window's events).
    EscOnTheWay esc(29.0);
    // The taught part is not kept: the run measures on an empty part.
    answer = [](const std::string& text) {
        return text == MessageTable().Text(1500) ? tavro::MsgResult::No : tavro::MsgResult::Yes;
    };
    MainForm->Btn_Run->click();
    ASSERT_TRUE(WaitFor([&] { return esc.At() != 0; }));
    const double atEsc = esc.At();
    EXPECT_FALSE(MainForm->ProgramRunning());
    ASSERT_TRUE(ComesToRest());
    // Within its deceleration (50 mm/s at 500 mm/s²: 2.5 mm), so far from the step's place,
    // unless a starved test process pressed Esc within a deceleration of it.
    EXPECT_GT(StageX(), atEsc - 3.0);
    if (atEsc > -3.7 + 6.0) {
        EXPECT_GT(StageX(), -3.7 + 3.0);
    }
    // Ended for good: the drive's late return revives nothing.
    ASSERT_TRUE(LiveTicks(10));
    EXPECT_FALSE(MainForm->ProgramRunning());
    EXPECT_TRUE(AtRest());

    // A second run starts cleanly and measures the hole.
    MainForm->Btn_Run->click();
    ASSERT_TRUE(WaitFor([] { return !MainForm->ProgramRunning(); }));
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    const auto* circle = dynamic_cast<const TCircle*>(MainForm->GeometricSet.Elements[0].get());
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->Diameter, 2 * kHoleRadius, 0.002);
}

// ---- A jog never outlives the hand ----

// The hand as the window system delivers it: through the own window of the window the widget is
// in, so the application knows which buttons are held and a popup takes what it grabs.
QPoint InWindow(QWidget* widget, QPointF at) {
    return widget->mapTo(widget->window(), at.toPoint());
}

// The machine's own time, waited for while the window's events run.
bool MachineTimePasses(std::int64_t from, std::int64_t microseconds) {
    return WaitFor([&] { return sim::TheMachine().NowMicroseconds() >= from + microseconds; });
}

bool AnyAxisBusy() {
    sim::Machine& m = sim::TheMachine();
    return m.Busy(sim::Axis::X) || m.Busy(sim::Axis::Y) || m.Busy(sim::Axis::Z);
}

// What takes the pointer from a middle drag on the live image: the File menu by its key, a click
// on the menu bar (which the window gives to the live image, the button held there), or another
// program's window taking the focus and, with it, the release; the same with the live image in
// a window of its own ("Show ImageBox"). Or the live image goes out of sight while the button is
// still held: Ctrl+Tab shows the next page, or the ImageBox's close button puts it back.
enum class TTakenBy {
    AltF,
    MenuBarClick,
    AnotherWindow,
    AnotherWindowFromTheImageBox,
    NextPage,
    ImageBoxClosed
};

class DragInterrupted : public Motion, public ::testing::WithParamInterface<TTakenBy> {};

TEST_P(DragInterrupted, EndsTheJogAndTheStageStaysAtRest) {
    sim::TheMachine().SetJoystick(0, 0, 0);
    ASSERT_TRUE(ComesToRest());
    QWidget* live = MainForm->imageRawImage;
    if (GetParam() == TTakenBy::AnotherWindowFromTheImageBox || GetParam() == TTakenBy::ImageBoxClosed) {
        MainForm->ShowImageBox1->trigger();
        ASSERT_TRUE(WaitFor([&] { return live->window() != MainForm && live->isVisible(); }));
    }
    // The operator's hand comes to the window the live image is in.
    QWidget* view = live->window();
    QWindow* window = view->windowHandle();
    ASSERT_NE(window, nullptr);
    view->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return view->isActiveWindow(); }));
    const QPoint centre = InWindow(live, QPointF(live->width() / 2.0, live->height() / 2.0));
    const QPoint right = InWindow(live, QPointF(live->width() * 0.95, live->height() / 2.0));
    QTest::mousePress(window, Qt::MiddleButton, Qt::NoModifier, centre);
    QTest::mouseMove(window, right);
    const double from = StageX();
    ASSERT_TRUE(WaitFor([&] { return std::abs(StageX() - from) > 0.3; })) << "the drag jogs";

    QWindow* releasedIn = window;
    QPoint releasedAt = right;
    switch (GetParam()) {
    case TTakenBy::AltF:
        QTest::keyClick(MainForm, Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
            << "the menu is open";
        break;
    case TTakenBy::MenuBarClick: {
        QMenuBar* bar = MainForm->menuBar();
        releasedAt = InWindow(bar, bar->actionGeometry(MainForm->File).center());
        QTest::mouseMove(window, releasedAt);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, releasedAt);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, releasedAt);
        break;
    }
    case TTakenBy::AnotherWindow:
    case TTakenBy::AnotherWindowFromTheImageBox: {
        sim::SimulatorWindow& simulator = MainForm->SimulatedMachine->Window();
        simulator.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return simulator.isActiveWindow(); }));
        releasedIn = nullptr;
        break;
    }
    case TTakenBy::NextPage:
        QTest::keyClick(MainForm->PageControl1, Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(MainForm->PageControl1->currentWidget(), MainForm->TS_Geometric);
        releasedIn = nullptr;
        break;
    case TTakenBy::ImageBoxClosed: {
        QCloseEvent close;
        QApplication::sendEvent(window, &close);
        ASSERT_TRUE(WaitFor([&] { return live->window() == MainForm; }));
        releasedIn = nullptr;
        break;
    }
    }
    // The hand lets go; the open menu takes the release, or the other program does.
    if (releasedIn) QTest::mouseRelease(releasedIn, Qt::MiddleButton, Qt::NoModifier, releasedAt);
    const std::int64_t letGo = sim::TheMachine().NowMicroseconds();

    ASSERT_TRUE(MachineTimePasses(letGo, 500'000));
    EXPECT_FALSE(AnyAxisBusy()) << "at rest within 0.5 s of the hand letting go";
    const std::array<double, 3> rest = Stage();
    ASSERT_TRUE(MachineTimePasses(letGo, 3'500'000));
    const std::array<double, 3> later = Stage();
    for (std::size_t a = 0; a < 3; ++a)
        EXPECT_LT(std::abs(later[a] - rest[a]), 0.01) << "XYZ"[a];

    // The hand's button is up for the test tool as well.
    if (!releasedIn)
        QTest::mouseRelease(live->window()->windowHandle(), Qt::MiddleButton, Qt::NoModifier, QPoint(-1, -1));
    // With the menu closed the drag is over, and the stick drives the stage again.
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_FALSE(MainForm->PanPressed);
    ASSERT_TRUE(Jogging());
    sim::TheMachine().SetJoystick(0, 0, 0);
    EXPECT_TRUE(ComesToRest());
}

std::string TakerName(const ::testing::TestParamInfo<TTakenBy>& info) {
    const char* names[] = {"AltF",     "MenuBarClick",  "AnotherWindow", "AnotherWindowFromTheImageBox",
                           "NextPage", "ImageBoxClosed"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, DragInterrupted,
                         ::testing::Values(TTakenBy::AltF, TTakenBy::MenuBarClick, TTakenBy::AnotherWindow,
                                           TTakenBy::AnotherWindowFromTheImageBox, TTakenBy::NextPage,
                                           TTakenBy::ImageBoxClosed),
                         TakerName);

// ---- The stick's hand and the mouse's together ----

// One hand pushes the stick, the other presses the middle button on the live image, which takes
// the stage from the stick; then the stick's hand lets go. Whatever the stick drove stops with it,
// while the mouse holds still (the start of a click) or drags in X and Y.
struct TStickThenMouse {
    const char* name;
    std::array<double, 3> stick;
    bool drag;
};

void PrintTo(const TStickThenMouse& hands, std::ostream* os) {
    *os << hands.name;
}

class StickThenMouse : public Motion, public ::testing::WithParamInterface<TStickThenMouse> {};

TEST_P(StickThenMouse, StopsWhatTheStickDroveWhenItsHandLetsGo) {
    QWindow* window = MainForm->windowHandle();
    ASSERT_NE(window, nullptr);
    MainForm->activateWindow();
    ASSERT_TRUE(WaitFor([] { return MainForm->isActiveWindow(); }));
    const std::array<double, 3> stick = GetParam().stick;
    const std::array<double, 3> from = Stage();
    // The next test's part is in focus again.
    const auto focusAgain = qScopeGuard([z = from[2]] { sim::TheMachine().PlaceAt(sim::Axis::Z, z); });
    sim::TheMachine().SetJoystick(stick[0], stick[1], stick[2]);
    ASSERT_TRUE(WaitFor([&] {
        const std::array<double, 3> now = Stage();
        return std::abs(now[0] - from[0]) + std::abs(now[2] - from[2]) > 0.3;
    })) << "the stick drives the stage";

    QWidget* live = MainForm->imageRawImage;
    const QPoint centre = InWindow(live, QPointF(live->width() / 2.0, live->height() / 2.0));
    // Toward the right and a little up: both axes of the drag jog, Z is no part of it.
    const QPoint aside = InWindow(live, QPointF(live->width() * 0.8, live->height() * 0.4));
    QTest::mousePress(window, Qt::MiddleButton, Qt::NoModifier, centre);
    if (GetParam().drag) QTest::mouseMove(window, aside);
    sim::TheMachine().SetJoystick(0, 0, 0);
    const std::int64_t letGo = sim::TheMachine().NowMicroseconds();
    ASSERT_TRUE(MachineTimePasses(letGo, 500'000));
    if (!GetParam().drag) {
        EXPECT_FALSE(AnyAxisBusy()) << "at rest within 0.5 s of the stick's hand letting go";
        const std::array<double, 3> rest = Stage();
        ASSERT_TRUE(MachineTimePasses(letGo, 3'500'000));
        const std::array<double, 3> later = Stage();
        for (std::size_t a = 0; a < 3; ++a)
            EXPECT_LT(std::abs(later[a] - rest[a]), 0.01) << "XYZ"[a];
    } else {
        // The drag goes on; the stick's Z does not.
        const double z = Stage()[2];
        ASSERT_TRUE(MachineTimePasses(letGo, 2'000'000));
        EXPECT_FALSE(sim::TheMachine().Busy(sim::Axis::Z));
        EXPECT_LT(std::abs(Stage()[2] - z), 0.01);
    }
    QTest::mouseRelease(window, Qt::MiddleButton, Qt::NoModifier, GetParam().drag ? aside : centre);
    EXPECT_TRUE(ComesToRest());
    // The stick drives the stage again.
    ASSERT_TRUE(Jogging());
    sim::TheMachine().SetJoystick(0, 0, 0);
    EXPECT_TRUE(ComesToRest());
}

INSTANTIATE_TEST_SUITE_P(Hands, StickThenMouse,
                         ::testing::Values(TStickThenMouse{"XHeldStill", {0.6, 0, 0}, false},
                                           TStickThenMouse{"ZThenAnXYDrag", {0, 0, 0.8}, true}),
                         [](const ::testing::TestParamInfo<TStickThenMouse>& info) {
                             return std::string(info.param.name);
                         });

// ---- Moves the operator asks for ----

QPoint LivePixelOf(sim::Vec2 table) {
    const sim::Vec2 pixel = sim::Camera(sim::TheMachine()).Geometry().StageToPixel(table);
    return {static_cast<int>(std::lround(pixel.x)) - kCropLeft,
            static_cast<int>(std::lround(pixel.y)) - kCropTop};
}

// The interactive circle tool: three clicks on the hole's edge, a right click; the circle the part
// gained (null: none).
const TCircle* MeasureCircle(sim::Vec2 centre, double radius) {
    MainForm->Btn_ToolOfCircleMeasuring->click();
    const std::size_t before = MainForm->GeometricSet.Elements.size();
    for (double degrees : {30.0, 150.0, 270.0}) {
        const double a = degrees * std::numbers::pi / 180.0;
        Click(MainForm->imageRawImage, Qt::LeftButton,
              LivePixelOf({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}));
        if (!LiveTicks(2)) return nullptr;
    }
    Click(MainForm->imageRawImage, Qt::RightButton, LivePixelOf(centre));
    if (MainForm->GeometricSet.Elements.size() != before + 1) return nullptr;
    return dynamic_cast<const TCircle*>(MainForm->GeometricSet.Elements.back().get());
}

double DistanceFromStage(double x, double y) {
    return std::hypot(StageX() - x, sim::TheMachine().Position(sim::Axis::Y) - y);
}

class ClickOnTheDrawing : public Motion, public ::testing::WithParamInterface<bool> {};

// A middle click on a circle's centre in the drawing brings that centre under the camera, from
// the place over it (a move of nothing) and from afar, in mm and in inch.
TEST_P(ClickOnTheDrawing, BringsTheClickedCentreUnderTheCamera) {
    const bool inch = GetParam();
    ASSERT_TRUE(PlaceStage(-3.7, -1.6));
    const TCircle* circle = MeasureCircle(kHole, kHoleRadius);
    ASSERT_NE(circle, nullptr);
    const double cx = circle->Center.GlobalX, cy = circle->Center.GlobalY;
    ASSERT_NEAR(cx, kHole.x, 0.005);
    ASSERT_NEAR(cy, kHole.y, 0.005);
    if (inch) MainForm->Btn_inch->click();
    QTabBar* tabs = MainForm->PageControl1->tabBar();
    Click(tabs, Qt::LeftButton,
          tabs->tabRect(MainForm->PageControl1->indexOf(MainForm->TS_Geometric)).center());
    ASSERT_EQ(MainForm->PageControl1->currentWidget(), MainForm->TS_Geometric);
    for (sim::Vec2 from : {sim::Vec2{cx, cy}, sim::Vec2{2.0, 1.5}}) {
        SCOPED_TRACE("from " + std::to_string(from.x) + ", " + std::to_string(from.y));
        sim::TheMachine().PlaceAt(sim::Axis::X, from.x);
        sim::TheMachine().PlaceAt(sim::Axis::Y, from.y);
        ASSERT_TRUE(LiveTicks(3));
        // Where the drawing shows the circle's centre now.
        const QPoint centre(circle->Center.PixelX, circle->Center.PixelY);
        Click(MainForm->InspectImg, Qt::MiddleButton, centre);
        ASSERT_TRUE(WaitFor([] { return !AnyAxisBusy(); }));
        EXPECT_LT(DistanceFromStage(cx, cy), 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P(Units, ClickOnTheDrawing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Inch" : "Millimetre");
                         });

// A middle click on the live image brings the second hole under the camera while teaching: the
// move is no step's place, and the run measures both holes where they are.
TEST_F(Motion, AProgramTaughtWithAMiddleClickMoveRunsBothSteps) {
    constexpr sim::Vec2 large = sim::TestPartLayout::largeHole;
    constexpr double largeRadius = sim::TestPartLayout::largeHoleRadius;
    Learn();
    ASSERT_TRUE(PlaceStage(-3.7, -1.6));
    ASSERT_NE(MeasureCircle(kHole, kHoleRadius), nullptr);
    // Middle clicks on the live image toward the second hole, then on its centre once it shows.
    const QRect view = MainForm->imageRawImage->rect().adjusted(40, 40, -40, -40);
    for (int clicks = 0; clicks < 6 && DistanceFromStage(large.x, large.y) > 0.05; ++clicks) {
        const QPoint centre = LivePixelOf(large);
        const QPoint at(std::clamp(centre.x(), view.left(), view.right()),
                        std::clamp(centre.y(), view.top(), view.bottom()));
        wholeprogram::Click(MainForm->imageRawImage, Qt::MiddleButton, at);
        ASSERT_TRUE(WaitFor([] { return !AnyAxisBusy(); }));
        ASSERT_TRUE(LiveTicks(3));
    }
    ASSERT_LT(DistanceFromStage(large.x, large.y), 0.05) << "the clicks brought the hole under the camera";
    ASSERT_TRUE(LiveTicks(3));
    ASSERT_NE(MeasureCircle(large, largeRadius), nullptr);
    MainForm->W_Learn->trigger();
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 2u);

    // The taught part is not kept: the run measures on an empty part, from a place off both holes.
    answer = [](const std::string& text) {
        return text == MessageTable().Text(1500) ? tavro::MsgResult::No : tavro::MsgResult::Yes;
    };
    ASSERT_TRUE(PlaceStage(2.0, 0.0));
    MainForm->Btn_Run->click();
    ASSERT_TRUE(Eventually(
        [] {
            QApplication::processEvents();
            return !MainForm->ProgramRunning() || MainForm->ProgramRun->WaitingForOperator();
        },
        std::chrono::seconds(180)));
    EXPECT_FALSE(MainForm->ProgramRunning()) << "the run waits for a step it did not find";
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 2u);
    const sim::Vec2 holes[] = {kHole, large};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto* circle = dynamic_cast<const TCircle*>(MainForm->GeometricSet.Elements[i].get());
        ASSERT_NE(circle, nullptr) << i;
        EXPECT_LT(std::hypot(circle->Center.GlobalX - holes[i].x, circle->Center.GlobalY - holes[i].y), 0.05)
            << i;
    }
    if (MainForm->ProgramRunning()) Key(MainForm, QEvent::KeyPress, Qt::Key_Escape);
}

// Measure Again from the step list drives to the step's place at once: Esc during that first drive
// stops it as it stops a run, and never reaches File > Exit.
TEST_F(Motion, EscDuringMeasureAgainsFirstDriveStopsItAndNeverReachesExit) {
    Learn();
    ASSERT_TRUE(PlaceStage(-3.7, -1.6));
    ASSERT_NE(MeasureHole(), nullptr);
    ASSERT_EQ(MainForm->AutoInspection.Steps.size(), 1u);
    ASSERT_TRUE(MainForm->ListBox1->isVisible());

    ASSERT_TRUE(PlaceStage(30.0, -1.6));
    EscOnTheWay esc(29.0);
    texts.clear();
    // The step list's menu on the hole's line, Measure Again chosen.
    QListWidget* list = MainForm->ListBox1;
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menu);
    MainForm->PS_MeasureAgain->trigger();
    MainForm->PopupSteps->hide();
    ASSERT_TRUE(WaitFor([&] { return esc.At() != 0; }));
    const double atEsc = esc.At();
    EXPECT_FALSE(MainForm->ProgramRunning());
    ASSERT_TRUE(ComesToRest());
    EXPECT_GT(StageX(), atEsc - 3.0) << "stopped within its deceleration";
    // No exit question, and the window stays.
    EXPECT_TRUE(texts.empty()) << texts.front();
    EXPECT_FALSE(MainForm->Closed());
    ASSERT_TRUE(LiveTicks(10));
    EXPECT_FALSE(MainForm->ProgramRunning());
    EXPECT_TRUE(AtRest());
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), 1u) << "the hole measured before stays";
}

} // namespace
