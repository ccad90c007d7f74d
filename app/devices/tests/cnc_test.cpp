#include "cnc.h"

#include "calibrate.h"
#include "counterboards.h"
#include "countercards.h"
#include "deviceio.h"
#include "imagerecords.h"
#include "inifile.h"
#include "kdmessage.h"
#include "machine.h"
#include "motionboard.h"
#include "motioncard.h"
#include "orvanemotioncard.h"
#include "recordingmotioncard.h"
#include "services.h"
#include "simulatedstage.h"
#include "testcounter.h"
#include "wait.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sim = tavro::sim;
namespace dio = tavro::deviceio;
using sim::Axis;

namespace {

// A stage controller over the recording card and a test reader, its waits one recorded pass.
struct Controller {
    Controller() {
        reader.RulerSign = {false, false, false};
        card.Reader = &reader;
        card.PulsesPerMm = {2000, 2000, 2000, 1000};
        card.XYJoyStickSpeed = 100000; // the configuration's value
        cnc.CounterCard = &reader;
        cnc.MotionCard = &card;
        cnc.Motorized = 1;
        cnc.MotionCardType = 1;
        cnc.WaitPass = [this] { ++passes; };
        // The machine's clock moves a millisecond with every look at it.
        cnc.ClockMicroseconds = [this] { return clock += 1000; };
        TCNC::MouseJog = {};
        TCNC::StickJog = {};
    }
    TTestCounter reader;
    TRecordingCard card;
    TCNC cnc;
    int passes = 0;
    std::int64_t clock = 0;
};

std::string Speed(int axis, double v) {
    return "ChangeSpeed(" + std::to_string(axis) + "," + std::to_string(static_cast<std::int32_t>(v)) + ")";
}

TEST(StageJogs, JogSpeedRisesWithTheFourthPowerAndSaturates) {
    EXPECT_EQ(TCNC::JogSpeed(0.5f, 1000, 100000), 6187u);
    EXPECT_EQ(TCNC::JogSpeed(-1.0f, 1000, 100000), 99000u);
    EXPECT_EQ(TCNC::JogSpeed(0.004f, 1000, 100000), 0u);
    EXPECT_EQ(TCNC::JogSpeed(20.0f, 1000, 100000), 4294967295u);
    EXPECT_EQ(TCNC::JogSpeed(std::nanf(""), 1000, 100000), 0u);
}

TEST(StageJogs, MouseDragTable) {
    Controller c;
    const double r = std::sqrt(0.3 * 0.3 + 0.004 * 0.004);
    const double speed = std::floor(99000.0 * std::pow(static_cast<float>(r), 4.0));
    // One component in the dead zone: that axis stops, the other jogs at its share.
    c.cnc.JogFromMouse({0.3f, 0.004f, 0}, 0.005);
    EXPECT_EQ(c.card.Log, (Calls{Speed(0, speed * 0.3f / r), "ContinuousMove(0,0)", "StopAxis(1)"}));

    // Both in the dead zone: everything stops and the profiles come back.
    c.card.Log.clear();
    c.cnc.JogFromMouse({0.001f, -0.002f, 0}, 0.005);
    ASSERT_EQ(c.card.Log.size(), 5u);
    EXPECT_EQ(c.card.Log[0], "StopAll()");
    EXPECT_EQ(c.card.Log[1], "SetAxisParameters(0,0,51,100000,100000,1000000,10000000)");
    c.card.Log.clear();
    c.cnc.JogFromMouse({0.5f, 0.0f, 0}, 0.005);
    EXPECT_EQ(c.card.Log[1], "ContinuousMove(0,0)"); // no stop before it

    // A reversal stops first.
    c.card.Log.clear();
    c.cnc.JogFromMouse({-0.5f, 0.0f, 0}, 0.005);
    EXPECT_EQ(c.card.Log, (Calls{Speed(0, 6187), "StopAxis(0)", "ContinuousMove(0,1)", "StopAxis(1)"}));

    // Z mode: X and Y stop, Z jogs up for a positive drag with the floor of 51.
    c.card.Log.clear();
    c.cnc.JogFromMouse({0.0f, 0.01f, 1}, 0.005);
    EXPECT_EQ(c.card.Log, (Calls{"StopAll()", "ChangeSpeed(2,51)", "ContinuousMove(2,1)"}));
    // Leaving Z mode stops Z.
    c.card.Log.clear();
    c.cnc.JogFromMouse({0.5f, 0.0f, 0}, 0.005);
    EXPECT_EQ(c.card.Log.front(), "StopAxis(2)");
    // A huge Z drag is limited to the Z jog speed.
    c.card.Log.clear();
    c.cnc.JogFromMouse({0.0f, -20.0f, 1}, 0.005);
    EXPECT_EQ(c.card.Log[1], Speed(2, 100000));
}

TEST(StageJogs, JoystickTable) {
    Controller c;
    c.cnc.JoystickJog(0.0f, 0.0f, 0.1f); // a small Z deflection: the floor is 101
    EXPECT_EQ(c.card.Log[0], "ChangeSpeed(2,101)");
    EXPECT_EQ(c.card.Log[1], "ContinuousMove(2,0)"); // positive z: direction 0
    c.card.Log.clear();
    c.card.ZJoyStickSpeed = 100000;
    c.cnc.JoystickJog(0.0f, 0.0f, -1.0f);
    EXPECT_EQ(c.card.Log[0], Speed(2, 99000));
    EXPECT_EQ(c.card.Log[1], "StopAxis(2)");
    EXPECT_EQ(c.card.Log[2], "ContinuousMove(2,1)");
    // An axis at rest re-applies its profile.
    c.card.Log.clear();
    c.cnc.JoystickJog(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(c.card.Log[0], "StopAxis(2)");
    EXPECT_EQ(c.card.Log[1], "SetAxisParameters(2,0,51,100000,100000,1000000,10000000)");
}

TEST(StageMoves, PassesUntilWithinToleranceThenSettlesAndSaysWhereItEnded) {
    Controller c;
    c.card.Short = 0.01;
    // Three passes each 0.01 mm short of a 0.005 mm tolerance: moved, settled, and not there.
    EXPECT_FALSE(c.cnc.MoveTo(10, -5, 1, 3, 0.005));
    int moves = 0;
    for (const std::string& call : c.card.Log)
        moves += call.rfind("LineMove", 0) == 0;
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(c.card.Log[1], "SetLineParameters(0,100,100000,100000,1000000,10000000)");
    EXPECT_EQ(c.card.Log[2], "LineMove(3,0,20000,-10000)");
    EXPECT_GE(c.passes, c.cnc.SettleCount);
    // A card that stops 0.004 mm short is within the tolerance: there.
    c.card.Short = 0.004;
    EXPECT_TRUE(c.cnc.MoveTo(12, -3, 1.5f, 3, 0.005));
    // Passes 0: nothing moves; the answer is whether the stage already stands there.
    c.card.Log.clear();
    EXPECT_FALSE(c.cnc.MoveTo(0, 0, 0, 0, 0.005));
    EXPECT_EQ(c.card.Log, (Calls{"StopAll()", "SetLineParameters(0,100,100000,100000,1000000,10000000)"}));
    EXPECT_TRUE(c.cnc.MoveTo(12, -3, 1.5f, 0, 0.005));
    // The Galil controller's single pass says where it ended too.
    c.cnc.MotionCardType = 2;
    c.card.Short = 0.01;
    EXPECT_FALSE(c.cnc.MoveTo(20, 0, 1, 3, 0.005));
    c.card.Short = 0;
    EXPECT_TRUE(c.cnc.MoveTo(30, 0, 1, 3, 0.005));
}

TEST(StageMoves, ATargetNoCardCanReachIsRefusedBeforeAnyAxisMoves) {
    Controller c;
    // The software limits are card pulses: 2000 pulses a millimetre, so +-50 mm here.
    c.card.SoftLimitForward = {100000, 100000, 100000, 100000};
    c.card.SoftLimitReverse = {-100000, -100000, -100000, -100000};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x, y, z;
    } refused[] = {
        {static_cast<float>(-1e300), 0, 0},
        {inf, 0, 0},
        {0, nan, 0},
        {0, 0, -inf},
        {50.001f, 0, 0},
        {0, -50.001f, 0},
        {0, 0, 51},
    };
    for (const auto& t : refused) {
        c.card.Log.clear();
        EXPECT_FALSE(c.cnc.MoveTo(t.x, t.y, t.z, 3, 0.005)) << t.x << " " << t.y << " " << t.z;
        EXPECT_TRUE(c.card.Log.empty()) << t.x << " " << t.y << " " << t.z;
    }
    EXPECT_TRUE(c.cnc.MoveTo(50, -50, 0, 3, 0.005));
    // A reversed motor counts its pulses the other way.
    c.card.IniMotor[0] = 1;
    c.card.SoftLimitReverse[0] = -20000;
    c.card.Log.clear();
    EXPECT_FALSE(c.cnc.MoveTo(11, 0, 0, 3, 0.005));
    EXPECT_TRUE(c.card.Log.empty());
}

TEST(StageMoves, WaitsEndWithFalseOnStopFailureOrNesting) {
    Controller c;
    c.card.BusyAsks = 1000;
    c.cnc.WaitPass = [&] {
        if (++c.passes == 3) c.cnc.Stop();
    };
    EXPECT_FALSE(c.cnc.MoveTo(1, 1, 0, 3, 0.005));
    EXPECT_EQ(c.cnc.StopRequested, 0);

    c.card.BusyAsks = 0;
    c.card.FailStatus = true;
    EXPECT_FALSE(c.cnc.MoveTo(1, 1, 0, 3, 0.005));
    c.card.FailStatus = false;
    EXPECT_TRUE(c.cnc.MoveTo(1, 1, 0, 3, 0.005)); // the flag is cleared at the next wait

    // A move asked for inside the wait of another returns false at once.
    c.card.BusyAsks = 2;
    bool nested = true;
    c.cnc.WaitPass = [&] { nested = c.cnc.MoveTo(2, 2, 0, 3, 0.005); };
    EXPECT_TRUE(c.cnc.MoveTo(1, 2, 0, 3, 0.005));
    EXPECT_FALSE(nested);

    // A card that never stops is given up after the limit.
    c.cnc.WaitPass = [] {};
    c.card.BusyAsks = 1 << 30;
    c.cnc.MotionWaitLimitMs = 20;
    EXPECT_FALSE(c.cnc.WaitAllStopped());

    // No card: nothing moves.
    c.cnc.MotionCard = nullptr;
    EXPECT_FALSE(c.cnc.MoveTo(1, 1, 0, 3, 0.005));
    EXPECT_FALSE(c.cnc.OpenGate());
    EXPECT_FALSE(c.cnc.CloseGate());
}

TEST(StageStop, IsALatchForTheWaitsInProgressOnly) {
    Controller c;
    // A stop with no wait in progress refuses no later move.
    c.cnc.Stop();
    EXPECT_EQ(c.cnc.StopRequested, 0);
    EXPECT_TRUE(c.cnc.MoveTo(1, 1, 0, 3, 0.005));

    // A stop inside a zoom wait nested in a move's wait ends both; the outer one clears it.
    c.card.BusyAsks = 1000;
    int depth = 0;
    c.cnc.WaitPass = [&] {
        if (depth == 1) c.cnc.Stop();
        if (depth != 0) return;
        depth = 1;
        EXPECT_FALSE(c.cnc.WaitAxisStopped(3));
        EXPECT_EQ(c.cnc.StopRequested, 1) << "still latched for the outer wait";
        depth = 2;
    };
    EXPECT_FALSE(c.cnc.MoveTo(2, 2, 0, 3, 0.005));
    EXPECT_EQ(c.cnc.StopRequested, 0);

    // The stop also ends the settling wait, and the move says it did not settle.
    c.card.BusyAsks = 0;
    c.passes = 0;
    c.cnc.WaitPass = [&] {
        if (++c.passes == 2) c.cnc.Stop();
    };
    EXPECT_FALSE(c.cnc.MoveTo(3, 3, 0, 3, 0.005));
    EXPECT_EQ(c.cnc.StopRequested, 0);
}

TEST(StageStop, TheSettlingWaitIsATimeOnTheMachinesClock) {
    for (int passMs : {0, 1, 7, 40}) {
        SCOPED_TRACE(passMs);
        Controller c;
        c.cnc.ClockMicroseconds = [&] { return c.clock; };
        // Many quick passes (a busy event loop) or few slow ones: the same settle time.
        c.cnc.WaitPass = [&] { c.clock += passMs * 1000 + 1; };
        const std::int64_t before = c.clock;
        EXPECT_TRUE(c.cnc.WaitPositionSettled());
        const std::int64_t waitedMs = (c.clock - before) / 1000;
        EXPECT_GE(waitedMs, c.cnc.SettleCount * TCNC::kSettleSampleMs);
        EXPECT_LE(waitedMs, c.cnc.SettleCount * TCNC::kSettleSampleMs + std::max(passMs, 1) + 1);
    }
    // A stage that still moves starts the settle time again.
    Controller c;
    c.cnc.ClockMicroseconds = [&] { return c.clock; };
    int moves = 5;
    c.cnc.WaitPass = [&] {
        c.clock += 10000;
        if (moves-- > 0) c.reader.Raw[0] += 0.01f;
    };
    EXPECT_TRUE(c.cnc.WaitPositionSettled());
    EXPECT_GE(c.clock / 1000, 50 + c.cnc.SettleCount * TCNC::kSettleSampleMs);
}

// The Galil controller's status is asked sparingly, by time on the machine's clock rather than
// by passes, so a busy event loop neither floods its link nor a quiet one delays the answer.
TEST(StageMoves, TheGalilControllerIsAskedEveryTwentyFiveMilliseconds) {
    for (int passMs : {1, 5, 40}) {
        SCOPED_TRACE(passMs);
        Controller c;
        c.cnc.MotionCardType = 2;
        c.cnc.ClockMicroseconds = [&] { return c.clock; };
        c.cnc.WaitPass = [&] { c.clock += passMs * 1000; };
        std::vector<std::int64_t> asks;
        c.card.OnAsk = [&] { asks.push_back(c.clock / 1000); };
        c.card.BusyAsks = 4;
        EXPECT_TRUE(c.cnc.WaitAllStopped());
        ASSERT_EQ(asks.size(), 5u);
        for (std::size_t i = 1; i < asks.size(); ++i) {
            EXPECT_GE(asks[i] - asks[i - 1], 25);
            EXPECT_LT(asks[i] - asks[i - 1], 25 + passMs);
        }
    }
}

TEST(StageStop, TheDevicesGoOnlyOnceNoWaitUsesThem) {
    Controller c;
    c.card.BusyAsks = 1000;
    bool shutDown = false;
    bool seenInWait = true;
    c.cnc.WaitPass = [&] {
        // A close inside the wait: the devices stay until the move returns.
        c.cnc.DeviceUses.ShutDownWhenUnused([&] {
            shutDown = true;
            c.cnc.MotionCard = nullptr;
            c.cnc.CounterCard = nullptr;
        });
        seenInWait = shutDown;
    };
    EXPECT_FALSE(c.cnc.MoveTo(1, 1, 0, 3, 0.005)) << "the wait gives up for the shutdown";
    EXPECT_FALSE(seenInWait);
    EXPECT_TRUE(shutDown);
    EXPECT_FALSE(c.cnc.DeviceUses.InUse());
    // Unused: a shutdown runs at once.
    int runs = 0;
    c.cnc.DeviceUses.ShutDownWhenUnused([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(StageStop, TheOwnerStopsEveryAxisEndsEveryJogAndBeginsAGeneration) {
    Controller c;
    TMotionOwner owner(c.cnc);
    c.cnc.JoystickJog(0.5f, 0, 0);
    ASSERT_EQ(TCNC::StickJog.Jogging[0], 1);
    std::vector<std::string> ended;
    const int stick = owner.AddJogEnder([&] {
        ended.push_back("stick");
        owner.StopEveryMotion(); // a released stick reaching the stage again
    });
    owner.AddJogEnder([&] { ended.push_back("keys"); });
    c.card.Log.clear();
    const std::uint64_t before = owner.Generation();
    owner.StopEveryMotion();
    EXPECT_GT(owner.Generation(), before);
    EXPECT_EQ(ended, (std::vector<std::string>{"stick", "keys"}));
    ASSERT_GE(c.card.Log.size(), 2u);
    EXPECT_EQ(c.card.Log[0], "StopAll()");
    EXPECT_EQ(c.card.Log[1], "StopAxis(3)");
    EXPECT_EQ(TCNC::StickJog.Jogging[0], 0);
    EXPECT_EQ(TCNC::StickJog.Direction[0], -1);
    owner.RemoveJogEnder(stick);
    ended.clear();
    owner.StopEveryMotion();
    EXPECT_EQ(ended, std::vector<std::string>{"keys"});
    // Without devices it stops nothing and still begins a generation.
    c.cnc.MotionCard = nullptr;
    const std::uint64_t now = owner.Generation();
    owner.StopEveryMotion();
    EXPECT_EQ(owner.Generation(), now + 1);
}

TEST(StageMoves, TheWindowsOwnPassEndsAfterALiveTickWithoutEvents) {
    Controller c;
    c.cnc.WaitPass = nullptr; // the window's events, at most one live tick each pass
    c.card.BusyAsks = 2;
    EXPECT_TRUE(c.cnc.WaitAllStopped());
    EXPECT_LT(c.card.BusyAsks, 0);
}

TEST(StageMoves, GalilShortMovesTakeAGentlerAcceleration) {
    Controller c;
    c.cnc.MotionCardType = 2;
    c.card.PulsesPerMm = {1000, 1000, 1000, 1000};
    EXPECT_TRUE(c.cnc.MoveTo(3, 4, 0, 3, 0.005)); // 5 mm
    EXPECT_EQ(c.card.Log[1], "SetLineParameters(0,0,100000,100000,400000,0)");
    EXPECT_EQ(c.card.VectorAcceleration, 1000000);
    c.card.Log.clear();
    EXPECT_TRUE(c.cnc.MoveTo(23, 4, 0, 3, 0.005)); // 20 mm away
    EXPECT_EQ(c.card.Log[1], "SetLineParameters(0,0,100000,100000,1000000,0)");
}

// The joystick's timer and the mouse run inside a move's wait: a stick at rest (which stops all)
// or a drag there would cut the move short where it stands.
TEST(StageMoves, AJogInsideAMovesWaitLeavesTheMoveAlone) {
    Controller c;
    c.card.BusyAsks = 3;
    c.cnc.WaitPass = [&] {
        c.cnc.JoystickJog(0, 0, 0);
        c.cnc.JoystickJog(0.5f, 0, 0);
        c.cnc.JogFromMouse({0.3f, 0, 0}, 0.005);
        c.cnc.JogFromMouse({0, 0, 0}, 0.005);
    };
    EXPECT_TRUE(c.cnc.MoveTo(5, 5, 0, 3, 0.005));
    EXPECT_EQ(std::count(c.card.Log.begin(), c.card.Log.end(), "StopAll()"), 1) << "the move's own";
    EXPECT_EQ(std::count_if(c.card.Log.begin(), c.card.Log.end(),
                            [](const std::string& call) { return call.rfind("ContinuousMove", 0) == 0; }),
              0);
    // Once the move has returned, the stick jogs again.
    c.card.Log.clear();
    c.cnc.JoystickJog(0, 0, 0);
    EXPECT_EQ(c.card.Log.front(), "StopAll()");
}

TEST(StageMoves, ZoomMovesRelativeOrAbsoluteByCard) {
    Controller c;
    EXPECT_FALSE(c.cnc.MoveZoom(2601));
    EXPECT_TRUE(c.card.Log.empty());
    EXPECT_TRUE(c.cnc.MoveZoom(450));
    EXPECT_TRUE(c.cnc.MoveZoom(400));
    EXPECT_EQ(c.card.Log, (Calls{"PointToPoint(3,0,450)", "PointToPoint(3,0,-50)"}));
    EXPECT_EQ(c.cnc.ZoomPulses(), 400);
    c.card.Log.clear();
    c.cnc.MotionCardType = 2;
    EXPECT_TRUE(c.cnc.MoveZoom(450));
    EXPECT_TRUE(c.cnc.MoveZoom(400));
    EXPECT_EQ(c.card.Log, (Calls{"PointToPoint(3,1,450)", "PointToPoint(3,1,400)"}));
}

TEST(StageMoves, AZoomThatStopsShortIsBelievedWhereItStands) {
    // The card's count stands apart from the zoom's pulses: only the zoom's own moves count.
    for (const std::uint8_t card : {1, 2}) {
        Controller c;
        c.cnc.MotionCardType = card;
        c.card.ZoomShort = 7;
        EXPECT_FALSE(c.cnc.MoveZoom(1000));
        EXPECT_EQ(c.cnc.ZoomPosition, 993);
        // The next move starts from where the zoom stands.
        c.card.ZoomShort = 0;
        c.card.Log.clear();
        EXPECT_TRUE(c.cnc.MoveZoom(1000));
        EXPECT_EQ(c.card.Log, (Calls{card == 2 ? "PointToPoint(3,1,1000)" : "PointToPoint(3,0,7)"}));
        EXPECT_EQ(c.cnc.ZoomPosition, 1000);

        // A wait that ends with a failure: the zoom stays believed where the card last counted it.
        c.card.FailStatus = true;
        EXPECT_FALSE(c.cnc.MoveZoom(1200));
        EXPECT_EQ(c.cnc.ZoomPosition, 1000);
        c.card.FailStatus = false;

        // A zoom move inside another move's wait moves nothing.
        c.card.BusyAsks = 2;
        bool nested = true;
        c.cnc.WaitPass = [&] { nested = c.cnc.MoveZoom(200); };
        EXPECT_TRUE(c.cnc.MoveZoom(1200));
        EXPECT_FALSE(nested);
        EXPECT_EQ(c.cnc.ZoomPosition, 1200);
    }
}

TEST(StageOnTheSimulatedMachine, MovesToAPositionOnTheScales) {
    SimulatedMachine m;
    ASSERT_TRUE(dynamic_cast<TOrvaneMotionCard*>(m.card.get()));
    ASSERT_TRUE(m.cnc.OpenDevices());
    EXPECT_EQ(m.card->PulsesPerMm[0], 2000.0);
    EXPECT_TRUE(m.cnc.MoveTo(12.3f, -4.56f, 0, 3, 0.005));
    EXPECT_NEAR(m.reader->GetPosition(0), 12.3, 0.005);
    EXPECT_NEAR(m.reader->GetPosition(1), -4.56, 0.005);
    EXPECT_NEAR(m.reader->GetPosition(2), 0.0, 0.005);

    m.cnc.OpenGate();
    EXPECT_GT(m.reader->GetPosition(1), 50.0); // towards the gate (the travel ends first)
    EXPECT_TRUE(m.cnc.CloseGate());
    EXPECT_NEAR(m.reader->GetPosition(0), 12.3, 0.005);
    EXPECT_NEAR(m.reader->GetPosition(1), -4.56, 0.005);
}

TEST(StageOnTheSimulatedMachine, AMoveBeyondTheTravelOrToNoNumberSaysItDidNotArrive) {
    SimulatedMachine m;
    ASSERT_TRUE(m.cnc.OpenDevices());
    // The travel ends at X 100: the stage stops there and the move says so.
    EXPECT_FALSE(m.cnc.MoveTo(150, 0, 0, 3, 0.005));
    EXPECT_NEAR(m.reader->GetPosition(0), 100.0, 0.01);
    EXPECT_TRUE(m.cnc.MoveTo(20, 0, 0, 3, 0.005));
    // -1e300 as a float: refused, the stage stays.
    EXPECT_FALSE(m.cnc.MoveTo(static_cast<float>(-1e300), 0, 0, 3, 0.005));
    EXPECT_NEAR(m.reader->GetPosition(0), 20.0, 0.005);
}

TEST(StageOnTheSimulatedMachine, AStoppedZoomIsBelievedWhereItStopped) {
    SimulatedMachine m;
    ASSERT_TRUE(m.cnc.OpenDevices());
    ASSERT_TRUE(m.cnc.MoveZoom(1000));
    EXPECT_EQ(m.board->LogicalPosition(3), 1000);
    // Esc halfway: the zoom decelerates to rest and is believed there, not at its target.
    int passes = 0;
    m.cnc.WaitPass = [&] {
        m.clock->Advance(5);
        if (++passes == 60) m.cnc.Stop();
    };
    EXPECT_FALSE(m.cnc.MoveZoom(2000));
    const int stood = m.board->LogicalPosition(3);
    EXPECT_GT(stood, 1000);
    EXPECT_LT(stood, 1900);
    EXPECT_NEAR(m.cnc.ZoomPosition, stood, 5);
    EXPECT_EQ(m.cnc.StopRequested, 0);
    // Asked for 1000 again: a move from where it stands, arriving there.
    m.cnc.WaitPass = [&] { m.clock->Advance(5); };
    EXPECT_TRUE(m.cnc.MoveZoom(1000));
    EXPECT_EQ(m.board->LogicalPosition(3), 1000);
    EXPECT_EQ(m.cnc.ZoomPosition, 1000);
}

TEST(StageOnTheSimulatedMachine, AFailedOpenEndsTheProgramWithAFailure) {
    SimulatedMachine m;
    dio::SetPresent(m.ids[0], false);
    tavro::MessageBoxRecorder boxes;
    std::vector<int> exits;
    const ExitHandler previous = SetExitHandler([&](int status) { exits.push_back(status); });
    EXPECT_FALSE(m.cnc.OpenDevices());
    SetExitHandler(previous);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(3000));
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_NE(exits[0], 0);
}

TEST(StageStartUp, AManualMachineMakesNoMotionCard) {
    QTemporaryDir folder;
    tavro::TIniFile config(folder.path().toStdString() + "/TAVROPAR.ini");
    TCNC cnc;
    EXPECT_FALSE(CreateMotionCard(config, cnc));
    EXPECT_EQ(cnc.Motorized, 0);
    config.WriteInteger("KERNEL", "Motorized", 1);
    config.WriteFloat("KERNEL", "MotionCardType", 2.7);
    config.WriteFloat("KERNEL", "PitchX", 4.0);
    config.WriteInteger("KERNEL", "MaxSpeedU", 777);
    auto card = CreateMotionCard(config, cnc);
    EXPECT_EQ(cnc.MotionCardType, 2);
    EXPECT_EQ(cnc.MotionCard, card.get());
    EXPECT_EQ(cnc.Pitch[0], 4.0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->MaxSpeed[3], 777);
    EXPECT_EQ(card->XYJoyStickSpeed, 100000);
    config.WriteFloat("KERNEL", "MotionCardType", 7);
    EXPECT_FALSE(CreateMotionCard(config, cnc));
}

} // namespace
