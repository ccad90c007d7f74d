// Point-to-point and continuous moves, stops and the busy state.

#include "registers.h"

#include <cstdlib>

namespace tavro::kestin {

namespace {

constexpr std::uint8_t kHold = 0x24, kRelease = 0x25, kDecelerate = 0x26, kSudden = 0x27;
constexpr std::int64_t kLongest = 0x0FFFFFFF;

// A drive that could not be commanded whole: stop the axes at once and release the hold, so no
// drive stays held to start unannounced at a later release.
KestinStatus Abandon(KestinHandle h, std::uint8_t axes) {
    SetCMD(h, axes, kSudden);
    SetCMD(h, axes, kRelease);
    return kDeviceFailed;
}

// Commands each axis's drive under one hold, so they start together at the release.
template <class F> KestinStatus StartTogether(KestinHandle h, std::uint8_t axes, F command) {
    if (!SetCMD(h, axes, kHold)) return kDeviceFailed;
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if ((axes & bit) && !command(i, bit)) return Abandon(h, axes);
    }
    if (!SetCMD(h, axes, kRelease)) return Abandon(h, axes);
    return kOk;
}

} // namespace

} // namespace tavro::kestin

using namespace tavro::kestin;

extern "C" {

KestinStatus OrvaneMotPtP(uint8_t board, uint8_t axes, uint8_t absoluteAxes, int32_t targetX, int32_t targetY,
                          int32_t targetZ, int32_t targetU) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    const int32_t targets[4] = {targetX, targetY, targetZ, targetU};
    // Every distance is tested, in 64 bits, before anything is written.
    std::int64_t distances[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!(axes & (1u << i))) continue;
        distances[i] = (absoluteAxes & (1u << i)) ? std::int64_t(targets[i]) - PST_LP[i] : targets[i];
        if (std::llabs(distances[i]) > kLongest) return kTooFar;
    }
    const KestinHandle h = h314[board];
    return StartTogether(h, axes, [&](int i, std::uint8_t bit) {
        // An absolute target equal to the kept position is a minus drive of 0 pulses.
        const bool plus = (absoluteAxes & bit) ? distances[i] > 0 : distances[i] >= 0;
        return SetP(h, bit, static_cast<std::int32_t>(std::llabs(distances[i]))) &&
               SetCMD(h, bit, plus ? 0x20 : 0x21);
    });
}

KestinStatus OrvaneMotCMove(uint8_t board, uint8_t axes, uint8_t minusAxes) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    const KestinHandle h = h314[board];
    std::uint16_t rr0 = 0;
    if (!GetRR0(h, &rr0)) return kDeviceFailed;
    if (rr0 & axes & 0x0F) return kBusy;
    return StartTogether(
        h, axes, [&](int, std::uint8_t bit) { return SetCMD(h, bit, (minusAxes & bit) ? 0x23 : 0x22); });
}

KestinStatus OrvaneMotStop(uint8_t board, uint8_t axes, uint8_t suddenAxes) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    const KestinHandle h = h314[board];
    const auto sudden = static_cast<std::uint8_t>(axes & suddenAxes);
    const auto decelerating = static_cast<std::uint8_t>(axes & ~suddenAxes);
    bool ok = true;
    if (sudden) ok = SetCMD(h, sudden, kSudden) && ok;
    if (decelerating) ok = SetCMD(h, decelerating, kDecelerate) && ok;
    return ok ? kOk : kDeviceFailed;
}

KestinStatus OrvaneMotBusy(uint8_t board, uint8_t axes, uint8_t* busy) {
    if (board > 15) return kBadBoard;
    if (!busy || !ValidMask(axes)) return kBadAxis;
    std::uint16_t rr0 = 0;
    if (!GetRR0(h314[board], &rr0)) return kStatusReadFailed;
    *busy = static_cast<uint8_t>(rr0 & axes & 0x0F);
    return kOk;
}

KestinStatus OrvaneMotStepServo(uint8_t board, uint8_t axes, uint8_t pulseDirectionAxes) {
    if (board > 15) return kBadBoard;
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(axes & bit)) continue;
        const auto value = static_cast<std::uint16_t>((pulseDirectionAxes & bit) ? REG[REG_WR2 + i] | 0x40
                                                                                 : REG[REG_WR2 + i] & ~0x40u);
        if (!SetWR2(h314[board], bit, value)) return kWR2Failed;
    }
    return kOk;
}

} // extern "C"
