/*
 * Runs the scale box exports against simulated boxes registered as USB devices. The usual path is
 * to place the stage of a simulated machine, call an export and compare the count or readout;
 * where the wire format matters, the device layer's request log is checked or a hand-made device
 * answers with wrong lengths. The library state is process-wide, so each fixture resets it in
 * SetUp, and a session has to be opened after the box is installed and closed before it is
 * unregistered.
 */
#include "merrow.h"

#include "counterboards.h"
#include "deviceio.h"
#include "machine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace sim = tavro::sim;
namespace dio = tavro::deviceio;
using sim::Axis;
using tavro::vendor::UsbScaleBox;

namespace {

// A box on "ezusb-0" over a manual-clock machine with the stage at the origin (counts 0).
// Every test starts from the library's state in a fresh process, whatever ran before it.
class MerrowState : public ::testing::Test {
protected:
    void SetUp() override { tavro::merrow::ResetStateForTests(); }
};

class MerrowBox : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::merrow::ResetStateForTests();
        box = std::make_shared<UsbScaleBox>(machine);
        id = tavro::vendor::InstallUsbScaleBox(box, 0);
        ASSERT_EQ(qmzOpenSession_SCALE(), 1);
        // One count is 0.001 display units, so a stage position of 2.5 reads as 2500 counts. The
        // expected values of these tests rest on that.
        qmz_Set_Display_Resolution(0.001f);
        qmz_Set_Resolution_Mul_Factor(1.0f);
        // Opening has already sent a version request; clearing the log leaves only what the test
        // itself sends.
        dio::ClearRequestLog();
    }
    void TearDown() override {
        qmzCloseSession_SCALE();
        dio::Unregister(id);
    }
    float ReadoutX() {
        // Starts at -1 so that an untouched output cannot pass for a readout of 0.
        float x = -1;
        EXPECT_EQ(qmz_X_Readout(&x), 1);
        return x;
    }
    std::int32_t PositionOf(int axis) {
        std::int32_t p[3] = {};
        qmz_Read_XYZ_Position(&p[0], &p[1], &p[2]);
        return p[axis];
    }

    // Declared before the machine, whose initializer uses it: members are built in the order of
    // declaration.
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Machine machine{{}, clock};
    std::shared_ptr<UsbScaleBox> box;
    dio::DeviceId id = 0;
};

// The two addresses differ only in their last byte: 775 is 0x307 and 783 is 0x30F, so the blocks
// must end in 3, 7 and 3, 15. Request code 60 stands in byte 4.
TEST_F(MerrowBox, RequestBlocksCarryTheArgumentMostSignificantByteFirst) {
    qmz_X_Ref_Zero();
    qmz_Z_Ref_Zero();
    const auto log = dio::RequestLog();
    ASSERT_EQ(log.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(log[k].code, 0x222059u);
        ASSERT_EQ(log[k].input.size(), 10u);
        std::vector<std::uint8_t> bytes = log[k].input;
        bytes[5] = 0; // padding
        EXPECT_EQ(bytes,
                  (std::vector<std::uint8_t>{1, 2, 0, 0, 60, 0, 0, 0, 3, std::uint8_t(k == 0 ? 7 : 15)}));
    }
}

// Moves one axis through the operations in sequence, each starting from the position the previous
// one left, and checks that Y's recall does not disturb X.
TEST_F(MerrowBox, ZeroPresetCentreAndRecallKeepTheirAxes) {
    machine.PlaceAt(Axis::X, 2.5);
    machine.PlaceAt(Axis::Y, 1.0);
    EXPECT_FLOAT_EQ(ReadoutX(), 2.5f);
    qmz_X_Zero();
    EXPECT_EQ(ReadoutX(), 0.0f);
    // The second read shows that the offset holds when the counter is read again, not just the
    // position stored by the zeroing.
    EXPECT_EQ(ReadoutX(), 0.0f);
    machine.PlaceAt(Axis::X, 2.7);
    EXPECT_NEAR(ReadoutX(), 0.2f, 1e-6);

    qmz_X_MachineE_Present_Fun(-7);
    EXPECT_EQ(PositionOf(0), -7);
    qmz_X_Centre();
    // Half of -7 is cut towards zero.
    EXPECT_EQ(PositionOf(0), -3);
    EXPECT_EQ(qmz_X_Preset(1.25f), 1);
    EXPECT_EQ(PositionOf(0), 1250);
    // The result would be 1e9 * 1000 = 1e12 counts. The position checked afterwards shows that the
    // refusal changed nothing.
    EXPECT_EQ(qmz_X_Preset(1e9f), 0); // a count beyond 32 bits is refused
    EXPECT_EQ(PositionOf(0), 1250);

    // The Y counter is rewritten; its readout and X's stay.
    const std::int32_t x = PositionOf(0), y = PositionOf(1);
    qmz_Y_Position_Recall();
    EXPECT_EQ(PositionOf(1), y);
    EXPECT_EQ(PositionOf(0), x);
    // Half a unit more is 500 counts on top of the recalled position, so the cleared counter keeps
    // counting.
    machine.PlaceAt(Axis::Y, 1.5);
    EXPECT_EQ(PositionOf(1), y + 500);
}

// 3 * 1.5 = 4.5 rounds to 5 steps of 0.001, and the negative count gives the mirrored value.
// Rounding half down or to even would give 0.004.
TEST_F(MerrowBox, ReadoutsScaleByFactorAndResolution) {
    qmz_X_MachineE_Present_Fun(3);
    qmz_Set_Resolution_Mul_Factor(1.5f);
    EXPECT_FLOAT_EQ(ReadoutX(), 0.005f);
    qmz_X_MachineE_Present_Fun(-3);
    EXPECT_FLOAT_EQ(ReadoutX(), -0.005f);
}

// Uses the bare fixture, since MerrowBox sets a resolution. The stage stands away from the origin,
// so the 0 comes from the unset scale and not from the count.
TEST_F(MerrowState, ReadoutsAreZeroUntilAResolutionIsSet) {
    sim::Machine machine({}, std::make_shared<sim::ManualClock>());
    auto box = std::make_shared<UsbScaleBox>(machine);
    const dio::DeviceId id = tavro::vendor::InstallUsbScaleBox(box, 0);
    machine.PlaceAt(Axis::X, 3);
    ASSERT_EQ(qmzOpenSession_SCALE(), 1);
    float x = -1;
    EXPECT_EQ(qmz_X_Readout(&x), 1);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(qmz_X_Readout(nullptr), 0);
    qmzCloseSession_SCALE();
    dio::Unregister(id);
}

TEST_F(MerrowState, TheFirstBoxThatAnswersIsUsed) {
    sim::Machine machine({}, std::make_shared<sim::ManualClock>());
    // Answers the version request with 'G', which the library must not accept although the device
    // opens.
    auto other = std::make_shared<UsbScaleBox>(machine, 'G');
    auto first = std::make_shared<UsbScaleBox>(machine);
    auto second = std::make_shared<UsbScaleBox>(machine);
    // Nothing answers: no session.
    EXPECT_EQ(qmzOpenSession_SCALE(), 0);
    const dio::DeviceId foreign = tavro::vendor::InstallUsbScaleBox(other, 0);
    EXPECT_EQ(qmzOpenSession_SCALE(), 0);
    dio::Unregister(foreign);

    const dio::DeviceId a = tavro::vendor::InstallUsbScaleBox(first, 0);
    const dio::DeviceId b = tavro::vendor::InstallUsbScaleBox(second, 1);
    // With two valid boxes present, every request from the opening on must go to the first.
    dio::ClearRequestLog();
    ASSERT_EQ(qmzOpenSession_SCALE(), 1);
    std::int32_t x, y, z;
    EXPECT_EQ(qmz_READ_ORBEK_DATA(&x, &y, &z), 1);
    for (const dio::LoggedRequest& r : dio::RequestLog())
        EXPECT_EQ(r.device, a);
    char version = 0;
    EXPECT_EQ(qmzVersion_SCALE(&version), 1);
    EXPECT_EQ(version, 'F');
    std::uint8_t descriptor[18] = {};
    EXPECT_EQ(qmzGetUSB_DEVICE_DESCRIPTOR(descriptor), 1);
    // A USB device descriptor starts with its own length, 18, followed by descriptor type 1.
    EXPECT_EQ(descriptor[0], 18);
    EXPECT_EQ(descriptor[1], 1);
    EXPECT_EQ(qmzCloseSession_SCALE(), 1);
    EXPECT_EQ(qmz_READ_ORBEK_DATA(&x, &y, &z), 0); // closed: no device
    dio::Unregister(a);
    dio::Unregister(b);
}

// A box whose count reply comes back short: the counts keep their last values.
class ShortBox : public dio::Device {
public:
    bool Control(const dio::Request& r, dio::DWORD& returned, dio::DWORD&) override {
        // Byte 4 of the request block holds the request code.
        const std::uint8_t request = r.in[4];
        if (request == 143) {
            r.out[0] = 'F';
            returned = 1;
        } else if (request == 63) {
            // A recognizable filler: if the 8-byte reply were accepted, the first count would be
            // 0x11111111 and not the 9 kept from before.
            std::fill(r.out, r.out + 8, 0x11);
            returned = full ? 12 : 8;
            if (full) std::fill(r.out, r.out + 12, 0);
            // Counts arrive most significant byte first, so byte 3 is the lowest byte of the first
            // count, which becomes 9.
            if (full) r.out[3] = 9;
        } else {
            returned = 2; // never one byte: nothing is accepted
        }
        return true;
    }
    bool full = true;
};

// A full reply first sets the kept count to 9; after that the box answers short. The raw read
// reports failure and leaves its outputs, whereas the position read succeeds with the kept count.
TEST_F(MerrowState, RepliesOfTheWrongLengthChangeNothing) {
    auto box = std::make_shared<ShortBox>();
    const dio::DeviceId id = dio::RegisterNamed("ezusb-0", box);
    ASSERT_EQ(qmzOpenSession_SCALE(), 1);
    std::int32_t p[3] = {};
    qmz_Read_XYZ_Position(&p[0], &p[1], &p[2]);
    EXPECT_EQ(p[0], 9);
    box->full = false;
    std::int32_t x = 5, y = 5, z = 5;
    EXPECT_EQ(qmz_READ_ORBEK_DATA(&x, &y, &z), 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(qmz_Read_XYZ_Position(&p[0], &p[1], &p[2]), 1);
    EXPECT_EQ(p[0], 9);
    // Two reply bytes are refused as well: acceptance needs exactly one.
    EXPECT_EQ(qmz_EXTERNAL_READ_ENABLE(), 0);
    EXPECT_EQ(qmz_WRITE_ORBEK_ADDR(775), 0);
    qmzCloseSession_SCALE();
    dio::Unregister(id);
}

// The probe is set at 4.321 and the stage then moves on to 9. The value read must be the latched
// one, which shows it does not come from the live counter.
TEST_F(MerrowBox, ExternalLatchAndPin) {
    std::uint8_t pin = 7;
    ASSERT_EQ(qmzEXTERNAL_PIN_VALUE_SCALE(&pin), 1);
    EXPECT_EQ(pin, 1);
    ASSERT_EQ(qmz_EXTERNAL_READ_ENABLE(), 1);
    machine.PlaceAt(Axis::X, 4.321);
    machine.SetProbe(true);
    // A manual clock moves only when told to, so the probe state needs this step to last for some
    // time.
    clock->Advance(1);
    ASSERT_EQ(qmzEXTERNAL_PIN_VALUE_SCALE(&pin), 1);
    EXPECT_EQ(pin, 0);
    machine.SetProbe(false);
    machine.PlaceAt(Axis::X, 9);
    float x = 0, y = 0, z = 0;
    EXPECT_EQ(qmz_EXTERNAL_READ_VALUE(&x, &y, &z), 1);
    EXPECT_NEAR(x, 4.321f, 1e-6);
    EXPECT_EQ(qmz_EXTERNAL_READ_VALUE(nullptr, &y, &z), 0);
}

// The table pairs values that just fit with ones that just do not: -123456.7 fills all nine
// places, while -1234567 with one decimal lacks room for its sign. 12.25 with one decimal becomes
// 122.5 + 0.5 = 123 and shows as 12.3.
TEST(MerrowDisplay, NineCharacters) {
    struct Case {
        float value;
        int decimals;
        const char* text;
    };
    for (const Case& c :
         {Case{1.5f, 3, "    1.500"}, Case{-0.005f, 3, "   -0.005"}, Case{12.25f, 1, "     12.3"},
          Case{-0.4f, 0, "      -0."}, Case{0.0f, 3, "    0.000"}, Case{123.4f, 5, "123.40000"},
          Case{1e9f, 3, "*********"}, Case{-1234567.0f, 1, "*********"}, Case{-123456.7f, 1, "-123456.7"},
          Case{std::nanf(""), 2, "*********"}, Case{1.0f, 9, "*********"}}) {
        SCOPED_TRACE(c.value);
        // Exactly the nine characters and the NUL, the least the caller has to provide.
        char text[10];
        EXPECT_STREQ(qmz_Display_X(c.value, c.decimals, text), c.text);
    }
}

} // namespace

namespace {

TEST_F(MerrowState, ReferenceRecallWaitsForTheMark) {
    sim::Machine machine; // on the real clock: the stage moves while the library waits
    auto box = std::make_shared<UsbScaleBox>(machine);
    const dio::DeviceId id = tavro::vendor::InstallUsbScaleBox(box, 0);
    ASSERT_EQ(qmzOpenSession_SCALE(), 1);
    qmz_Set_Display_Resolution(0.001f);
    qmz_Set_Resolution_Mul_Factor(1.0f);
    // Starting on the far side of the mark means the stage has to cross it during the wait.
    machine.PlaceAt(Axis::X, -0.5);
    machine.MoveTo(Axis::X, 1.5); // over the mark at 0.5
    EXPECT_EQ(qmz_X_Ref_Recall(), 1);
    std::int32_t x = 0;
    qmz_Read_X_Position(&x);
    EXPECT_GT(x, 0); // counting from the mark
    // From the mark at 0.5 to the target at 1.5 is one unit, so at 0.001 per count there can be at
    // most 1000.
    EXPECT_LE(x, 1000);
    qmzCloseSession_SCALE();
    dio::Unregister(id);
}

} // namespace
