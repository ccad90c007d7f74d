/*
 * Drives the exported card calls against a simulated counter board and checks both the values they
 * return and the requests that reach the device layer. One fixture only resets the library's
 * process-wide state, for the test that needs a library not yet opened. The other also builds a
 * machine with a manual clock, installs the board and opens the session. Tests then move axes or
 * press inputs on the machine and read the outcome back through the library.
 */
#include "ostrel.h"

#include "counterboards.h"
#include "deviceio.h"
#include "machine.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace sim = tavro::sim;
namespace dio = tavro::deviceio;
using sim::Axis;
using tavro::vendor::PciCounterBoard;

namespace {

// The card on a manual-clock machine, opened.
// Every test starts from the library's state in a fresh process, whatever ran before it.
class OstrelState : public ::testing::Test {
protected:
    void SetUp() override { tavro::ostrel::ResetStateForTests(); }
};

class OstrelCard : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ostrel::ResetStateForTests();
        board = std::make_shared<PciCounterBoard>(machine);
        id = tavro::vendor::InstallPciCounterBoard(board);
        ASSERT_TRUE(Pci_OpenSession_SCALE());
        // Forgets what opening may have logged, so a test can demand an empty log or an exact list
        // of its own writes.
        dio::ClearRequestLog();
    }
    void TearDown() override {
        Pci_CloseSession_SCALE();
        dio::Unregister(id);
    }
    // The values written to a register, in order.
    static std::vector<int> WritesTo(int offset) {
        std::vector<int> values;
        // A register write carries the offset in bytes 0 and 1 and the value in bytes 2 and 3, low
        // byte first. Requests with other codes, such as the one that arms the latch, are skipped.
        for (const dio::LoggedRequest& r : dio::RequestLog())
            if (r.code == 0x222000 && r.input.size() >= 4 && (r.input[0] | (r.input[1] << 8)) == offset)
                values.push_back(r.input[2] | (r.input[3] << 8));
        return values;
    }

    // Declared before machine because members are initialised in order and machine's initialiser
    // takes the clock.
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Machine machine{{}, clock};
    std::shared_ptr<PciCounterBoard> board;
    dio::DeviceId id = 0;
};

TEST_F(OstrelCard, CountsAreTwosComplementOfTheirTwoWords) {
    // At 0.001 per count this is -2, whose words are 0xFFFF and 0xFFFE; without sign handling it
    // would read as a huge positive number.
    machine.PlaceAt(Axis::X, -0.002);
    float count = 0;
    ASSERT_TRUE(Pci_Read_Position(0, &count));
    EXPECT_EQ(count, -2.0f);
    // 70000 is 0x11170, so the high word is 1 and the low word 0x1170: a mix-up of the two words
    // would show.
    machine.PlaceAt(Axis::Y, 70.0);
    float x, y, z, u;
    ASSERT_TRUE(Pci_Read_XYZU_Position(&x, &y, &z, &u));
    EXPECT_EQ(y, 70000.0f); // above one word
    EXPECT_EQ(x, -2.0f);
    // Half the default resolution times a factor of 2 gives 0.001 again, so 70 comes out only if
    // both values take part.
    ASSERT_TRUE(Pci_Set_Display_Resolution(0.0005f));
    ASSERT_TRUE(Pci_Set_Resolution_Mul_Factor(2.0f));
    ASSERT_TRUE(Pci_Readout(1, &y));
    EXPECT_FLOAT_EQ(y, 70.0f);
    std::uint16_t version = 0;
    ASSERT_TRUE(Pci_Version_SCALE(&version));
    EXPECT_EQ(version, PciCounterBoard::kVersion);
}

TEST_F(OstrelCard, BadAxesAndNullOutputsMakeNoRequest) {
    // A value no call would produce by accident, so the later check proves the refused calls left
    // it alone.
    float value = 5;
    EXPECT_FALSE(Pci_Readout(4, &value));
    EXPECT_FALSE(Pci_Read_Position(-1, &value));
    EXPECT_FALSE(Pci_Readout(0, nullptr));
    EXPECT_FALSE(Pci_Ref_Zero(4));
    EXPECT_FALSE(Pci_Axis_Reset(7));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(dio::RequestLog().empty());
}

TEST_F(OstrelCard, InputEnableRegisterEncodesBothInputs) {
    EXPECT_TRUE(Pci_EXTERNAL_READ_ENABLE0());
    EXPECT_TRUE(Pci_EXTERNAL_READ_ENABLE1());
    EXPECT_TRUE(Pci_EXTERNAL_READ_DISABLE0());
    EXPECT_TRUE(Pci_EXTERNAL_READ_DISABLE1());
    // Each write holds the state of both inputs, not just the one changed: on 0 gives 1, on 1
    // gives 3, off 0 leaves 2, off 1 leaves 0.
    EXPECT_EQ(WritesTo(8), (std::vector<int>{1, 3, 2, 0}));
}

TEST_F(OstrelCard, PinsReportEachInputByItsBit) {
    struct Case {
        bool probe, pedal;
        std::uint8_t in0, in1;
    };
    for (const Case& c : {Case{false, false, 0, 0}, Case{true, false, 1, 0}, Case{false, true, 0, 1},
                          Case{true, true, 1, 1}}) {
        SCOPED_TRACE(int(c.probe) + 2 * int(c.pedal));
        machine.SetProbe(c.probe);
        machine.SetPedal(c.pedal);
        // Starting from 9, neither 0 nor 1, shows that both outputs are written even when a pin is
        // low.
        std::uint8_t in0 = 9, in1 = 9;
        ASSERT_TRUE(Pci_EXTERNAL_PIN_VALUE_SCALE(&in0, &in1));
        EXPECT_EQ(in0, c.in0);
        EXPECT_EQ(in1, c.in1);
    }
}

TEST_F(OstrelCard, LatchTakesTheCountsOfTheProbePress) {
    ASSERT_TRUE(Pci_EXTERNAL_READ_ENABLE0());
    machine.PlaceAt(Axis::X, 3.25);
    machine.PlaceAt(Axis::Y, -1.5);
    machine.SetProbe(true);
    clock->Advance(1);
    machine.SetProbe(false);
    // X moves on after the press, so reading 3.25 rather than 8 shows that the latched count is
    // returned, not the current one.
    machine.PlaceAt(Axis::X, 8);
    float x, y, z, u;
    ASSERT_TRUE(Pci_EXTERNAL_READ_VALUE(&x, &y, &z, &u));
    EXPECT_FLOAT_EQ(x, 3.25f);
    EXPECT_FLOAT_EQ(y, -1.5f);
}

TEST_F(OstrelCard, ReferenceZeroRestartsTheCountAtTheMark) {
    machine.PlaceAt(Axis::Y, -2.0);
    ASSERT_TRUE(Pci_XYZU_Ref_Zero());
    EXPECT_EQ(WritesTo(0), std::vector<int>{0xF0});
    EXPECT_TRUE(board->MarkArmed(1));
    float y = 1;
    ASSERT_TRUE(Pci_Read_Position(1, &y));
    EXPECT_EQ(y, 0.0f);           // held until the mark
    // The move ends 0.5 past the mark, which at 0.001 per count makes 500.
    machine.MoveTo(Axis::Y, 1.0); // the mark is at 0.5
    clock->Advance(1000);
    ASSERT_TRUE(Pci_Read_Position(1, &y));
    EXPECT_EQ(y, 500.0f);
}

TEST_F(OstrelState, ResolutionSetterBeforeOpenAndAfterClose) {
    // The handle is still 0 here, not -1, which is why the setter accepts the value.
    EXPECT_TRUE(Pci_Set_Display_Resolution(0.0005f)); // before any open: kept
    float r = 0;
    Pci_Get_Display_Resolution(&r);
    EXPECT_EQ(r, 0.0005f);
    sim::Machine machine({}, std::make_shared<sim::ManualClock>());
    auto board = std::make_shared<PciCounterBoard>(machine);
    const dio::DeviceId id = tavro::vendor::InstallPciCounterBoard(board);
    ASSERT_TRUE(Pci_OpenSession_SCALE());
    ASSERT_TRUE(Pci_CloseSession_SCALE());
    EXPECT_FALSE(Pci_CloseSession_SCALE());
    // The refused call restores the default, so the 0.0005 stored earlier is gone and 0.001 is
    // read back.
    EXPECT_FALSE(Pci_Set_Display_Resolution(0.0005f));
    Pci_Get_Display_Resolution(&r);
    EXPECT_EQ(r, 0.001f);
    EXPECT_FALSE(Pci_Set_Resolution_Mul_Factor(3.0f));
    Pci_Get_Resolution_Mul_Factor(&r);
    EXPECT_EQ(r, 1.0f);
    // An absent card does not open.
    dio::SetPresent(id, false);
    EXPECT_FALSE(Pci_OpenSession_SCALE());
    // After the failed open the handle is -1, so the call returns false without a register write.
    EXPECT_FALSE(Pci_EXTERNAL_READ_ENABLE1());
    dio::Unregister(id);
}

} // namespace
