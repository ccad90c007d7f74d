// The window's access levels, companion link and point-by-point measuring.

#include "mainform.h"

#include "fakecompanion.h"

#include "countercard.h"
#include "depth.h"
#include "kdmessage.h"
#include "machine.h"
#include "officepackage.h"
#include "services.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using tavro::sim::Axis;

// The window on a machine folder of its own, created as the entry creates it.
class AccessWindow : public ::testing::Test {
protected:
    // Gives the test a fresh window, and may be called again to replace it. The extra lines follow
    // directly on the [KERNEL] section, so they must be keys of that section or start one of their
    // own.
    void Open(const std::string& kernel = "") {
        form.reset();
        // The stream is a temporary, closed at the end of this statement, so the settings are on
        // disk before the window is made.
        std::ofstream(folder_.Path() / "TAVROPAR.ini") << "[KERNEL]\nPedalType=-1\n" << kernel;
        form = std::make_unique<TMainForm>();
        form->FormCreate();
    }
    // The folder is declared after the window and so is destroyed before it. Dropping the window
    // here lets it end while its machine folder still exists.
    void TearDown() override { form.reset(); }

    std::unique_ptr<TMainForm> form;

private:
    tavro::office::testing::ScopedMachineFolder folder_;
};

// ---- Access levels ----

// Shown and enabled, as "SE", "S-", "-E" or "--"; "SE" is what a level leaves on a manual machine
// and after the slash on a motorised one when they differ.
std::string State(TMainForm& f, const std::string& name) {
    const auto code = [](bool shown, bool enabled) { return std::string(shown ? "S" : "-") + (enabled ? "E" : "-"); };
    // Commands are searched before widgets, so an action wins over a widget of the same name.
    for (QAction* action : f.findChildren<QAction*>())
        if (action->objectName().toStdString() == name) return code(action->isVisible(), action->isEnabled());
    // isHidden tells the widget's own state. isVisible would also be false for a shown control
    // whose window is not on the screen.
    for (QWidget* widget : f.findChildren<QWidget*>())
        if (widget->objectName().toStdString() == name) return code(!widget->isHidden(), widget->isEnabled());
    // This matches no cell of the table, so a control that was renamed or removed fails its row.
    return "missing";
}

// Each cell holds two states of two characters around a slash: "SE/S-" is shown and enabled on a
// manual machine, shown but disabled on a motorised one.
struct LevelCase {
    const char* control;
    const char* level0; // manual/motorised
    const char* level1;
    const char* level2;
};
const LevelCase kLevels[] = {
    {"C_LensCalibration", "--/--", "SE/SE", "SE/SE"},
    {"G_OpticalCalibration", "--/--", "SE/SE", "SE/SE"},
    {"C_OpticalCenterCalibration", "--/--", "SE/SE", "SE/SE"},
    {"C_TableSetup", "SE/--", "SE/--", "SE/--"},
    {"C_RCalibration", "--/SE", "--/SE", "--/SE"},
    {"C_CNCSetup", "--/--", "--/--", "--/--"},
    {"cbZoom", "--/SE", "--/SE", "SE/SE"},
    {"Windows", "--/--", "--/--", "SE/SE"},
    {"PanelXYAF", "--/SE", "--/SE", "SE/SE"},
    {"Btn_Focus", "--/S-", "--/S-", "S-/S-"},
    {"Btn_Depth", "--/--", "--/--", "SE/SE"},
    {"P_DepthMeasuring", "--/--", "--/--", "S-/S-"},
    {"Btn_Home", "SE/S-", "SE/S-", "SE/SE"},
    {"AutoAction", "--/--", "--/--", "--/--"},
    {"LoadBmp", "--/--", "--/--", "SE/SE"},
    {"Btn_bCall", "--/--", "--/--", "SE/SE"},
    {"P_CallSwitch", "--/--", "--/--", "SE/SE"},
    {"Btn_CMMPointPoint", "--/--", "--/--", "SE/SE"},
    {"PointToPontDist1", "--/--", "--/--", "SE/SE"},
};

std::string Expected(const char* cell, bool motorised) {
    const std::string text = cell;
    // In "SE/S-" the manual state starts at 0 and the motorised one at 3, after the slash.
    return motorised ? text.substr(3, 2) : text.substr(0, 2);
}

TEST_F(AccessWindow, EachLevelSetsTheWholeTable) {
    for (const bool motorised : {false, true}) {
        SCOPED_TRACE(motorised ? "motorised" : "manual");
        Open(motorised ? "Motorized=1\nMotionCardType=1\n" : "");
        ASSERT_EQ(form->Cnc.Motorized != 0, motorised);
        // Taken before a level is applied, to compare with what level 0 shows later.
        std::map<std::string, std::string> startUp;
        for (const LevelCase& row : kLevels)
            startUp[row.control] = State(*form, row.control);
        // The window is kept between the sequences, so each starts from the level the last one
        // ended on: "2 then 0" begins at level 0. The same level is thus reached from different
        // ones, and must set every control of the table whatever was there before.
        const std::vector<std::pair<const char*, std::vector<int>>> sequences{
            {"2 then 1", {2, 1}}, {"1 then 0", {1, 0}}, {"2 then 0", {2, 0}}, {"0 then 0", {0, 0}}, {"2", {2}}};
        for (const auto& [name, levels] : sequences) {
            SCOPED_TRACE(name);
            for (const int level : levels)
                form->ApplyAccessLevel(level);
            for (const LevelCase& row : kLevels) {
                const char* cells[] = {row.level0, row.level1, row.level2};
                // Only the last level of a sequence is checked; the earlier ones just prepare the
                // state it has to overwrite.
                EXPECT_EQ(State(*form, row.control), Expected(cells[levels.back()], motorised)) << row.control;
                if (levels.back() == 0) {
                    // Shown as at start-up; a hidden command is also disabled now.
                    EXPECT_EQ(State(*form, row.control)[0], startUp[row.control][0]) << row.control;
                }
            }
        }
    }
}

TEST_F(AccessWindow, AHiddenCommandsShortcutDoesNothing) {
    Open();
    int runs = 0;
    QObject::connect(form->AutoAction, &QAction::triggered, [&] { ++runs; });
    // A shortcut reaches its command through the same trigger, which a disabled command ignores.
    const auto keys = [&] { form->AutoAction->trigger(); };
    // Level 2 offers the most, yet the table keeps this command hidden and disabled there too.
    form->ApplyAccessLevel(2);
    keys();
    EXPECT_EQ(runs, 0);
    // The same keys reach the command once it is offered.
    form->AutoAction->setVisible(true);
    form->AutoAction->setEnabled(true);
    keys();
    EXPECT_EQ(runs, 1);
}

// ---- Companion link ----

class CompanionWindow : public AccessWindow {
protected:
    void SetUp() override {
        Open();
        MessageTable().ManualVersion = " 2.00.2006.001";
        // The temporary folder may be reached through a link. Resolving it once gives the expected
        // paths and the window's paths the same spelling.
        root_ = QFileInfo(programs_.path()).canonicalFilePath();
        QDir(root_).mkpath("sys/main");
        QDir(root_).mkpath("sys/Dravin");
        // The window's program stands in sys/main, and the companion is looked for in the folder
        // beside it, sys/Dravin.
        form->ProgramFolder = (root_ + "/sys/main/").toStdString();
        // Keeps the window's own way of starting a program for the test that runs a real process.
        saved_ = form->StartCompanion;
        // Stands in for starting a process: it records the path, reports this process's number,
        // since the fake connects from here, and connects to the window's server at once. A new
        // start replaces the earlier fake.
        form->StartCompanion = [this](const std::string& program, qint64* pid) {
            started.push_back(program);
            *pid = QCoreApplication::applicationPid();
            companion = std::make_unique<FakeCompanion>();
            return companion->Connect(form->CompanionServer->Name());
        };
    }
    void PlaceCompanion() {
        const QString exe = root_ + "/sys/Dravin/DRAVIN.exe";
        std::ofstream(exe.toStdString()) << "#!/bin/sh\n";
        // The file must exist and be executable to count as a companion; with the fake starter it
        // is never run.
        QFile(exe).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    std::string Caption() const { return form->windowTitle().toStdString(); }

    std::vector<std::string> started;
    std::unique_ptr<FakeCompanion> companion;
    QString root_;
    std::function<bool(const std::string&, qint64*)> saved_;

private:
    QTemporaryDir programs_;
};

TEST_F(CompanionWindow, StartsSignalsAndShowsTheConversation) {
    // Without the program file there is no path to start, but the folder is still worked out.
    EXPECT_FALSE(form->CompanionProgramPath());
    EXPECT_EQ(form->CompanionFolder, (root_ + "/sys/Dravin/").toStdString());
    form->Dravin1Click();
    EXPECT_TRUE(started.empty()) << "no companion file";

    PlaceCompanion();
    form->Dravin1Click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (root_ + "/sys/Dravin/DRAVIN.exe").toStdString());
    EXPECT_EQ(companion->Lines(1), std::vector<std::string>{"SIGNAL 0x8750 1 0"});
    EXPECT_EQ(Caption(), "TAVRO Zezi 2.00.2006.001 Dravin connecting");
    // A conversation is already open, so this click sends a second signal over it instead of
    // starting another program.
    form->Dravin1Click();
    EXPECT_EQ(companion->Lines(2).size(), 2u) << "running: signalled again";
    EXPECT_EQ(started.size(), 1u) << "and nothing started";

    form->AutoInspection.DdeOn = 1;
    form->AutoInspection.DdeLink->PublishDdeValues("Name", "Circle1_D", "10.00000");
    EXPECT_EQ(form->DdeServerItemText, "LoadData");
    EXPECT_EQ(form->DdeValueLines, (std::vector<std::string>{"Name", "Circle1_D", "10.00000"}));
    // Six lines in all: one signal for each of the two clicks, one advise, and one line for each
    // of the three values.
    EXPECT_EQ(companion->Lines(6), (std::vector<std::string>{"SIGNAL 0x8750 1 0", "SIGNAL 0x8750 1 0",
                                                             "ADVISE DdeServerItem1 LoadData", "VALUE Name",
                                                             "VALUE Circle1_D", "VALUE 10.00000"}));

    companion->Close();
    // The end of the conversation reaches the window as an event, so the caption changes only
    // while events run.
    ASSERT_TRUE(WaitFor([&] { return Caption() == "TAVRO Zezi 2.00.2006.001"; }));
    // Companions that the window did not start are accepted as well, and two rounds show that the
    // server is ready again after each close.
    for (int round = 0; round < 2; ++round) {
        FakeCompanion again;
        ASSERT_TRUE(again.Connect(form->CompanionServer->Name()));
        ASSERT_TRUE(WaitFor([&] { return Caption() == "TAVRO Zezi 2.00.2006.001 Dravin connecting"; }));
        again.Close();
        ASSERT_TRUE(WaitFor([&] { return Caption() == "TAVRO Zezi 2.00.2006.001"; }));
    }

    // A program in a root folder looks for nothing.
    form->ProgramFolder = "/";
    form->Dravin1Click();
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(CompanionWindow, StartsTheRealCompanionWithoutWaitingAndSignalsIt) {
    const QString exe = root_ + "/sys/Dravin/DRAVIN.exe";
    // Qt's copy takes the permissions along, so the probe can be run under the name the window
    // looks for.
    ASSERT_TRUE(QFile::copy(TAVRO_COMPANION_PROBE, exe));
    form->StartCompanion = saved_;
    form->Dravin1Click();
    EXPECT_TRUE(form->CompanionWait->isActive()) << "the window goes on while the companion starts";
    const QString lines = root_ + "/sys/Dravin/lines.txt";
    // Waiting for the conversation to end as well as for the first bytes keeps the test from
    // reading the file while the probe may still be writing.
    ASSERT_TRUE(WaitFor([&] { return QFile(lines).size() > 0 && form->CompanionServer->Conversations() == 0; }));
    QFile file(lines);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "SIGNAL 0x8750 1 0\n");
    EXPECT_EQ(Caption(), "TAVRO Zezi 2.00.2006.001");
}

TEST_F(CompanionWindow, AStrangersConnectionIsRefused) {
    // Reports a user number that is not this process's own, so the connection looks like another
    // user's.
    const TPeerReader previous = SetPeerReader([](qintptr) { return TPeerCredentials{::getuid() + 1, 1}; });
    FakeCompanion stranger;
    // Connecting itself succeeds; the refusal shows as the server dropping the line afterwards.
    ASSERT_TRUE(stranger.Connect(form->CompanionServer->Name()));
    EXPECT_TRUE(stranger.Dropped());
    // The reader is shared by the whole process, so later tests need the previous one back.
    SetPeerReader(previous);
    EXPECT_EQ(form->CompanionServer->Conversations(), 0);
    EXPECT_EQ(Caption().find("Dravin"), std::string::npos);
}

// ---- Point-by-point measuring ----

class PointWindow : public AccessWindow {
protected:
    void SetUp() override {
        Open();
        ASSERT_NE(form->CounterCard, nullptr);
        // Fixes the direction of the three scales, so that a stage X of 1 is read back as 1 and
        // not as -1.
        form->CounterCard->RulerSign = {false, false, false};
    }
    // One simulated machine serves all tests, so a test that sets the probe must also let it go.
    tavro::sim::Machine& machine = tavro::sim::TheMachine();

    // Lets the model step past the press so the scales latch it.
    void Settle() {
        // Waits for 3000 microseconds on the machine's clock, not the computer's. Sync brings the
        // model up to date on each try.
        const std::int64_t from = machine.TheClock().NowMicroseconds();
        ASSERT_TRUE(WaitFor([&] {
            machine.Sync();
            return machine.TheClock().NowMicroseconds() > from + 3000;
        }));
    }
    void Polls(int n) {
        for (int i = 0; i < n; ++i)
            form->PollCmmTrigger();
    }
    // A press at a stage position, held for a number of polls.
    void Press(double x, double y, double z, int heldPolls = 2) {
        // The stage is placed before the probe closes, because the scales latch where it stands at
        // the press. The poll after the release lets the window see the probe open; without it the
        // next press would look like the same one still held.
        machine.PlaceAt(Axis::X, x);
        machine.PlaceAt(Axis::Y, y);
        machine.PlaceAt(Axis::Z, z);
        machine.SetProbe(true);
        Settle();
        Polls(heldPolls);
        machine.SetProbe(false);
        Polls(1);
    }
    std::size_t Count() const { return form->GeometricSet.Elements.size(); }
    // Needs at least one element, and throws if the last one is not a depth.
    const TDepth& LastDepth() const { return dynamic_cast<const TDepth&>(*form->GeometricSet.Elements.back()); }
};

TEST_F(PointWindow, EverySecondPressAddsADepth) {
    form->Btn_CMMPointPointClick();
    EXPECT_TRUE(form->bCmmPointMode);
    EXPECT_TRUE(form->Btn_CMMPointPoint->isChecked());
    EXPECT_TRUE(form->CmmPollTimer->isActive());
    EXPECT_EQ(form->CmmPollTimer->interval(), TMainForm::CmmPollStepMs);
    EXPECT_EQ(form->StatusBar1->currentMessage().toStdString(), MessageTable().Text(9210));
    const std::size_t before = Count();
    Press(1, 2, -3);
    Press(4, 6, -5);
    // The first two presses make one depth, from Z -3 to -5, which is 2. The third opens the next
    // pair, so just one element is added and only the first position is taken.
    Press(7, 8, 1);
    ASSERT_EQ(Count(), before + 1);
    const TDepth& depth = LastDepth();
    EXPECT_NEAR(depth.StartPoint.GlobalX, 1, 0.0011);
    EXPECT_NEAR(depth.EndPoint.GlobalY, 6, 0.0011);
    // The depth depends on two positions, so it is allowed nearly twice the error of one.
    EXPECT_NEAR(depth.Depth, 2, 0.002);
    EXPECT_TRUE(form->bCmmFirstTaken);
    EXPECT_FALSE(form->bCmmSecondTaken);
    EXPECT_NEAR(form->CmmFirstPoint.RealX, 7, 0.0011);

    // The same command switches the mode off, and the timer must stop with it.
    form->Btn_CMMPointPointClick();
    EXPECT_FALSE(form->bCmmPointMode);
    EXPECT_FALSE(form->Btn_CMMPointPoint->isChecked());
    EXPECT_FALSE(form->CmmPollTimer->isActive());
}

TEST_F(PointWindow, AHeldPressGivesOnePositionAndTheLongSignal) {
    form->Btn_CMMPointPointClick();
    // Made after the mode is switched on, so only the signals of the press itself are recorded.
    tavro::BeepRecorder beeps;
    // Thirty polls see the probe closed, yet they give two signals and one position, not one for
    // each poll.
    Press(1, 1, 0, 30);
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{2000, 500}, {2000, 100}}));
    EXPECT_EQ(beeps.Sounds().size(), 2u);
    EXPECT_TRUE(form->bCmmFirstTaken);
    EXPECT_FALSE(form->bCmmSecondTaken);
}

TEST_F(PointWindow, OffAndOnDropsAPositionAndInchConverts) {
    form->Btn_CMMPointPointClick();
    Press(9, 9, 9);
    // Off and on again must forget the position at 9. Were it kept, the press at 0 would complete
    // a pair with it, and the next would only open a new one.
    form->Btn_CMMPointPointClick();
    form->Btn_CMMPointPointClick();
    EXPECT_FALSE(form->bCmmFirstTaken);
    form->GeometricSet.InchUnits = true;
    const std::size_t before = Count();
    Press(0, 0, 0);
    Press(25.4, 0, -25.4);
    ASSERT_EQ(Count(), before + 1);
    // From Z 0 to -25.4 mm is 25.4 mm, or 1 inch. The element is in the set's unit, while the
    // window's own point keeps 25.4.
    EXPECT_NEAR(LastDepth().Depth, 1, 0.0001);
    EXPECT_NEAR(LastDepth().EndPoint.GlobalX, 1, 0.0001);
    EXPECT_NEAR(form->CmmSecondPoint.RealX, 25.4, 0.0011) << "positions stay in millimetres";
}

TEST_F(PointWindow, ClosingWhilePollingEndsTheMode) {
    form->Btn_CMMPointPointClick();
    machine.SetProbe(true);
    Polls(3);
    // The window closes with the probe still pressed and the mode on, the state in which a poll
    // could still want the card.
    form->FormClose();
    EXPECT_FALSE(form->bCmmPointMode);
    Polls(2); // a late timer event finds no mode and no card
    EXPECT_FALSE(form->CmmPollTimer->isActive());
    // The window goes before the probe is released, and the events run after that show that
    // nothing still queued needs it.
    form.reset();
    machine.SetProbe(false);
    QApplication::processEvents();
}

TEST_F(PointWindow, WithoutACounterCardTheCommandDoesNothing) {
    // Set up before the window opens, so a box shown while it starts is recorded instead of
    // stopping the test.
    tavro::MessageBoxRecorder boxes;
    // Replaces the window from SetUp, which has a counter card, with one whose settings give none.
    Open("CounterCardType=9\n");
    ASSERT_EQ(form->CounterCard, nullptr);
    form->Btn_CMMPointPointClick();
    EXPECT_FALSE(form->bCmmPointMode);
    EXPECT_FALSE(form->CmmPollTimer->isActive());
}

} // namespace
