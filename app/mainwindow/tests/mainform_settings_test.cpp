/*
 * Starts the main window on a temporary machine folder and compares what the configuration files
 * ask for with the devices, timers, message boxes and controls that come out. The fixture points
 * TAVRO_HOME at that folder and replaces the exit handler with one that only notes the status.
 * Files have to be written before FormCreate, which reads them; after it the tests look at the
 * form's public members and trigger its commands. WriteSettings plays the part of the close, and
 * its output is read back from the folder.
 */
#include "mainform.h"

#include "countercard.h"
#include "kdmessage.h"
#include "services.h"
#include "simulatorwindow.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "startuptest.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The window on a machine folder of its own, with the exits it asked for recorded.
class WindowOnFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        if (const char* home = std::getenv("TAVRO_HOME")) savedHome_ = home;
        ::setenv("TAVRO_HOME", dir_.path().toUtf8().constData(), 1);
        previousExit_ = SetExitHandler([this](int status) { exits.push_back(status); });
    }
    void TearDown() override {
        // The recording handler captures this fixture, so it must be gone before the fixture is
        // destroyed.
        SetExitHandler(previousExit_);
        ::setenv("TAVRO_HOME", savedHome_.c_str(), 1);
    }
    std::filesystem::path Folder() const { return dir_.path().toStdString(); }
    // The configuration, and a joystick calibration over the serial box's whole range.
    void Configure(const std::string& kernel) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a form reads it. Opening truncates, so each case replaces the configuration of the one
        // before.
        std::ofstream(Folder() / "TAVROPAR.ini") << "[KERNEL]\n" << kernel;
        std::ofstream calibration(Folder() / "JoyStick.sys");
        for (int axis = 0; axis < 3; ++axis)
            calibration << "1\n255\n128\n254\n127\n127\n";
    }

    std::vector<int> exits;

private:
    QTemporaryDir dir_;
    std::string savedHome_;
    ExitHandler previousExit_;
};

TEST_F(WindowOnFolder, TheConfigurationStartsTheWindowsDevices) {
    // The texts of the language the settings file chose (none: English).
    const std::uint8_t language = MessageTable().Language;
    // Has to come before the table of cases, whose expected texts are fetched from MessageTable
    // while the array is built.
    MessageTable().SetLanguage(0);
    struct Case {
        const char* name;
        std::string kernel;
        std::vector<std::string> boxes;
        std::vector<int> exits;
        bool joystickPolled;
    };
    const Case cases[] = {
        {"a motorised machine without a motion card ends with 3000 and status 1", "Motorized=1\nMotionCardType=7\n",
         {MessageTable().Text(3000)}, {1}, false},
        {"no reader for CounterCardType 9: one 3004, the window runs on", "CounterCardType=9\nPedalType=-1\n",
         {MessageTable().Text(3004)}, {}, false},
        {"the joystick box of a motorised machine is polled",
         "Motorized=1\nMotionCardType=1\nJoyStickType=2\nJoyStickPort=COM3\n", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c.kernel);
        exits.clear();
        tavro::MessageBoxRecorder boxes;
        {
            // The inner block ends the form while the recorder still lives, and before the next
            // case rewrites the folder.
            TMainForm form;
            form.FormCreate();
            std::vector<std::string> texts;
            for (const auto& call : boxes.Calls())
                texts.push_back(call.text);
            EXPECT_EQ(texts, c.boxes);
            // The handler records and returns, so FormCreate carries on even in the case that asks
            // for exit status 1, and the checks below still have a form to look at.
            EXPECT_EQ(exits, c.exits);
            // The stick is polled only once the start-up questions are answered.
            EXPECT_FALSE(form.JoyStickTimer->isActive());
            form.StartJoystickPolling();
            EXPECT_EQ(form.JoyStickTimer->isActive(), c.joystickPolled);
            EXPECT_EQ(form.JoyStickTimer->interval(), 200);
            // Devices holds the card; the form and Cnc carry plain pointers to the same object, so
            // all of them must agree in every case.
            EXPECT_EQ(form.CounterCard, form.Devices.CounterCard.get());
            EXPECT_EQ(form.Cnc.CounterCard, form.CounterCard);
            EXPECT_EQ(form.MotionCard, form.Devices.MotionCard.get());
            form.WriteSettings();
            EXPECT_FALSE(form.JoyStickTimer->isActive());
        }
    }
    // The table is shared by the whole process. Only non-fatal expectations stand above, so a
    // failed one does not skip this.
    MessageTable().SetLanguage(language);
}

TEST_F(WindowOnFolder, AFirstStartRunsOnTheSimulatedMachine) {
    TMainForm form;
    form.FormCreate();
    // The files of the first start, read back at once.
    EXPECT_NE(ReadText(Folder() / "TAVROPAR.ini").find("RulerSignX=0\n"), std::string::npos);
    EXPECT_TRUE(form.Calibrate.bLenCenter);
    EXPECT_EQ(form.MeasureUI.Measure.GetLensCentre(), std::make_pair(326, 235));
    EXPECT_EQ(form.pos(), QPoint(4, 4));
    EXPECT_EQ(form.size(), QSize(1020, 740));
    EXPECT_EQ(form.timerLive->interval(), 150);
    EXPECT_FALSE(form.CrossAxis.bCrossAxisShow);
    EXPECT_TRUE(form.Btn_RS232FootInput->isVisibleTo(&form));
    ASSERT_NE(form.TriggerManager, nullptr);
    EXPECT_EQ(form.PedalControls->ThreadOn(), false);

    // The simulator stands beside the window; closing it only hides it.
    form.show();
    ASSERT_NE(form.SimulatedMachine, nullptr);
    tavro::sim::SimulatorWindow& simulator = form.SimulatedMachine->Window();
    // Visibility is awaited rather than read at once, since the simulator may appear only after
    // events have run.
    ASSERT_TRUE(WaitFor([&] { return simulator.isVisible(); }));
    const QRect room = form.screen()->availableGeometry();
    EXPECT_EQ(simulator.y(), form.frameGeometry().top());
    // QRect::right() is left + width - 1, hence both + 1. With a frame ending at 1023, a room
    // ending at 1919 and a simulator 600 wide, the choice is between 1024 and 1320, so it stands
    // at 1024; a narrower room pulls it back over the window.
    EXPECT_EQ(simulator.x(), std::min(form.frameGeometry().right() + 1, room.right() + 1 - simulator.width()));
    EXPECT_FALSE(simulator.testAttribute(Qt::WA_QuitOnClose));
    simulator.close();
    EXPECT_FALSE(simulator.isVisible());
    EXPECT_EQ(&form.SimulatedMachine->Window(), &simulator);

    // The close writes the calibration back.
    form.move(30, 40);
    // The move to x 30, y 40 makes the written position differ from the starting 4, 4, so Left=30
    // and Top=40 cannot be leftovers.
    form.WriteSettings();
    const std::string settings = ReadText(Folder() / "TAVRO.INI");
    EXPECT_NE(settings.find("Top=40\nLeft=30\n"), std::string::npos);
    EXPECT_NE(settings.find("LenCenterU=326\n"), std::string::npos);
    form.hide();
}

TEST_F(WindowOnFolder, CommandsAreRoutedAndTheirStatesShown) {
    Configure("OpticalComp =1\nPedalType=-1\n");
    std::ofstream(Folder() / "XY.ocf", std::ios::binary) << "1\n2\n0\n100.5\n0\n100\n0\n0\n0\n0\n";
    TMainForm form;
    form.FormCreate();
    // Compensation started with the devices: the menu item is ticked, and its command switches it.
    EXPECT_TRUE(form.StartOpticalCompFunMIt->isChecked());
    ASSERT_NE(form.CounterCard, nullptr);
    EXPECT_TRUE(form.CounterCard->Compensation.Active[0]);
    form.StartOpticalCompFunMIt->trigger();
    EXPECT_FALSE(form.StartOpticalCompFunMIt->isChecked());
    EXPECT_FALSE(form.CounterCard->Compensation.Active[0]);
    EXPECT_FALSE(form.Btn_RS232FootInput->isVisibleTo(&form));

    // The readout panel's switch: the button's state goes in, the panel's comes back.
    EXPECT_EQ(form.ReadoutPanel.CounterCard, form.CounterCard);
    EXPECT_EQ(form.CalibrationCommands.Cnc, &form.Cnc);
    EXPECT_EQ(form.CompensationCommands.CounterCard, form.CounterCard);
    // click() does nothing on a disabled button, so it is enabled first to be sure the command
    // runs.
    form.Btn_Reset->setEnabled(true);
    form.Btn_Reset->click();
    EXPECT_EQ(form.Btn_Reset->isEnabled(), form.ReadoutPanel.Reset.Enabled);
    EXPECT_EQ(form.Btn_LocalMachineSwitch->isChecked(), form.ReadoutPanel.LocalMachineSwitch.Down);
}

} // namespace
