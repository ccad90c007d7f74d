#include "pointerset.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace tavro {

namespace {

// Heap blocks are 16-byte aligned, so the low bits tell nothing: a multiplicative hash spreads
// the rest over the table.
std::size_t HashOf(const void* address) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 16);
}

} // namespace

std::size_t TPointerSet::SlotOf(const void* address) const {
    // The slot holding the address, or the empty one where a search for it ends.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = HashOf(address) & mask;; i = (i + 1) & mask)
        if (slots_[i] == address || slots_[i] == nullptr) return i;
}

bool TPointerSet::Insert(const void* address) {
    if (!address || address == Erased() || Contains(address)) return false;
    if (!Fits(used_ + 1, slots_.size())) Rebuild(std::max<std::size_t>(16, (size_ + 1) * 2));
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = HashOf(address) & mask;
    while (slots_[i] != nullptr && slots_[i] != Erased())
        i = (i + 1) & mask;
    if (slots_[i] == nullptr) ++used_;
    slots_[i] = address;
    ++size_;
    return true;
}

bool TPointerSet::Erase(const void* address) {
    if (!Contains(address)) return false;
    slots_[SlotOf(address)] = Erased();
    --size_;
    return true;
}

bool TPointerSet::Contains(const void* address) const {
    if (!address || address == Erased() || slots_.empty()) return false;
    return slots_[SlotOf(address)] == address;
}

void TPointerSet::Clear() {
    std::vector<const void*>().swap(slots_);
    size_ = used_ = 0;
}

void TPointerSet::Reserve(std::size_t count) {
    // Erased slots go with a rebuild, so they count only while the table stays.
    if (!Fits(count + (used_ - size_), slots_.size())) Rebuild(std::max(count, size_) * 4 / 3 + 1);
}

void TPointerSet::Rebuild(std::size_t capacity) {
    std::vector<const void*> old(std::bit_ceil(std::max<std::size_t>(capacity, 16)), nullptr);
    old.swap(slots_);
    used_ = size_ = 0;
    for (const void* address : old)
        if (address != nullptr && address != Erased()) Insert(address);
}

} // namespace tavro
