/*
 * Runs TPCI1240MotionCard against a simulated driver library and checks three things: the library
 * calls it makes, the status it leaves and the motion that results. The fixture connects the
 * library to a simulated machine and opens the card. A test then sets inputs or arms faults
 * through the ads functions, calls the card and compares the logged calls. Log, faults and inputs
 * belong to the library, not to the card, so tests clear the log before a step whose calls they
 * compare. Machine time passes when a test advances the manual clock.
 */
#include "pci1240motioncard.h"

#include "ads1240.h"
#include "ads1240control.h"
#include "librarycalls.h"
#include "machine.h"
#include "pause.h"

#include <gtest/gtest.h>
#include <memory>

namespace ads = tavro::vendor::ads1240;
using tavro::sim::Axis;

namespace {

// An open card over a machine of its own on a manual clock, at 2000 pulses per millimetre.
class Pci1240Card : public ::testing::Test {
protected:
    // The machine has to be known to the library before Open. Logging is switched on last, so that
    // the tests compare the calls of their own steps.
    void SetUp() override {
        ads::Reset();
        ads::UseMachine(&machine);
        card = std::make_unique<TPCI1240MotionCard>();
        card->PulsesPerMm = {2000, 2000, 2000, 1000};
        ASSERT_TRUE(card->Open());
        ads::Log().SetLogging(true);
    }
    void TearDown() override {
        // The card goes while the library still has its machine; the reset then follows before the
        // machine member itself is destroyed.
        card.reset();
        ads::Reset();
    }
    // Advances the clock by ms in 1 ms steps, stopping early once the card reports rest.
    int RunUntilStopped(int limitMs) {
        for (int ms = 0; ms < limitMs; ++ms) {
            if (card->IsAllStopped()) return ms;
            clock->Advance(1);
        }
        // Reaching the limit raises no failure here, and the state is not asked again after the
        // last step, so a caller that needs rest must check it.
        return limitMs;
    }

    // Members are built in declaration order, so the clock must stand above the machine that takes
    // it.
    std::shared_ptr<tavro::sim::ManualClock> clock = std::make_shared<tavro::sim::ManualClock>();
    tavro::sim::Machine machine{{}, clock};
    std::unique_ptr<TPCI1240MotionCard> card;
};

TEST_F(Pci1240Card, AnyBusyStatusButTwentyOneCountsAsStopped) {
    struct Case {
        std::int32_t status; // injected; 0: the card answers itself (idle)
        bool stopped;
        bool failed;
    };
    for (const Case& c :
         {Case{0, true, false}, Case{21, false, false}, Case{5, true, true}, Case{-1, true, true}}) {
        SCOPED_TRACE(c.status);
        // Cleared by hand so that each case shows what its own call sets; otherwise -1 could pass
        // on the flag left by 5.
        card->StatusFailed = false;
        ads::Log().ClearFaults();
        if (c.status != 0) {
            ads::SetFaultStatus("P1240MotAxisBusy", c.status);
            ads::Log().Fail("P1240MotAxisBusy");
        }
        EXPECT_EQ(card->IsAllStopped(), c.stopped);
        EXPECT_EQ(card->StatusFailed, c.failed);
    }
}

// A stall means busy with an unchanged position across the wait of kStallCheckMs. Busy but moving
// brings no reset, and an idle axis costs one status call.
TEST_F(Pci1240Card, ClearAxisErrorResetsOnlyAStalledAxis) {
    tavro::PauseRecorder pauses;
    ads::SetFaultStatus("P1240MotAxisBusy", kP1240Busy);
    ads::Log().Fail("P1240MotAxisBusy");
    card->ClearAxisError(1);
    EXPECT_EQ(ArgsOf(ads::Log(), "P1240MotReset").size(), 1u);
    EXPECT_EQ(pauses.Pauses(), std::vector<int>{TPCI1240MotionCard::kStallCheckMs});

    // The axis moved during the wait: it is driving, not stalled.
    ads::Log().Clear();
    // The handler runs when the card pauses, so the axis moves between its two looks at the
    // position: 0.01 mm is 20 pulses.
    tavro::SetPauseHandler([&](int) { machine.PlaceAt(Axis::X, 0.01); });
    card->ClearAxisError(1);
    EXPECT_TRUE(ArgsOf(ads::Log(), "P1240MotReset").empty());
    // The handler refers to this fixture's machine, so it is taken out before the fixture ends.
    tavro::SetPauseHandler({});

    // An axis that is not busy is not looked at.
    ads::Log().ClearFaults();
    ads::Log().Clear();
    card->ClearAllAxisErrors();
    EXPECT_EQ(ads::Log().Names(), (std::vector<std::string>(4, "P1240MotAxisBusy")));
}

TEST_F(Pci1240Card, PositionsAreSignedCountsOverPulsesPerMillimetre) {
    // -0.0005 mm at 2000 pulses per millimetre is -1 count; taken as unsigned 32 bits it would
    // read 4294967295.
    machine.PlaceAt(Axis::X, -0.0005);
    EXPECT_DOUBLE_EQ(card->GetPosition(0), -0.0005);
    EXPECT_EQ(card->ReadLogicalPosition(0), -1);
    // A failed read keeps the last good reading and marks the state unknown.
    machine.PlaceAt(Axis::X, 3);
    ads::Log().Fail("P1240MotRdReg");
    EXPECT_DOUBLE_EQ(card->GetPosition(0), -0.0005);
    EXPECT_EQ(card->ReadLogicalPosition(0), -1);
    EXPECT_TRUE(card->StatusFailed);
}

TEST_F(Pci1240Card, CallsCarryTheCardsArguments) {
    card->MoveXYDistance(1, 1, 1.0f, -0.5f, 0, 0);
    // 3 is the mask of X (1) and Y (2); 1.0 mm and -0.5 mm become 2000 and -1000 pulses.
    EXPECT_EQ(ArgsOf(ads::Log(), "P1240MotLine"),
              (std::vector<std::vector<double>>{{3, 0, 2000, -1000, 0, 0}}));

    ads::Log().Clear();
    card->EnableSoftLimits();
    EXPECT_EQ(ads::Log().Calls().size(), 2u);
    EXPECT_EQ(ArgsOf(ads::Log(), "P1240MotWrMutiReg"),
              (std::vector<std::vector<double>>{{7, 257, 0, 0, 0, 0}, {7, 532, 3, 3, 3, 3}}));

    ads::Log().Clear();
    // Reverses axis 2, so the 500 pulses asked for below reach the library as -500, under mask 4.
    card->IniMotor[2] = 1;
    EXPECT_TRUE(card->PointToPoint(2, 0, 500));
    // Mode 2 is refused before the library is called: the list below holds a single P1240MotPtp.
    EXPECT_FALSE(card->PointToPoint(2, 2, 500));
    card->ContinuousMove(2, 0);
    card->StopAll();
    card->SetLineParameters(0, 100, 5000, 5000, 40000, 10000000);
    // Axis 4 is outside 0 to 3 and makes no call; the one P1240MotAxisParaSet logged carries the
    // values of SetLineParameters.
    card->SetAxisParameters(4, 0, 51, 1, 1, 1, 1);
    card->SetSoftLimits(1, 900, -900);
    EXPECT_EQ(ads::Log().Names(),
              (std::vector<std::string>{"P1240MotPtp", "P1240MotCmove", "P1240MotStop", "P1240MotAxisParaSet",
                                        "P1240SetCompPLimit", "P1240SetCompNLimit"}));
    const auto calls = ads::Log().Calls();
    EXPECT_EQ(calls[0].args, (std::vector<double>{4, 0, -500, -500, -500, -500}));
    EXPECT_EQ(calls[1].args, (std::vector<double>{4, 0})); // reversed motor: direction 0 drives plus
    EXPECT_EQ(calls[2].args, (std::vector<double>{7, 15}));
    EXPECT_EQ(calls[3].args, (std::vector<double>{0, 0, 100, 5000, 5000, 40000, 10000000}));
}

TEST_F(Pci1240Card, MovesBeyondThirtyTwoBitsAreRefusedWhole) {
    // 4e9 does not fit a signed 32-bit count, which ends at 2147483647. The valid 1.0 mm of the
    // other axis is dropped with it, so the stage does not leave its line.
    card->MoveXYDistance(3, 0, 2e6f, 1.0f, 0, 0);  // 4e9 pulses
    card->MoveXYDistance(3, 0, 1.0f, -2e6f, 0, 0); // -4e9 pulses
    card->MoveAxisDistance(0, 0, std::numeric_limits<float>::infinity());
    card->MoveAxisDistance(0, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(ads::Log().Calls().empty());
}

TEST_F(Pci1240Card, ExternalDriveFollowsTheSelector) {
    ads::SetInput(4, 0xFD); // low bits 1101: X
    ads::SetInput(8, 0x0B); // 20 pulses
    EXPECT_TRUE(card->SelectExternalDriveAxis());
    EXPECT_EQ(ads::Axis(0).externalMode, 12);
    EXPECT_EQ(ads::Axis(0).externalPulses, 20);
    ads::SetInput(4, 0x07); // Z: X goes back to mode 8 first
    ads::Log().Clear();
    EXPECT_TRUE(card->SelectExternalDriveAxis());
    // Three axes return to mode 8 before the selected one is armed, so the axis selected earlier
    // does not stay driven.
    EXPECT_EQ(ArgsOf(ads::Log(), "P1240MotExtMode"),
              (std::vector<std::vector<double>>{{1, 8, 1}, {2, 8, 1}, {4, 8, 1}, {4, 14, 20}}));
    EXPECT_EQ(card->ExternalDriveX, 0);
    EXPECT_EQ(card->ExternalDriveZ, 1);
    // A refused mode stops everything and resets the board; the answer stays true.
    ads::Log().Fail("P1240MotExtMode");
    ads::Log().Clear();
    EXPECT_TRUE(card->SelectExternalDriveAxis());
    // The first refused mode ends the sequence: no second P1240MotExtMode comes before the stop
    // and the reset.
    EXPECT_EQ(ads::Log().Names(), (std::vector<std::string>{"P1240MotDI", "P1240MotDI", "P1240MotExtMode",
                                                            "P1240MotStop", "P1240MotReset"}));
    // A cleared low bit selects an axis; with the four low bits set there is none, and the answer
    // is false.
    ads::SetInput(4, 0x0F);
    EXPECT_FALSE(card->SelectExternalDriveAxis());
}

TEST_F(Pci1240Card, DrivesTheSimulatedStage) {
    for (int axis = 0; axis < 4; ++axis)
        card->SetAxisParameters(axis, 0, 51, card->MaxSpeed[axis], card->MaxSpeed[axis],
                                card->MaxAcceleration[axis], 10000000);
    const double x0 = machine.Position(Axis::X);
    ASSERT_TRUE(card->PointToPoint(0, 0, 2000));
    EXPECT_FALSE(card->IsAllStopped());
    // 2000 pulses with 1000000 pulses/s² ramps never reach 100000 pulses/s: a triangle of
    // 2·√(2000 / 1000000) s, 89 ms.
    EXPECT_NEAR(RunUntilStopped(1000), 89, 3);
    // The machine need not start at 0, so its travel is taken as a difference, while the card's
    // own count reads 1.0 directly.
    EXPECT_NEAR(machine.Position(Axis::X) - x0, 1.0, 1e-6);
    EXPECT_NEAR(card->GetPosition(0), 1.0, 1e-9);

    ASSERT_TRUE(card->ContinuousMove(1, 1));
    clock->Advance(200);
    // IsAxisStopped takes a mask, so 2 is Y, the axis that ContinuousMove names by index 1.
    EXPECT_FALSE(card->IsAxisStopped(2));
    const double y1 = machine.Position(Axis::Y);
    EXPECT_GT(y1, 0.5);
    card->StopAll();
    RunUntilStopped(1000);
    EXPECT_TRUE(card->IsAllStopped());
    EXPECT_GT(machine.Position(Axis::Y), y1); // decelerated, not cut
}

} // namespace
