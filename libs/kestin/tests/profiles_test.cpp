/*
 * Checks how physical speeds, accelerations and jerks become chip register values, in which order
 * they reach the simulated board, and what status comes back when a value does not fit. Most tests
 * build a BoardRig, call the exported functions, then compare three places: the board's registers,
 * the command log, and the library's shadow tables (SD, LD, REG, GV). SD holds the single-axis
 * profile and LD the interpolation one, so the tests follow values moving between them. The last
 * test needs no board: it drives the bit pattern ring through its indices in the global GV table,
 * which is why it clears the ring first and last.
 */
#include "kestinrig.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace tavro::kestin;
using namespace kestintest;

namespace {

// The command codes the board received, in order (NOPs left out).
std::vector<int> Codes(const sim::MotionBoard& board) {
    std::vector<int> codes;
    // Only the low byte is kept, so a list shows the kind and order of commands but nothing
    // carried in the upper bits of the word.
    for (const sim::MotionCommand& c : board.Commands())
        if ((c.word & 0xFF) != 0x0F) codes.push_back(c.word & 0xFF);
    return codes;
}

} // namespace

// The table pins both the status and how far the writes got, because a refusal does not undo
// commands already sent. The order seen is 0 range, 1 jerk, 4 start speed, 2 acceleration, 3
// deceleration, 5 drive speed. A bad multiplier stops before the first command, a bad jerk after
// the range, a bad drive speed after everything else.
TEST(KestinProfiles, AxisParaSetConvertsChecksAndWritesInOrder) {
    struct Case {
        const char* what;
        // Physical values in argument order: start, drive and maximum drive speed, acceleration,
        // deceleration, jerk. Speeds are divided by the multiplier m, accelerations by 125 * m,
        // and the jerk divides 62500000 * m. With m 50 and jerk 47684 that is 3125000000 / 47684 =
        // 65535, the largest K accepted here; 47683 already gives 65536.
        std::int32_t sv, dv, mdv, ac, dc, jerk;
        std::uint16_t m;
        KestinStatus status;
        std::vector<int> codes; // commands the board received
    } cases[] = {
        {"worked example", 1000, 10000, 20000, 100000, 100000, 1000000, 50, 0, {0, 1, 4, 2, 3, 5}},
        {"drive above maximum", 1000, 30000, 20000, 100000, 100000, 1000000, 50, 11, {0, 1, 4, 2, 3}},
        {"multiplier 501", 1000, 10000, 20000, 100000, 100000, 1000000, 501, 7, {}},
        {"multiplier 0", 1000, 10000, 20000, 100000, 100000, 1000000, 0, 8, {}},
        {"jerk too small", 1000, 10000, 20000, 100000, 100000, 40, 50, 19, {0}},
        {"start speed rounds to 0", 49, 10000, 20000, 100000, 100000, 1000000, 50, 9, {0, 1}},
        {"drive 65537 at multiplier 1 wraps to 1",
         1000,
         65537,
         70000,
         100000,
         100000,
         1000000,
         1,
         13,
         {0, 1, 4, 2, 3}},
        {"jerk 47682 gives K 65538", 1000, 10000, 20000, 100000, 100000, 47682, 50, 19, {0}},
        {"jerk 47683 gives K 65536, which the board would take as 0", 1000, 10000, 20000, 100000, 100000, 47683, 50,
         19, {0}},
        {"jerk 47684 gives K 65535", 1000, 10000, 20000, 100000, 100000, 47684, 50, 0, {0, 1, 4, 2, 3, 5}},
        {"drive one above its maximum", 1000, 5001, 5000, 100000, 100000, 1000000, 1, 11, {0, 1, 4, 2, 3}},
        {"drive at its maximum", 1000, 5000, 5000, 100000, 100000, 1000000, 1, 0, {0, 1, 4, 2, 3, 5}},
        {"jerk 1 at multiplier 500 beyond 32 bits", 1000, 10000, 20000, 100000, 100000, 1, 500, 19, {0}},
        {"acceleration 0", 1000, 10000, 20000, 100, 100000, 1000000, 50, 14, {0, 1, 4}},
        {"deceleration above 8000", 1000, 10000, 20000, 100000, 60000000, 1000000, 50, 17, {0, 1, 4, 2}},
    };
    // Each case gets its own rig, so its command list holds only what this one call sent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardRig rig;
        EXPECT_EQ(OrvaneMotAxisParaSet(0, 1, 0, c.sv, c.dv, c.mdv, c.ac, c.dc, c.jerk, c.m), c.status);
        EXPECT_EQ(Codes(*rig.board), c.codes);
    }
    BoardRig rig;
    ASSERT_EQ(OrvaneMotAxisParaSet(0, 1, 0, 1000, 10000, 20000, 100000, 100000, 1000000, 50), 0);
    // The expected registers follow from m = 50: R is 8000000 / 50 = 160000, SV 1000 / 50 = 20, V
    // 10000 / 50 = 200, A and D 100000 / (125 * 50) = 16, and K 62500000 * 50 / 1000000 = 3125.
    const sim::MotionAxisRegisters x = rig.board->Registers().axes[0];
    EXPECT_EQ(x.R, 160000);
    EXPECT_EQ(x.SV, 20);
    EXPECT_EQ(x.V, 200);
    EXPECT_EQ(x.A, 16);
    EXPECT_EQ(x.D, 16);
    EXPECT_EQ(x.K, 3125);
    // The maximum drive speed is kept in chip units, 20000 / 50 = 400, so later speed changes are
    // compared after their own division by the multiplier.
    EXPECT_EQ(SD.VMAX[0], 400);
    EXPECT_EQ(SD.M[0], 50);

    // A drive speed below the multiplier runs at chip value 1 and leaves 166 in GV.
    EXPECT_EQ(OrvaneMotAxisParaSet(0, 2, 0, 1000, 49, 20000, 100000, 100000, 1000000, 50), 0);
    EXPECT_EQ(rig.board->Registers().axes[1].V, 1);
    EXPECT_EQ(KestinGlobals.GV[GV_ERROR], 166);

    // A refused jerk leaves the S-curve bit changed in the shadow only.
    EXPECT_EQ(OrvaneMotAxisParaSet(0, 4, 4, 1000, 10000, 20000, 100000, 100000, 40, 50), 19);
    EXPECT_EQ(REG[REG_WR3 + 2] & 4, 4);
    EXPECT_EQ(rig.board->Registers().axes[2].wr3 & 4, 0);
    // Board and axis arguments are refused with different codes: board number 16 gives 1, axis
    // mask 16, beyond the four axis bits, gives 6.
    EXPECT_EQ(OrvaneMotAxisParaSet(16, 1, 0, 1000, 10000, 20000, 100000, 100000, 1000000, 50), 1);
    EXPECT_EQ(OrvaneMotAxisParaSet(0, 16, 0, 1000, 10000, 20000, 100000, 100000, 1000000, 50), 6);
}

// Covers the interpolation profile next to the single-axis one: setting it overwrites the main
// axis' chip registers but not SD, so ShiftPara can bring the axis profile back. The steps build
// on each other; the limits tested at the end come from the AxisParaSet call in the middle.
TEST(KestinProfiles, InterpolationProfileRestoreAndSpeedChanges) {
    BoardRig rig;
    // Every division by a multiplier that is still 0 is refused.
    EXPECT_EQ(OrvaneMotLineParaSet(0, 1, 1000, 10000, 100000, 1000000, 50), 8);
    EXPECT_EQ(OrvaneMotChgDV(0, 1, 5000, 0, 0, 0), 8);
    EXPECT_EQ(OrvaneMotChgLineArcDV(0, 5000), 8);
    for (std::uint16_t id : {769, 770, 772, 773})
        EXPECT_EQ(OrvaneMotWrReg(0, 1, id, 1000), 8) << id;
    // Starts at -1 so that the 0 expected below must have been written by the call. The jerk is a
    // quotient with K below the line, so K 0 needs its own answer instead of a division.
    std::int32_t jerk = -1;
    EXPECT_EQ(OrvaneMotRdReg(0, 1, 774, &jerk), 0); // K 0
    EXPECT_EQ(jerk, 0);
    // The refusals come before any output, and reading the kept jerk sends no command either.
    EXPECT_TRUE(rig.board->Commands().empty());

    ASSERT_EQ(OrvaneMotAxisParaSet(0, 3, 0, 1000, 10000, 20000, 100000, 100000, 1000000, 50), 0);
    // The interpolation profile takes a single main axis, so the mask 3 for X and Y is refused
    // even though both have a profile.
    EXPECT_EQ(OrvaneMotLineParaSet(0, 3, 1000, 10000, 100000, 1000000, 50), 6);
    EXPECT_EQ(OrvaneMotLineParaSet(0, 1, 1000, 10000, 100000, 47682, 50), 19);
    rig.board->ClearCommands();
    // All values differ from the single-axis profile so that a mix-up shows: 2000 / 50 = 40, 15000
    // / 50 = 300, 250000 / (125 * 50) = 40 and 62500000 * 50 / 500000 = 6250.
    ASSERT_EQ(OrvaneMotLineParaSet(0, 1, 2000, 15000, 250000, 500000, 50), 0);
    EXPECT_EQ(Codes(*rig.board), (std::vector<int>{1, 2, 4, 5})); // K, A, SV, V; no range
    EXPECT_EQ(LD[5], 40);
    EXPECT_EQ(LD[6], 300);
    EXPECT_EQ(LD[7], 40);
    EXPECT_EQ(LD[8], 6250);
    EXPECT_EQ(LD[10], 160000);
    EXPECT_EQ(LD[11], 50);
    EXPECT_EQ(SD.SV[0], 20); // the single-axis profile is kept
    EXPECT_EQ(rig.board->Registers().axes[0].V, 300);
    // ShiftPara writes it back: SV, V, K, A, D, R.
    rig.board->ClearCommands();
    EXPECT_EQ(OrvaneMotShiftPara(0, 1), 0);
    EXPECT_EQ(Codes(*rig.board), (std::vector<int>{4, 5, 1, 2, 3, 0}));
    // These are the values of the earlier AxisParaSet call, not those of the interpolation profile
    // that was running.
    const sim::MotionAxisRegisters x = rig.board->Registers().axes[0];
    EXPECT_EQ(x.SV, 20);
    EXPECT_EQ(x.V, 200);
    EXPECT_EQ(x.K, 3125);
    EXPECT_EQ(x.R, 160000);

    // An empty axis mask is a success that does nothing, whatever the speeds are.
    EXPECT_EQ(OrvaneMotChgDV(0, 0, 1, 1, 1, 1), 0);
    // Limits are compared in chip units: 999 / 50 = 19 lies below the start speed 20, and 20050 /
    // 50 = 401 lies above the maximum 400. With the integer division 20049 would still count as
    // 400.
    EXPECT_EQ(OrvaneMotChgDV(0, 1, 999, 0, 0, 0), 32);
    EXPECT_EQ(OrvaneMotChgDV(0, 1, 20050, 0, 0, 0), 31);
    EXPECT_EQ(OrvaneMotChgDV(0, 3, 15000, 5000, 0, 0), 0);
    // Y takes the second speed argument, 5000 / 50 = 100.
    EXPECT_EQ(rig.board->Registers().axes[1].V, 100);
    // The running interpolation's main axis comes from WR5 bits 0-1: Y.
    ASSERT_TRUE(SetWR5(rig.handle, 1));
    // The same two bounds as for ChgDV, but reported with other codes: 9 below the start speed and
    // 11 above the maximum.
    EXPECT_EQ(OrvaneMotChgLineArcDV(0, 999), 9);
    EXPECT_EQ(OrvaneMotChgLineArcDV(0, 20050), 11);
    EXPECT_EQ(OrvaneMotChgLineArcDV(0, 7500), 0);
    EXPECT_EQ(rig.board->Registers().axes[1].V, 150);
}

// Walks the register identifiers through the single and multi variants, which differ on purpose in
// these tests: in which identifiers they know, when they test position limits and how they treat a
// range that is too small. Later blocks depend on the limits and multipliers left by earlier ones.
TEST(KestinProfiles, RegisterExportsReadAndWriteByIdentifier) {
    BoardRig rig;
    ASSERT_EQ(OrvaneMotAxisParaSet(0, 15, 0, 1000, 10000, 20000, 100000, 100000, 1000000, 50), 0);
    std::int32_t v = 4242, x = 1, y = 2, z = 3, u = 4;
    EXPECT_EQ(OrvaneMotRdReg(0, 3, 768, &v), 0);
    EXPECT_EQ(v, 4242); // several axes: a kept value is not delivered
    EXPECT_EQ(OrvaneMotRdReg(0, 1, 64, &v), 0);
    EXPECT_EQ(v, 0); // RR0: nothing drives
    EXPECT_EQ(OrvaneMotRdMultiReg(0, 1, 64, &x, &y, &z, &u), 37);
    EXPECT_EQ(OrvaneMotRdReg(0, 1, 999, &v), 37);
    // Kept chip values are converted back to physical ones: 400 * 50 = 20000 here, then 62500000 *
    // 50 / 3125 = 1000000 for the jerk and 16 * 125 * 50 = 100000 for the acceleration.
    EXPECT_EQ(OrvaneMotRdReg(0, 1, 771, &v), 0);
    EXPECT_EQ(v, 20000);
    EXPECT_EQ(OrvaneMotRdReg(0, 1, 774, &v), 0);
    EXPECT_EQ(v, 1000000);
    EXPECT_EQ(OrvaneMotRdReg(0, 1, 772, &v), 0);
    EXPECT_EQ(v, 100000);
    // Mask 5 selects X and Z, so the Y output must keep the 2 it started with.
    EXPECT_EQ(OrvaneMotRdMultiReg(0, 5, 770, &x, &y, &z, &u), 0);
    EXPECT_EQ(x, 10000);
    EXPECT_EQ(y, 2); // not in the mask
    EXPECT_EQ(z, 10000);
    EXPECT_EQ(OrvaneMotRdReg(0, 1, 64, nullptr), 6);
    // A null pointer matters for an axis that is in the mask; here it is Y's.
    EXPECT_EQ(OrvaneMotRdMultiReg(0, 3, 768, &x, nullptr, &z, &u), 6);

    // Positions against the limits: the single write always tests them, the multi write only
    // while they are on.
    ASSERT_EQ(OrvaneMotWrReg(0, 1, 258, 1000), 0);
    ASSERT_EQ(OrvaneMotWrReg(0, 1, 259, -1000), 0);
    EXPECT_EQ(OrvaneMotWrReg(0, 1, 257, 1001), 20);
    EXPECT_EQ(OrvaneMotWrReg(0, 1, 257, -1001), 21);
    EXPECT_EQ(OrvaneMotWrMultiReg(0, 1, 257, 1001, 0, 0, 0), 0);
    EXPECT_EQ(rig.board->Registers().axes[0].LP, 1001);
    // Turns both limits on. From here the multi write refuses 1002, while it took 1001 just
    // before.
    ASSERT_EQ(OrvaneMotWrReg(0, 1, 8, 3), 0);
    EXPECT_EQ(OrvaneMotWrMultiReg(0, 1, 257, 1002, 0, 0, 0), 20);

    // The multiplier is 8000000 / R and must stay within 1 to 500. The single write refuses 15999,
    // whereas the multi write raises it to 16000, which gives exactly 500. At 8000001 the quotient
    // is 0.
    EXPECT_EQ(OrvaneMotWrReg(0, 1, 768, 15999), 7);
    EXPECT_EQ(OrvaneMotWrReg(0, 1, 768, 8000001), 8);
    EXPECT_EQ(OrvaneMotWrMultiReg(0, 1, 768, 15999, 0, 0, 0), 0);
    EXPECT_EQ(rig.board->Registers().axes[0].R, 16000);
    EXPECT_EQ(SD.M[0], 500);

    // One acceleration for two axes of different multipliers.
    ASSERT_EQ(OrvaneMotWrMultiReg(0, 3, 768, 8000000, 4000000, 0, 0), 0);
    // One physical value becomes two register values: X has multiplier 1 and gets 1000000 / 125 =
    // 8000, Y has 2 and gets 1000000 / 250 = 4000.
    EXPECT_EQ(OrvaneMotWrReg(0, 3, 772, 1000000), 0);
    EXPECT_EQ(rig.board->Registers().axes[0].A, 8000);
    EXPECT_EQ(rig.board->Registers().axes[1].A, 4000);
    // Taken before the write to show that setting Z's deceleration, 200000 / (125 * 50) = 32,
    // touches none of its other registers.
    const auto before = rig.board->Registers().axes[2];
    EXPECT_EQ(OrvaneMotWrMultiReg(0, 4, 773, 0, 0, 200000, 0), 0);
    const auto after = rig.board->Registers().axes[2];
    EXPECT_EQ(after.D, 32);
    EXPECT_EQ(after.A, before.A);
    EXPECT_EQ(after.V, before.V);
    EXPECT_EQ(after.K, before.K);
    // X has multiplier 1 since the range write above, so 4000001 is far beyond what the drive
    // speed can hold.
    EXPECT_EQ(OrvaneMotWrReg(0, 1, 771, 500 * 8000 + 1), 11);
    EXPECT_EQ(OrvaneMotWrMultiReg(0, 1, 16, 0, 0, 0, 0), 37);

    // A failing position read: 3, output untouched.
    deviceio::AddFault([](deviceio::DeviceId, DWORD code, const std::uint8_t*, DWORD) { return code == R; });
    v = 4242;
    EXPECT_EQ(OrvaneMotRdReg(0, 1, 256, &v), 3);
    EXPECT_EQ(OrvaneMotRdReg(0, 1, 257, &v), 3);
    EXPECT_EQ(OrvaneMotRdReg(0, 1, 261, &v), 3);
    EXPECT_EQ(v, 4242);
}

// Checks the code stored for an axis combination, which must not depend on the order of the axes,
// and then what SetInterpAxes and SetVectorSpeed make of it on the board.
TEST(KestinProfiles, AxisCombinationsAndVectorSpeed) {
    const int X = 1, Y = 2, Z = 4, U = 8;
    // Every ordered pair and triple of different axes gets its set's code.
    const std::vector<std::pair<std::vector<int>, int>> sets = {
        {{X, Y}, 1}, {{X, Z}, 2},     {{X, U}, 3},     {{Y, Z}, 4},     {{Y, U}, 5},
        {{Z, U}, 6}, {{X, Y, Z}, 11}, {{X, Y, U}, 12}, {{X, Z, U}, 13}, {{Y, Z, U}, 14}};
    for (const auto& [axes, code] : sets) {
        std::vector<int> p = axes;
        // next_permutation only visits every order when it starts from the sorted one.
        std::sort(p.begin(), p.end());
        do {
            KestinGlobals.GV[GV_COMBINATION] = 0;
            UpdateAxisComb(p[0], p[1], p.size() > 2 ? p[2] : 0);
            EXPECT_EQ(GetAxisComb(), code) << p[0] << " " << p[1];
        } while (std::next_permutation(p.begin(), p.end()));
    }
    // A third axis repeating one of the first two takes the last column; bad pairs change nothing.
    const struct {
        int a, b, c, code;
    } rows[] = {{X, Y, X, 12}, {X, Z, Z, 13}, {X, U, U, 12}, {Y, X, Y, 12}, {Y, Z, Y, 14}, {Y, U, U, 12},
                {Z, X, X, 13}, {Z, Y, Z, 14}, {Z, U, Z, 14}, {U, X, U, 13}, {U, Y, Y, 14}, {U, Z, U, 13}};
    for (const auto& r : rows) {
        KestinGlobals.GV[GV_COMBINATION] = 0;
        UpdateAxisComb(r.a, r.b, r.c);
        EXPECT_EQ(GetAxisComb(), r.code) << r.a << " " << r.b << " " << r.c;
    }
    // Refused pairs: the same axis twice, a mask with two bits, no axis, and a bit beyond U. The
    // preset 7 is none of the valid codes, so a stray write would show.
    for (auto [a, b] : {std::pair{X, X}, {3, Y}, {0, Y}, {X, 16}}) {
        KestinGlobals.GV[GV_COMBINATION] = 7;
        UpdateAxisComb(a, b, 0);
        EXPECT_EQ(GetAxisComb(), 7);
    }

    BoardRig rig;
    // Bits 4-5 are set beforehand because a third axis of 0 must leave them alone.
    REG[REG_WR5] = 0x30;
    ASSERT_TRUE(SetInterpAxes(rig.handle, Y, X, 0));
    EXPECT_EQ(REG[REG_WR5] & 0x3F, 0x31); // bits 0-1 Y, 2-3 X, 4-5 kept
    EXPECT_EQ(GetAxisComb(), 1);
    EXPECT_EQ(rig.board->Registers().wr5, REG[REG_WR5]);

    ASSERT_EQ(OrvaneMotAxisParaSet(0, 15, 0, 1000, 10000, 20000, 100000, 100000, 1000000, 50), 0);
    // Combination 4 is Y and Z. Y as main axis keeps its range, while Z gets 160000 * 1.41421 =
    // 226274, so both run in the ratio that two-axis constant vector speed needs.
    KestinGlobals.GV[GV_COMBINATION] = 4;
    ASSERT_TRUE(SetVectorSpeed(rig.handle, 2));
    auto regs = rig.board->Registers();
    EXPECT_EQ(regs.axes[1].R, 160000);
    EXPECT_EQ(regs.axes[2].R, 226274);
    EXPECT_EQ(regs.wr5 & 0x300, 0x100);
    ASSERT_EQ(OrvaneMotWrReg(0, 1, 768, 8000000), 0); // X multiplier 1
    // With X at range 8000000 the factors for the second and third axis would give about 11313708
    // and 13856406; both are held at 8000000.
    KestinGlobals.GV[GV_COMBINATION] = 11;
    ASSERT_TRUE(SetVectorSpeed(rig.handle, 3));
    regs = rig.board->Registers();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(regs.axes[i].R, 8000000);
    EXPECT_EQ(REG[REG_WR5] & 0x300, 0x300);
    FailWritesTo(20);
    EXPECT_FALSE(SetVectorSpeed(rig.handle, 2));
}

// The ring occupies cells 14 to 1009, which makes 996 words, with guard cells of 0xFFFF on either
// side. Filling it completely, reading four words and writing four more forces the write index
// round from the last cell to cell 14.
TEST(KestinProfiles, BitPatternRingHoldsItsWordsBetweenGuards) {
    ClearBPBuffer();
    for (int i = 0; i < 996; ++i)
        ASSERT_TRUE(PutBPWord(static_cast<std::uint16_t>(i))) << i;
    EXPECT_FALSE(PutBPWord(1));
    EXPECT_EQ(KestinGlobals.GV[GV_BP_COUNT], 996);
    std::uint16_t w = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(GetBPWord(&w));
        EXPECT_EQ(w, i);
    }
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(PutBPWord(static_cast<std::uint16_t>(5000 + i)));
    for (int cell = 14; cell < 18; ++cell)
        EXPECT_EQ(RingCell(cell), 5000 + cell - 14);
    // The cells directly beside the ring and the two ends of the buffer: a wrap that is off by one
    // would overwrite 13 or 1010.
    for (int cell : {0, 13, 1010, 1023})
        EXPECT_EQ(RingCell(cell), 0xFFFF);
    EXPECT_EQ(KestinGlobals.GV[GV_BP_WRITE_INDEX], 18);

    ClearBPBuffer();
    const auto read = KestinGlobals.GV[GV_BP_READ_INDEX];
    // An empty ring must leave both the output word and the read index as they were.
    w = 77;
    EXPECT_FALSE(GetBPWord(&w));
    EXPECT_EQ(w, 77);
    EXPECT_EQ(KestinGlobals.GV[GV_BP_READ_INDEX], read);
    // Indices written from outside the ring are refused, not followed.
    KestinGlobals.GV[GV_BP_WRITE_INDEX] = 5000;
    EXPECT_FALSE(PutBPWord(1));
    ClearBPBuffer();
}
