// Bit-pattern interpolation: the board's pattern stack fed from the ring.

#include "registers.h"

namespace tavro::kestin {

namespace {

// Prepares a board for pattern interpolation, queues step words in a ring and moves them in sets
// to the board's stack. The order is setting, data, start, then one continuation for each further
// set, and disable at the end. The setting chooses two or three axes and records it in pBPD, which
// the data and continuation calls follow. The ring, pBPD and the active flag carry no board
// number, so all boards share one pattern run.
constexpr std::uint8_t kRun2 = 0x34, kRun3 = 0x35, kPatternOn = 0x36, kPatternOff = 0x37, kPush = 0x38,
                       kClearStack = 0x39, kClearInterrupt = 0x3D;

bool Command(KestinHandle h, std::uint8_t code) {
    return SetCMD(h, 0, code);
}

// Moves one set from the ring to offsets 8 to 20 (4 words) or 8 to 28 (6 words). The push is sent
// only after the last word is written; on a failure, words already taken are not put back here.
bool PushSet(KestinHandle h, int words) {
    static constexpr std::uint16_t offsets[6] = {8, 12, 16, 20, 24, 28};
    for (int k = 0; k < words; ++k) {
        std::uint16_t word = 0;
        if (!GetBPWord(&word) || !outpw(h, offsets[k], word)) return false;
    }
    return Command(h, kPush);
}

bool SingleAxis(unsigned axis) {
    return axis == 1 || axis == 2 || axis == 4 || axis == 8;
}

// While the pattern registers are on, offsets 8 to 28 fill the staging words: the axis and speed
// writes of a repeated setting go between an off and an on, which is written on every return.
class PatternBracket {
public:
    // The state is fixed here: in a first setting the flag is still 0, so the destructor sends no
    // second on after BeginBP.
    explicit PatternBracket(KestinHandle h) : h_(h), on_(KestinGlobals.GV[GV_BP_ACTIVE] == 1) {}
    // Apart from the constructor so that the caller can see a failed off command.
    bool Open() { return !on_ || Command(h_, kPatternOff); }
    ~PatternBracket() {
        // Runs on the error returns too, even after a failed Open; a destructor has no way to
        // report its own failure.
        if (on_) Command(h_, kPatternOn);
    }
    PatternBracket(const PatternBracket&) = delete;
    PatternBracket& operator=(const PatternBracket&) = delete;

private:
    KestinHandle h_;
    bool on_;
};

} // namespace

bool BeginBP(KestinHandle h) {
    return SetWR5(h, static_cast<std::uint16_t>(REG[REG_WR5] | 0x8000)) && Command(h, kClearStack) &&
           Command(h, kPatternOn);
}

// Undoes BeginBP, then sends the control words again from the REG tables. Only bit 15 of WR5 is
// cleared: 0x8020 becomes 0x0020.
bool EndBP(KestinHandle h) {
    if (!Command(h, kClearStack) || !Command(h, kPatternOff) ||
        !SetWR5(h, static_cast<std::uint16_t>(REG[REG_WR5] & ~0x8000u)) || !SetWR4(h, REG[REG_WR4]))
        return false;
    for (int i = 0; i < 4; ++i) {
        // Axis i is addressed by bit and stored by index: i = 2 pairs axis bit 4 with REG[REG_WR1
        // + 2].
        const auto bit = static_cast<std::uint16_t>(1u << i);
        if (!SetWR1(h, bit, REG[REG_WR1 + i]) || !SetWR2(h, bit, REG[REG_WR2 + i]) ||
            !SetWR3(h, bit, REG[REG_WR3 + i]))
            return false;
    }
    return true;
}

bool PushBPSet2(KestinHandle h) {
    return PushSet(h, 4);
}

bool PushBPSet3(KestinHandle h) {
    return PushSet(h, 6);
}

} // namespace tavro::kestin

using namespace tavro::kestin;

extern "C" {

KestinStatus OrvaneMotBPSetting(uint8_t board, uint8_t axis1, uint8_t axis2, uint8_t axis3, int32_t speed) {
    if (board > 15) return kBadBoard;
    // Checked as the line move checks its axes.
    if (!SingleAxis(axis1) || !SingleAxis(axis2) || axis1 == axis2 ||
        (axis3 != 0 && (!SingleAxis(axis3) || axis3 == axis1 || axis3 == axis2)))
        return kBadAxis;
    const KestinHandle h = h314[board];
    std::uint16_t rr0 = 0;
    if (!GetRR0(h, &rr0)) return kDeviceFailed;
    // Only the chosen axes count: axes 1 and 4 give the mask 5, so a drive on axis 2 does not
    // refuse the setting.
    if (rr0 & (axis1 | axis2 | axis3) & 0x0F) return kBusy;
    if (!ArmEvent(h)) return kArmFailed;
    PatternBracket bracket(h);
    if (!bracket.Open()) return kMoveFailed;
    if (!SetInterpAxes(h, axis1, axis2, axis3)) return kBadAxis;
    // Four axes make six pairs, the combinations 1 to 6; anything else is treated as three axes.
    const bool pair = GetAxisComb() >= 1 && GetAxisComb() <= 6;
    if (!SetVectorSpeed(h, pair ? 2 : 3)) return kMoveFailed;
    pBPD = pair ? 2 : 3;
    const int i = AxisIndex(axis1);
    if (SD.M[i] == 0) return kMultiplierZero;
    const std::int64_t v = DriveSpeedToChip(speed, SD.M[i]);
    if (Above(v, SD.VMAX[i])) return kVHigh;
    // A speed equal to the start speed passes. Both registers then get the same value, so start
    // and drive speed are equal.
    if (v < SD.SV[i]) return kSVLow;
    if (!SetSV(h, axis1, Low16(v))) return kSVFailed;
    if (!SetV(h, axis1, Low16(v))) return kVFailed;
    if (KestinGlobals.GV[GV_BP_ACTIVE] == 0) {
        if (!BeginBP(h)) return kMoveFailed;
        // Set only once BeginBP has succeeded, so a failed first setting is tried in full the next
        // time.
        KestinGlobals.GV[GV_BP_ACTIVE] = 1;
    }
    return kOk;
}

KestinStatus OrvaneMotBPData(uint8_t board, const int32_t* axis1, const int32_t* axis2, const int32_t* axis3,
                             uint16_t count) {
    if (board > 15) return kBadBoard;
    const bool two = pBPD == 2;
    if (!axis1 || !axis2 || (!two && !axis3)) return kBadAxis;
    // Each step is queued axis by axis, both entries together, which is the order PushSet lays out
    // from offset 8. A count of 5 queues steps 0 and 1 and leaves out entry 4; a count of 0 or 1
    // queues nothing and returns kOk.
    const int32_t* arrays[3] = {axis1, axis2, axis3};
    // Only whole steps: both entries of every axis below the count.
    for (int n = 0; 2 * n + 1 < count; ++n)
        for (int k = 0; k < (two ? 2 : 3); ++k)
            for (int e = 0; e < 2; ++e)
                if (!PutBPWord(Low16(arrays[k][2 * n + e]))) return kRingFull;
    return kOk;
}

KestinStatus OrvaneMotBPStart(uint8_t board) {
    if (board > 15) return kBadBoard;
    const KestinHandle h = h314[board];
    const bool pair = GetAxisComb() >= 1 && GetAxisComb() <= 6;
    // Both cases take 12 words before the run command: three sets of 4 or two sets of 6.
    for (int k = 0; k < (pair ? 3 : 2); ++k)
        if (!(pair ? PushBPSet2(h) : PushBPSet3(h))) return kMoveFailed;
    return Command(h, pair ? kRun2 : kRun3) ? kOk : kMoveFailed;
}

KestinStatus OrvaneMotBPConti(uint8_t board) {
    if (board > 15) return kBadBoard;
    if (KestinGlobals.GV[GV_BP_COUNT] == 0) return kNoData;
    const KestinHandle h = h314[board];
    // The next set goes onto the stack before the interrupt is cleared, and each call moves
    // exactly one set.
    if (!(pBPD == 2 ? PushBPSet2(h) : PushBPSet3(h))) return kMoveFailed;
    return Command(h, kClearInterrupt) ? kOk : kMoveFailed;
}

KestinStatus OrvaneMotBPDisable(uint8_t board) {
    if (board > 15) return kBadBoard;
    if (KestinGlobals.GV[GV_BP_ACTIVE] != 1) return kOk;
    if (!EndBP(h314[board])) return kMoveFailed;
    // The flag falls only after EndBP succeeded, so a failed disable can be repeated; a second one
    // after success returns kOk without touching the board.
    KestinGlobals.GV[GV_BP_ACTIVE] = 0;
    return kOk;
}

} // extern "C"
