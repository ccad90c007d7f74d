// The bit-pattern ring: 16-bit cells inside the GV block, two to an element, lower cell in the
// low half. Only cells 14 to 1009 carry words; the rest are guard cells holding 0xFFFF.

#include "registers.h"

namespace tavro::kestin {

namespace {

constexpr int kCells = 1024;

std::uint32_t& Element(int cell) {
    return reinterpret_cast<std::uint32_t&>(KestinGlobals.GV[GV_BP_BUFFER + cell / 2]);
}

void SetCell(int cell, std::uint16_t word) {
    std::uint32_t& e = Element(cell);
    e = cell % 2 == 0 ? (e & 0xFFFF0000u) | word : (e & 0x0000FFFFu) | (std::uint32_t(word) << 16);
}

int Next(int index) {
    return index + 1 >= kRingEnd ? kRingFirst : index + 1;
}

// Indices come from an exported block that callers may write: one outside the ring is refused.
bool InRing(int index) {
    return index >= kRingFirst && index < kRingEnd;
}

} // namespace

std::uint16_t RingCell(int cell) {
    if (cell < 0 || cell >= kCells) return 0xFFFF;
    const std::uint32_t e = Element(cell);
    return static_cast<std::uint16_t>(cell % 2 == 0 ? e & 0xFFFF : e >> 16);
}

void ClearBPBuffer() {
    auto& gv = KestinGlobals.GV;
    gv[GV_BP_COUNT] = 0;
    gv[GV_BP_READ_INDEX] = kRingFirst;
    gv[GV_BP_WRITE_INDEX] = kRingFirst;
    for (int cell = 0; cell < kCells; ++cell)
        SetCell(cell, InRing(cell) ? 0 : 0xFFFF);
}

bool PutBPWord(std::uint16_t word) {
    auto& gv = KestinGlobals.GV;
    if (gv[GV_BP_COUNT] < 0 || gv[GV_BP_COUNT] >= kRingCapacity || !InRing(gv[GV_BP_WRITE_INDEX]))
        return false;
    SetCell(gv[GV_BP_WRITE_INDEX], word);
    ++gv[GV_BP_COUNT];
    gv[GV_BP_WRITE_INDEX] = Next(gv[GV_BP_WRITE_INDEX]);
    return true;
}

bool GetBPWord(std::uint16_t* word) {
    auto& gv = KestinGlobals.GV;
    if (!word || gv[GV_BP_COUNT] < 1 || gv[GV_BP_COUNT] > kRingCapacity || !InRing(gv[GV_BP_READ_INDEX]))
        return false;
    *word = RingCell(gv[GV_BP_READ_INDEX]);
    --gv[GV_BP_COUNT];
    gv[GV_BP_READ_INDEX] = Next(gv[GV_BP_READ_INDEX]);
    return true;
}

} // namespace tavro::kestin
