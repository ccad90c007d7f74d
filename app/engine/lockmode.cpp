// Lock mode's shared point list: one entry per exact real position, in collection order.

#include "engine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// NaN marks a free slot. It equals nothing, itself included, so the tests below use isnan, and a
// stored key must not have a NaN x.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// y is mixed before the xor: with raw bits, every point with x equal to y would cancel to the same
// hash.
std::size_t HashOf(double x, double y) {
    return static_cast<std::size_t>(
        Mix(std::bit_cast<std::uint64_t>(x) ^ Mix(std::bit_cast<std::uint64_t>(y))));
}

} // namespace

TLockPointIndex::Key TLockPointIndex::KeyOf(double x, double y) {
    // -0.0 == 0.0 as doubles, so both must hash alike.
    return {x == 0 ? 0.0 : x, y == 0 ? 0.0 : y};
}

// The slot holding the key, or the empty slot where it would go.
std::size_t TLockPointIndex::SlotOf(const Key& key) const {
    // The mask works as a modulo only because the size is a power of two, 64 or a doubling of it;
    // the table must not be empty here.
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = HashOf(key.x, key.y) & mask;
    // Probing ends because Insert keeps at least half the slots free.
    while (!std::isnan(slots_[i].x) && !(slots_[i].x == key.x && slots_[i].y == key.y))
        i = (i + 1) & mask;
    return i;
}

bool TLockPointIndex::Contains(double x, double y) const {
    if (slots_.empty()) return false;
    return !std::isnan(slots_[SlotOf(KeyOf(x, y))].x);
}

void TLockPointIndex::Insert(double x, double y) {
    // Growing comes before the slot look-up because it replaces the table. With 64 slots and 32
    // keys held, 2 * 33 exceeds 64 and the table doubles.
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const Key key = KeyOf(x, y);
    Key& slot = slots_[SlotOf(key)];
    if (!std::isnan(slot.x)) return;
    slot = key;
    ++count_;
}

void TLockPointIndex::Clear() {
    slots_.assign(slots_.size(), Key{kEmpty, kEmpty});
    count_ = 0;
}

void TLockPointIndex::Grow() {
    std::vector<Key> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, 2 * old.size()), Key{kEmpty, kEmpty});
    count_ = 0;
    for (const Key& k : old)
        if (!std::isnan(k.x)) Insert(k.x, k.y);
}

void TLockPointIndex::SyncWith(const std::vector<TImgPoint>& points) {
    if (count_ == points.size() && data_ == points.data()) return;
    Clear();
    for (const TImgPoint& p : points)
        if (p.HasFiniteReal()) Insert(p.RealX, p.RealY);
    data_ = points.data();
}

bool TMeasure::AppendLockPoint(const TImgPoint& point) {
    if (!point.HasFiniteReal()) return false;
    // The locked fits empty LockPoints without touching the index, so it is brought level before
    // the duplicate test.
    LockIndex.SyncWith(LockPoints);
    if (LockIndex.Contains(point.RealX, point.RealY)) return false;
    LockPoints.push_back(point);
    LockIndex.Insert(point.RealX, point.RealY);
    LockIndex.Follow(LockPoints); // the list may have moved to new storage
    return true;
}
