// Speed profiles: the unit conversions and the exports that set, restore and change them.

#include "registers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavro::kestin {

// Integer division truncates toward zero and keeps the sign: 2999 at M 500 gives 5, and -600 gives
// -1, which the callers refuse through Above.
std::int64_t SpeedToChip(std::int32_t speed, std::uint16_t m) {
    return speed / static_cast<std::int64_t>(m);
}

// A nonzero speed smaller than M, such as 300 at M 500, is lifted to 1 and leaves 166 in
// GV[GV_ERROR]. A speed of 0 stays 0, so the callers can still refuse it.
std::int64_t DriveSpeedToChip(std::int32_t speed, std::uint16_t m) {
    const std::int64_t q = SpeedToChip(speed, m);
    if (speed != 0 && q == 0) {
        SetERROR(166);
        return 1;
    }
    return q;
}

// Both divisions truncate: 10000 at M 1 gives 80, while 62000 at M 500 gives 124 and then 0, which
// the callers refuse as too low.
std::int64_t AccelerationToChip(std::int32_t value, std::uint16_t m) {
    return value / static_cast<std::int64_t>(m) / 125;
}

// K is inverse to the jerk: 1000000 at M 1 gives 62.5, cut to 62. A jerk of 0 is divided as 1, so
// it ends in a K far above 65535, and a negative jerk ends below 1.
std::int64_t JerkToK(std::int32_t jerk, std::uint16_t m) {
    const double k = static_cast<double>(m) * 62500000.0 / (jerk == 0 ? 1.0 : jerk);
    // Saturated: a huge quotient is refused as too large, never converted out of range.
    constexpr double top = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(std::trunc(k), -top, top));
}

namespace {

// WR6 must hold the value before the command that takes it goes out. If either write fails, the LD
// word keeps its old value.
bool WriteLine(KestinHandle h, std::uint8_t axis, std::uint8_t code, std::uint16_t value, int word) {
    if (!(outpw(h, kWR6, value) && SetCMD(h, axis, code))) return false;
    LD[word] = value;
    return true;
}

// One axis of OrvaneMotAxisParaSet, in the order of the board's programming.
KestinStatus AxisProfile(KestinHandle h, int i, bool sCurve, std::int32_t sv, std::int32_t dv,
                         std::int32_t mdv, std::int32_t ac, std::int32_t dc, std::int32_t jerk,
                         std::uint16_t m) {
    const auto bit = static_cast<std::uint8_t>(1u << i);
    if (m == 0) return kMultiplierZero;
    if (m > 500) return kMultiplierHigh;
    // The range goes first because SetR also sets SD.M[i] (range 16000 gives 500), and the
    // conversions below divide by SD.M[i], not by m.
    if (!SetR(h, bit, 8000000 / m)) return kRFailed;
    // Changes just bit 2 of the WR3 shadow and keeps the axis's other bits; the board gets the
    // word at SetWR3 below.
    if (sCurve)
        REG[REG_WR3 + i] |= 0x0004;
    else
        REG[REG_WR3 + i] &= static_cast<std::uint16_t>(~0x0004);
    const std::int64_t k = JerkToK(jerk, SD.M[i]);
    // A large K means a small jerk, hence the crossed names: at M 1 a jerk of 900 gives K 69444
    // and is refused as too low.
    if (k > 65535) return kJerkLow;
    if (k < 1) return kJerkHigh;
    if (!SetK(h, bit, Low16(k))) return kKFailed;
    if (!SetWR3(h, bit, REG[REG_WR3 + i])) return kWR3Failed;
    const std::int64_t chipSV = SpeedToChip(sv, SD.M[i]);
    if (Above(chipSV, 8000)) return kSVHigh;
    if (chipSV == 0) return kSVLow;
    if (!SetSV(h, bit, Low16(chipSV))) return kSVFailed;
    const std::int64_t a = AccelerationToChip(ac, SD.M[i]);
    // At M 1 an acceleration of 1000000 gives 8000, the last value accepted; 1000125 gives 8001
    // and is refused instead of being clamped by SetA.
    if (Above(a, 8000)) return kAHigh;
    if (a == 0) return kALow;
    if (!SetA(h, bit, Low16(a))) return kAFailed;
    const std::int64_t d = AccelerationToChip(dc, SD.M[i]);
    if (Above(d, 8000)) return kDHigh;
    if (d == 0) return kDLow;
    if (!SetD(h, bit, Low16(d))) return kDFailed;
    const std::int64_t v = DriveSpeedToChip(dv, SD.M[i]);
    const std::int64_t vmax = DriveSpeedToChip(mdv, SD.M[i]);
    if (Above(v, 8000)) return kVHigh;
    // The comparison is in chip units, so speeds that differ by less than M can pass: at M 500,
    // 1400 against a maximum of 1100 is 2 against 2.
    if (v > vmax) return kVAboveMax;
    if (v == 0) return kVLow;
    if (!SetV(h, bit, Low16(v))) return kVFailed;
    // Kept once V is on the board; OrvaneMotChgDV and OrvaneMotChgLineArcDV take it as their upper
    // limit.
    SD.VMAX[i] = Low16(vmax);
    return kOk;
}

} // namespace

bool SetLineK(KestinHandle h, std::uint8_t axis, std::uint16_t value) {
    return WriteLine(h, axis, kCmdK, value, 8);
}
// The clamp to 8000 changes nothing for OrvaneMotLineParaSet, which refuses larger values before
// calling.
bool SetLineA(KestinHandle h, std::uint8_t axis, std::uint16_t value) {
    return WriteLine(h, axis, kCmdA, std::min<std::uint16_t>(value, 8000), 7);
}
bool SetLineSV(KestinHandle h, std::uint8_t axis, std::uint16_t value) {
    return WriteLine(h, axis, kCmdSV, value, 5);
}
bool SetLineV(KestinHandle h, std::uint8_t axis, std::uint16_t value) {
    return WriteLine(h, axis, kCmdV, std::min<std::uint16_t>(value, 8000), 6);
}

} // namespace tavro::kestin

using namespace tavro::kestin;

extern "C" {

uint16_t GetM(uint16_t axis) {
    // A value above 0xFF becomes 0 first, because the cast alone would turn 0x101 into the valid
    // axis bit 1. An invalid axis yields 1, while an axis not set up yet yields its stored 0.
    const int i = AxisIndex(axis > 0xFF ? 0 : static_cast<std::uint8_t>(axis));
    return i < 0 ? 1 : SD.M[i];
}

// Keeps the low 16 bits without a range check: 70000 at M 1 returns 4464. An axis with multiplier
// 0 returns 0 instead of dividing by it.
uint16_t InitSpeed2SV(uint16_t axis, int32_t speed) {
    const uint16_t m = GetM(axis);
    return m == 0 ? 0 : static_cast<uint16_t>(static_cast<std::uint64_t>(SpeedToChip(speed, m)) & 0xFFFF);
}

int32_t SetERROR(int32_t code) {
    KestinGlobals.GV[GV_ERROR] = code;
    return code;
}

// Programs the named axes X first with the same values. The first refusal or failure ends the
// call, and axes done before it keep their new profile.
KestinStatus OrvaneMotAxisParaSet(uint8_t board, uint8_t axes, uint8_t sCurveAxes, int32_t startSpeed,
                                  int32_t driveSpeed, int32_t maximumSpeed, int32_t acceleration,
                                  int32_t deceleration, int32_t jerk, uint16_t multiplier) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    for (int i = 0; i < 4; ++i) {
        if (!(axes & (1u << i))) continue;
        const KestinStatus status = AxisProfile(h314[board], i, (sCurveAxes >> i) & 1, startSpeed, driveSpeed,
                                                maximumSpeed, acceleration, deceleration, jerk, multiplier);
        if (status != kOk) return status;
    }
    return kOk;
}

KestinStatus OrvaneMotLineParaSet(uint8_t board, uint8_t axis, int32_t startSpeed, int32_t driveSpeed,
                                  int32_t acceleration, int32_t jerk, uint16_t multiplier) {
    if (board > 15) return kBadBoard;
    const int i = AxisIndex(axis);
    if (i < 0) return kBadAxis;
    if (multiplier == 0) return kMultiplierZero;
    if (multiplier > 500) return kMultiplierHigh;
    // Both words come from the multiplier passed in (500 gives range 16000) and stay stored even
    // if a later check refuses the call.
    LD[10] = 8000000 / multiplier;
    LD[11] = multiplier;
    // The speeds convert with the main axis's own multiplier, which is 0 until it is set up.
    const std::uint16_t m = SD.M[i];
    if (m == 0) return kMultiplierZero;
    const KestinHandle h = h314[board];
    const std::int64_t k = JerkToK(jerk, m);
    if (k > 65535) return kJerkLow;
    if (k < 1) return kJerkHigh;
    // Each parameter is checked just before its own write, so a refusal further down leaves the
    // earlier ones on the board.
    if (!SetLineK(h, axis, Low16(k))) return kKFailed;
    const std::int64_t a = AccelerationToChip(acceleration, m);
    if (Above(a, 8000)) return kAHigh;
    if (a == 0) return kALow;
    if (!SetLineA(h, axis, Low16(a))) return kAFailed;
    const std::int64_t sv = SpeedToChip(startSpeed, m);
    if (Above(sv, 8000)) return kSVHigh;
    if (sv == 0) return kSVLow;
    if (!SetLineSV(h, axis, Low16(sv))) return kSVFailed;
    const std::int64_t v = DriveSpeedToChip(driveSpeed, m);
    if (Above(v, 8000)) return kVHigh;
    if (v == 0) return kVLow;
    if (!SetLineV(h, axis, Low16(v))) return kVFailed;
    return kOk;
}

// Sends the values kept in SD again. The SetLine writers use the same command codes on the main
// axis but record in LD, so SD still holds the axis's own profile after an interpolation setup.
KestinStatus OrvaneMotShiftPara(uint8_t board, uint8_t axes) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    const KestinHandle h = h314[board];
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(axes & bit)) continue;
        if (!SetSV(h, bit, SD.SV[i])) return kSVFailed;
        if (!SetV(h, bit, SD.V[i])) return kVFailed;
        if (!SetK(h, bit, SD.K[i])) return kKFailed;
        if (!SetA(h, bit, SD.A[i])) return kAFailed;
        if (!SetD(h, bit, SD.D[i])) return kDFailed;
        if (!SetR(h, bit, SD.R[i])) return kRFailed;
    }
    return kOk;
}

KestinStatus OrvaneMotChgDV(uint8_t board, uint8_t axes, uint32_t speedX, uint32_t speedY, uint32_t speedZ,
                            uint32_t speedU) {
    if (board > 15) return kBadBoard;
    // Unlike the exports above, a mask of 0 is accepted here and changes nothing.
    if (axes > 15) return kBadAxis;
    const uint32_t speeds[4] = {speedX, speedY, speedZ, speedU};
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(axes & bit)) continue;
        if (SD.M[i] == 0) return kMultiplierZero;
        const uint32_t v = speeds[i] / SD.M[i];
        // With M 1, SV 1000 and VMAX 4000, a speed of 2000 passes, 500 is too low and 5000 too
        // high. Axes handled before a refusal keep their new speed.
        if (v < SD.SV[i]) return kChgVLow;
        if (v > SD.VMAX[i]) return kChgVHigh;
        if (!SetV(h314[board], bit, static_cast<std::uint16_t>(v))) return kVFailed;
    }
    return kOk;
}

KestinStatus OrvaneMotChgLineArcDV(uint8_t board, int32_t speed) {
    if (board > 15) return kBadBoard;
    // The low two bits of the WR5 shadow pick the axis whose speed changes: 2 means Z.
    const int i = REG[REG_WR5] & 3;
    if (SD.M[i] == 0) return kMultiplierZero;
    const std::int64_t v = SpeedToChip(speed, SD.M[i]);
    // Negative quotients skip this test so that Above reports them as kVAboveMax.
    if (v >= 0 && v < SD.SV[i]) return kSVLow;
    if (Above(v, SD.VMAX[i])) return kVAboveMax;
    if (!SetV(h314[board], static_cast<std::uint8_t>(1u << i), Low16(v))) return kVFailed;
    return kOk;
}

} // extern "C"
