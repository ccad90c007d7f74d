// Linear and circular interpolation.

#include "registers.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace tavro::kestin {

namespace {

constexpr std::uint8_t kLine2 = 0x30, kLine3 = 0x31, kArcCW = 0x32, kArcCCW = 0x33, kDecelOn = 0x3B,
                       kDecelOff = 0x3C;
// 268435455 pulses; the tests use a strict comparison, so this distance itself is still accepted.
constexpr std::int64_t kLongest = 0x0FFFFFFF;
constexpr std::int64_t kCentreReach = 0x800000;

bool SingleAxis(unsigned axis) {
    return axis == 1 || axis == 2 || axis == 4 || axis == 8;
}

// Two different single axes, and a third that is 0 or a single axis different from both; checked
// before anything is written.
bool ValidAxes(unsigned a1, unsigned a2, unsigned a3) {
    if (!SingleAxis(a1) || !SingleAxis(a2) || a1 == a2) return false;
    return a3 == 0 || (SingleAxis(a3) && a3 != a1 && a3 != a2);
}

KestinStatus Command(KestinHandle h, std::uint8_t code) {
    return SetCMD(h, 0, code) ? kOk : kMoveFailed;
}

// A coordinate of an arc: the value written (relative to the start) and its absolute position,
// on which the software limits are tested.
struct Coordinate {
    std::int64_t value;
    std::int64_t position;
};

// With PST_LP at 1000, an absolute argument of 1500 gives value 500 and position 1500, while a
// relative 1500 gives value 1500 and position 2500. The 64-bit arithmetic keeps sums of 32-bit
// inputs from overflowing.
Coordinate Of(int axis, std::int64_t argument, bool absolute) {
    const std::int64_t kept = PST_LP[axis];
    return absolute ? Coordinate{argument - kept, argument} : Coordinate{argument, argument + kept};
}

// Bits 0 and 1 of the axis's WR2 shadow switch the plus and minus tests on separately. A position
// exactly on a limit passes.
KestinStatus LimitTest(int axis, std::int64_t position) {
    if ((REG[REG_WR2 + axis] & 1) && position > SD.COMPP[axis]) return kAboveCompP;
    if ((REG[REG_WR2 + axis] & 2) && position < SD.COMPM[axis]) return kBelowCompM;
    return kOk;
}

// The circle checks and writes, in order, for the pair's lower axis A and higher axis B.
KestinStatus CircleWrites(KestinHandle h, int a, int b, Coordinate centreA, Coordinate centreB,
                          Coordinate endA, Coordinate endB) {
    // Both end distances are tested before the first write. The remaining tests alternate with the
    // writes, so a refusal at axis B comes after A's centre has been sent.
    if (std::llabs(endA.value) > kLongest || std::llabs(endB.value) > kLongest) return kTooFar;
    for (const auto& [axis, centre] : {std::pair{a, centreA}, {b, centreB}}) {
        if (centre.value > kCentreReach) return kCentreAbove;
        if (centre.value < -kCentreReach) return kCentreBelow;
        if (const KestinStatus s = LimitTest(axis, centre.position)) return s;
        if (!SetC(h, static_cast<std::uint16_t>(1u << axis), static_cast<std::int32_t>(centre.value)))
            return kCFailed;
    }
    for (const auto& [axis, end] : {std::pair{a, endA}, {b, endB}}) {
        if (const KestinStatus s = LimitTest(axis, end.position)) return s;
        if (!SetP(h, static_cast<std::uint8_t>(1u << axis), static_cast<std::int32_t>(end.value)))
            return kPFailed;
    }
    return kOk;
}

// The pair of the combination code 1 to 6: lower axis A, higher axis B (indices).
bool Pair(int code, int* a, int* b) {
    static constexpr int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    // The codes 11 to 14 stand for sets of three axes and are refused here, leaving both outputs
    // untouched.
    if (code < 1 || code > 6) return false;
    *a = pairs[code - 1][0];
    *b = pairs[code - 1][1];
    return true;
}

// The common start of both arcs: assignment and automatic deceleration off.
KestinStatus PrepareArc(KestinHandle h, std::uint8_t axis1, std::uint8_t axis2) {
    // This also stores the combination code that GetAxisComb() and SetVectorSpeed() read later, so
    // it has to come before them.
    if (!SetInterpAxes(h, axis1, axis2, 0)) return kBadAxis;
    return Command(h, kDecelOff);
}

} // namespace

} // namespace tavro::kestin

using namespace tavro::kestin;

extern "C" {

KestinStatus OrvaneMotLine(uint8_t board, uint8_t axis1, uint8_t axis2, uint8_t axis3, uint8_t absoluteAxes,
                           int32_t end1, int32_t end2, int32_t end3) {
    if (board > 15) return kBadBoard;
    if (!ValidAxes(axis1, axis2, axis3)) return kBadAxis;
    const KestinHandle h = h314[board];
    std::uint16_t rr0 = 0;
    if (!GetRR0(h, &rr0)) return kDeviceFailed;
    // The axis mask is matched against the low four bits of RR0: axes 1 and 4 give mask 5, and
    // either bit being set refuses the move.
    if (rr0 & (axis1 | axis2 | axis3) & 0x0F) return kBusy;
    if (!SetInterpAxes(h, axis1, axis2, axis3)) return kBadAxis;
    const std::uint8_t axes[3] = {axis1, axis2, axis3};
    const int32_t ends[3] = {end1, end2, end3};
    const int count = axis3 ? 3 : 2;
    std::int64_t distances[3] = {};
    for (int k = 0; k < count; ++k) {
        const int i = AxisIndex(axes[k]);
        // Each axis has its own bit in absoluteAxes, so absolute and relative ends can be mixed.
        // Widening comes before the subtraction: an end of 2000000000 with PST_LP at -1000000000
        // gives 3000000000, which would not fit in 32 bits but is refused properly below.
        distances[k] = (absoluteAxes & axes[k]) ? std::int64_t(ends[k]) - PST_LP[i] : ends[k];
        if (std::llabs(distances[k]) > kLongest) return kTooFar;
    }
    // Kept apart from the loop above so that no end point is written until every distance has
    // passed.
    for (int k = 0; k < count; ++k)
        if (!SetP(h, axes[k], static_cast<std::int32_t>(distances[k]))) return kPFailed;
    if (const KestinStatus s = Command(h, kDecelOn)) return s;
    return Command(h, count == 3 ? kLine3 : kLine2);
}

KestinStatus OrvaneMotArc(uint8_t board, uint8_t axis1, uint8_t axis2, uint8_t absolute, uint8_t direction,
                          int32_t centre1, int32_t centre2, int32_t end1, int32_t end2) {
    if (board > 15) return kBadBoard;
    if (!ValidAxes(axis1, axis2, 0)) return kBadAxis;
    const KestinHandle h = h314[board];
    std::uint16_t rr0 = 0;
    if (!GetRR0(h, &rr0)) return kStatusReadFailed;
    if (rr0 & (axis1 | axis2) & 0x0F) return kBusy;
    if (const KestinStatus s = PrepareArc(h, axis1, axis2)) return s;
    int a = 0, b = 0;
    // The pair code ignores the order in which the axes were given, so centre1 and end1 belong to
    // the lower axis. With axis1 = 4 and axis2 = 1 the code is 2, a is 0 and b is 2, and centre1
    // goes to X.
    if (Pair(GetAxisComb(), &a, &b)) {
        // Besides the WR5 bits this rescales the ranges of both axes, and it fails while the lower
        // axis still has a multiplier of 0.
        if (!SetVectorSpeed(h, 2)) return kMoveFailed;
        const bool abs = absolute != 0;
        if (const KestinStatus s = CircleWrites(h, a, b, Of(a, centre1, abs), Of(b, centre2, abs),
                                                Of(a, end1, abs), Of(b, end2, abs)))
            return s;
    }
    return Command(h, direction ? kArcCCW : kArcCW);
}

KestinStatus OrvaneMotArcTheta(uint8_t board, uint8_t axis1, uint8_t axis2, uint8_t absolute,
                               uint8_t direction, int32_t centre1, int32_t centre2, double angle) {
    if (board > 15) return kBadBoard;
    if (!ValidAxes(axis1, axis2, 0)) return kBadAxis;
    // An angle that has no whole number of degrees in 32 bits is refused, not converted.
    if (!std::isfinite(angle) || std::fabs(angle) >= 2147483648.0) return kBadAxis;
    const KestinHandle h = h314[board];
    if (const KestinStatus s = PrepareArc(h, axis1, axis2)) return s;
    int a = 0, b = 0;
    if (Pair(GetAxisComb(), &a, &b)) {
        const bool abs = absolute != 0;
        const Coordinate centreA = Of(a, centre1, abs), centreB = Of(b, centre2, abs);
        const double cA = static_cast<double>(centreA.value), cB = static_cast<double>(centreB.value);
        // The fraction of a degree is dropped, so 90.9 turns by 90 and anything below one degree
        // gives a zero move. The sign is taken from the angle itself further down.
        const auto degrees = static_cast<std::int64_t>(std::fabs(angle));
        // With the start as origin, the end is the centre minus the centre vector rotated by the
        // angle; half-angle identities turn that into a factor 2 sin(half). For a centre of (1000,
        // 0) and 90 degrees, k is about 1.4142 and the end comes out at (1000, -1000).
        const double half = static_cast<double>(degrees) * 3.1415926 * (1.0 / 180.0) * 0.5;
        const double s = std::sin(half), c = std::cos(half), k = 2 * s;
        // The start point turned about the centre: counter-clockwise for a positive angle.
        const double dA = angle > 0 ? k * (cA * s + cB * c) : k * (cA * s - cB * c);
        const double dB = angle > 0 ? k * (cB * s - cA * c) : k * (cA * c + cB * s);
        // Rounded to nearest, since a result such as 999.99997 would lose a whole pulse if it were
        // truncated.
        const auto moveA = static_cast<std::int64_t>(std::round(dA));
        const auto moveB = static_cast<std::int64_t>(std::round(dB));
        if (!SetVectorSpeed(h, 2)) return kMoveFailed;
        // The moves are already relative to the start, so Of() is not used for the ends; PST_LP is
        // added just to get the positions for the limit test.
        if (const KestinStatus st = CircleWrites(h, a, b, centreA, centreB, {moveA, PST_LP[a] + moveA},
                                                 {moveB, PST_LP[b] + moveB}))
            return st;
    }
    // The sign of the angle has no say here: it shaped the end point alone, and the caller chooses
    // the sense of travel through direction.
    return Command(h, direction == 1 ? kArcCCW : kArcCW);
}

} // extern "C"
