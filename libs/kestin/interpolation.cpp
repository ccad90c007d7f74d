// Interpolation axes: their roles in WR5, the combination code of the set in use, and the constant
// vector speed.

#include "registers.h"

#include <algorithm>
#include <array>

namespace tavro::kestin {

namespace {

constexpr int kX = 1, kY = 2, kZ = 4, kU = 8;

// The code of a pair of different single axes, 0 when it is none.
int PairCode(unsigned a, unsigned b) {
    if (AxisIndex(static_cast<std::uint8_t>(a)) < 0 || AxisIndex(static_cast<std::uint8_t>(b)) < 0 || a == b)
        return 0;
    switch (a | b) {
    case kX | kY:
        return 1;
    case kX | kZ:
        return 2;
    case kX | kU:
        return 3;
    case kY | kZ:
        return 4;
    case kY | kU:
        return 5;
    default:
        return 6; // Z, U
    }
}

struct TripleRule {
    int first, second, tested, equal, otherwise;
};
// With a third axis the first two decide between the two sets holding both, by testing the third
// against one of the two remaining axes.
constexpr std::array<TripleRule, 12> kTriples{{
    {kX, kY, kZ, 11, 12},
    {kX, kZ, kY, 11, 13},
    {kX, kU, kZ, 13, 12},
    {kY, kX, kZ, 11, 12},
    {kY, kZ, kX, 11, 14},
    {kY, kU, kZ, 14, 12},
    {kZ, kX, kY, 11, 13},
    {kZ, kY, kX, 11, 14},
    {kZ, kU, kX, 13, 14},
    {kU, kX, kY, 12, 13},
    {kU, kY, kX, 12, 14},
    {kU, kZ, kY, 14, 13},
}};

bool PlaceAxis(KestinHandle h, unsigned axis, int shift) {
    const int code = AxisIndex(axis > 0xFF ? 0 : static_cast<std::uint8_t>(axis));
    if (code < 0) return true; // not a single axis: the field stays
    const auto value =
        static_cast<std::uint16_t>((REG[REG_WR5] & ~(3u << shift)) | (unsigned(code) << shift));
    return SetWR5(h, value) != 0;
}

// The range of a role: base R(base), the second times 1.4142135, the third times 1.732051, each
// product truncated; SetR clamps it.
bool SetRanges(KestinHandle h, const std::array<int, 3>& axes, int count) {
    const int base = AxisIndex(static_cast<std::uint8_t>(axes[0]));
    if (SD.M[base] == 0) return false; // no multiplier yet: no range to scale
    const std::int32_t range = 8000000 / SD.M[base];
    const double factors[3] = {1.0, 1.4142135, 1.732051};
    for (int k = 0; k < count; ++k) {
        const double scaled = range * factors[k];
        if (!SetR(h, static_cast<std::uint8_t>(axes[k]), static_cast<std::int32_t>(std::min(scaled, 2.0e9))))
            return false;
    }
    return true;
}

} // namespace

void UpdateAxisComb(std::uint16_t first, std::uint16_t second, std::uint16_t third) {
    const int pair = PairCode(first, second);
    if (pair == 0) return;
    if (third == 0) {
        KestinGlobals.GV[GV_COMBINATION] = pair;
        return;
    }
    for (const TripleRule& rule : kTriples)
        if (rule.first == first && rule.second == second) {
            KestinGlobals.GV[GV_COMBINATION] = third == rule.tested ? rule.equal : rule.otherwise;
            return;
        }
}

std::int32_t GetAxisComb() {
    return KestinGlobals.GV[GV_COMBINATION];
}

bool SetInterpAxes(KestinHandle h, std::uint16_t first, std::uint16_t second, std::uint16_t third) {
    if (!PlaceAxis(h, first, 0) || !PlaceAxis(h, second, 2) || !PlaceAxis(h, third, 4)) return false;
    UpdateAxisComb(first, second, third);
    return true;
}

bool SetVectorSpeed(KestinHandle h, int mode) {
    if (mode != 2 && mode != 3) return false;
    const std::uint16_t bits = mode == 2 ? 0x0100 : 0x0300;
    if (!SetWR5(h, static_cast<std::uint16_t>((REG[REG_WR5] & ~0x0300u) | bits))) return false;
    const int code = GetAxisComb();
    if (mode == 2) {
        static constexpr std::array<std::array<int, 3>, 6> pairs{
            {{kX, kY, 0}, {kX, kZ, 0}, {kX, kU, 0}, {kY, kZ, 0}, {kY, kU, 0}, {kZ, kU, 0}}};
        return code >= 1 && code <= 6 ? SetRanges(h, pairs[code - 1], 2) : true;
    }
    static constexpr std::array<std::array<int, 3>, 4> triples{
        {{kX, kY, kZ}, {kX, kY, kU}, {kX, kZ, kU}, {kY, kZ, kU}}};
    return code >= 11 && code <= 14 ? SetRanges(h, triples[code - 11], 3) : true;
}

} // namespace tavro::kestin
