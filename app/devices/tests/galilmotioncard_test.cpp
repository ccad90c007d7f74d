/*
 * Checks the Galil motion card against a simulated controller, by the command texts it sends, the
 * replies it reads and the movement of a simulated stage. The fixture installs the configuration
 * program, opens the card and then clears the records, so a test sees only its own commands.
 * Replies can be scripted ahead, command by command, to reach states the simulation would not give
 * by itself. Time passes only when a test advances the manual clock.
 */
#include "galilmotioncard.h"

#include "dmc32control.h"
#include "files.h"
#include "machine.h"
#include "pause.h"
#include "services.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace dmc = tavro::vendor::dmc32;
namespace fs = std::filesystem;
using tavro::sim::Axis;
using Commands = std::vector<std::string>;

namespace {

// An open controller over a machine of its own on a manual clock; the card's machine folder is
// a temporary one holding the configuration program.
class GalilCard : public ::testing::Test {
protected:
    void SetUp() override {
        // The controller state is global and is cleared first. The program must be installed
        // before Open, which downloads it, and the records are cleared last so that the opening
        // commands do not count.
        dmc::Reset();
        dmc::UseMachine(&machine);
        dmc::SetReadyPolls(2);
        ASSERT_TRUE(InstallGalilConfiguration(Folder()));
        card = std::make_unique<TGalilMotionCard>();
        card->ConfigFolder = Folder();
        ASSERT_TRUE(card->Open());
        dmc::ClearRecords();
    }
    void TearDown() override {
        // The card is released while the controller still has its state, and only then is the
        // controller reset.
        card.reset();
        dmc::Reset();
    }
    fs::path Folder() const { return fs::path(folder.path().toStdString()); }

    tavro::PauseRecorder pauses;
    QTemporaryDir folder;
    std::shared_ptr<tavro::sim::ManualClock> clock = std::make_shared<tavro::sim::ManualClock>();
    tavro::sim::Machine machine{{}, clock};
    std::unique_ptr<TGalilMotionCard> card;
};

TEST_F(GalilCard, OperationsSendTheirCommandTexts) {
    struct Case {
        const char* name;
        std::function<void(TGalilMotionCard&)> run;
        Commands sent;
    };
    // Texts are compared to the character. In JG, AC and similar commands the commas select the
    // axis: none for X, one for Y, three for W. The second argument of ContinuousMove is the
    // direction, where 1 means minus.
    const Case cases[] = {
        {"jog Y minus", [](auto& c) { c.ContinuousMove(1, 1); }, {"JG,-_SPY;BGY"}},
        {"jog Y reversed motor",
         [](auto& c) {
             // A reversed motor flips the sign, so the minus direction is sent as a plus.
             c.IniMotor[1] = 1;
             c.ContinuousMove(1, 1);
         },
         {"JG,_SPY;BGY"}},
        {"jog W plus", [](auto& c) { c.ContinuousMove(3, 0); }, {"JG,,,_SPW;;BGW"}},
        {"relative move Z",
         [](auto& c) { c.PointToPoint(2, 0, 500); },
         {"SP?,?,?,?", "PR500;PR,500;PR,,500;PR,,,500;BGZ"}},
        {"absolute move X reversed",
         [](auto& c) {
             // For an absolute move the reversal negates the target itself, 500 to -500, in every
             // axis field, while BGX starts X alone.
             c.IniMotor[0] = 1;
             c.PointToPoint(0, 1, 500);
         },
         {"SP?,?,?,?", "PA-500;PA,-500;PA,,-500;PA,,,-500;BGX"}},
        {"speed", [](auto& c) { c.ChangeSpeed(0, 500); }, {"SPX=500;"}},
        {"limits of Z",
         [](auto& c) { c.SetSoftLimits(2, 1000000, -1000000); },
         {"FL,,1000000;BL,,-1000000;"}},
        {"axis profile",
         [](auto& c) { c.SetAxisParameters(1, 0, 51, 100000, 100000, 1000000, 0); },
         {"SP,100000;AC,1000000;DC,1000000;", "SP?,?,?,?"}},
        {"axis profile S-curve X",
         [](auto& c) { c.SetAxisParameters(0, 1, 51, 900, 900, 8000, 0); },
         {"IT 1;SP900;AC8000;DC8000;", "SP?,?,?,?"}},
        {"line", [](auto& c) { c.LineMove(3, 0, 2000, -1000, 5, 6); }, {"LMXY;LI2000,-1000;LE;BGS"}},
        {"line profile",
         [](auto& c) { c.SetLineParameters(1, 0, 100000, 100000, 400000, 0); },
         {"VT1;VS100000;VA400000;VD400000"}},
        {"limits on",
         [](auto& c) {
             // The fourth pair, 4 and -4, is not sent: W gets the largest values instead, the same
             // ones that switch a limit off.
             c.SoftLimitForward = {1, 2, 3, 4};
             c.SoftLimitReverse = {-1, -2, -3, -4};
             c.EnableSoftLimits();
         },
         {"FL1,2,3,2147483647;BL-1,-2,-3,-2147483647"}},
        {"limits off",
         [](auto& c) { c.DisableSoftLimits(); },
         {"FL2147483647,2147483647,2147483647,2147483647;BL-2147483647,-2147483647,-2147483647,-2147483647"}},
        {"clear Z", [](auto& c) { c.ClearAxisPosition(2); }, {"DP,,0;DE,,0"}},
        {"clear all", [](auto& c) { c.ClearAllPositions(); }, {"DP0,0,0,0", "DE0,0,0,0"}},
        {"stops",
         [](auto& c) {
             // StopAll names X, Y and Z but not W. An axis number outside the four gives a bare
             // ST.
             c.StopAll();
             c.StopAxis(3);
             c.StopAxis(7);
         },
         {"STXYZ", "STW", "ST"}},
        {"vector speed", [](auto& c) { c.ChangeLineArcSpeed(7000); }, {"VS7000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases reverse a motor, so each one starts again with none reversed.
        card->IniMotor = {};
        dmc::ClearRecords();
        c.run(*card);
        EXPECT_EQ(dmc::Commands(), c.sent);
    }
}

TEST_F(GalilCard, ServoAndStepperMotionStatus) {
    // A servo's position error above 10 counts in any of 51 readings means moving.
    dmc::ScriptReplies("TEX", Commands(20, " 3\r"));
    dmc::ScriptReplies("TEX", {" -12\r"});
    // The argument is a bit and not an index: 1 asks for X, 2 for Y and 4 for Z. The twenty
    // replies of 3 are within the limit, and -12 on the 21st reading ends the check at once,
    // because the size of the error counts and not its sign.
    EXPECT_FALSE(card->IsAxisStopped(1));
    EXPECT_EQ(dmc::Commands().size(), 22u); // MT ? and 21 readings
    dmc::ClearRecords();
    EXPECT_TRUE(card->IsAxisStopped(1));
    EXPECT_EQ(dmc::Commands().front(), "MT ?");
    // At rest no reading can end the check early, so it takes all 51 readings plus the motor type
    // query.
    EXPECT_EQ(dmc::Commands().size(), 52u);

    // A stepper shows motion in bit 7 of its switch status.
    dmc::SetMotorType(2, -2);
    // 140 is 128 + 12, so bit 7 is set and the axis moves; 12 has the same low bits without it.
    dmc::ScriptReplies("TSZ", {" 140\r", " 12\r"});
    EXPECT_FALSE(card->IsAxisStopped(4));
    EXPECT_TRUE(card->IsAxisStopped(4));
    EXPECT_FALSE(card->StatusFailed);
}

TEST_F(GalilCard, AReplyThatIsNoIntegerEndsTheWaitAsAFailure) {
    tavro::MessageBoxRecorder boxes;
    dmc::ScriptReplies("TEY", {"abc\r"});
    // Reporting the axis as stopped lets a loop that waits for rest come to an end. StatusFailed
    // is what tells this apart from a real stop, so a caller has to look at it.
    EXPECT_TRUE(card->IsAxisStopped(2));
    EXPECT_TRUE(card->StatusFailed);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find("abc"), std::string::npos);
}

// An integer and nothing else: one sign at most, no blanks or text after it.
TEST(GalilReplies, StrictIntegerTakesOneSignAndDigitsOnly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Blanks before the number are accepted, those after it are not. The range is that of 32 bits:
    // -2147483648 is the lowest value taken, and 2147483648 is one too many and gives nothing.
    for (const Case& c : {Case{" 42", 42}, Case{"+5", 5}, Case{"  -7", -7}, Case{"-2147483648", INT32_MIN},
                          Case{"+-5", {}}, Case{"-+5", {}}, Case{"--5", {}}, Case{"++5", {}}, Case{"+", {}},
                          Case{"", {}}, Case{"5 ", {}}, Case{"1.0", {}}, Case{"2147483648", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TGalilMotionCard::StrictInteger(c.text), c.value);
    }
}

TEST_F(GalilCard, TouchProbeReplies) {
    struct Case {
        const char* reply;
        bool result;
        std::uint8_t pressed; // starting from 7
    };
    // Only a reply of 0 means pressed. A reply of 1 clears the flag, also when written as 1.0000,
    // so this reply is read as a number and not as a strict integer. Any other value, such as 2,
    // leaves the flag at 7.
    for (const Case& c : {Case{" 0\r", true, 1}, Case{" 1\r", false, 0}, Case{" 2\r", false, 7},
                          Case{" 1.0000\r", false, 0}}) {
        SCOPED_TRACE(c.reply);
        dmc::ScriptReplies("OK=", {c.reply});
        std::uint8_t pressed = 7;
        EXPECT_EQ(card->ReadTouchProbe(&pressed), c.result);
        EXPECT_EQ(pressed, c.pressed);
    }
    // A command that fails gives false and leaves the flag alone, just as an unknown reply does.
    dmc::FailCommand("OK=", 1);
    std::uint8_t pressed = 7;
    EXPECT_FALSE(card->ReadTouchProbe(&pressed));
    EXPECT_EQ(pressed, 7);
}

TEST_F(GalilCard, TouchProbeLatchesTheStagePosition) {
    ASSERT_TRUE(card->EnableTouchProbe());
    machine.PlaceAt(Axis::X, 12.3456);
    machine.PlaceAt(Axis::Y, -4.5);
    machine.PlaceAt(Axis::Z, 1.25);
    std::uint8_t pressed = 9;
    EXPECT_FALSE(card->ReadTouchProbe(&pressed));
    EXPECT_EQ(pressed, 0);
    // The press is over before the card is asked, so the controller has to remember both the press
    // and the position.
    machine.SetProbe(true);
    clock->Advance(1);
    machine.SetProbe(false);
    machine.PlaceAt(Axis::X, 20); // the latch keeps the press position
    EXPECT_TRUE(card->ReadTouchProbe(&pressed));
    EXPECT_EQ(pressed, 1);
    float x = 0, y = 0, z = 0;
    card->ReadLatchedPosition(&x, &y, &z);
    EXPECT_NEAR(x, 12.3456, 0.001);
    EXPECT_NEAR(y, -4.5, 0.001);
    EXPECT_NEAR(z, 1.25, 0.001);
    EXPECT_TRUE(card->DisableTouchProbe());
    // Disabling puts a program of only a label and an end in the controller.
    EXPECT_EQ(dmc::Downloads().back(), "text:#A;EN;");
}

TEST_F(GalilCard, OpensOnlyWithTheMachinesOwnProgram) {
    // A "config.dmc" in the working folder is never taken.
    QTemporaryDir elsewhere;
    const fs::path work = elsewhere.path().toStdString();
    std::ofstream(work / "config.dmc") << "#G\nGOK=1\nEN\n";
    const fs::path before = fs::current_path();
    fs::current_path(work);
    TGalilMotionCard stray;
    // Names a folder that was never made, so the only config.dmc Open could find by a wrong path
    // is the one in the working folder.
    stray.ConfigFolder = Folder() / "empty";
    const bool opened = stray.Open();
    // Restored before the check, so that a failure does not leave later tests in a folder that is
    // about to vanish.
    fs::current_path(before);
    EXPECT_FALSE(opened);

    // A controller that never reports ready is given up after the limit.
    dmc::ClearRecords();
    dmc::SetReadyPolls(-1);
    pauses.Clear();
    TGalilMotionCard silent;
    silent.ConfigFolder = Folder();
    silent.ReadyTimeoutMs = 200;
    EXPECT_FALSE(silent.Open());
    EXPECT_EQ(dmc::Downloads(), (Commands{"file:" + (Folder() / "config.dmc").string()}));
    // There is one pause per poll, so the limit of 200 ms divided by the poll interval gives the
    // number of pauses.
    EXPECT_EQ(pauses.Pauses().size(), 200u / TGalilMotionCard::kReadyPollMs);

    dmc::SetReadyPolls(3);
    TGalilMotionCard ready;
    ready.ConfigFolder = Folder();
    EXPECT_TRUE(ready.Open());
}

TEST(GalilPrograms, TheDefaultProgramJoinsTheMachineFolderAndNeverReplacesOne) {
    QTemporaryDir folder;
    const fs::path config = fs::path(folder.path().toStdString()) / "config.dmc";
    ASSERT_TRUE(InstallGalilConfiguration(config.parent_path()));
    std::ifstream in(config);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "#G");
    // Replaces the installed program, and the stream closes here, so the next install finds a
    // finished file that it must leave alone.
    std::ofstream(config) << "#G\n' the machine's own\nEN\n";
    ASSERT_TRUE(InstallGalilConfiguration(config.parent_path()));
    std::ifstream again(config);
    std::getline(again, first);
    // Both programs begin with #G, so only the second line shows whose program is in the folder.
    std::getline(again, first);
    EXPECT_EQ(first, "' the machine's own");
    TGalilMotionCard card; // installs into the machine folder
    EXPECT_TRUE(fs::exists(tavro::MachineFolder() / "config.dmc"));
}

TEST_F(GalilCard, MovesTheSimulatedStage) {
    // On this profile the 1000 counts are too short to reach full speed: speeding up and slowing
    // down at 1000000 counts/s² takes 2 × √(1000 / 1000000) s, about 63 ms. The limit of 1000
    // steps below leaves ample room.
    card->SetAxisParameters(0, 0, 51, 100000, 100000, 1000000, 0);
    const double x0 = machine.Position(Axis::X);
    ASSERT_TRUE(card->PointToPoint(0, 0, 1000));
    // The clock has not moved since the start, so the card must still report motion.
    EXPECT_FALSE(card->IsAllStopped());
    for (int ms = 0; ms < 1000 && !card->IsAllStopped(); ++ms)
        clock->Advance(1);
    EXPECT_NEAR(machine.Position(Axis::X) - x0, 1.0, 1e-6);
    dmc::ClearRecords();
    EXPECT_NEAR(card->GetPosition(0), x0 + 1.0, 1e-6);
    EXPECT_EQ(dmc::Commands(), Commands{"TPX;"});
}

} // namespace
