/*
 * Checks the motion card class from both ends: calls go through the card and its library to a
 * simulated board, and the results are read from the board's registers, the machine's positions or
 * the log of device requests. Time is simulated, so a move progresses only while a test advances
 * the clock. Faults added to the device layer make chosen requests fail, which shows what the card
 * answers when the board does not. Board registration, faults and request log live outside the
 * fixture, so set-up and tear-down have to reset them.
 */
#include "orvanemotioncard.h"

#include "deviceio.h"
#include "kestin.h"
#include "machine.h"
#include "motionboard.h"
#include "services.h"

#include <gtest/gtest.h>
#include <memory>

namespace sim = tavro::sim;
namespace deviceio = tavro::deviceio;
using sim::Axis;

namespace {

// Refusing this request makes the status, position and input reads fail; the commands travel under
// 0x222000.
constexpr deviceio::DWORD kRead = 0x222004;

// The card open on one simulated board of a manual-clock machine, 2000 pulses per millimetre.
class OrvaneCard : public ::testing::Test {
protected:
    // The board has to be installed before Open can find it. The logs are cleared last, so a test
    // sees none of the set-up traffic.
    void SetUp() override {
        board = std::make_shared<sim::MotionBoard>(machine, 0);
        id = sim::InstallMotionBoard(board);
        card = std::make_unique<TOrvaneMotionCard>();
        card->PulsesPerMm = {2000, 2000, 2000, 1000};
        ASSERT_TRUE(card->Open());
        for (int axis = 0; axis < 4; ++axis)
            card->SetAxisParameters(axis, 0, 51, card->MaxSpeed[axis], card->MaxSpeed[axis],
                                    card->MaxAcceleration[axis], 10000000);
        board->ClearCommands();
        deviceio::ClearRequestLog();
    }
    // Faults go first so that closing the card is not refused, and the card goes before the board
    // it is open on is unregistered.
    void TearDown() override {
        deviceio::ClearFaults();
        card.reset();
        deviceio::Unregister(id);
    }
    // Returns the simulated milliseconds until rest, or limitMs if the axes never stopped, so a
    // caller proves a stop by a result below the limit. A failed status read also counts as
    // stopped.
    int RunUntilStopped(int limitMs) {
        for (int ms = 0; ms < limitMs; ++ms) {
            if (card->IsAllStopped()) return ms;
            clock->Advance(1);
        }
        return limitMs;
    }
    // The register packs four bits per axis: 0x5C would mean mode 12 for X and mode 5 for Y.
    int ExtMode(int axis) { return (board->Registers().ext >> (4 * axis)) & 0xF; }
    // Selector inputs: group 4 is the low byte of the Z/U input register, group 8 the high one.
    void Select(int selector, int steps = 0) {
        // Select(0b1101, 11) sets the second register to 0x0BFD. A selector line is active when
        // low, so the cleared bit 1 picks X.
        board->SetInputs(0xFFFF, static_cast<std::uint16_t>((steps << 8) | 0xF0 | selector));
    }

    // The machine is built with this clock, so the clock must be declared first.
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Machine machine{{}, clock};
    std::shared_ptr<sim::MotionBoard> board;
    deviceio::DeviceId id = 0;
    std::unique_ptr<TOrvaneMotionCard> card;
};

TEST_F(OrvaneCard, PositionsAndDirectionsReachTheBoard) {
    machine.PlaceAt(Axis::X, machine.Position(Axis::X) - 1.0);
    // One millimetre down at 2000 pulses per millimetre.
    EXPECT_EQ(board->RealPosition(0), -2000);
    EXPECT_DOUBLE_EQ(card->GetPosition(0), -1.0);

    struct Case {
        std::uint8_t reversed;
        int sign; // of the drive that direction 0 starts
    };
    for (const Case& c : {Case{0, -1}, Case{1, +1}}) {
        SCOPED_TRACE(int(c.reversed));
        card->IniMotor[0] = c.reversed;
        const double before = machine.Position(Axis::X);
        ASSERT_TRUE(card->ContinuousMove(0, 0));
        clock->Advance(50);
        // Multiplying by the expected sign lets one check serve both directions.
        EXPECT_GT(c.sign * (machine.Position(Axis::X) - before), 0.05);
        card->StopAll();
        // The next case needs the axis at rest before it records its starting position.
        RunUntilStopped(2000);
    }
    card->IniMotor[0] = 0;

    // A reversed Z moves the other way, and only Z moves.
    card->IniMotor[2] = 1;
    const std::int32_t x = board->LogicalPosition(0), y = board->LogicalPosition(1),
                       z = board->LogicalPosition(2);
    // Direction 0 takes the reversed Z down, whereas in ContinuousMove above it took the reversed
    // X up: the two calls number their directions the opposite way round.
    ASSERT_TRUE(card->PointToPoint(2, 0, 500));
    RunUntilStopped(2000);
    EXPECT_EQ(board->LogicalPosition(2) - z, -500);
    EXPECT_EQ(board->LogicalPosition(0), x);
    EXPECT_EQ(board->LogicalPosition(1), y);
    EXPECT_EQ(card->ReadLogicalPosition(2), z - 500);
}

TEST_F(OrvaneCard, XYDistanceIsOneRelativeLinearMove) {
    const std::int32_t x = board->LogicalPosition(0), y = board->LogicalPosition(1);
    card->SetLineParameters(0, 100, 100000, 100000, 1000000, 10000000);
    card->MoveXYDistance(7, 1, 1.0f, -0.5f, 0, 0);
    bool interpolated = false;
    // The end positions alone would also fit two separate moves, so the test looks for the
    // interpolation command, low byte 0x30.
    for (const sim::MotionCommand& c : board->Commands())
        interpolated = interpolated || (c.word & 0xFF) == 0x30;
    EXPECT_TRUE(interpolated);
    RunUntilStopped(3000);
    EXPECT_EQ(board->LogicalPosition(0) - x, 2000);
    EXPECT_EQ(board->LogicalPosition(1) - y, -1000);
}

TEST_F(OrvaneCard, SoftLimitsTakeTheLibrarysTables) {
    SD.COMPP[0] = 40000;
    SD.COMPM[0] = -30000;
    SD.COMPP[2] = 7000;
    SD.COMPM[2] = -7000;
    // Gives Y a position other than 0, so that LP reading 0 below shows that enabling the limits
    // also zeroes the logical positions.
    machine.PlaceAt(Axis::Y, 3.0);
    card->EnableSoftLimits();
    const sim::MotionBoardRegisters r = board->Registers();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.axes[i].LP, 0);
        // The two low bits of wr2 switch on the plus and the minus limit.
        EXPECT_EQ(r.axes[i].wr2 & 3, 3);
        EXPECT_EQ(r.axes[i].compP, SD.COMPP[i]);
        EXPECT_EQ(r.axes[i].compM, SD.COMPM[i]);
    }
    EXPECT_EQ(card->DisableSoftLimits(), 0);
    EXPECT_EQ(board->Registers().axes[0].wr2 & 3, 0);
}

TEST_F(OrvaneCard, ExternalDriveFollowsTheSelector) {
    OrvaneMotExtMode(0, 2, 5, 1); // Y in a mode of its own
    Select(0b1101, 11);
    EXPECT_TRUE(card->SelectExternalDriveAxis());
    EXPECT_TRUE(card->SelectExternalDriveAxis()); // X again: the others are left alone
    EXPECT_EQ(ExtMode(0), 12);
    // Selecting X does not touch Y, which keeps the mode 5 set above.
    EXPECT_EQ(ExtMode(1), 5);
    EXPECT_EQ(board->Registers().axes[0].P, 20);
    EXPECT_EQ(card->ExternalDriveX, 1);

    Select(0b1011);
    EXPECT_TRUE(card->SelectExternalDriveAxis()); // Y: X goes back to mode 8 first
    EXPECT_EQ(ExtMode(0), 8);
    EXPECT_EQ(ExtMode(1), 13);
    EXPECT_EQ(ExtMode(2), 8);
    EXPECT_EQ(card->ExternalDriveX, 0);
    EXPECT_EQ(card->ExternalDriveY, 1);

    // With every line low no axis is chosen: the answer is false and Y returns to mode 8. Since
    // the flags are not cleared, only the return value tells that nothing is selected.
    Select(0b0000);
    EXPECT_FALSE(card->SelectExternalDriveAxis());
    EXPECT_EQ(ExtMode(1), 8);
    EXPECT_EQ(card->ExternalDriveY, 1); // the flags keep their values
}

TEST_F(OrvaneCard, ARefusedExternalModeStopsAndResetsTheBoard) {
    Select(0b0111);
    ASSERT_TRUE(card->ContinuousMove(0, 1));
    clock->Advance(20);
    deviceio::AddFault([](deviceio::DeviceId, deviceio::DWORD code, const std::uint8_t*, deviceio::DWORD) {
        return code == 0x222000;
    });
    board->ClearCommands();
    // The stop and the reset are refused too; the card still answers true.
    EXPECT_TRUE(card->SelectExternalDriveAxis());
    deviceio::ClearFaults();
    std::vector<int> asked;
    // Refused requests are logged too. Bytes 2 and 3 of the input hold the command word, low byte
    // first.
    for (const deviceio::LoggedRequest& r : deviceio::RequestLog())
        if (r.code == 0x222000 && r.input.size() >= 4) asked.push_back(r.input[2] | (r.input[3] << 8));
    // Guards the index asked.size() - 2 below.
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked.back(), 0x8000);                   // the reset command,
    EXPECT_EQ(asked[asked.size() - 2], 0x0700 | 0x26); // after the decelerating stop of X, Y, Z
}

// Axis 4, axis 5 and direction 2 are out of range; the empty request log shows they are turned
// away before the device is asked.
TEST_F(OrvaneCard, RefusedArgumentsCallNothing) {
    card->SetAxisParameters(4, 0, 51, 1000, 1000, 10000, 0);
    EXPECT_FALSE(card->PointToPoint(0, 2, 500));
    EXPECT_FALSE(card->PointToPoint(5, 0, 500));
    EXPECT_TRUE(deviceio::RequestLog().empty());
}

TEST_F(OrvaneCard, AFailedBusyReadShowsErrorAndEndsTheWait) {
    tavro::MessageBoxRecorder boxes;
    deviceio::AddFault([](deviceio::DeviceId, deviceio::DWORD code, const std::uint8_t*, deviceio::DWORD) {
        return code == kRead;
    });
    // A failed read answers "stopped" so that a waiting loop ends. The caller has to look at
    // StatusFailed to tell this from a real stop.
    EXPECT_TRUE(card->IsAllStopped());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Error");
    EXPECT_EQ(boxes.Calls()[0].caption, "TAVRO");
    EXPECT_TRUE(card->StatusFailed);

    // Reads that fail keep the last good values and show nothing.
    card->StatusFailed = false;
    deviceio::ClearFaults();
    // Read while the board answers, to give the card a last good value to fall back on.
    const double x = card->GetPosition(0);
    deviceio::AddFault([](deviceio::DeviceId, deviceio::DWORD code, const std::uint8_t*, deviceio::DWORD) {
        return code == kRead;
    });
    machine.PlaceAt(Axis::X, x + 2);
    // The stage has moved 2 mm, but the card still reports the earlier position.
    EXPECT_EQ(card->GetPosition(0), x);
    EXPECT_TRUE(card->IsAxisStopped(1));
    EXPECT_EQ(card->ReadDigitalInput(4), 0);
    EXPECT_TRUE(card->StatusFailed);
    // Still one box: of these reads, only the failure in IsAllStopped was shown to the user.
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST_F(OrvaneCard, DrivesTheSimulatedStage) {
    const double x0 = machine.Position(Axis::X);
    ASSERT_TRUE(card->PointToPoint(0, 0, 2000));
    EXPECT_FALSE(card->IsAllStopped());
    // A triangle of 2·√(2000 / 1000000) s: the ramps never reach the drive speed.
    EXPECT_NEAR(RunUntilStopped(1000), 89, 5);
    EXPECT_NEAR(machine.Position(Axis::X) - x0, 1.0, 1e-6);

    ASSERT_TRUE(card->ContinuousMove(1, 1));
    clock->Advance(200);
    const double y1 = machine.Position(Axis::Y);
    card->StopAll();
    // A result equal to the limit would mean that the axis never stopped.
    EXPECT_LT(RunUntilStopped(1000), 1000);
    EXPECT_GT(machine.Position(Axis::Y), y1); // decelerated, not cut
    EXPECT_TRUE(card->IsAllStopped());
}

} // namespace
