/*
 * Runs device start-up on small configuration files against a simulated machine and checks which
 * devices come out of it. Start writes the [KERNEL] lines and the joystick calibration into a
 * temporary folder, calls StartDevices, and returns the devices with the message boxes shown and
 * the exit statuses requested. The table then compares boxes and exits and lets each row inspect
 * the devices. The exit handler is replaced for the length of a test, so a configuration that ends
 * the program is recorded instead. The lamps are shut down before a row's devices are destroyed.
 */
#include "devicestartup.h"

#include "cnc.h"
#include "countercards.h"
#include "galilmotioncard.h"
#include "joystick.h"
#include "kdmessage.h"
#include "lampmanager.h"
#include "machine.h"
#include "measureui.h"
#include "motioncard.h"
#include "serialboxes.h"
#include "services.h"
#include "simulatedmachine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// The devices start-up fills, the boxes it showed and how it ended the program.
struct Started {
    TCNC cnc;
    TJoyStick joystick;
    TLampManager lamps;
    TMeasureUI ui;
    std::vector<std::string> boxes;
    std::vector<int> exits;
    // Declared last, so it is destroyed first, while the ui that the pedal manager names as its
    // owner still exists.
    TStartedDevices devices;
};

class DeviceStartup : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler writes into this fixture, so TearDown must put the earlier one back before
        // the fixture is gone.
        previousExit_ = SetExitHandler([this](int status) { exits_.push_back(status); });
    }
    void TearDown() override { SetExitHandler(previousExit_); }

    // Start-up on a configuration of these "KERNEL" lines.
    std::unique_ptr<Started> Start(const std::string& kernel) {
        const std::filesystem::path dir = folder_.path().toStdString();
        // The file is rewritten on each call, so no key carries over from an earlier row. The
        // temporary stream closes at the end of the statement, before start-up reads the file.
        std::ofstream(dir / "TAVROPAR.ini") << "[KERNEL]\n" << kernel;
        // The joystick calibration Falbrin writes for the simulated box: its whole range.
        std::ofstream calibration(dir / "JoyStick.sys");
        for (int axis = 0; axis < 3; ++axis)
            calibration << "1\n255\n128\n254\n127\n127\n";
        // Closed by hand because the stream would otherwise live to the end of the function, and
        // start-up could find the calibration not yet written out.
        calibration.close();
        // Held on the heap because the devices keep pointers into it, such as cnc.Lamps to lamps.
        // Moving the unique_ptr out leaves those addresses unchanged.
        auto s = std::make_unique<Started>();
        tavro::MessageBoxRecorder recorder;
        // Start runs many times within one test, so the statuses of the row before are dropped
        // first.
        exits_.clear();
        s->devices = StartDevices(dir, {&s->cnc, &s->joystick, &s->lamps, &s->ui});
        for (const auto& call : recorder.Calls())
            s->boxes.push_back(call.text);
        s->exits = exits_;
        return s;
    }

    tavro::sim::Machine machine_;
    // Built on machine_ and declared after it, so it is destroyed before the machine it uses.
    TSimulatedMachine simulated_{machine_};

private:
    QTemporaryDir folder_;
    std::vector<int> exits_;
    ExitHandler previousExit_;
};

TEST_F(DeviceStartup, TheMachineConfigurationBecomesTheDevices) {
    const std::string noCnc = MessageTable().Text(3000), noScale = MessageTable().Text(3004);
    struct Case {
        const char* name;
        std::string kernel;
        std::vector<std::string> boxes;
        std::vector<int> exits;
        // Looks at the devices while they are still running, after the boxes and exits have been
        // compared.
        std::function<void(Started&)> check;
    };
    const Case cases[] = {
        {"an empty file: USB reader, serial pedal on COM2, no lights",
         "",
         {},
         {},
         [](Started& s) {
             TCounterCard* card = s.devices.CounterCard.get();
             ASSERT_NE(dynamic_cast<TSorvikUsbCounter*>(card), nullptr);
             // The configuration result owns the reader, and the CNC holds a plain pointer to the
             // same object.
             EXPECT_EQ(s.cnc.CounterCard, card);
             EXPECT_EQ(card->DisplayResolution, 0.001f);
             EXPECT_EQ(card->RulerSign, (std::array<bool, 3>{true, true, true}));
             EXPECT_FALSE(card->Compensation.Configured);
             EXPECT_FALSE(s.devices.CompensationStarted);
             EXPECT_FALSE(s.lamps.LedEnabled1 || s.lamps.LedEnabled2);
             EXPECT_EQ(s.cnc.Lamps, &s.lamps);
             ASSERT_TRUE(s.devices.Pedal.Manager && s.devices.Pedal.Foot);
             EXPECT_EQ(s.devices.Pedal.Manager->First.PedalType, 0);
             EXPECT_EQ(s.devices.Pedal.Manager->First.Owner, &s.ui);
             EXPECT_TRUE(s.devices.Pedal.ButtonVisible);
             EXPECT_EQ(s.devices.ImageCardType, 0);
             EXPECT_FALSE(s.cnc.Motorized);
         }},
        {"motorised, MotionCardType 2.7 is the Galil card",
         "Motorized=1\nMotionCardType=2.7\nPedalType=-1\n",
         {},
         {},
         [](Started& s) {
             // The fraction is cut off, not rounded: 2.7 selects card 2, where rounding would give
             // 3.
             EXPECT_EQ(s.cnc.MotionCardType, 2);
             EXPECT_NE(dynamic_cast<TGalilMotionCard*>(s.devices.MotionCard.get()), nullptr);
         }},
        {"motorised, MotionCardType 7 ends the program",
         "Motorized=1\nMotionCardType=7\n",
         {noCnc},
         {1},
         [](Started& s) {
             // The exit handler of the test returns, so start-up comes back to its caller. It must
             // do so with no motion card, neither in the result nor in the counter card.
             EXPECT_EQ(s.devices.MotionCard, nullptr);
             EXPECT_EQ(s.devices.CounterCard->MotionCard, nullptr);
         }},
        {"a manual machine ignores every motion and joystick key",
         "MotionCardType=1\nPitchX=2\nJoyStickType=2\nJoyStickPort=COM3\nPedalType=-1\n",
         {},
         {},
         [](Started& s) {
             EXPECT_EQ(s.devices.MotionCard, nullptr);
             EXPECT_EQ(s.devices.CounterCard->MotionCard, nullptr);
             // PitchX=2 stands in the file, yet the pitch stays at its default of 5.0. In the same
             // way the joystick keeps type 0 and COM2 despite the keys for type 2 and COM3.
             EXPECT_EQ(s.cnc.Pitch[0], 5.0);
             EXPECT_EQ(s.joystick.Type, 0);
             EXPECT_EQ(s.joystick.PortName, "COM2");
             EXPECT_FALSE(s.devices.JoystickTimerOn);
             EXPECT_EQ(s.devices.Pedal.Manager, nullptr);
         }},
        {"motorised with the joystick box: cards open, the joystick is polled, no pedal",
         "Motorized=1\nMotionCardType=1\nRulerSignX=0\nJoyStickType=2\nJoyStickPort=COM3\nPedalType=0\n",
         {},
         {},
         [](Started& s) {
             ASSERT_NE(s.devices.MotionCard, nullptr);
             EXPECT_EQ(s.cnc.MotionCard, s.devices.MotionCard.get());
             EXPECT_EQ(s.devices.CounterCard->MotionCard, s.devices.MotionCard.get());
             EXPECT_TRUE(s.cnc.JoystickPresent);
             EXPECT_TRUE(s.devices.JoystickTimerOn);
             // PedalType=0 gives a serial pedal on a manual machine, as in the first row's
             // defaults. On a motorised one it gives neither a thread nor a button.
             EXPECT_EQ(s.devices.Pedal.Manager, nullptr);
             EXPECT_FALSE(s.devices.Pedal.ButtonVisible);
         }},
        {"motorised, the board pedal gets no thread either",
         "Motorized=1\nMotionCardType=1\nPedalType=6\n",
         {},
         {},
         [](Started& s) {
             EXPECT_EQ(s.devices.Pedal.Manager, nullptr);
             EXPECT_FALSE(s.devices.JoystickTimerOn); // type 0 is not polled
         }},
        {"pedal 6 with the USB reader: a thread reading the card",
         "PedalType=6\n",
         {},
         {},
         [](Started& s) {
             ASSERT_NE(s.devices.Pedal.Manager, nullptr);
             EXPECT_EQ(s.devices.Pedal.Manager->First.PedalType, 6);
             // This pedal is read through the counter card, so the manager needs the card's
             // pointer and no serial foot pedal object is made.
             EXPECT_EQ(s.devices.Pedal.Manager->First.CounterCard, s.devices.CounterCard.get());
             EXPECT_EQ(s.devices.Pedal.Foot, nullptr);
             EXPECT_TRUE(s.devices.Pedal.ButtonVisible);
         }},
        {"CounterCardType 9: no reader, start-up goes on",
         "CounterCardType=9\nPedalType=2\nImageCardType=1\n",
         {noScale},
         {},
         [](Started& s) {
             // A missing reader is reported but does not end the program: the pedal manager still
             // starts, with a null card, and the stage position reads as 0.0.
             EXPECT_EQ(s.devices.CounterCard, nullptr);
             EXPECT_EQ(s.cnc.CounterCard, nullptr);
             ASSERT_NE(s.devices.Pedal.Manager, nullptr);
             EXPECT_EQ(s.devices.Pedal.Manager->First.CounterCard, nullptr);
             EXPECT_EQ(s.devices.ImageCardType, 1);
             EXPECT_EQ(s.cnc.StagePosition(0), 0.0);
         }},
        {"a pedal port name too long for any port: refused by name, no pedal",
         "PedalPort=COM99999999999\n",
         {MessageTable().Text(6200) + "\n\"COM99999999999\"\n" + MessageTable().Text(6201)},
         {},
         [](Started& s) {
             EXPECT_EQ(s.devices.Pedal.Manager, nullptr);
             EXPECT_EQ(s.devices.Pedal.Foot, nullptr);
             EXPECT_FALSE(s.devices.Pedal.ButtonVisible);
         }},
        {"motorised, a joystick port that names no port: refused by name, no joystick",
         "Motorized=1\nMotionCardType=1\nJoyStickType=2\nJoyStickPort=COM0\nPedalType=-1\n",
         {MessageTable().Text(6200) + "\n\"COM0\"\n" + MessageTable().Text(6202)},
         {},
         [](Started& s) {
             EXPECT_FALSE(s.cnc.JoystickPresent);
             EXPECT_FALSE(s.devices.JoystickTimerOn);
             // The refused joystick port costs just the joystick. The motion card of the same
             // configuration stays.
             EXPECT_NE(s.devices.MotionCard, nullptr);
         }},
        {"the LED controller on its port name answers",
         "QLEnable1=1\nQLPort1=COM1\nPedalType=-1\n",
         {},
         {},
         [](Started& s) {
             EXPECT_TRUE(s.lamps.LedEnabled1);
             // Success here means the controller answered a command over the port, not merely that
             // it was enabled in the file.
             EXPECT_TRUE(s.lamps.Controller1.CloseControllerAllLedSegment());
         }},
        {"the light and the pedal on one port: told first, by port and devices",
         "QLEnable1=1\nQLPort1=COM1\nPedalType=0\nPedalPort=com1\n",
         {MessageTable().Text(6413) + "\nCOM1: the first light and the foot pedal"},
         {},
         [](Started&) {}},
        {"motorised, the pedal is not started: its port is no one's",
         "Motorized=1\nMotionCardType=1\nJoyStickType=-1\nQLEnable1=1\nQLPort1=COM1\nPedalType=0\nPedalPort="
         "COM1\n",
         {},
         {},
         [](Started&) {}},
    };
    // Each row gets its own Started, so the devices of one row are gone before the next row opens
    // the same ports.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Started> s = Start(c.kernel);
        EXPECT_EQ(s->boxes, c.boxes);
        EXPECT_EQ(s->exits, c.exits);
        c.check(*s);
        // The close: the pedal thread stops before its port and the reader go.
        s->lamps.Shutdown();
    }
}

TEST_F(DeviceStartup, APortNameHoldingAPathOpensNothing) {
    // The paths belong to the simulated ports COM1 and COM2 where these exist. The fallback
    // /dev/null is a path as well, so the test gives a path rather than a port name in either
    // case.
    const std::string led = tavro::sim::ports::PathOf("COM1").value_or("/dev/null");
    const std::string pedal = tavro::sim::ports::PathOf("COM2").value_or("/dev/null");
    std::unique_ptr<Started> s = Start("QLEnable1=1\nQLPort1=" + led + "\nPedalPort=" + pedal + "\n");
    // The same port answers under its name COM1 in the table above, so the refusal here comes from
    // the way it is written.
    EXPECT_FALSE(s->lamps.Controller1.CloseControllerAllLedSegment());
    // The light is reported first and the pedal second, and the checks by index below rely on that
    // order.
    ASSERT_EQ(s->boxes.size(), 2u);
    EXPECT_NE(s->boxes[0].find("LED controller on " + led), std::string::npos);
    // A path is no port name: the pedal is left out, told by name.
    EXPECT_NE(s->boxes[1].find("\"" + pedal + "\""), std::string::npos);
    EXPECT_EQ(s->devices.Pedal.Foot, nullptr);
    EXPECT_EQ(s->devices.Pedal.Manager, nullptr);
}

} // namespace
