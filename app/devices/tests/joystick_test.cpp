/*
 * Checks the joystick code from bytes on a serial line up to jogs of a simulated stage. Input
 * comes from pseudo-terminals the tests write to, from the simulated machine's serial boxes, which
 * stream when pumped, and from a simulated analogue box. Helpers replace the shared hooks for
 * waiting and jogging and put the former ones back when destroyed, so their lifetimes must nest.
 * The waits drive the simulation: a read waits, the wait advances the clock and pumps frames, and
 * the read parses and averages them into deflections that a timer tick hands to the jogger.
 */
#include "joystick.h"

#include "cnc.h"
#include "eventually.h"
#include "inifile.h"
#include "kdmessage.h"
#include "machine.h"
#include "serialboxes.h"
#include "serialport.h"
#include "services.h"
#include "simulatedstage.h"
#include "ua200control.h"

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
namespace sim = tavro::sim;

namespace {

// Waits, with a generous deadline, until the condition holds.
// The joystick's waits recorded; each also lets a pseudo-terminal deliver what was written.
struct WaitLog {
    // Milliseconds as requested, not as slept, so a test can add up what a read would have cost
    // without spending it.
    std::vector<int> waits;
    // Runs inside a wait, after it is recorded and before the sleep, so that what it sends has
    // time to arrive. While empty it is skipped.
    std::function<void()> during;
    JoystickWait previous;
    WaitLog() {
        // The lambda holds a pointer to this object, so the object must stay in place until the
        // destructor has put the previous hook back.
        previous = SetJoystickWait([this](std::chrono::milliseconds ms) {
            waits.push_back(static_cast<int>(ms.count()));
            if (during) during();
            // Two real milliseconds pass whatever was requested, because a terminal delivers in
            // real time and not by the simulated clock.
            std::this_thread::sleep_for(2ms);
        });
    }
    ~WaitLog() { SetJoystickWait(previous); }
};

// While one of these is installed, a jog is noted as its x, y and z and goes no further, so the
// stage does not feel it. The destructor installs whatever previous holds, so a test that swaps
// the hook itself must leave the right one there.
struct JogLog {
    std::vector<std::array<float, 3>> jogs;
    JoystickJogger previous;
    JogLog() {
        previous = SetJoystickJogger([this](TCNC&, float x, float y, float z) { jogs.push_back({x, y, z}); });
    }
    ~JogLog() { SetJoystickJogger(previous); }
};

// A serial box the test writes to: a pseudo-terminal named by the device table.
struct TestBox {
    // The descriptors stay with this object even when port is moved out to a device. The new owner
    // then has to drop the port before the box closes the terminal.
    int master = -1, slave = -1;
    TJoystickPort port;
    TestBox() {
        char name[256] = {};
        // On failure port stays empty, which is why the tests assert it before going on.
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        // The path of the slave side is entered for COM43, so the code under test opens the
        // terminal by port name like any other port.
        tavro::serial::SetDevicePath("COM43", name);
        port = OpenJoystickPort("COM43");
    }
    ~TestBox() {
        port.reset();
        tavro::serial::SetDevicePath("COM43", "");
        ::close(slave);
        ::close(master);
    }
    // Returns once the reading side reports the bytes as queued, so a following parse does not
    // race the terminal. Bytes left from earlier count towards the total, so purge first. It asks
    // port, so it cannot be used once port has been moved away.
    void Send(const std::vector<std::uint8_t>& bytes) const {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ASSERT_TRUE(Eventually([&] { return port->BytesQueued().value_or(0) >= bytes.size(); }));
    }
};

// Frames with alternating headers, starting with 0xF0, and the readings x, y + i, z.
std::vector<std::uint8_t> Frames(int count, std::uint8_t x = 100, std::uint8_t y = 110,
                                 std::uint8_t z = 120) {
    // A frame is a header and three readings: Frames(2) gives 0xF0 100 110 120, then 0x0F 100 111
    // 120. The rising Y tells the frames apart and gives an average something to truncate.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes.insert(bytes.end(), {std::uint8_t(i % 2 ? 0x0F : 0xF0), x, std::uint8_t(y + i), z});
    return bytes;
}

void WriteCalibration(const std::filesystem::path& folder, const std::string& text) {
    // The temporary stream replaces any earlier file and closes at the end of the statement, so
    // the text is on disk before a device loads it.
    std::ofstream(folder / "JoyStick.sys") << text;
}

// Min 1, Max 255, Centre 128 on all three axes.
const char* kCentred = "1 255 128 254 127 127\n1 255 128 254 127 127\n1 255 128 254 127 127\n";

// The motorised machine with its serial boxes and a centred calibration; each wait of the
// joystick lets the box stream on, and once a stick is open, waits until the terminal delivered
// a read's worth of frames.
struct StickOnTheMachine {
    SimulatedMachine m;
    sim::SerialBoxes boxes{m.machine};
    // Declared after the machine and the boxes, so it is destroyed before them: the hook that uses
    // both is gone by the time they are.
    WaitLog waits;
    // The stick whose port the wait hook watches. It is not owned, so it must be cleared or left
    // unused once that stick is gone; while null, a wait just pumps.
    TJoyStick* stick = nullptr;
    StickOnTheMachine() {
        WriteCalibration(m.folder.path().toStdString(), kCentred);
        StreamDuringWaits();
    }
    // The serial box on its port, calibrated and enabled, its reads waited for.
    bool Open(TJoyStick& joystick) {
        joystick.Type = 2;
        joystick.PortName = "COM3";
        joystick.Folder = m.folder.path().toStdString();
        // Set before opening, because Open reads the box and those reads already need the hook to
        // wait for frames.
        stick = &joystick;
        return joystick.Open();
    }
    void StreamDuringWaits() {
        waits.during = [this] {
            // Each wait moves the simulated clock by 30 ms, however long was asked for, which
            // gives the box something new to send when pumped.
            m.clock->Advance(30);
            boxes.Pump();
            if (!stick || !stick->Device.Port || !stick->Device.Port->IsOpen()) return;
            const tavro::serial::SerialPort& port = *stick->Device.Port;
            if (port.Name() != m.machine.Settings().joystickPort) return; // not this box's terminal
            // Twenty bytes are five frames of four bytes, the least that the parser test below
            // expects to succeed; 19 bytes fail there.
            EXPECT_TRUE(Eventually([&] { return port.BytesQueued().value_or(0) >= 20; }));
        };
    }
};

} // namespace

TEST(JoystickFrames, ParserOverTheQueue) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
        // In these cases the count is the whole frames queued less one, whatever the headers hold:
        // 24 bytes give 24 / 4 - 1 = 5, 19 bytes give 3 and 32 bytes give 7.
        int counted;
        // A frame is kept when the other header follows it four bytes on. The last of the five
        // frames in 20 bytes has no successor, so four are kept.
        std::size_t stored;
    };
    // Two stray bytes ahead of the first header, as when the port is opened in the middle of a
    // frame; the scan has to find its start at index 2.
    std::vector<std::uint8_t> offset{0x11, 0x22};
    for (std::uint8_t b : Frames(6))
        offset.push_back(b);
    std::vector<std::uint8_t> allF0 = Frames(6);
    for (std::size_t i = 0; i < allF0.size(); i += 4)
        allF0[i] = 0xF0;
    std::vector<std::uint8_t> nineteen = Frames(5);
    nineteen.pop_back();
    std::vector<std::uint8_t> broken = Frames(8);
    // Headers sit at 0, 4, 8, 12 and 16. The frame at 12 loses its successor, so the three at 0, 4
    // and 8 remain.
    broken[16] = 0x00; // the fifth header is lost: the scan stops there
    const std::vector<Case> cases{
        {"two bytes into a frame", std::vector<std::uint8_t>(offset.begin(), offset.begin() + 24), true, 5,
         5},
        {"0xF0 throughout", allF0, false, 5, 0},
        {"19 bytes", nineteen, false, 3, 0},
        {"20 bytes", Frames(5), true, 4, 4},
        {"header lost midway", broken, true, 7, 3},
    };
    WaitLog waits;
    TestBox box;
    ASSERT_TRUE(box.port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes a former case left unread would satisfy the wait in Send too early and would be
        // parsed with this case's frames.
        box.port->Purge();
        box.Send(c.bytes);
        TxyzVector samples;
        // No case expects -1, so the check below also proves that the call wrote the count, even
        // where it fails.
        int count = -1;
        EXPECT_EQ(ReadJoystickFrames(box.port.get(), samples, count), c.ok);
        EXPECT_EQ(count, c.counted);
        EXPECT_EQ(samples.X.size(), c.stored);
        if (c.stored) {
            EXPECT_EQ(samples.X[0], 100);
            EXPECT_EQ(samples.Z.back(), 120);
        }
    }
    EXPECT_EQ(waits.waits.front(), kJoystickFillWait.count());

    // More than 256 bytes: the queue is emptied and the attempt fails.
    std::vector<std::uint8_t> many = Frames(64);
    // Sixty-four frames are exactly 256 bytes; this one makes 257 and crosses the limit.
    many.push_back(0xF0);
    box.Send(many);
    TxyzVector samples;
    int count = 0;
    EXPECT_FALSE(ReadJoystickFrames(box.port.get(), samples, count));
    EXPECT_EQ(box.port->BytesQueued(), 0u);
    EXPECT_FALSE(ReadJoystickFrames(nullptr, samples, count));
}

TEST(JoystickFrames, ReadAveragesTheStoredFramesAndGivesUpWithinOnePeriod) {
    WaitLog waits;
    TestBox box;
    ASSERT_TRUE(box.port);
    // Declared after box, so it is destroyed first and releases the port while the terminal still
    // exists.
    TSorvikJoyStick device;
    device.Port = std::move(box.port);
    // The third header is lost: two frames are stored of the seven counted, and Y is the
    // truncated average of 110 and 111.
    std::vector<std::uint8_t> bytes = Frames(8);
    // The frame at 8 now lacks a valid header after it, so the frames at 0 and 4 are averaged:
    // (110 + 111) / 2 = 110.5, which becomes 110.
    bytes[12] = 0x00;
    // Written directly, since Send would ask the box's own port, which has moved to the device.
    ASSERT_EQ(::write(box.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_TRUE(Eventually([&] { return device.Port->BytesQueued().value_or(0) >= bytes.size(); }));
    EXPECT_TRUE(device.Read());
    EXPECT_EQ(device.Raw, (std::array<double, 3>{100, 110, 120}));

    // A silent box: the waits of one read stay within one timer period.
    waits.waits.clear();
    // Values no frame here carries: a failed read has to leave the last readings as they were.
    device.Raw = {1, 2, 3};
    EXPECT_FALSE(device.Read());
    int total = 0;
    for (int w : waits.waits)
        total += w;
    EXPECT_LE(total, kJoystickReadLimit.count());
    EXPECT_GE(waits.waits.size(), 3u); // more than one attempt
    EXPECT_EQ(device.Raw, (std::array<double, 3>{1, 2, 3}));
}

TEST(JoystickPower, OffOnlyWhenTheLinesReadCtsOff) {
    SimulatedMachine m;
    sim::SerialBoxes boxes(m.machine);
    TJoystickPort simulated = OpenJoystickPort("COM3");
    ASSERT_TRUE(simulated);
    m.machine.SetJoystickPower(false);
    boxes.Pump();
    EXPECT_FALSE(IsJoystickPowered(simulated.get()));
    // A terminal without modem lines, a closed port and no port at all: the status cannot be read.
    TestBox box;
    ASSERT_TRUE(box.port);
    // The case rests on this: the terminal gives no line status, and an unknown status counts as
    // powered. Otherwise a port without modem lines could not be used at all.
    ASSERT_FALSE(box.port->Lines());
    EXPECT_TRUE(IsJoystickPowered(box.port.get()));
    simulated->Close();
    EXPECT_TRUE(IsJoystickPowered(simulated.get()));
    EXPECT_TRUE(IsJoystickPowered(nullptr));
}

TEST(JoystickCalibration, DeflectionTable) {
    // The order is minimum, maximum, centre, whole range, span below the centre and span above it:
    // 228 - 28 = 200, 128 - 28 = 100 and 228 - 128 = 100.
    const TJoyAxisCalibration good{28, 228, 128, 200, 100, 100};
    struct Case {
        const char* name;
        TJoyAxisCalibration c;
        double raw;
        float deflection;
    };
    // Deflection is the distance from the centre over the span on that side, limited to -1 and 1:
    // 178 gives 50 / 100 = 0.5, while 255 would give 1.27 and is held at 1. With the off-centre
    // calibration, 203 gives 25 / 50 and 103 gives -75 / 150. A calibration that makes no sense
    // yields 0, so the stage stays still.
    const std::vector<Case> cases{
        {"centre", good, 128, 0.0f},
        {"max", good, 228, 1.0f},
        {"min", good, 28, -1.0f},
        {"half", good, 178, 0.5f},
        {"beyond max", good, 255, 1.0f},
        {"beyond min", good, 0, -1.0f},
        {"defaults at rest", TJoyAxisCalibration{}, 128, 0.0f},
        {"zero span", TJoyAxisCalibration{128, 128, 128, 0, 0, 0}, 200, 0.0f},
        {"centre outside", TJoyAxisCalibration{28, 228, 300, 200, 272, -72}, 200, 0.0f},
        // Unequal spans: each side of the centre divides by its own.
        {"short upper span", TJoyAxisCalibration{28, 228, 178, 200, 150, 50}, 203, 0.5f},
        {"long lower span", TJoyAxisCalibration{28, 228, 178, 200, 150, 50}, 103, -0.5f},
        {"upper span end", TJoyAxisCalibration{28, 228, 178, 200, 150, 50}, 228, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.c.Deflection(c.raw), c.deflection);
    }

    QTemporaryDir folder;
    // Six values cover X alone. Y and Z keep their defaults of 2, and such an axis reads as
    // undeflected.
    WriteCalibration(folder.path().toStdString(), "28 228 128 200 100 100\n");
    TSorvikJoyStick device;
    device.LoadCalibration(folder.path().toStdString());
    EXPECT_EQ(device.AxisCalibration[0].Centre, 128);
    EXPECT_EQ(device.AxisCalibration[1].Centre, 2.0);
    EXPECT_EQ(device.AxisCalibration[2].UpperSpan, 2.0);
    EXPECT_EQ(device.AxisCalibration[1].Deflection(128), 0.0f);
    // A malformed value stops the reading there.
    WriteCalibration(folder.path().toStdString(), "1 2 3 4 5 6 7 x 9\n");
    // Six values fill X, 7 becomes Y's minimum and x ends the reading, so Y's maximum is still 2
    // and the 9 is not taken.
    device.LoadCalibration(folder.path().toStdString());
    EXPECT_EQ(device.AxisCalibration[1].Min, 7);
    EXPECT_EQ(device.AxisCalibration[1].Max, 2.0);
}

// A calibration drives the stage only when it fits the box's readings on every axis.
TEST(JoystickCalibration, MisfitsForTheBox) {
    const TJoyAxisCalibration good{1, 255, 128, 254, 127, 127};
    struct Case {
        const char* name;
        TJoyAxisCalibration y;
        std::uint8_t deviceType;
        std::string misfit;
    };
    // The limits alone are not enough. In the fourth case 10 to 250 lies within a byte, but the
    // lower span of 200 reaches from 128 down to -72. In the fifth the centre of 2 lies below the
    // minimum of 10. Negative samples are normal for type 1, so the byte range does not apply
    // there.
    const std::vector<Case> cases{
        {"the serial box's whole range", good, 2, ""},
        {"a silent port's limits",
         {-1, 1, 0, 2, 1, 1},
         2,
         "Y: minimum -1, centre 0, maximum 1 (spans 1 and 1); the box reads 0 to 255"},
        {"above the bytes",
         {10, 300, 128, 290, 118, 172},
         2,
         "Y: minimum 10, centre 128, maximum 300 (spans 118 and 172); the box reads 0 to 255"},
        {"spans reaching past the bytes",
         {10, 250, 128, 240, 200, 100},
         2,
         "Y: minimum 10, centre 128, maximum 250 (spans 200 and 100); the box reads 0 to 255"},
        {"never centred",
         {10, 250, 2, 2, 2, 2},
         2,
         "Y: minimum 10, centre 2, maximum 250 (spans 2 and 2); the box reads 0 to 255"},
        {"the analogue box's samples", {-2047, 2047, 0, 4094, 2047, 2047}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The serial cases spoil Y and leave X and Z good, so the text has to name the right axis.
        // The analogue case uses its calibration on all three.
        const TJoyAxisCalibration x = c.deviceType == 1 ? c.y : good;
        EXPECT_EQ(CalibrationMisfit({x, c.y, x}, c.deviceType), c.misfit);
    }
}

TEST(JoystickOpen, ByTypeAndBox) {
    StickOnTheMachine f;
    SimulatedMachine& m = f.m;
    sim::SerialBoxes& boxes = f.boxes;
    const std::string file = m.folder.path().toStdString() + "/JoyStick.sys";
    struct Case {
        const char* name;
        int type;
        const char* port;
        bool powered;
        const char* calibration; // null: no file
        // Two separate answers: types 0 and 1 return true here although no device is open, so true
        // does not by itself mean that a stick can be read.
        bool result, open;
        std::vector<std::string> boxes;
    };
    const std::string silentPort = "-1\n1\n0\n2\n1\n1\n-1\n1\n0\n2\n1\n1\n-1\n1\n0\n2\n1\n1\n";
    // Later refusals have to get past the earlier checks. Limits of 127 to 129 fit the byte range
    // but leave a travel of 1 where 40 is needed. A centre of 100 with spans of 100 passes both
    // and fails against the 128 read at rest. COM2 has a good calibration and fails because no
    // frames come.
    const std::vector<Case> cases{
        {"type 0", 0, "COM3", true, kCentred, true, false, {}},
        {"type 1", 1, "COM3", true, kCentred, true, false, {}},
        {"type 2", 2, "COM3", true, kCentred, true, true, {}},
        {"no power", 2, "COM3", false, kCentred, false, false, {"Please Joystick Power!!|Joystick"}},
        {"no port", 2, "COM44", true, kCentred, false, false, {"Please Check RS232!!|Joystick"}},
        {"a silent port's calibration",
         2,
         "COM3",
         true,
         silentPort.c_str(),
         false,
         false,
         {file + "\n" + MessageTable().Text(6400) +
          "\nX: minimum -1, centre 0, maximum 1 (spans 1 and 1); the box reads 0 to 255|Joystick"}},
        {"no calibration",
         2,
         "COM3",
         true,
         nullptr,
         false,
         false,
         {file + "\n" + MessageTable().Text(6401) + "|Joystick"}},
        {"a stick that never moved during calibration",
         2,
         "COM3",
         true,
         "127 129 128 2 1 1\n127 129 128 2 1 1\n127 129 128 2 1 1\n",
         false,
         false,
         {file + "\n" + MessageTable().Text(6410) +
          "\nX: 1 below and 1 above the centre, at least 40 each side|Joystick"}},
        {"another box's calibration, resting at 100",
         2,
         "COM3",
         true,
         "0 200 100 200 100 100\n0 200 100 200 100 100\n0 200 100 200 100 100\n",
         false,
         false,
         {file + "\n" + MessageTable().Text(6411) +
          "\nX: the box reads 128 at rest, the calibration's centre is 100|Joystick"}},
        {"a port that sends nothing (the pedal's)",
         2,
         "COM2",
         true,
         kCentred,
         false,
         false,
         {"COM2\n" + MessageTable().Text(6412) + "|Joystick"}},
    };
    // A path that does not exist makes the opening fail on whatever computer runs the test.
    tavro::serial::SetDevicePath("COM44", "/nonexistent/tty");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shared by the cases, so a file from the case before would otherwise serve
        // the one that expects none.
        std::filesystem::remove(file);
        if (c.calibration) WriteCalibration(m.folder.path().toStdString(), c.calibration);
        m.machine.SetJoystickPower(c.powered);
        boxes.Pump();
        tavro::MessageBoxRecorder recorder;
        TJoyStick joystick;
        joystick.Type = static_cast<std::uint8_t>(c.type);
        joystick.PortName = c.port;
        joystick.Folder = m.folder.path().toStdString();
        f.stick = &joystick;
        EXPECT_EQ(joystick.Open(), c.result);
        // The joystick ends with this round, but the hook in f lives on and would follow the
        // pointer at the next wait.
        f.stick = nullptr;
        EXPECT_EQ(joystick.Device.IsOpen, c.open);
        EXPECT_EQ(joystick.Device.Enabled, c.open);
        std::vector<std::string> texts;
        for (const auto& call : recorder.Calls())
            texts.push_back(call.text + "|" + call.caption);
        EXPECT_EQ(texts, c.boxes);
        if (c.open) {
            // The last axis is checked because its values stand at the end of the file, so
            // reaching them means the whole file was read.
            EXPECT_EQ(joystick.Device.AxisCalibration[2].Centre, 128);
        }
        // A refused calibration leaves the box's port free.
        EXPECT_EQ(joystick.Device.Port != nullptr, c.open);
    }
    tavro::serial::SetDevicePath("COM44", "");

    // A manual machine reads and opens nothing.
    tavro::MessageBoxRecorder recorder;
    tavro::TIniFile config(m.folder.path().toStdString() + "/manual.ini");
    // The settings ask for type 2, so a type of 0 and no message afterwards show that they were
    // not acted on.
    config.WriteInteger("KERNEL", "JoyStickType", 2);
    config.WriteString("KERNEL", "JoyStickPort", "COM44");
    TCNC manual;
    TJoyStick joystick;
    StartJoystick(config, manual, joystick, m.folder.path().toStdString());
    EXPECT_EQ(joystick.Type, 0);
    EXPECT_EQ(manual.JoystickPresent, 0);
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(JoystickTimer, TicksOnlyWhenEverythingHoldsAndSignsFlip) {
    StickOnTheMachine f;
    SimulatedMachine& m = f.m;
    sim::SerialBoxes& boxes = f.boxes;
    JogLog jogs;
    // The 1 in the second place flips Y, so a push of 0.5 has to arrive as about -0.5; X and Z
    // have 0 and keep their sign.
    m.card->JoyStickSign = {0, 1, 0, 0};

    // The box opens at rest, then the stick is pushed.
    TJoyStick joystick;
    ASSERT_TRUE(f.Open(joystick));
    // Pushed after opening, because Open compares the resting stick with the calibrated centre and
    // would refuse one that is already deflected.
    m.machine.SetJoystick(0.5, 0.5, 0);
    joystick.Device.Read(); // the queue catches up with the push

    JoyStickTimerTimer(joystick, m.cnc);
    ASSERT_EQ(jogs.jogs.size(), 1u);
    EXPECT_NEAR(jogs.jogs[0][0], 0.5, 0.01);
    EXPECT_NEAR(jogs.jogs[0][1], -0.5, 0.01);
    EXPECT_EQ(jogs.jogs[0][2], 0.0f);

    struct Case {
        const char* name;
        std::function<void()> change, undo;
        bool stops; // the box is lost: the jog it commanded is stopped, once
    };
    // The first three cases suspend the ticks without sending anything, not even a stop. Losing
    // power differs: the stage may still be following the last jog, so a zero jog has to go out.
    const std::vector<Case> cases{
        {"manual machine", [&] { m.cnc.Motorized = 0; }, [&] { m.cnc.Motorized = 1; }, false},
        {"type 0", [&] { joystick.Type = 0; }, [&] { joystick.Type = 2; }, false},
        {"disabled", [&] { joystick.Disable(); }, [&] { joystick.Enable(); }, false},
        {"no power",
         [&] {
             m.machine.SetJoystickPower(false);
             boxes.Pump();
         },
         [&] {
             m.machine.SetJoystickPower(true);
             boxes.Pump();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts a jog in force first, so a lost box has something to stop, and settles the count
        // taken next.
        JoyStickTimerTimer(joystick, m.cnc);
        const std::size_t before = jogs.jogs.size();
        c.change();
        JoyStickTimerTimer(joystick, m.cnc);
        // The second tick shows that the stop is not repeated.
        JoyStickTimerTimer(joystick, m.cnc);
        ASSERT_EQ(jogs.jogs.size(), before + (c.stops ? 1 : 0));
        if (c.stops) {
            EXPECT_EQ(jogs.jogs.back(), (std::array<float, 3>{0, 0, 0}));
        }
        c.undo();
    }
    const std::size_t before = jogs.jogs.size();
    JoyStickTimerTimer(joystick, m.cnc);
    EXPECT_EQ(jogs.jogs.size(), before + 1);
    EXPECT_NEAR(jogs.jogs.back()[0], 0.5, 0.01);
}

// Stick at +0.8 in X, one tick, then the box is lost: the next tick stops the stage, and the ticks
// after it do nothing until the box answers again.
TEST(JoystickTimer, LosingTheBoxStopsTheJogItCommandedOnce) {
    // Outlives the stick made in the loop, so the terminal still exists if a failed assertion ends
    // the round while the stick holds its port.
    std::unique_ptr<TestBox> silent;
    struct Case {
        const char* name;
        std::function<void(StickOnTheMachine&, TJoyStick&)> lose, restore;
    };
    const std::vector<Case> cases{
        {"power",
         [](StickOnTheMachine& f, TJoyStick&) {
             f.m.machine.SetJoystickPower(false);
             f.boxes.Pump();
         },
         [](StickOnTheMachine& f, TJoyStick&) {
             f.m.machine.SetJoystickPower(true);
             f.boxes.Pump();
         }},
        {"port", [](StickOnTheMachine&, TJoyStick& j) { j.Device.Port->Close(); },
         [](StickOnTheMachine&, TJoyStick& j) {
             ASSERT_EQ(j.Device.Port->Open("COM3"), tavro::serial::OpenResult::Ok);
         }},
        {"reads",
         // A box that stays silent on a terminal without modem lines: powered, but every read fails.
         [&silent](StickOnTheMachine&, TJoyStick& j) {
             silent = std::make_unique<TestBox>();
             ASSERT_TRUE(silent->port);
             // The stick takes the port while silent keeps the terminal open. The wait hook does
             // not expect frames here, as the port's name is not that of the simulated box.
             j.Device.Port = std::move(silent->port);
         },
         [&silent](StickOnTheMachine&, TJoyStick& j) {
             // The stick must let go of the terminal's port before reset closes the terminal
             // beneath it.
             j.Device.Port = OpenJoystickPort("COM3");
             silent.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StickOnTheMachine f;
        SimulatedMachine& m = f.m;
        ASSERT_TRUE(m.cnc.OpenDevices());
        TJoyStick joystick;
        ASSERT_TRUE(f.Open(joystick));
        m.machine.SetJoystick(0.8, 0, 0);
        JoyStickTimerTimer(joystick, m.cnc);
        m.clock->Advance(200);
        ASSERT_TRUE(m.machine.Busy(sim::Axis::X));

        // Installed after the first jog, which had to reach the real jogger to set X moving. From
        // here jogs are recorded and the stage keeps following the old one.
        JogLog jogs;
        c.lose(f, joystick);
        JoyStickTimerTimer(joystick, m.cnc);
        ASSERT_EQ(jogs.jogs.size(), 1u);
        EXPECT_EQ(jogs.jogs[0], (std::array<float, 3>{0, 0, 0}));
        // Handed to the stage, the stop ends the motion within one tick.
        SetJoystickJogger(jogs.previous);
        // The recorded stop never reached the stage, so it is passed on by hand to the real
        // jogger.
        jogs.previous(m.cnc, 0, 0, 0);
        // Recording resumes, and the returned real jogger goes back into previous, so that the
        // destructor of jogs restores it and not a recorder.
        jogs.previous = SetJoystickJogger([&](TCNC&, float x, float y, float z) {
            jogs.jogs.push_back({x, y, z});
        });
        m.clock->Advance(200);
        EXPECT_FALSE(m.machine.Busy(sim::Axis::X));
        const double x = m.machine.Position(sim::Axis::X);
        for (int tick = 0; tick < 10; ++tick) {
            JoyStickTimerTimer(joystick, m.cnc);
            m.clock->Advance(200);
        }
        EXPECT_EQ(jogs.jogs.size(), 1u);
        // Exact equality is meant: a stage at rest must not creep at all over ten ticks.
        EXPECT_EQ(m.machine.Position(sim::Axis::X), x);

        c.restore(f, joystick);
        JoyStickTimerTimer(joystick, m.cnc);
        ASSERT_EQ(jogs.jogs.size(), 2u);
        // The stick was held at 0.8 throughout, so the first tick after the box returns takes the
        // jog up again unasked.
        EXPECT_NEAR(jogs.jogs[1][0], 0.8, 0.01);
    }
}

TEST(JoystickTimer, TheStickJogsTheSimulatedStageAndCentringStopsIt) {
    StickOnTheMachine f;
    SimulatedMachine& m = f.m;
    ASSERT_TRUE(m.cnc.OpenDevices());
    tavro::TIniFile config(m.folder.path().toStdString() + "/TAVROPAR.ini");
    config.WriteInteger("KERNEL", "JoyStickType", 2);
    config.WriteString("KERNEL", "JoyStickPort", "COM3");
    TJoyStick joystick;
    StartJoystick(config, m.cnc, joystick, m.folder.path().toStdString());
    ASSERT_EQ(m.cnc.JoystickPresent, 1);
    // StartJoystick did its own opening, so until now the waits pumped without checking delivery;
    // from here they also wait for the frames.
    f.stick = &joystick;

    // A tick averages the frames the box sent since the last: on a busy machine some may still be
    // those from before the stick moved, so the ticks run until one reads the stick as it stands.
    const auto tickUntilRead = [&](float deflection) {
        return Eventually([&] {
            JoyStickTimerTimer(joystick, m.cnc);
            return std::abs(joystick.Device.Deflection[0] - deflection) < 0.01f;
        });
    };
    m.machine.SetJoystick(0.5, 0, 0);
    ASSERT_TRUE(tickUntilRead(0.5f));
    const float read = joystick.Device.Deflection[0];
    EXPECT_NEAR(read, 0.5, 0.01);
    // The box sends whole bytes, and with a centre of 128 and a span of 127 none gives exactly
    // 0.5: 63 / 127 is about 0.496 and 64 / 127 about 0.504.
    EXPECT_NE(read, 0.5f); // through the box's bytes and the calibration
    const double x0 = m.machine.Position(sim::Axis::X);
    m.clock->Advance(200);
    EXPECT_GT(std::abs(m.machine.Position(sim::Axis::X) - x0), 0.1);
    EXPECT_TRUE(m.machine.Busy(sim::Axis::X));
    EXPECT_FALSE(m.machine.Busy(sim::Axis::Y));
    // At full speed the stage runs at the jog speed of the deflection read back.
    m.clock->Advance(1000);
    const double x1 = m.machine.Position(sim::Axis::X);
    m.clock->Advance(500);
    const double mmPerSecond = std::abs(m.machine.Position(sim::Axis::X) - x1) / 0.5;
    // Uses the deflection read back and not 0.5, since the byte's rounding changes the speed.
    // Pulses per second over pulses per millimetre give millimetres per second.
    const double expected = TCNC::JogSpeed(read, 1000, static_cast<std::uint32_t>(m.card->XYJoyStickSpeed)) /
                            m.card->PulsesPerMm[0];
    EXPECT_NEAR(mmPerSecond, expected, expected * 0.05);

    m.machine.SetJoystick(0, 0, 0);
    ASSERT_TRUE(tickUntilRead(0.0f));
    // The stage needs simulated time to slow down, so Busy is asked after two seconds and not
    // straight after the tick.
    m.clock->Advance(2000);
    for (sim::Axis a : {sim::Axis::X, sim::Axis::Y, sim::Axis::Z})
        EXPECT_FALSE(m.machine.Busy(a));
}

TEST(JoystickAnalogue, ReadsTheBoxSamplesAveragedPerAxis) {
    sim::Machine machine{{}, std::make_shared<sim::ManualClock>()};
    tavro::vendor::ua200::UseMachine(&machine);
    machine.SetJoystick(0.5, -1, 0);
    {
        TSorvikJoyStick device;
        device.DeviceType = 1;
        device.Open("");
        ASSERT_TRUE(device.IsOpen);
        EXPECT_TRUE(device.IsPowered());
        device.Read();
        // Full deflection is 2047 samples, so 0.5 is 1023.5 and comes out as 1024, and -1 as
        // -2047.
        EXPECT_EQ(device.Raw, (std::array<double, 3>{1024, -2047, 0}));
    }
    tavro::vendor::ua200::SetPresent(false);
    TSorvikJoyStick absent;
    absent.DeviceType = 1;
    absent.Open("");
    EXPECT_FALSE(absent.IsOpen);
    // Presence and machine are shared by the whole process. Both are put back, and the pointer is
    // cleared before the local machine it refers to is destroyed.
    tavro::vendor::ua200::SetPresent(true);
    tavro::vendor::ua200::UseMachine(nullptr);
}
