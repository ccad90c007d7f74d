/*
 * Checks how a foot pedal press becomes one measuring point at the lens centre. A trigger reads
 * the serial line or a board input chosen by pedal type, notices the change from up to down and
 * hands a point to the stage point taker, which is replaced here by a log. A manager thread and a
 * timer can both drive the same trigger, and the tests hold them to one poll at a time, even while
 * a box is open inside it. The board library, the point taker and the message handler are
 * process-wide hooks, so each replacement is put back afterwards.
 */
#include "triggermanager.h"

#include "countercard.h"
#include "inifile.h"
#include "machine.h"
#include "measureui.h"
#include "runevents.h"
#include "serialboxes.h"
#include "serialport.h"
#include "services.h"
#include "testcounter.h"

#include <QCoreApplication>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tavro;

namespace {

// The boards' pedal inputs as plain values, with a log of the arm and disarm calls.
struct FakeBoards {
    // The inputs rest at different levels: the scale pin is pressed at 0, pci input 1 at 1 and the
    // encoder when the bit of value 8 is set. These start values therefore mean no pedal down on
    // any board.
    std::int32_t scaleResult = 1;
    std::uint8_t scalePin = 1;
    bool pciResult = true;
    std::uint8_t pci0 = 0, pci1 = 0;
    std::uint16_t ez = 0;
    std::vector<std::string> calls;
    TPedalLibrary previous;

    FakeBoards() {
        TPedalLibrary l;
        // The comma expression logs the call and then returns the value after it, since push_back
        // itself yields nothing.
        l.ScaleEnable = [this] { return calls.push_back("scale on"), 1; };
        l.ScaleDisable = [this] { return calls.push_back("scale off"), 1; };
        l.ScalePin = [this](std::uint8_t* pin) {
            *pin = scalePin;
            return scaleResult;
        };
        l.ScaleReadValue = [this](float*, float*, float*) { return calls.push_back("scale latch"), 1; };
        l.PciEnable1 = [this] { return calls.push_back("pci on"), true; };
        l.PciDisable1 = [this] { return calls.push_back("pci off"), true; };
        // Reading a pin leaves no entry, so polling does not fill the log and tests can compare it
        // whole.
        l.PciPin = [this](std::uint8_t* a, std::uint8_t* b) {
            *a = pci0;
            *b = pci1;
            return pciResult;
        };
        l.PciReadValue = [this](float*, float*, float*, float*) { return calls.push_back("pci latch"), true; };
        l.EncSetEZLogic = [this](std::int32_t a, std::int32_t b) {
            calls.push_back("ez " + std::to_string(a) + " " + std::to_string(b));
            return std::uint16_t{1};
        };
        l.EncSetTriggerLogic = [this](std::int32_t a, std::int32_t b) {
            calls.push_back("trigger " + std::to_string(a) + " " + std::to_string(b));
            return std::uint16_t{1};
        };
        l.EncReadEZ = [this](std::int32_t) { return ez; };
        // The lambdas hold this object's address, so the earlier library is kept here for the
        // destructor to put back before the object is gone.
        previous = SetPedalLibrary(l);
    }
    ~FakeBoards() { SetPedalLibrary(previous); }
};

struct Point {
    int x, y;
    bool shift;
    TMouseButton button;
    bool pedalBusy;
};

// Records the points the pedal takes instead of measuring them.
struct PointLog {
    std::vector<Point> points;
    // Runs while a point is being taken, so a test can raise further polls or open a box from
    // inside.
    std::function<void()> during;
    TStagePointTaker previous;
    PointLog() {
        previous = SetStagePointTaker([this](TMeasureUI& owner, int x, int y, TShiftState shift, TMouseButton button) {
            // PedalBusy is copied at this moment, because it is cleared again once the point is
            // done.
            points.push_back({x, y, shift.Flags != 0, button, owner.PedalBusy});
            if (during) during();
        });
    }
    ~PointLog() { SetStagePointTaker(previous); }
};

// Members are torn down in reverse, so the owner and the hooks held by log and boards go before
// the simulated machine, and boxes goes before the machine it refers to.
struct Fixture {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Machine machine{{}, clock};
    sim::SerialBoxes boxes{machine};
    FakeBoards boards;
    PointLog log;
    TTestCounter card;
    TMeasureUI owner;
    Fixture() {
        owner.Measure.LensCentreX = 320;
        owner.Measure.LensCentreY = 240;
    }
    void Pedal(bool down) {
        machine.SetPedal(down);
        boxes.Pump();
    }
};

} // namespace

TEST(Trigger, PollByPedalType) {
    struct Case {
        const char* name;
        int type;
        std::function<void(Fixture&)> press;
        bool point;
    };
    // 0xFFF7 has each of the 16 bits set except the one of value 8, so it must not count as a
    // press. For types 3 and 5 the serial, scale, pci and encoder inputs are all pressed and still
    // no point comes.
    const std::vector<Case> cases{
        {"serial DSR", 0, [](Fixture& f) { f.Pedal(true); }, true},
        {"serial DSR off", 0, [](Fixture& f) { f.Pedal(false); }, false},
        {"scale pin 0", 1, [](Fixture& f) { f.boards.scalePin = 0; }, true},
        {"scale pin 0, failing call", 1, [](Fixture& f) { f.boards.scalePin = 0, f.boards.scaleResult = 0; }, false},
        {"scale pin 1", 1, [](Fixture& f) { f.boards.scalePin = 1; }, false},
        {"pci input 1", 2, [](Fixture& f) { f.boards.pci1 = 1; }, true},
        {"pci inputs 0 and 1", 2, [](Fixture& f) { f.boards.pci0 = f.boards.pci1 = 1; }, true},
        {"pci input 0 alone", 2, [](Fixture& f) { f.boards.pci0 = 1; }, false},
        {"pci input 1, failing call", 2, [](Fixture& f) { f.boards.pci1 = 1, f.boards.pciResult = false; }, false},
        {"encoder bit 8", 6, [](Fixture& f) { f.boards.ez = 8; }, true},
        {"encoder other bits", 6, [](Fixture& f) { f.boards.ez = 0xFFF7; }, false},
        {"type 3", 3, [](Fixture& f) { f.Pedal(true), f.boards.scalePin = 0, f.boards.pci1 = 1, f.boards.ez = 8; }, false},
        {"type 5", 5, [](Fixture& f) { f.Pedal(true), f.boards.scalePin = 0, f.boards.pci1 = 1, f.boards.ez = 8; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        TRS232COM foot;
        ASSERT_TRUE(foot.Open("COM2"));
        TTrigger trigger;
        trigger.Assign(&f.owner, static_cast<std::int8_t>(c.type), c.type == 0 ? &foot : nullptr, &f.card);
        c.press(f);
        trigger.OnTrigger();
        EXPECT_EQ(f.log.points.size(), c.point ? 1u : 0u);
    }
}

TEST(Trigger, OnePressHeldTakesOnePointAtTheLensCentre) {
    Fixture f;
    TRS232COM foot;
    ASSERT_TRUE(foot.Open("COM2"));
    TTrigger trigger;
    trigger.Assign(&f.owner, 0, &foot, nullptr);
    f.Pedal(true);
    // Twenty polls of a held pedal give one point, as only the change from up to down counts.
    for (int i = 0; i < 20; ++i)
        trigger.Poll();
    ASSERT_EQ(f.log.points.size(), 1u);
    const Point& p = f.log.points[0];
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 240);
    EXPECT_FALSE(p.shift);
    EXPECT_EQ(p.button, mbLeft);
    EXPECT_TRUE(p.pedalBusy);
    EXPECT_FALSE(f.owner.PedalBusy);

    f.Pedal(false);
    // The release must be seen by a poll; without this one the next press would look like the old
    // one still held.
    trigger.Poll();
    f.Pedal(true);
    trigger.Poll();
    trigger.Poll();
    EXPECT_EQ(f.log.points.size(), 2u);
}

TEST(Trigger, BoardPressReadsTheLatchAndArmsOnlyWithACounterCard) {
    Fixture f;
    TTrigger trigger;
    // Without a counter card arming is refused before any board is touched.
    trigger.Assign(&f.owner, 6, nullptr, nullptr);
    EXPECT_FALSE(trigger.EnableExternalRead());
    EXPECT_TRUE(f.boards.calls.empty());
    f.boards.ez = 8;
    trigger.Poll(); // still polled without a card
    EXPECT_EQ(f.log.points.size(), 1u);

    trigger.CounterCard = &f.card;
    EXPECT_TRUE(trigger.EnableExternalRead());
    EXPECT_TRUE(trigger.DisableExternalRead());
    // Type 6 is armed by two encoder calls and disarmed by one; the serial type further down has
    // nothing to arm and returns false.
    EXPECT_EQ(f.boards.calls, (std::vector<std::string>{"ez 3 1", "trigger 0 128", "ez 3 0"}));

    f.boards.calls.clear();
    trigger.Assign(&f.owner, 2, nullptr, &f.card);
    f.boards.pci1 = 1;
    trigger.Poll();
    EXPECT_EQ(f.boards.calls, (std::vector<std::string>{"pci latch"}));
    trigger.Assign(&f.owner, 0, nullptr, &f.card);
    EXPECT_FALSE(trigger.EnableExternalRead());
}

TEST(PedalStart, ByConfiguration) {
    struct Case {
        const char* name;
        std::optional<int> type;
        bool motorized;
        const char* port; // nullptr: key absent
        bool thread, button;
        std::vector<std::string> boxes;
    };
    // Thread and button are decided apart: type 3 gets a thread but no button, -1 gets neither,
    // and a motorised machine gets neither even with type 0. A port that fails to open still gets
    // both, after the message.
    const std::vector<Case> cases{
        {"no key: serial on COM2", std::nullopt, false, nullptr, true, true, {}},
        {"motorised", 0, true, nullptr, false, false, {}},
        {"none", -1, false, nullptr, false, false, {}},
        {"type 3", 3, false, nullptr, true, false, {}},
        {"type 2", 2, false, nullptr, true, true, {}},
        {"missing port", 0, false, "COM77", true, true, {"RS232 Error!!|Comm Error"}},
    };
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "pedalstart";
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The path does not exist, so opening COM77 fails whatever ports the computer has.
        serial::SetDevicePath("COM77", (dir / "no-such-tty").string());
        MessageBoxRecorder boxes;
        // The cases share one path, so keys left by the case before would spoil one that expects a
        // key to be absent.
        std::filesystem::remove(dir / "machine.ini");
        TIniFile config(dir / "machine.ini");
        if (c.type) config.WriteInteger("KERNEL", "PedalType", *c.type);
        if (c.port) config.WriteString("KERNEL", "PedalPort", c.port);
        TPedalStart start = StartPedal(config, c.motorized, &f.owner, &f.card);
        EXPECT_EQ(start.Manager != nullptr, c.thread);
        EXPECT_EQ(start.ButtonVisible, c.button);
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls())
            texts.push_back(call.text + "|" + call.caption);
        EXPECT_EQ(texts, c.boxes);
        if (!start.Manager) continue;
        // Pressed on every input: only a configured pedal takes points.
        f.Pedal(true);
        f.boards.pci1 = 1;
        start.Manager->FireTriggers();
        // Type 3 has no button and COM77 did not open, so both run a pass without taking a point.
        const bool takes = c.button && !c.port;
        EXPECT_EQ(f.log.points.size(), takes ? 1u : 0u);
        if (!c.type) {
            // The serial pedal really holds COM2.
            serial::SerialPort other;
            EXPECT_EQ(other.Open("COM2"), serial::OpenResult::InUse);
        }
        serial::SetDevicePath("COM77", "");
    }
}

TEST(PedalStart, PortWhoseSettingsFailIsClosed) {
    Fixture f;
    MessageBoxRecorder boxes;
    serial::InjectFault("COM2", serial::Fault::Settings);
    TRS232COM foot;
    EXPECT_FALSE(foot.Open("COM2"));
    // The fault is lifted first, so the second open can fail only if foot still holds the port.
    serial::InjectFault("COM2", serial::Fault::None);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Com port set error!!!");
    EXPECT_EQ(boxes.Calls()[0].caption, "Set Error");
    serial::SerialPort other;
    EXPECT_EQ(other.Open("COM2"), serial::OpenResult::Ok);
    f.Pedal(true);
    EXPECT_FALSE(foot.IsPedalDown());
}

TEST(PedalControls, ThreadAndTimerPollWithoutOverlapAndDisarmWhenOff) {
    Fixture f;
    // Passing true creates the thread suspended; it polls only after the first button resumes it.
    TTriggerManager manager(true);
    manager.First.Assign(&f.owner, 2, nullptr, &f.card);
    QToolButton threadButton, timerButton;
    threadButton.setCheckable(true);
    timerButton.setCheckable(true);
    TPedalControls controls(&manager, &threadButton, &timerButton);

    controls.Btn_RS232FootInputClick();
    EXPECT_TRUE(threadButton.isChecked());
    EXPECT_FALSE(manager.Paused());
    controls.Btn_PCIFootClick();
    EXPECT_TRUE(controls.PedalTm.isActive());
    EXPECT_EQ(controls.PedalTm.interval(), 250);

    // A poll that opens a box: both sources keep running meanwhile, none enters a second poll.
    int depth = 0, deepest = 0;
    f.log.during = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        // The 300 ms are longer than the timer's 250 ms, so timer ticks as well as thread passes
        // come due inside the open poll.
        RunEventsFor(300);
        --depth;
    };
    f.boards.pci1 = 1;
    RunEventsFor(100);
    f.boards.pci1 = 0;
    RunEventsFor(100);
    EXPECT_EQ(f.log.points.size(), 1u);
    EXPECT_EQ(deepest, 1);

    controls.Btn_RS232FootInputClick();
    controls.Btn_PCIFootClick();
    EXPECT_TRUE(manager.Paused());
    EXPECT_FALSE(threadButton.isChecked());
    EXPECT_FALSE(controls.PedalTm.isActive());
    // Each source arms and disarms the board for itself, hence two of each, while the single latch
    // read shows one press taken.
    EXPECT_EQ(f.boards.calls, (std::vector<std::string>{"pci on", "pci on", "pci latch", "pci off", "pci off"}));
    f.boards.pci1 = 1;
    RunEventsFor(100);
    EXPECT_EQ(f.log.points.size(), 1u);
}

TEST(PedalControls, APressIsTakenOnceWhateverPollsMeanwhile) {
    Fixture f;
    TTriggerManager manager(true);
    manager.First.Assign(&f.owner, 2, nullptr, &f.card);
    TPedalControls controls(&manager, nullptr, nullptr);

    // A poll raised from inside the point input, after a new press, takes no second point.
    int nested = 0;
    f.log.during = [&] {
        // Only the first point raises nested polls; without this a nested point would recurse
        // without end instead of failing the check on the count.
        if (nested++) return;
        f.boards.pci1 = 0;
        manager.FireTriggers();
        f.boards.pci1 = 1;
        manager.FireTriggers();
    };
    f.boards.pci1 = 1;
    controls.Btn_PCIFootClick();
    // The timer's handler is called directly, so the test does not have to wait for the interval.
    controls.PedalTmTimer();
    ASSERT_EQ(f.log.points.size(), 1u);
    EXPECT_EQ(nested, 1);

    // The pedal still held when the thread joins the timer: polling goes on, no new press.
    controls.Btn_RS232FootInputClick();
    RunEventsFor(100);
    controls.PedalTmTimer();
    EXPECT_EQ(f.log.points.size(), 1u);
    controls.Btn_RS232FootInputClick();
    controls.Btn_PCIFootClick();
}

TEST(PedalControls, WithoutAPedalTheButtonsDoNothing) {
    QToolButton button;
    button.setCheckable(true);
    TPedalControls controls(nullptr, &button, &button);
    controls.Btn_PCIFootClick();
    controls.Btn_RS232FootInputClick();
    controls.PedalTmTimer();
    EXPECT_FALSE(button.isChecked());
    EXPECT_FALSE(controls.PedalTm.isActive());
}

TEST(TriggerManager, PacesPassesAndStopsCleanlyWhilePollsAreQueued) {
    Fixture f;
    int passes = 0;
    {
        TTriggerManager manager(true);
        // Passes are posted by the thread and run inside RunEventsFor on the test's own thread, so
        // a plain int is enough for counting.
        manager.First.OnTrigger = [&] { ++passes; };
        RunEventsFor(60);
        EXPECT_EQ(passes, 0); // created suspended
        manager.Resume();
        RunEventsFor(200);
        // At most one pass per 20 ms.
        EXPECT_GE(passes, 2);
        // 200 / 20 = 10 passes, plus one for a pass that falls on the edge of the interval.
        EXPECT_LE(passes, 200 / 20 + 1);
        for (int i = 0; i < 50; ++i) {
            manager.Suspend();
            manager.Resume();
            QThread::msleep(1);
        }
        QThread::msleep(50); // a pass is queued and not yet run
        manager.Stop();
        const int atStop = passes;
        RunEventsFor(60);
        EXPECT_EQ(passes, atStop);
        manager.Resume(); // no effect once stopped
        RunEventsFor(60);
        EXPECT_EQ(passes, atStop);
    }
    // Destroyed with a pass still posted: it is dropped.
    {
        // Passing false starts the thread at once, and the sleep runs no events, so a pass is
        // still waiting when the manager goes.
        TTriggerManager manager(false);
        manager.First.OnTrigger = [&] { ++passes; };
        QThread::msleep(50);
    }
    const int after = passes;
    RunEventsFor(40);
    EXPECT_EQ(passes, after);
}

TEST(TriggerManager, StopInsideAPollWithABoxOpen) {
    Fixture f;
    auto manager = std::make_unique<TTriggerManager>(true);
    manager->First.Assign(&f.owner, 2, nullptr, &f.card);
    int boxesShown = 0;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const std::string&, const std::string&, MsgButtons) {
        ++boxesShown;
        RunEventsFor(50); // a modal box runs the window's events
        // Stop is called from within the poll it ends, on the same thread, so waiting here for
        // that poll to finish would hang.
        manager->Stop();
        RunEventsFor(50);
        return MsgResult::Ok;
    });
    f.log.during = [] { MessageBox("Point?", "Pedal"); };
    f.boards.pci1 = 1;
    manager->Resume();
    RunEventsFor(150);
    // The handler refers to locals of this test, so it has to be replaced before they go out of
    // scope.
    SetMessageBoxHandler(previous);
    EXPECT_EQ(boxesShown, 1);
    EXPECT_EQ(f.log.points.size(), 1u);
    EXPECT_TRUE(manager->isFinished());
    manager.reset();
}
