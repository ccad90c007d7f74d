#include "cnc.h"

#include "calibrate.h"
#include "counterboards.h"
#include "countercards.h"
#include "deviceio.h"
#include "engine.h"
#include "imagerecords.h"
#include "inifile.h"
#include "kdmessage.h"
#include "machine.h"
#include "motionboard.h"
#include "motioncard.h"
#include "orvanemotioncard.h"
#include "readoutpanel.h"
#include "services.h"
#include "recordingmotioncard.h"
#include "simulatedstage.h"
#include "testcounter.h"
#include "wait.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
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
        TCNC::MouseJog = {};
        TCNC::StickJog = {};
    }
    TTestCounter reader;
    TRecordingCard card;
    TCNC cnc;
    int passes = 0;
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

TEST(StageMoves, PassesUntilWithinToleranceThenSettles) {
    Controller c;
    c.card.Short = 0.01;
    EXPECT_TRUE(c.cnc.MoveTo(10, -5, 1, 3, 0.005));
    int moves = 0;
    for (const std::string& call : c.card.Log)
        moves += call.rfind("LineMove", 0) == 0;
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(c.card.Log[1], "SetLineParameters(0,100,100000,100000,1000000,10000000)");
    EXPECT_EQ(c.card.Log[2], "LineMove(3,0,20000,-10000)");
    EXPECT_GE(c.passes, c.cnc.SettleCount);
    // Passes 0: nothing moves, and the answer is still true after settling.
    c.card.Log.clear();
    EXPECT_TRUE(c.cnc.MoveTo(0, 0, 0, 0, 0.005));
    EXPECT_EQ(c.card.Log, (Calls{"StopAll()", "SetLineParameters(0,100,100000,100000,1000000,10000000)"}));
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

TEST(StageMoves, ZoomMovesRelativeOrAbsoluteByCard) {
    Controller c;
    c.cnc.MoveZoom(2601);
    EXPECT_TRUE(c.card.Log.empty());
    c.cnc.MoveZoom(450);
    c.cnc.MoveZoom(400);
    EXPECT_EQ(c.card.Log, (Calls{"PointToPoint(3,0,450)", "PointToPoint(3,0,-50)"}));
    EXPECT_EQ(c.cnc.ZoomPulses(), 400);
    c.card.Log.clear();
    c.cnc.MotionCardType = 2;
    c.cnc.MoveZoom(450);
    c.cnc.MoveZoom(400);
    EXPECT_EQ(c.card.Log, (Calls{"PointToPoint(3,1,450)", "PointToPoint(3,1,400)"}));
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

// ---- Readout commands ---------------------------------------------------------------------

class ScriptedChooser : public TReCoorChooser {
public:
    bool Ok = true;
    int Item = 0;
    bool Choose(int, int* item) override {
        *item = Item;
        return Ok;
    }
};

struct Panel {
    Panel() {
        reader.RulerSign = {false, false, false};
        reader.Raw = {10.0f, 20.0f, 3.0f};
        panel.CounterCard = &reader;
        panel.Calibrate = &calibrate;
        panel.Engine = &engine;
        panel.Chooser = &chooser;
    }
    TTestCounter reader;
    TCalibrate calibrate;
    TMeasure engine;
    ScriptedChooser chooser;
    TReadoutPanel panel;
};

TEST(ReadoutCommands, LocalOriginsOfOneAxis) {
    Panel p;
    p.reader.LocalOrigin[0] = 0;
    p.chooser.Item = 1;
    p.panel.Panel_XDblClick();
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[0], 5.0f);
    EXPECT_TRUE(p.reader.LocalOriginSet[0]);
    EXPECT_TRUE(p.panel.LocalMachineSwitch.Enabled && p.panel.LocalMachineSwitch.Down &&
                p.panel.Reset.Enabled);
    EXPECT_EQ(p.calibrate.StagePoint.RealX, 10.0);

    // In inches item 0 sets only the inch origin.
    p.reader.InchUnits = true;
    p.chooser.Item = 0;
    p.panel.Panel_XDblClick();
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[1], 10.0f * 0.0393700787401574f);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[0], 5.0f);

    // Y sets its origin and leaves the buttons as they were.
    Panel q;
    q.panel.Panel_YDblClick();
    EXPECT_FLOAT_EQ(q.reader.LocalOrigin[2], 20.0f);
    EXPECT_FALSE(q.panel.LocalMachineSwitch.Enabled || q.panel.Reset.Enabled);
    // Cancelled: nothing changes.
    q.chooser.Ok = false;
    q.reader.Raw[1] = 30;
    q.panel.Panel_YDblClick();
    EXPECT_FLOAT_EQ(q.reader.LocalOrigin[2], 20.0f);
}

TEST(ReadoutCommands, SwitchAndResetKeepTheZFlag) {
    Panel p;
    tavro::MessageBoxRecorder boxes; // answers Yes
    p.panel.Panel_ZDblClick();
    EXPECT_TRUE(p.reader.LocalOriginSet[2]);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[4], 3.0f);
    p.panel.Panel_XDblClick();

    p.panel.LocalMachineSwitch.Down = false;
    p.panel.Btn_LocalMachineSwitchClick();
    EXPECT_FALSE(p.reader.LocalOriginSet[0]);
    EXPECT_FALSE(p.reader.LocalOriginSet[1]);
    EXPECT_TRUE(p.reader.LocalOriginSet[2]);
    p.panel.LocalMachineSwitch.Down = true;
    p.panel.Btn_LocalMachineSwitchClick();
    EXPECT_TRUE(p.reader.LocalOriginSet[0]);
    EXPECT_FALSE(p.reader.LocalOriginSet[1]);

    p.panel.Btn_ResetClick();
    EXPECT_FALSE(p.reader.LocalOriginSet[0]);
    EXPECT_TRUE(p.reader.LocalOriginSet[2]);
    EXPECT_EQ(p.reader.LocalOrigin, (std::array<float, 6>{}));
    EXPECT_FALSE(p.panel.LocalMachineSwitch.Enabled || p.panel.LocalMachineSwitch.Down ||
                 p.panel.Reset.Enabled);
}

TEST(ReadoutCommands, ClearXYSetsBothUnits) {
    Panel p;
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(tavro::MsgResult::No);
    p.panel.Btn_ClearXYClick();
    EXPECT_FALSE(p.reader.LocalOriginSet[0]);
    p.panel.Btn_ClearXYClick();
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(2545));
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[0], 10.0f);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[1], 10.0f * 0.0393700787401574f);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[2], 20.0f);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[3], 20.0f * 0.0393700787401574f);
    EXPECT_EQ(p.panel.SavedOriginSet, (std::array<std::uint8_t, 3>{1, 1, 0}));
}

TEST(ReadoutCommands, HomeSearchesAndAnchors) {
    Panel p;
    tavro::MessageBoxRecorder boxes;
    tavro::WaitScript script;
    std::uint8_t refresh = 0;
    bool shown = false;
    p.panel.ReadoutRefresh = &refresh;
    p.panel.ShowImagePage = [&] { shown = true; };
    p.reader.Raw = {1, 1, 1}; // past the marks at once
    p.calibrate.bLenCenter = true;
    p.calibrate.LenCenter.PixelX = 300;
    p.calibrate.LenCenter.PixelY = 200;
    p.panel.PlotWidth = 640;
    p.panel.PlotHeight = 480;
    p.panel.Btn_HomeClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(refresh, 1);
    EXPECT_EQ(p.reader.ArmedMarks, (std::vector<int>{0, 1}));
    EXPECT_EQ(script.Calls().size(), 2u);
    // The anchor is the model's stage point of the lens centre, else of the half-size point.
    const auto anchorOf = [](double u, double v) {
        TCalibrate reference;
        TImgPoint point;
        point.PixelX = u;
        point.PixelY = v;
        reference.PointToStageAsReference(point);
        return std::pair{reference.InitialPoint.RealX, reference.InitialPoint.RealY};
    };
    EXPECT_EQ(std::pair(p.calibrate.InitialPoint.RealX, p.calibrate.InitialPoint.RealY), anchorOf(300, 200));
    p.calibrate.bLenCenter = false;
    p.panel.Btn_HomeClick();
    EXPECT_EQ(std::pair(p.calibrate.InitialPoint.RealX, p.calibrate.InitialPoint.RealY), anchorOf(320, 240));
    EXPECT_NE(anchorOf(300, 200), anchorOf(320, 240));
    p.panel.C_ZHomeClick();
    EXPECT_EQ(p.reader.ArmedMarks.back(), 2);
}

} // namespace
