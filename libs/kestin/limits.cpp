// Software limits, the limit check and the logical position.

#include "registers.h"

using namespace tavro::kestin;

extern "C" {

// Works axis by axis because each axis keeps its own WR2 word and gets its own pair of limits. A
// failure returns at once, so axes handled before it stay enabled with their new limits.
KestinStatus OrvaneMotSoftLmtEnable(uint8_t board, uint8_t axes, int32_t xPlus, int32_t xMinus, int32_t yPlus,
                                    int32_t yMinus, int32_t zPlus, int32_t zMinus, int32_t uPlus,
                                    int32_t uMinus) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    const KestinHandle h = h314[board];
    const int32_t plus[4] = {xPlus, yPlus, zPlus, uPlus};
    const int32_t minus[4] = {xMinus, yMinus, zMinus, uMinus};
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(axes & bit)) continue;
        // Bits 0 and 1 switch on the plus and the minus limit. They are merged into the kept WR2
        // word, so the axis's other mode bits survive: a kept 0x0040 is written as 0x0043.
        if (!SetWR2(h, bit, static_cast<std::uint16_t>(REG[REG_WR2 + i] | 3))) return kWR2Failed;
        if (!SetCompP(h, bit, plus[i]) || !SetCompM(h, bit, minus[i])) return kDeviceFailed;
    }
    return kOk;
}

// Clears the two enable bits and leaves the compare values in the chip and in SD as they are.
KestinStatus OrvaneMotSoftLmtDisable(uint8_t board, uint8_t axes) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if ((axes & bit) && !SetWR2(h314[board], bit, static_cast<std::uint16_t>(REG[REG_WR2 + i] & ~3u)))
            return kWR2Failed;
    }
    return kOk;
}

// All four pointers are required, even for axes outside the mask, because the final loop rewrites
// each word.
KestinStatus OrvaneMotCheckLmt(uint8_t board, uint8_t axes, uint16_t* x, uint16_t* y, uint16_t* z,
                               uint16_t* u) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes) || !x || !y || !z || !u) return kBadAxis;
    uint16_t* const out[4] = {x, y, z, u};
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        // A failed read returns before the shift below, so words read until then still hold the
        // raw RR1 value. After the shift, 0x2000 becomes 2 and 0x1000 becomes 1.
        if ((axes & bit) && !GetRR1(h314[board], bit, out[i])) return kMoveFailed;
    }
    // Every word, also of an axis outside the mask, becomes its bits 12 and 13.
    for (uint16_t* word : out)
        *word = static_cast<uint16_t>((*word >> 12) & 3);
    return kOk;
}

// Sets the logical position to 0 through SetLP, which also zeroes PST_LP, the base for absolute
// moves. The encoder position is not touched.
KestinStatus OrvaneMotHomeClear(uint8_t board, uint8_t axes) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if ((axes & bit) && !SetLP(h314[board], bit, 0)) return kMoveFailed;
    }
    return kOk;
}

KestinStatus OrvaneMotGetLogicPosition(uint8_t board, uint8_t axes, int32_t* x, int32_t* y, int32_t* z,
                                       int32_t* u) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes) || !x || !y || !z || !u) return kBadAxis;
    int32_t* const out[4] = {x, y, z, u};
    int32_t read[4] = {};
    // All positions are read before any output is written, so a failed read leaves them all.
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        // GetLP refreshes PST_LP as it reads, so axes read before a failure have a new kept
        // position although no output was written.
        if ((axes & bit) && !GetLP(h314[board], bit, &read[i])) return kDeviceFailed;
    }
    for (int i = 0; i < 4; ++i)
        if (axes & (1u << i)) *out[i] = read[i];
    return kOk;
}

} // extern "C"
