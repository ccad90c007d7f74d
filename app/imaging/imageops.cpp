#include "imageops.h"

#include "grayrange.h"
#include "stopwatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Rows = KzPixelRows;

// One past the last byte the rows cover.
const unsigned char* End(const Rows& rows) {
    return rows.Row(rows.height - 1) + rows.width;
}

bool Overlap(const Rows& a, const Rows& b) {
    const std::less<const unsigned char*> before;
    return before(a.first, End(b)) && before(b.first, End(a));
}

// The per-pixel loops move bytes as a copy does; the machine's widest vectors, picked at start,
// keep them at the speed of memcpy (which picks them itself) also while the rows stay in the
// cache. The plain loops run on rows that never alias, so the compiler vectorises them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define TAVRO_WIDEST_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TAVRO_WIDEST_VECTORS
#endif

TAVRO_WIDEST_VECTORS void ThresholdRow(unsigned char* __restrict p, int n, unsigned char lo,
                                       unsigned char span) {
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(p[i] - lo) <= span ? 255 : 0;
}

// A row copy of its own: the C library's copy of a long row runs well below the memory's speed
// when target and source lie at nearly the same place modulo 4 KiB (as two frames of one size
// from the heap do). A plain vector loop with aligned stores, as the negative's, keeps it at the
// memory's speed at any offset.
using Block = unsigned char __attribute__((vector_size(32)));

TAVRO_WIDEST_VECTORS void CopyBlocks(const unsigned char* s, unsigned char* d, std::size_t n) {
    for (std::size_t i = 0; i < n; i += sizeof(Block)) {
        Block b;
        std::memcpy(&b, s + i, sizeof b);
        std::memcpy(d + i, &b, sizeof b);
    }
}

void CopyRow(const unsigned char* s, unsigned char* d, std::size_t n) {
    // Short rows: the C library's copy is as fast as any.
    if (n < 1024) {
        std::memcpy(d, s, n);
        return;
    }
    const std::size_t head =
        (sizeof(Block) - (reinterpret_cast<std::uintptr_t>(d) & (sizeof(Block) - 1))) & (sizeof(Block) - 1);
    const std::size_t blocks = (n - head) & ~(sizeof(Block) - 1);
    std::memcpy(d, s, head);
    CopyBlocks(s + head, d + head, blocks);
    std::memcpy(d + head + blocks, s + head + blocks, n - head - blocks);
}

TAVRO_WIDEST_VECTORS void InvertRow(const unsigned char* __restrict s, unsigned char* __restrict d, int n) {
    for (int i = 0; i < n; ++i)
        d[i] = static_cast<unsigned char>(255 - s[i]);
}

TAVRO_WIDEST_VECTORS void InvertInPlace(unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(255 - p[i]);
}

// Runs rowOp over equal-sized row sets. When the two share memory the rows are taken in the order
// that reads each source row before it is overwritten; rowOp is told whether the pair itself may
// overlap.
template <class RowOp> void ForRowPairs(const Rows& s, const Rows& t, RowOp rowOp) {
    if (!Overlap(s, t)) {
        for (int r = 0; r < s.height; ++r)
            rowOp(s.Row(r), t.Row(r), s.width, false);
        return;
    }
    if (std::less<const unsigned char*>()(s.first, t.first)) {
        for (int r = s.height - 1; r >= 0; --r)
            rowOp(s.Row(r), t.Row(r), s.width, true);
    } else {
        for (int r = 0; r < s.height; ++r)
            rowOp(s.Row(r), t.Row(r), s.width, true);
    }
}

} // namespace

void KzImage::Threshold(KzROIBW8* region, int mode, int low, int high) {
    KzStopwatch clock;
    if (region && mode >= 1 && mode <= 3) {
        // The values in the range become 255.
        const KzGrayRange range = StrictGrayRange(mode == 1, mode == 3, mode == 2, low, high);
        const Rows rows = region->Pixels();
        for (int r = 0; r < rows.height; ++r) {
            if (range.Empty())
                std::memset(rows.Row(r), 0, static_cast<std::size_t>(rows.width));
            else
                ThresholdRow(rows.Row(r), rows.width, static_cast<unsigned char>(range.lo),
                             static_cast<unsigned char>(range.hi - range.lo));
        }
    }
    elapsedMs = clock.ElapsedMs();
}

void KzImage::Fill(KzROIBW8* region, unsigned char value) {
    KzStopwatch clock;
    if (region) {
        const Rows rows = region->Pixels();
        for (int r = 0; r < rows.height; ++r)
            std::memset(rows.Row(r), value, static_cast<std::size_t>(rows.width));
    }
    elapsedMs = clock.ElapsedMs();
}

namespace {

template <class Image> int CopyImage(Image* source, Image* target) {
    KzStopwatch clock;
    if (!source || !target) return -1;
    if (source != target) {
        if (target->GetWidth() != source->GetWidth() || target->GetHeight() != source->GetHeight())
            target->Resize(source->GetWidth(), source->GetHeight());
        // Equal sizes mean equal pitches: the whole padded block is copied.
        const bool sameSize =
            target->GetWidth() == source->GetWidth() && target->GetHeight() == source->GetHeight();
        // A target that could not take the source's size copies nothing.
        if (source->bits && (!sameSize || !target->bits)) return -1;
        if (sameSize && source->bits)
            std::memcpy(target->bits, source->bits, std::min(source->BlockSize(), target->BlockSize()));
    }
    return clock.ElapsedMs();
}

} // namespace

void KzImage::CopyImageBW8(KzImageBW8* source, KzImageBW8* target) {
    elapsedMs = CopyImage(source, target);
}

void KzImage::CopyImageC24(KzImageC24* source, KzImageC24* target) {
    elapsedMs = CopyImage(source, target);
}

namespace {

// Runs rowOp(sourceRow, targetRow, width, mayOverlap) over two regions of equal size. Returns the
// milliseconds taken, or -1 (nothing touched) when a region is missing or the sizes differ.
template <class RowOp> int OnEqualRegions(KzROIBW8* source, KzROIBW8* target, RowOp rowOp) {
    KzStopwatch clock;
    if (!source || !target) return -1;
    const Rows s = source->Pixels();
    const Rows t = target->Pixels();
    if (source->GetWidth() != target->GetWidth() || source->GetHeight() != target->GetHeight()) return -1;
    if (!s.Empty() && !t.Empty()) ForRowPairs(s, t, rowOp);
    return clock.ElapsedMs();
}

} // namespace

void KzImage::CopyROI(KzROIBW8* source, KzROIBW8* target) {
    elapsedMs = OnEqualRegions(source, target,
                               [](const unsigned char* from, unsigned char* to, int n, bool mayOverlap) {
                                   if (mayOverlap)
                                       std::memmove(to, from, static_cast<std::size_t>(n));
                                   else
                                       CopyRow(from, to, static_cast<std::size_t>(n));
                               });
}

void KzImage::Invert(KzROIBW8* source, KzROIBW8* target) {
    std::vector<unsigned char> scratch;
    elapsedMs = OnEqualRegions(source, target,
                               [&](const unsigned char* from, unsigned char* to, int n, bool mayOverlap) {
                                   if (from == to) {
                                       InvertInPlace(to, n);
                                   } else if (mayOverlap) {
                                       scratch.assign(from, from + n);
                                       InvertRow(scratch.data(), to, n);
                                   } else {
                                       InvertRow(from, to, n);
                                   }
                               });
}
