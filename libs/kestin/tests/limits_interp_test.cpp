/*
 * Checks software and hardware limits, position bookkeeping, and line and arc interpolation on a
 * simulated motion board. The tests look at three places that can differ: the request log, read
 * through Writes() and CommandCodes(), the library's cached tables (REG, SD, PST_LP), and the
 * board's own registers and positions. The log has to be cleared just before the call under test,
 * since opening a board and earlier calls also write to it. Motion runs on BoardRig's manual
 * clock, so paths can be sampled every millisecond; the limit-word test instead registers a stub
 * board that gives a fixed answer.
 */
#include "kestinrig.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace tavro::kestin;
using namespace kestintest;

namespace {

// (offset, value) of every register write since the last clear, NOPs left out.
std::vector<std::pair<int, int>> Writes() {
    std::vector<std::pair<int, int>> out;
    for (const deviceio::LoggedRequest& r : deviceio::RequestLog()) {
        // A register write carries exactly four bytes, a 16-bit offset and a 16-bit value, low
        // byte first; other requests are skipped.
        if (r.code != W || r.input.size() != 4) continue;
        const int offset = r.input[0] | (r.input[1] << 8), value = r.input[2] | (r.input[3] << 8);
        if (!(offset == 0 && (value & 0xFF) == 0x0F)) out.emplace_back(offset, value);
    }
    return out;
}

std::vector<int> CommandCodes() {
    std::vector<int> out;
    // Offset 0 is the command register. Masking with 0xFF strips the axis bits, so 0x010B and
    // 0x040B both come out as 0x0B.
    for (auto [offset, value] : Writes())
        if (offset == 0) out.push_back(value & 0xFF);
    return out;
}

// A board that answers every RR1 read with one value.
class FixedStatusBoard : public deviceio::Device {
public:
    explicit FixedStatusBoard(std::uint16_t rr1) : rr1_(rr1) {}
    bool Control(const deviceio::Request& r, DWORD& returned, DWORD&) override {
        if (r.code == 0x222004 && r.outSize >= 4) {
            // The reply repeats the two offset bytes and then gives the status word. The requested
            // offset is not looked at, and other requests succeed without data.
            std::memcpy(r.out, r.in, 2);
            std::memcpy(r.out + 2, &rr1_, 2);
            returned = 4;
        }
        return true;
    }

private:
    std::uint16_t rr1_;
};

class KestinLimits : public KestinTest {};

} // namespace

TEST_F(KestinLimits, SoftLimitsCheckAndLogicalPosition) {
    BoardRig rig;
    // Mask 5 selects X and Z. For each, WR2 is written first, then each limit as high word (28),
    // low word (24) and command. The plus limit uses 0x0B and the minus limit 0x0C; -300 is
    // 0xFFFFFED4, hence 0xFFFF and 0xFED4.
    EXPECT_EQ(OrvaneMotSoftLmtEnable(0, 5, 100, -100, 7, 7, 300, -300, 7, 7), 0);
    const std::vector<std::pair<int, int>> expected = {
        {8, 3}, {28, 0}, {24, 100}, {0, 0x010B}, {28, 0xFFFF}, {24, 0xFF9C}, {0, 0x010C},
        {8, 3}, {28, 0}, {24, 300}, {0, 0x040B}, {28, 0xFFFF}, {24, 0xFED4}, {0, 0x040C}};
    EXPECT_EQ(Writes(), expected);
    EXPECT_EQ(SD.COMPP[1], 0); // Y's arguments are not used
    EXPECT_EQ(OrvaneMotSoftLmtEnable(0, 2, 0, 0, 555, -555, 0, 0, 0, 0), 0);
    EXPECT_EQ(SD.COMPP[1], 555);
    FailWritesTo(28);
    // When a data write fails, the cached WR2 bits and COMPP already hold the new values while the
    // board still has the old limit of 100. Callers cannot take the tables as proof of the board's
    // state after a status of 3.
    EXPECT_EQ(OrvaneMotSoftLmtEnable(0, 1, 999, -999, 0, 0, 0, 0, 0, 0), 3);
    deviceio::ClearFaults();
    EXPECT_EQ(REG[REG_WR2] & 3, 3);
    EXPECT_EQ(SD.COMPP[0], 999);
    EXPECT_EQ(rig.board->Registers().axes[0].compP, 100);
    EXPECT_EQ(OrvaneMotSoftLmtDisable(0, 1), 0);
    // Disabling clears the two enable bits and leaves the stored limit values in place.
    EXPECT_EQ(REG[REG_WR2] & 3, 0);
    EXPECT_EQ(SD.COMPP[0], 999);

    // HomeClear, then an absolute move to 500 on X drives 500 pulses plus.
    PST_LP[0] = PST_LP[1] = 77;
    EXPECT_EQ(OrvaneMotHomeClear(0, 3), 0);
    EXPECT_EQ(PST_LP[0], 0);
    EXPECT_EQ(PST_LP[1], 0);
    deviceio::ClearRequestLog();
    // The target is turned into a distance from PST_LP: with the 77 cleared to 0, P is 500 - 0 =
    // 500. Without the clear it would have been 423.
    EXPECT_EQ(OrvaneMotPtP(0, 1, 1, 500, 0, 0, 0), 0);
    EXPECT_EQ(CommandCodes(), (std::vector<int>{0x24, 0x06, 0x20, 0x25}));
    EXPECT_EQ(rig.board->Registers().axes[0].P, 500);
    OrvaneMotStop(0, 1, 1);

    ASSERT_EQ(OrvaneMotWrReg(0, 2, 257, -42), 0);
    std::int32_t x = 1, y = 2, z = 3, u = 4;
    // Only the selected axis is written back, so x and z keep their starting values. When the read
    // fails, as provoked below, the selected outputs stay untouched too.
    EXPECT_EQ(OrvaneMotGetLogicPosition(0, 2, &x, &y, &z, &u), 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -42);
    EXPECT_EQ(z, 3);
    EXPECT_EQ(OrvaneMotGetLogicPosition(0, 2, &x, nullptr, &z, &u), 6);
    deviceio::AddFault([](deviceio::DeviceId, DWORD code, const std::uint8_t*, DWORD) { return code == R; });
    y = 9;
    EXPECT_EQ(OrvaneMotGetLogicPosition(0, 3, &x, &y, &z, &u), 3);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 9);
}

// The result for an axis is its status word shifted down by 12 and cut to two bits: 0x2FFF gives
// 2, and 0x0FFF gives 0 however many lower bits are set.
TEST_F(KestinLimits, LimitCheckReportsBits12And13OfEveryWord) {
    struct Case {
        std::uint16_t rr1;
        std::uint16_t x;
    } cases[] = {{0x3000, 3}, {0x1000, 1}, {0x2FFF, 2}, {0x0FFF, 0}};
    for (const Case& c : cases) {
        const deviceio::DeviceId id =
            deviceio::RegisterNamed("fixed-board", std::make_shared<FixedStatusBoard>(c.rr1));
        h314[1] =
            deviceio::CreateFileA("\\\\.\\fixed-board", deviceio::GENERIC_READ | deviceio::GENERIC_WRITE, 3,
                                  nullptr, deviceio::OPEN_EXISTING, 0, 0);
        // Y, Z and U are outside mask 1 and keep the values set here until the reduction, which is
        // why 0x1000 becomes 1 and 0x2000 becomes 2 without a read.
        std::uint16_t x = 0xFFFF, y = 0x1000, z = 0, u = 0x2000;
        EXPECT_EQ(OrvaneMotCheckLmt(1, 1, &x, &y, &z, &u), 0);
        EXPECT_EQ(x, c.x) << std::hex << c.rr1;
        EXPECT_EQ(y, 1); // outside the mask, but reduced all the same
        EXPECT_EQ(u, 2);
        deviceio::CloseHandle(h314[1]);
        deviceio::Unregister(id);
    }
    std::uint16_t w = 0;
    // All four pointers are required, even those of axes the mask leaves out.
    EXPECT_EQ(OrvaneMotCheckLmt(1, 1, &w, &w, nullptr, &w), 6);
}

TEST_F(KestinLimits, AxisArgumentsAreCheckedBeforeAnyWrite) {
    BoardRig rig;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<KestinStatus()> call;
    } cases[] = {
        {"line (1, 1, 0)", [] { return OrvaneMotLine(0, 1, 1, 0, 0, 10, 10, 0); }},
        {"line (3, 4, 0)", [] { return OrvaneMotLine(0, 3, 4, 0, 0, 10, 10, 0); }},
        {"line (1, 2, 2)", [] { return OrvaneMotLine(0, 1, 2, 2, 0, 10, 10, 10); }},
        {"line (16, 1, 0)", [] { return OrvaneMotLine(0, 16, 1, 0, 0, 10, 10, 0); }},
        {"arc (1, 0)", [] { return OrvaneMotArc(0, 1, 0, 0, 0, 10, 0, 0, 0); }},
        {"arc (1, 1)", [] { return OrvaneMotArc(0, 1, 1, 0, 0, 10, 0, 0, 0); }},
        {"angle (1, 0)", [] { return OrvaneMotArcTheta(0, 1, 0, 0, 0, 10, 0, 90); }},
        {"angle NaN", [nan] { return OrvaneMotArcTheta(0, 1, 2, 0, 0, 10, 0, nan); }},
        {"angle beyond 2^31", [] { return OrvaneMotArcTheta(0, 1, 2, 0, 0, 10, 0, 3e9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for every case, so that an empty log shows this very call wrote nothing.
        deviceio::ClearRequestLog();
        EXPECT_EQ(c.call(), 6);
        EXPECT_TRUE(deviceio::RequestLog().empty());
    }
}

TEST_F(KestinLimits, LinesWriteTheirFinishPointsAndRunStraight) {
    BoardRig rig;
    ASSERT_EQ(OrvaneMotDevOpen(0), 0);
    deviceio::ClearRequestLog();
    ASSERT_EQ(OrvaneMotLine(0, 1, 2, 0, 0, 2000, -1000, 0), 0);
    // Both finish points (0x06) must be loaded before 0x30 starts the drive.
    EXPECT_EQ(CommandCodes(), (std::vector<int>{0x06, 0x06, 0x3B, 0x30}));
    double worst = 0;
    int ms = 0;
    std::uint8_t busy = 1;
    while (OrvaneMotBusy(0, 3, &busy) == 0 && busy && ms++ < 10000) {
        rig.clock->Advance(1);
        const double x = rig.board->LogicalPosition(0), y = rig.board->LogicalPosition(1);
        // Distance from the ideal line through (2000, -1000), as a cross product over the line's
        // length. A sample at (1000, -499) gives 2000 / 2236, about 0.9 pulses, and would pass.
        worst = std::max(worst, std::abs(x * -1000 - y * 2000) / std::hypot(2000, 1000));
    }
    // Guards against an empty check: a drive that never ran would leave worst at 0.
    EXPECT_GT(ms, 100);
    EXPECT_LE(worst, 1.0);
    EXPECT_EQ(rig.board->LogicalPosition(0), 2000);
    EXPECT_EQ(rig.board->LogicalPosition(1), -1000);
    EXPECT_EQ(rig.machine.PositionNm(sim::Axis::X), 1000000);

    // Absolute on Y only; a distance too long on U writes no finish point.
    PST_LP[0] = 100;
    PST_LP[1] = 200;
    // The mode value 2 is Y's bit, so Y alone is absolute: P is 1000 - 200 = 800. X stays relative
    // and gets the full 1000, whatever its PST_LP holds.
    ASSERT_EQ(OrvaneMotLine(0, 1, 2, 0, 2, 1000, 1000, 0), 0);
    EXPECT_EQ(rig.board->Registers().axes[0].P, 1000);
    EXPECT_EQ(rig.board->Registers().axes[1].P, 800);
    EXPECT_EQ(OrvaneMotLine(0, 1, 2, 8, 0, 10, 10, 0), 25); // still driving
    rig.RunWhileBusy(3);
    deviceio::ClearRequestLog();
    // The bad third distance, 2^28, is found before any finish point is written, so not even the
    // two valid axes receive a 0x06.
    EXPECT_EQ(OrvaneMotLine(0, 1, 2, 8, 0, 10, 10, 268435456), 24);
    for (auto [offset, value] : Writes())
        EXPECT_FALSE(offset == 0 && (value & 0xFF) == 0x06);
}

TEST_F(KestinLimits, AStoppedLineDeceleratesAlongItsPathOrHaltsOnTheSpot) {
    // 50 mm/s (100000 pulses/s at 2000 a millimetre), slowing down at 1000000 pulses/s²: a
    // decelerating stop runs on 5000 pulses, 2.5 mm, along the line.
    for (const bool sudden : {false, true}) {
        SCOPED_TRACE(sudden ? "sudden" : "decelerating");
        BoardRig rig;
        ASSERT_EQ(OrvaneMotDevOpen(0), 0);
        ASSERT_EQ(OrvaneMotAxisParaSet(0, 3, 0, 1000, 100000, 100000, 1000000, 1000000, 1000000, 50), 0);
        ASSERT_EQ(OrvaneMotLine(0, 1, 2, 0, 0, 100000, 50000, 0), 0);
        rig.clock->Advance(300); // at full speed after 100 ms
        const double x0 = rig.board->LogicalPosition(0), y0 = rig.board->LogicalPosition(1);
        // Only X is named in the stop, yet both axes must come to rest, because they are driven
        // together as one line.
        ASSERT_EQ(OrvaneMotStop(0, 1, sudden ? 1 : 0), 0);
        const int ms = rig.RunWhileBusy(3);
        const double dx = rig.board->LogicalPosition(0) - x0, dy = rig.board->LogicalPosition(1) - y0;
        if (sudden) {
            EXPECT_LE(ms, 1);
            EXPECT_LE(std::hypot(dx, dy), 1.0);
        } else {
            // From 100000 pulses/s at 1000000 pulses/s² the stop takes 100 ms. The 5000 pulses are
            // measured along the path, so X covers about 4472 and Y 2236, keeping the line's 2 to
            // 1 slope.
            EXPECT_NEAR(ms, 100, 2);
            EXPECT_NEAR(std::hypot(dx, dy), 5000, 50);
            EXPECT_NEAR(dx, 2 * dy, 2); // still on the line
        }
        EXPECT_LT(rig.board->LogicalPosition(0), 100000); // short of the end
    }
}

TEST_F(KestinLimits, ArcsCheckTheirCentresAndComputeTheirEnds) {
    BoardRig rig;
    ASSERT_EQ(OrvaneMotDevOpen(0), 0);
    // Axes (2, 1): code 1, and X still takes centre 1 and end 1.
    ASSERT_EQ(OrvaneMotArc(0, 2, 1, 0, 1, 1000, 0, 1000, -1000), 0);
    EXPECT_EQ(GetAxisComb(), 1);
    // The low two bits hold the first axis and the next two the second: 1 for Y and 0 for X.
    EXPECT_EQ(REG[REG_WR5] & 0xF, 0x1); // Y first, X second
    EXPECT_EQ(rig.board->Registers().axes[0].C, 1000);
    EXPECT_EQ(rig.board->Registers().axes[0].P, 1000);
    EXPECT_EQ(rig.board->Registers().axes[1].P, -1000);
    OrvaneMotStop(0, 3, 3);
    rig.RunWhileBusy(3);

    // A centre offset may reach 2^23 = 8388608; one pulse more is refused with 22 for the first
    // axis and 23 for the second. An end distance of 2^28 gives 24.
    EXPECT_EQ(OrvaneMotArc(0, 1, 2, 0, 0, 8388608, 0, 0, 0), 0);
    OrvaneMotStop(0, 3, 3);
    EXPECT_EQ(OrvaneMotArc(0, 1, 2, 0, 0, 8388609, 0, 0, 0), 22);
    EXPECT_EQ(OrvaneMotArc(0, 1, 2, 0, 0, 0, -8388609, 0, 0), 23);
    EXPECT_EQ(OrvaneMotArc(0, 1, 2, 0, 0, 0, 0, 268435456, 0), 24);
    // The software limits apply to absolute positions while they are on.
    ASSERT_EQ(OrvaneMotSoftLmtEnable(0, 1, 500, -500, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(OrvaneMotArc(0, 1, 2, 0, 0, 1000, 0, 0, 0), 20);
    ASSERT_EQ(OrvaneMotSoftLmtDisable(0, 1), 0);

    struct Turn {
        double angle;
        std::int32_t x, y;
    } turns[] = {{90, 1000, -1000}, {-90, 1000, 1000}, {0.9, 0, 0}, {45.7, 293, -707}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.angle);
        ASSERT_EQ(OrvaneMotArcTheta(0, 1, 2, 0, t.angle > 0, 1000, 0, t.angle), 0);
        EXPECT_EQ(rig.board->Registers().axes[0].P, t.x);
        EXPECT_EQ(rig.board->Registers().axes[1].P, t.y);
        OrvaneMotStop(0, 3, 3);
    }
    // 45.7 is taken as 45: the same finish point as 45.
    ASSERT_EQ(OrvaneMotArcTheta(0, 1, 2, 0, 1, 1000, 0, 45), 0);
    EXPECT_EQ(rig.board->Registers().axes[0].P, 293);
    OrvaneMotStop(0, 3, 3);
    rig.RunWhileBusy(3);

    // A quarter circle on the board: every sample within a pulse of the circle, the end on P.
    const std::int32_t x0 = rig.board->LogicalPosition(0), y0 = rig.board->LogicalPosition(1);
    ASSERT_EQ(OrvaneMotArcTheta(0, 1, 2, 0, 1, 1000, 0, 90), 0);
    double worst = 0;
    int ms = 0;
    std::uint8_t busy = 1;
    while (OrvaneMotBusy(0, 3, &busy) == 0 && busy && ms++ < 10000) {
        rig.clock->Advance(1);
        // Measured from the centre, which lies 1000 pulses plus of the start on X, so the
        // hypotenuse should stay at the radius of 1000.
        const double dx = rig.board->LogicalPosition(0) - x0 - 1000.0,
                     dy = rig.board->LogicalPosition(1) - y0;
        worst = std::max(worst, std::abs(std::hypot(dx, dy) - 1000));
    }
    EXPECT_GT(ms, 100);
    EXPECT_LE(worst, 1.0);
    EXPECT_EQ(rig.board->LogicalPosition(0), x0 + 1000);
    EXPECT_EQ(rig.board->LogicalPosition(1), y0 - 1000);
}

TEST_F(KestinLimits, BoardStopsAtSoftAndHardLimits) {
    sim::MachineSettings settings;
    // In millimetres, at 2000 pulses each; the same travel end reads as 5000000 nm below.
    settings.maximum[0] = 5; // 10000 pulses of travel
    BoardRig rig(settings);
    ASSERT_EQ(OrvaneMotDevOpen(0), 0);
    ASSERT_EQ(OrvaneMotSoftLmtEnable(0, 1, 1000, -1000, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(OrvaneMotCMove(0, 1, 0), 0);
    rig.RunWhileBusy(1);
    EXPECT_EQ(rig.board->LogicalPosition(0), 1000);
    std::int32_t rr2 = 0, rr1 = 0;
    // The stop shows up twice: as bit 0 of RR2, which tells that the plus software limit is
    // exceeded, and as bit 12 of RR1, one of the two bits OrvaneMotCheckLmt reports.
    ASSERT_EQ(OrvaneMotRdReg(0, 1, 72, &rr2), 0);
    EXPECT_EQ(rr2 & 1, 1);
    ASSERT_EQ(OrvaneMotRdReg(0, 1, 68, &rr1), 0);
    EXPECT_EQ(rr1 & 0x1000, 0x1000);
    // Further on is refused at once; away works and clears the bit.
    ASSERT_EQ(OrvaneMotCMove(0, 1, 0), 0);
    EXPECT_LE(rig.RunWhileBusy(1), 1);
    EXPECT_EQ(rig.board->LogicalPosition(0), 1000);
    ASSERT_EQ(OrvaneMotPtP(0, 1, 0, -300, 0, 0, 0), 0);
    rig.RunWhileBusy(1);
    EXPECT_EQ(rig.board->LogicalPosition(0), 700);
    ASSERT_EQ(OrvaneMotRdReg(0, 1, 72, &rr2), 0);
    EXPECT_EQ(rr2 & 1, 0);

    // Into the machine's travel end: stopped there, RR2 bit 2.
    ASSERT_EQ(OrvaneMotSoftLmtDisable(0, 1), 0);
    ASSERT_EQ(OrvaneMotCMove(0, 1, 0), 0);
    rig.RunWhileBusy(1);
    EXPECT_EQ(rig.machine.PositionNm(sim::Axis::X), 5000000);
    ASSERT_EQ(OrvaneMotRdReg(0, 1, 72, &rr2), 0);
    EXPECT_EQ(rr2 & 4, 4);
}
