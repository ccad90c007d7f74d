#include "falbrin.h"

#include "eventually.h"
#include "machine.h"
#include "machinesimulation.h"
#include "screens.h"
#include "serialboxes.h"
#include "serialport.h"
#include "services.h"
#include "simulatorwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <pty.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace sim = tavro::sim;
using namespace std::chrono_literals;

namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The joystick's waits run this instead of sleeping.
struct Waits {
    int count = 0;
    std::function<void()> during;
    JoystickWait previous;
    Waits() {
        previous = SetJoystickWait([this](std::chrono::milliseconds) {
            ++count;
            if (during) during();
        });
    }
    ~Waits() { SetJoystickWait(previous); }
};

// Until the terminal has handed the device's port at least that many bytes; a device without an
// open port has nothing to wait for.
void AwaitQueued(const TSorvikJoyStick* device, std::size_t bytes) {
    if (!device || !device->Port || !device->Port->IsOpen()) return;
    const tavro::serial::SerialPort& port = *device->Port;
    EXPECT_TRUE(Eventually([&] { return port.BytesQueued().value_or(0) >= bytes; }));
}

// The simulated machine with its serial boxes on their usual ports (the joystick box on "COM3");
// every wait of the joystick lets the boxes stream on and, while the reading device's port is the
// joystick box's, waits until it holds what 30 ms of streaming sent (seven frames or more; each
// read empties the queue).
struct SimulatedBox {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Machine machine{{}, clock};
    sim::SerialBoxes boxes{machine};
    Waits waits;
    const TSorvikJoyStick* device = nullptr; // the device reading the box
    SimulatedBox() {
        waits.during = [this] {
            clock->Advance(30);
            boxes.Pump();
            if (device && device->Port && device->Port->Name() == machine.Settings().joystickPort)
                AwaitQueued(device, 20);
        };
    }
    std::string Port() const { return machine.Settings().joystickPort; }
};

// Runs the loop handler; the script runs on each turn of the loop until it returns true, then
// the handler's button is pressed again to end the loop.
void RunLoop(TForm1& form, void (TForm1::*handler)(), const std::function<bool(int turn)>& script) {
    QTimer timer;
    int turn = 0;
    bool done = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (done) return;
        if (script(turn++)) {
            done = true;
            (form.*handler)();
        }
    });
    timer.start(0);
    (form.*handler)();
}

// Open Device on the simulated box's port.
void OpenOnTheBox(TForm1& form, SimulatedBox& box) {
    box.device = &form.Joystick;
    form.PortCombo->setCurrentText(QString::fromStdString(box.Port()));
    form.SpeedButton5Click();
}

} // namespace

TEST(Falbrin, CalibrationFileIsEighteenLinesOfTwelveDigits) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    TSorvikJoyStick device;
    device.AxisCalibration[0] = {127, 2.0, 128.5, 1.0 / 3.0, 1e-7, -0.0};
    device.AxisCalibration[2].Max = 123456789012345.0;
    ASSERT_TRUE(device.WriteCalibrationFile(folder));
    EXPECT_EQ(ReadAll(folder / "JoyStick.sys"), "127\n2\n128.5\n0.333333333333\n1e-07\n-0\n"
                                                "2\n2\n2\n2\n2\n2\n"
                                                "2\n1.23456789012e+14\n2\n2\n2\n2\n");
    TSorvikJoyStick loaded;
    loaded.LoadCalibration(folder);
    EXPECT_EQ(loaded.AxisCalibration[0].Centre, 128.5);

    // A failed save keeps the old file and says why.
    device.AxisCalibration[1].Min = std::nan("");
    std::string error;
    EXPECT_FALSE(device.WriteCalibrationFile(folder, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(device.WriteCalibrationFile(folder / "missing", &error));
    EXPECT_EQ(loaded.AxisCalibration[0].Centre, 128.5);
}

TEST(Falbrin, NormalisedDeflections) {
    struct Case {
        const char* name;
        TJoyAxisCalibration c;
        double raw;
        float expected;
    };
    const TJoyAxisCalibration good{28, 228, 128, 200, 100, 100};
    const std::vector<Case> cases{
        {"on the centre", good, 128, 0.0f},
        {"at the maximum", good, 228, 1.0f},
        {"at the minimum", good, 28, -1.0f},
        {"beyond the maximum", good, 253, 1.25f},
        {"no span above", {28, 128, 128, 100, 100, 0}, 130, 0.0f},
        {"no span below", {128, 228, 128, 100, 0, 100}, 120, 0.0f},
        {"centre 2 never set", {100, 150, 2, 2, 2, 2}, 2, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(TSorvikJoyStick::NormalisedOf(c.c, c.raw), c.expected);
        // Only under Test, and only from a reading: a device that reads nothing changes nothing.
        TSorvikJoyStick device;
        device.DeviceType = 0;
        device.AxisCalibration[0] = c.c;
        device.Raw[0] = c.raw;
        EXPECT_TRUE(device.Normalise());
        device.Test = true;
        EXPECT_FALSE(device.Normalise());
        EXPECT_EQ(device.Normalised[0], 0.0f);
    }
}

TEST(Falbrin, SerialReadingWithoutAFrameKeepsTheLastValues) {
    // A serial box whose bytes hold no frame: every attempt fails and the reading stays.
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    tavro::serial::SetDevicePath("COM41", name);
    Waits waits;
    {
        TSorvikJoyStick device;
        waits.during = [&] {
            const std::vector<std::uint8_t> junk(24, 0x55);
            ASSERT_EQ(::write(master, junk.data(), junk.size()), 24);
            AwaitQueued(&device, junk.size());
        };
        device.Open("COM41");
        ASSERT_TRUE(device.IsOpen);
        device.Raw = {1, 2, 3};
        EXPECT_FALSE(device.ReadRaw());
        EXPECT_EQ(device.Raw, (std::array<double, 3>{1, 2, 3}));
        // Given up within one joystick timer period: three attempts, each filling, two pauses.
        EXPECT_EQ(waits.count, 5);
        waits.during = nullptr;
    }
    tavro::serial::SetDevicePath("COM41", "");
    ::close(slave);
    ::close(master);
}

// The port list is the machine's: the simulated boxes' ports, those given a device and the
// system's serial ports; the box starts on the port the machine configuration names.
TEST(Falbrin, OffersEveryPortAndStartsOnTheConfiguredOne) {
    SimulatedBox box;
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const auto items = [](const TForm1& form) {
        std::vector<std::string> names;
        for (int i = 0; i < form.PortCombo->count(); ++i)
            names.push_back(form.PortCombo->itemText(i).toStdString());
        return names;
    };
    {
        TForm1 form(folder, "COM3");
        const std::vector<std::string> names = items(form);
        for (const char* port : {"COM1", "COM2", "COM3"})
            EXPECT_NE(std::find(names.begin(), names.end(), port), names.end()) << port;
        EXPECT_TRUE(std::is_sorted(names.begin(), names.begin() + 3));
        EXPECT_EQ(form.PortCombo->currentText(), "COM3");
    }
    struct Case {
        const char* config;
        const char* chosen;
    };
    const Case cases[] = {
        {"", "COM2"}, {"[KERNEL]\nJoyStickPort=com1\n", "COM1"}, {"[KERNEL]\nJoyStickPort=COM9\n", "COM2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        std::ofstream(folder / "TAVROPAR.ini") << c.config;
        TForm1 form(folder);
        EXPECT_EQ(form.PortCombo->currentText(), c.chosen);
    }
}

// A box that sends nothing: each reading gives up within one joystick timer period and says so,
// the loops end at once, and OK writes nothing.
TEST(Falbrin, ASilentPortFailsEachStepWithAMessage) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    tavro::serial::SetDevicePath("COM41", name);
    Waits waits;
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    {
        TForm1 form(folder);
        ASSERT_GE(form.PortCombo->findText("COM41"), 0);
        form.PortCombo->setCurrentText("COM41");
        tavro::MessageBoxRecorder boxes;
        const std::string silent =
            "No reading from the joystick box on COM41: check the port, the cable and the box's power.";
        form.SpeedButton5Click();
        EXPECT_TRUE(form.Joystick.IsOpen);
        RunLoop(form, &TForm1::SpeedButton2Click, [&](int) { return false; });
        EXPECT_FALSE(form.Calibrating);
        EXPECT_FALSE(form.SpeedButton2->isChecked());
        form.SpeedButton4Click();
        RunLoop(form, &TForm1::SpeedButton3Click, [&](int) { return false; });
        EXPECT_FALSE(form.Testing);
        EXPECT_LE(waits.count, 4 * 5);
        form.SpeedButton1Click();
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls())
            texts.push_back(call.text);
        EXPECT_EQ(texts,
                  (std::vector<std::string>{silent, silent, silent, silent,
                                            "Run Calibration while moving the stick and the Z knob to their "
                                            "limits, then press Center with the stick at rest, before OK."}));
        EXPECT_FALSE(std::filesystem::exists(folder / "JoyStick.sys"));

        // Limits read from some other box than this one are refused too.
        form.LimitsRead = form.CentreRead = true;
        form.Joystick.AxisCalibration.fill({1, 255, 128, 254, 127, 127});
        form.Joystick.AxisCalibration[1] = {10, 300, 128, 290, 118, 172};
        form.SpeedButton1Click();
        EXPECT_EQ(boxes.Calls().back().text,
                  "The calibration does not fit the box's readings, Y: minimum 10, "
                  "centre 128, maximum 300 (spans 118 and 172); the box reads 0 to 255.");
        EXPECT_FALSE(std::filesystem::exists(folder / "JoyStick.sys"));
    }
    tavro::serial::SetDevicePath("COM41", "");
    ::close(slave);
    ::close(master);
}

TEST(Falbrin, OkRefusesLimitsWithoutACentre) {
    SimulatedBox box;
    QTemporaryDir dir;
    TForm1 form(dir.path().toStdString());
    OpenOnTheBox(form, box);
    ASSERT_TRUE(form.Joystick.IsOpen);
    RunLoop(form, &TForm1::SpeedButton2Click, [&](int turn) {
        box.machine.SetJoystick(turn % 2 ? 1 : -1, turn % 2 ? 1 : -1, 0);
        return turn > 6;
    });
    EXPECT_FALSE(form.Calibrating);
    EXPECT_FALSE(form.SpeedButton2->isChecked());
    tavro::MessageBoxRecorder boxes;
    form.SpeedButton1Click();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].caption, "Harvick Joystick");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path().toStdString()) / "JoyStick.sys"));

    // The device kind follows only the two known texts; a second open closes the first port.
    form.SelectDevice->setCurrentText("USB");
    form.SpeedButton5Click();
    EXPECT_EQ(form.Joystick.DeviceType, 2);
    EXPECT_TRUE(form.Joystick.IsOpen);
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

// Calibration with the stick left at rest, then Center and OK: the limits hug the rest reading and
// every nudge would be a full deflection; OK names the axis and what to do, and writes nothing.
TEST(Falbrin, OkRefusesACalibrationInWhichTheStickNeverMoved) {
    SimulatedBox box;
    QTemporaryDir dir;
    TForm1 form(dir.path().toStdString());
    OpenOnTheBox(form, box);
    ASSERT_TRUE(form.Joystick.IsOpen);
    RunLoop(form, &TForm1::SpeedButton2Click, [&](int turn) { return turn > 6; });
    form.SpeedButton4Click();
    ASSERT_TRUE(form.LimitsRead && form.CentreRead);
    tavro::MessageBoxRecorder boxes;
    form.SpeedButton1Click();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find("X: "), std::string::npos) << boxes.Calls()[0].text;
    EXPECT_NE(boxes.Calls()[0].text.find("move the stick and the Z knob to their ends during Calibration"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path().toStdString()) / "JoyStick.sys"));
}

// The whole procedure on the simulated box, then the main program's joystick over the file.
TEST(Falbrin, CalibratedStickDrivesTheMainProgramsJoystick) {
    SimulatedBox box;
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    {
        TForm1 form(folder);
        box.device = &form.Joystick;
        EXPECT_EQ(form.PortCombo->currentText().toStdString(), "COM2"); // the usual default
        form.PortCombo->setCurrentText(QString::fromStdString(box.Port()));
        form.SpeedButton5Click();
        ASSERT_TRUE(form.Joystick.IsOpen);
        const std::array<std::array<double, 3>, 2> limits{{{-1, -1, -1}, {1, 1, 1}}};
        RunLoop(form, &TForm1::SpeedButton2Click, [&](int turn) {
            const auto& d = limits[(turn / 4) % 2];
            box.machine.SetJoystick(d[0], d[1], d[2]);
            return turn >= 16;
        });
        box.machine.SetJoystick(0, 0, 0);
        form.Joystick.ReadRaw(); // the queue catches up with the rest position
        form.SpeedButton4Click();
        for (const TJoyAxisCalibration& c : form.Joystick.AxisCalibration) {
            EXPECT_EQ(c.Min, sim::JoystickByte(-1));
            EXPECT_EQ(c.Max, sim::JoystickByte(1));
            EXPECT_EQ(c.Centre, sim::JoystickByte(0));
        }
        // Test shows the deflection of the stick.
        box.machine.SetJoystick(1, 0, -1);
        RunLoop(form, &TForm1::SpeedButton3Click, [&](int turn) { return turn >= 4; });
        EXPECT_EQ(form.JXLab->text(), "1.000");
        EXPECT_EQ(form.JYLab->text(), "0.000");
        EXPECT_EQ(form.JZLab->text(), "-1.000");
        EXPECT_FALSE(form.Joystick.Test);
        form.SpeedButton1Click();
        EXPECT_FALSE(form.isVisible());
    }

    // The stick rests when the main program opens the box.
    box.machine.SetJoystick(0, 0, 0);
    TJoyStick joystick;
    box.device = &joystick.Device;
    joystick.Type = 2;
    joystick.PortName = box.Port();
    joystick.Folder = folder;
    ASSERT_TRUE(joystick.Open());
    const auto deflection = [&](double x, double y, double z) {
        box.machine.SetJoystick(x, y, z);
        for (int i = 0; i < 2; ++i) // the second reading is the new position's alone
            joystick.Device.UpdateDeflection();
        return joystick.Device.Deflection;
    };
    EXPECT_EQ(deflection(0, 0, 0), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(deflection(1, -1, 1), (std::array<float, 3>{1, -1, 1}));
    EXPECT_EQ(deflection(-1, 1, -1), (std::array<float, 3>{-1, 1, -1}));
}

TEST(Falbrin, WindowAsTheOperatorSeesIt) {
    QTemporaryDir dir;
    TForm1 form(dir.path().toStdString());
    form.Joystick.AxisCalibration[0] = {0, 250, 125, 250, 125, 125};
    form.Joystick.AxisCalibration[1] = {0, 215, 100, 215, 100, 115};
    form.Joystick.Raw = {125, 100, 0};
    form.ShowReadings();
    EXPECT_EQ(form.CrossX, 125);
    EXPECT_EQ(form.CrossY, 115);
    // The stick pushed up and right: the cross goes up and right.
    form.Joystick.Raw = {250, 215, 0};
    form.ShowReadings();
    EXPECT_EQ(form.CrossX, 250);
    EXPECT_EQ(form.CrossY, 0);
    const QImage picture = form.grab().toImage();
    EXPECT_GE(picture.height(), 387);
    if (const char* out = std::getenv("TAVRO_SHOT_DIR")) picture.save(QString(out) + "/falbrin.png");
    // The cross drawn twice leaves the picture as it was.
    const QImage before = form.Picture.Picture().copy();
    form.DrawCross();
    EXPECT_NE(form.Picture.Picture(), before);
    form.DrawCross();
    EXPECT_EQ(form.Picture.Picture(), before);
}

// Falbrin opens as its entry opens it: its whole layout on the screen, the simulator beside it,
// clear of Port, Center, Test and OK.
TEST(Falbrin, OpensBesideTheSimulatorOnTheScreens) {
    TAVRO_SKIP_UNLESS_ON_A_SCREEN_SIZE();
    sim::Machine machine{{}, std::make_shared<sim::ManualClock>()};
    tavro::vendor::MachineSimulation simulation(machine);
    QTemporaryDir dir;
    TForm1 form(dir.path().toStdString(), machine.Settings().joystickPort);
    simulation.ShowBesideWhenShown(form);
    form.show();
    EXPECT_TRUE(ShownWholeOnTheScreen(form));
    EXPECT_TRUE(ShownWholeOnTheScreen(simulation.Window()));
    EXPECT_TRUE(Apart(form, simulation.Window()));
    EXPECT_GE(form.width(), form.minimumSizeHint().width());
    EXPECT_GE(form.height(), form.minimumSizeHint().height());
}
