// Inputs, general outputs and the laser head wired to them, external drive modes and the
// interrupt enables.

#include "registers.h"

#include <chrono>
#include <utility>

namespace tavro::kestin {

namespace {

// How long a laser strobe line stays set: a measured time, not a loop count an optimiser removes.
constexpr std::chrono::microseconds kStrobeTime{50};

// Busy-waits on the steady clock, so a change of the system time cannot stretch or cut the hold.
// The thread does not sleep.
void SpinFor(std::chrono::microseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
    }
}

// The one hold function shared by all strobes, set to SpinFor on first use.
StrobeHold& Hold() {
    static StrobeHold hold = SpinFor;
    return hold;
}

void HoldFor(std::chrono::microseconds time) {
    Hold()(time);
}

// Mask 4 is Z, hence the shadow at REG_WR3 + 2. The second hold keeps the line cleared for the
// same time, so that a strobe following at once is separated from this one.
KestinStatus Strobe(KestinHandle h, std::uint16_t bit) {
    if (!SetWR3(h, 4, static_cast<std::uint16_t>(REG[REG_WR3 + 2] | bit))) return kWR3Failed;
    HoldFor(kStrobeTime);
    if (!SetWR3(h, 4, static_cast<std::uint16_t>(REG[REG_WR3 + 2] & ~bit))) return kWR3Failed;
    HoldFor(kStrobeTime);
    return kOk;
}

} // namespace

std::chrono::microseconds StrobeTime() {
    return kStrobeTime;
}

// Returns the hold that was in force, so a test can hand it back afterwards; null reinstates
// SpinFor.
StrobeHold SetStrobeHoldForTests(StrobeHold hold) {
    if (!hold) hold = SpinFor;
    std::swap(Hold(), hold);
    return hold;
}

} // namespace tavro::kestin

using namespace tavro::kestin;

extern "C" {

KestinStatus OrvaneMotDI(uint8_t board, uint8_t group, uint8_t* value) {
    if (board > 15) return kBadBoard;
    if (!value || AxisIndex(group) < 0) return kBadAxis;
    std::uint16_t word = 0;
    // Groups 1 and 2 are the low and high byte of RR4, groups 4 and 8 those of RR5.
    if (!(group <= 2 ? GetRR4(h314[board], &word) : GetRR5(h314[board], &word))) return kDeviceFailed;
    *value = static_cast<uint8_t>(group == 1 || group == 4 ? word & 0xFF : word >> 8);
    return kOk;
}

// The same four-bit value goes to every selected axis, in bits 8 to 11 of its WR3: value 5 is
// stored as 0x0A00. Axes are handled in turn, so an error leaves the earlier ones already changed.
KestinStatus OrvaneMotDO(uint8_t board, uint8_t axes, uint8_t value) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(axes & bit)) continue;
        if (REG[REG_WR3 + i] & 0x80) return kOutputsTaken;
        // The outputs are written inverted; the shadow takes them before the write.
        REG[REG_WR3 + i] =
            static_cast<std::uint16_t>((REG[REG_WR3 + i] & ~0x0F00u) | ((~value & 0x0Fu) << 8));
        if (!SetWR3(h314[board], bit, REG[REG_WR3 + i])) return kWR3Failed;
    }
    return kOk;
}

KestinStatus OrvaneMotLaserEnable(uint8_t board, uint8_t value) {
    return OrvaneMotDO(board, 4, value & 3);
}

// The intensity is split over two axes and set up before any strobe: 0xA7 puts 10 on the Y outputs
// and 7 on the X outputs.
KestinStatus OrvaneMotLaserInt(uint8_t board, uint8_t strobes, uint8_t intensity) {
    if (board > 15) return kBadBoard;
    if (const KestinStatus s = OrvaneMotDO(board, 2, intensity >> 4)) return s;
    if (const KestinStatus s = OrvaneMotDO(board, 1, intensity & 0x0F)) return s;
    if (strobes & 1)
        if (const KestinStatus s = Strobe(h314[board], 0x0400)) return s;
    if (strobes & 2)
        if (const KestinStatus s = Strobe(h314[board], 0x0800)) return s;
    return kOk;
}

KestinStatus OrvaneMotExtMode(uint8_t board, uint8_t axes, uint8_t mode, int32_t pulses) {
    if (board > 15) return kBadBoard;
    // A mode above 15 would spill into the next axis's field.
    if (!ValidMask(axes) || mode > 15) return kBadAxis;
    const KestinHandle h = h314[board];
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(axes & bit)) continue;
        // Read again for each axis, because the register holds the fields of all four and the
        // previous pass has just changed it.
        std::uint16_t ext = 0;
        if (!GetEXT(h, &ext)) return kEXTReadFailed;
        // Both select bits are cleared first, so exactly one is set afterwards: bit 3 for modes 9
        // to 15, bit 4 for 0 to 8.
        const std::uint16_t select = mode >= 9 ? 0x0008 : 0x0010;
        REG[REG_WR3 + i] = static_cast<std::uint16_t>((REG[REG_WR3 + i] & ~0x0018u) | select);
        if (!SetWR3(h, bit, REG[REG_WR3 + i])) return kWR3Failed;
        // Four bits per axis: mode 9 on Z clears 0x0F00 and puts 0x0900 there, keeping the other
        // axes' modes.
        ext = static_cast<std::uint16_t>((ext & ~(0xFu << (4 * i))) | (unsigned(mode) << (4 * i)));
        if (!SetEXT(h, ext)) return kEXTWriteFailed;
    }
    return SetP(h, axes, pulses) ? kOk : kPFailed;
}

KestinStatus OrvaneMotEnableEvent(uint8_t board, uint8_t axes, uint8_t maskX, uint8_t maskY, uint8_t maskZ,
                                  uint8_t maskU) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    const KestinHandle h = h314[board];
    if (!ArmEvent(h)) return kArmFailed;
    const uint8_t masks[4] = {maskX, maskY, maskZ, maskU};
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(axes & bit)) continue;
        // The mask fills the high byte without its bit 0, so 0xFF becomes 0xFE00, and the low byte
        // is kept from the shadow. A selected axis with mask 0 gets all these enables cleared.
        const auto wr1 = static_cast<std::uint16_t>(((masks[i] & 0xFEu) << 8) | (REG[REG_WR1 + i] & 0xFFu));
        if (!SetWR1(h, bit, wr1)) return kWR1Failed;
    }
    return kOk;
}

} // extern "C"
