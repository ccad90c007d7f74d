/*
 * Starts the program's files and devices in temporary folders and checks that the first start
 * leaves a usable, calibrated setup without harming one that is there. WriteFirstStartFiles writes
 * the folder, WindowStart then reads it back and starts the devices on it, and the mapped pixels
 * are compared with what the simulated camera sees. That order matters, since the calibration
 * under test comes from the files alone. The later tests skip the window and read the
 * configuration back after one or two runs over a prepared folder.
 */
#include "firststart.h"
#include "kdmessage.h"
#include "services.h"

#include "appsettings.h"
#include "autoinspection.h"
#include "calibrate.h"
#include "calibrationcommands.h"
#include "camera.h"
#include "cnc.h"
#include "countercard.h"
#include "crossaxis.h"
#include "devicestartup.h"
#include "inifile.h"
#include "joystick.h"
#include "lampmanager.h"
#include "machine.h"
#include "measureui.h"
#include "readouts.h"
#include "simulatedmachine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "startuptest.h"

#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The window's start on the folder: devices, settings, and the reference anchored at the lens
// centre for the scales' position.
struct WindowStart {
    TCNC cnc;
    TJoyStick joystick;
    TLampManager lamps;
    TMeasureUI ui;
    TAutoInspection document;
    TCalibrate calibrate;
    TCrossAxis cross;
    TWindowSettings window;
    // Declared last, so it is destroyed first, while cnc, joystick, lamps and ui, whose addresses
    // StartDevices received, still exist.
    TStartedDevices devices;

    explicit WindowStart(const std::filesystem::path& folder) {
        const tavro::TIniFile ini(folder / "TAVRO.INI");
        // The settings are read in two passes around StartDevices: this one fills document and
        // window, the second reaches ui and cnc once the devices have been started with them.
        ReadStartSettings(ini, document, window);
        devices = StartDevices(folder, {&cnc, &joystick, &lamps, &ui});
        ReadSettings(ini, {&document, &ui, &cnc, &calibrate, &cross}, window);
        TImgPoint stage;
        stage.RealX = devices.CounterCard->GetPosition(0);
        stage.RealY = devices.CounterCard->GetPosition(1);
        // The stage point has to be in place before the reference is taken, because the
        // lens-centre pixel is tied to the position the scales show at that moment.
        calibrate.SetStagePoint(stage);
        TImgPoint centre = calibrate.LenCenter;
        calibrate.PointToStageAsReference(centre);
    }
    // The body runs before the members are destroyed, so the lamps shut down while devices is
    // still whole.
    ~WindowStart() { lamps.Shutdown(); }

    // The table point under a window pixel, by the calibration as it stands now; after another
    // calibration file is chosen the same pixel gives a new answer.
    tavro::sim::Vec2 Map(double x, double y) const {
        TImgPoint p;
        p.PixelX = x;
        p.PixelY = y;
        calibrate.PointToStage(p);
        return {p.RealX, p.RealY};
    }
};

TEST(FirstStart, TheSimulatedCameraIsCalibratedAndTheFilesAreKept) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    tavro::sim::Machine machine;
    TSimulatedMachine simulated(machine);
    WriteFirstStartFiles(folder, machine.Settings(), kStartZoomPulses);
    const std::string config = ReadText(folder / "TAVROPAR.ini");
    const std::string settings = ReadText(folder / "TAVRO.INI");
    // The newline in each text pins the whole value: "Motorized=0\n" would not match a longer
    // number.
    for (const char* line : {"Motorized=0\n", "RulerResolution=0.001\n", "RulerSignY=0\n", "QLPort1=COM1\n",
                             "PedalPort=COM2\n", "ImageCardType=0\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line;
    // The first two entries end at the equals sign, so their presence is checked here and their
    // values later, through the mapping.
    for (const char* line : {"CoeffLinear5=", "InitialPointY=", "bLenCenter=1\n", "Rc=1\n",
                             "LenCenterU=326\n", "LenCenterV=235\n"})
        EXPECT_NE(settings.find(line), std::string::npos) << line;

    // Away from zero on both axes, so a mapping that left out the stage position would miss by 4
    // and 1.8.
    machine.PlaceAt(tavro::sim::Axis::X, -4);
    machine.PlaceAt(tavro::sim::Axis::Y, -1.8);
    // The zoom takes time to arrive, and the settings just written are calibrated for
    // kStartZoomPulses; comparing earlier would use another magnification.
    ASSERT_TRUE(WaitFor([&] { return machine.Zoom() == kStartZoomPulses; }));
    WindowStart start(folder);
    ASSERT_NE(start.devices.CounterCard, nullptr);
    EXPECT_EQ(start.ui.Measure.GetLensCentre(), std::make_pair(326, 235));

    // Each pixel maps to the table point the camera sees there.
    tavro::sim::Camera camera(machine);
    const tavro::sim::CameraGeometry seen = camera.Geometry();
    // The four corners of a 640 by 480 frame and the lens centre, so an error in scale or rotation
    // shows where it is largest.
    const double pixels[][2] = {{0, 0}, {639, 0}, {0, 479}, {639, 479}, {326, 235}};
    for (const auto& [x, y] : pixels) {
        const tavro::sim::Vec2 mapped = start.Map(x, y);
        // The camera's pixels are offset from the window's by 64 and 48: window pixel (0, 0) is
        // camera pixel (64, 48), and the lens centre (326, 235) is (390, 283).
        const tavro::sim::Vec2 table = seen.PixelToStage(x + 64, y + 48);
        EXPECT_NEAR(mapped.x, table.x, 1e-4) << x << ", " << y;
        EXPECT_NEAR(mapped.y, table.y, 1e-4) << x << ", " << y;
    }
    // The stage position cancels in the difference, leaving the scale: 100 pixels span 0.5, or
    // 0.005 a pixel at the start zoom.
    const tavro::sim::Vec2 a = start.Map(100, 240), b = start.Map(200, 240);
    EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 0.5, 1e-9);
    // The readouts map the engine's lens-centre pixel: they read the stage's own position, as the
    // elements do the table's.
    const TImgPoint readout =
        LensCentreStagePoint(start.devices.CounterCard.get(), &start.calibrate, &start.ui.Measure);
    EXPECT_NEAR(readout.RealX, -4, 1e-7);
    EXPECT_NEAR(readout.RealY, -1.8, 1e-7);

    // Every zoom the simulator stops at has its calibration file, which maps the frame at that zoom
    // as the start zoom's calibration does.
    const std::vector<int> stops = SimulatedZoomStops(machine.Settings());
    ASSERT_EQ(stops.size(), 21u);
    EXPECT_EQ(stops.front(), 0);
    EXPECT_EQ(stops.back(), 2000);
    for (const int zoom : stops)
        EXPECT_TRUE(std::filesystem::is_regular_file(ZoomCalibrationFile(folder, zoom))) << zoom;
    // The calibration box's items after the four slots.
    TCalibrationCommands box;
    // The box works on the same calibration that Map and the readout use, so a choice made in it
    // shows in both.
    box.Calibrate = &start.calibrate;
    for (const int zoom : stops)
        box.ZoomCalibrationFiles.push_back(ZoomCalibrationFile(folder, zoom).string());
    for (const int zoom : {0, 700, 2000}) {
        SCOPED_TRACE(zoom);
        machine.SetZoom(zoom);
        ASSERT_TRUE(WaitFor([&] { return machine.Zoom() == zoom; }));
        // The files were added in the order of the stops, 100 pulses apart, after four other
        // items: zoom 0 is item 4, 700 is item 11 and 2000 is item 24.
        box.CalibrateFileChange(4 + zoom / 100);
        const tavro::sim::CameraGeometry zoomed = camera.Geometry();
        for (const auto& [x, y] : pixels) {
            const tavro::sim::Vec2 mapped = start.Map(x, y);
            const tavro::sim::Vec2 table = zoomed.PixelToStage(x + 64, y + 48);
            EXPECT_NEAR(mapped.x, table.x, 1e-4) << x << ", " << y;
            EXPECT_NEAR(mapped.y, table.y, 1e-4) << x << ", " << y;
        }
        const TImgPoint centre =
            LensCentreStagePoint(start.devices.CounterCard.get(), &start.calibrate, &start.ui.Measure);
        // Changing the calibration file must not move the reference: the stage has stood still, so
        // the readout stays at its position at each zoom.
        EXPECT_NEAR(centre.RealX, -4, 1e-7);
        EXPECT_NEAR(centre.RealY, -1.8, 1e-7);
    }

    // The scales count with the stage.
    const double before = start.devices.CounterCard->GetPosition(0);
    machine.MoveBy(tavro::sim::Axis::X, 1.0);
    ASSERT_TRUE(WaitFor([&] { return !machine.Busy(tavro::sim::Axis::X); }));
    EXPECT_NEAR(start.devices.CounterCard->GetPosition(0) - before, 1.0, 1e-6);

    // Edited files survive the next start.
    std::ofstream(folder / "TAVROPAR.ini", std::ios::app) << "PedalType=-1\n";
    std::ofstream(folder / "TAVRO.INI", std::ios::trunc) << "[MainForm]\nTop=30\n";
    const std::string editedConfig = ReadText(folder / "TAVROPAR.ini");
    std::ofstream(ZoomCalibrationFile(folder, 700), std::ios::trunc) << "mine\n";
    WriteFirstStartFiles(folder, machine.Settings(), kStartZoomPulses);
    EXPECT_EQ(ReadText(folder / "TAVROPAR.ini"), editedConfig);
    // Unlike the configuration, this file is not completed: the calibration keys the edit removed
    // stay absent.
    EXPECT_EQ(ReadText(folder / "TAVRO.INI"), "[MainForm]\nTop=30\n");
    EXPECT_EQ(ReadText(ZoomCalibrationFile(folder, 700)), "mine\n");
}

// A configuration set up before the first start gets the keys it lacks; a key that is there keeps
// its value, and a file that cannot be read is left alone.
TEST(FirstStart, AnExistingConfigurationIsCompletedNeverOverwritten) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const tavro::sim::MachineSettings settings;
    // RulerSignY stands in another section, so it must not count as present in [KERNEL]; QLPort1
    // differs from the COM1 a new folder gets, so an overwrite would show.
    std::ofstream(folder / "TAVROPAR.ini") << "; the installer's\n[KERNEL]\nRulerSignX=1\nCounterCardType=1\n"
                                              "QLPort1=COM7\n[OTHER]\nRulerSignY=5\n";
    WriteFirstStartFiles(folder, settings, kStartZoomPulses);
    const tavro::TIniFile config(folder / "TAVROPAR.ini");
    EXPECT_EQ(config.ReadInteger("KERNEL", "RulerSignX", -1), 1);
    // The fallback of -1 tells a missing key from a written 0.
    EXPECT_EQ(config.ReadInteger("KERNEL", "RulerSignY", -1), 0);
    EXPECT_EQ(config.ReadInteger("KERNEL", "RulerSignZ", -1), 0);
    EXPECT_EQ(config.ReadInteger("KERNEL", "CounterCardType", -1), 1);
    EXPECT_EQ(config.ReadString("KERNEL", "QLPort1", ""), "COM7");
    EXPECT_EQ(config.ReadString("KERNEL", "PedalPort", ""), "COM2");
    EXPECT_EQ(config.ReadInteger("OTHER", "RulerSignY", -1), 5);
    // rfind from position 0 tests the beginning of the text: the comment and the order of the
    // existing lines survive, and added keys come after them.
    EXPECT_EQ(ReadText(folder / "TAVROPAR.ini").rfind("; the installer's\n[KERNEL]\nRulerSignX=1\n", 0), 0u);

    QTemporaryDir other;
    const std::filesystem::path unreadable =
        std::filesystem::path(other.path().toStdString()) / "TAVROPAR.ini";
    // A directory of that name cannot be read as a file whatever the user's rights, which file
    // permissions would not ensure for root.
    std::filesystem::create_directory(unreadable);
    WriteFirstStartFiles(other.path().toStdString(), settings, kStartZoomPulses);
    EXPECT_TRUE(std::filesystem::is_directory(unreadable));
}

// The stick's signs follow the card's direction rule, so a folder that becomes motorised jogs the
// way the stick is pushed; a sign that is there stays.
TEST(FirstStart, JoystickSignsSuitTheConfiguredCard) {
    struct Case {
        // Also decides the expectation: a name containing "since" marks a case where the card
        // changed and a message is due, so rewording one can break the test.
        const char* name;
        const char* kernel;
        std::array<int, 3> signs;
    };
    // Without JoyStickSignCard, or with one equal to the card, a present sign is kept and missing
    // ones are filled in: Y=0 on card 1 gives 1, 0, 1. With a different one, all three are set
    // anew: zeros set for card 2 become 1, 1, 1 on card 1.
    const Case cases[] = {
        {"a new folder (the Orvane card by default)", "", {1, 1, 1}},
        {"the PCI-1240 card", "MotionCardType=0\n", {1, 1, 1}},
        {"the Galil controller", "Motorized=1\nMotionCardType=2\n", {0, 0, 0}},
        {"a sign set by hand", "MotionCardType=1\nJoyStickSignY=0\n", {1, 0, 1}},
        {"signs set for the card in use",
         "MotionCardType=1\nJoyStickSignY=0\nJoyStickSignCard=1\n",
         {1, 0, 1}},
        {"the card changed since its signs were set",
         "MotionCardType=1\nJoyStickSignX=0\nJoyStickSignY=0\nJoyStickSignZ=0\nJoyStickSignCard=2\n",
         {1, 1, 1}},
        {"to the Galil controller since",
         "MotionCardType=2\nJoyStickSignX=1\nJoyStickSignCard=0\n",
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.path().toStdString();
        // An empty text writes no file at all, which is the case of a new folder.
        if (*c.kernel) std::ofstream(folder / "TAVROPAR.ini") << "[KERNEL]\n" << c.kernel;
        // In place before the first run to catch its message, and new for each case so that counts
        // do not carry over.
        tavro::MessageBoxRecorder boxes;
        WriteFirstStartFiles(folder, tavro::sim::MachineSettings{}, kStartZoomPulses);
        const tavro::TIniFile config(folder / "TAVROPAR.ini");
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(config.ReadInteger("KERNEL", std::string("JoyStickSign") + "XYZ"[a], -1), c.signs[a])
                << "XYZ"[a];
        // The card they were set for goes with them; a changed card is told.
        const int card = static_cast<int>(config.ReadFloat("KERNEL", "MotionCardType", 1));
        EXPECT_EQ(config.ReadInteger("KERNEL", "JoyStickSignCard", -1), card);
        const bool changed = std::string(c.name).find("since") != std::string::npos;
        ASSERT_EQ(boxes.Calls().size(), changed ? 1u : 0u);
        if (changed) {
            EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(6414));
        }
        // The next start finds them in order and says nothing.
        WriteFirstStartFiles(folder, tavro::sim::MachineSettings{}, kStartZoomPulses);
        // The recorder still holds the first run's calls, so an unchanged count means the second
        // run was silent.
        EXPECT_EQ(boxes.Calls().size(), changed ? 1u : 0u);
    }
}

} // namespace
