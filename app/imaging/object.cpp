#include "object.h"

#include "grayrange.h"
#include "stopwatch.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <mutex>
#include <numeric>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kRunTableStart = 65536;
constexpr std::size_t kRunTableStep = 32768;
constexpr std::size_t kBlobTableStart = 2048;
constexpr std::size_t kBlobTableStep = 1024;

// Gives the vector room for `needed` entries: `start` entries first, then whole steps, with the
// room it would have after growing one step at a time but reached with one reallocation.
template <class V> void ReserveInSteps(V& v, std::size_t needed, std::size_t start, std::size_t step) {
    std::size_t room = std::max(v.capacity(), start);
    if (needed > room) room += (needed - room + step - 1) / step * step;
    if (room > v.capacity()) v.reserve(room);
}

// Position of a feature in KzBlob::features; -1 unless the code is exactly one feature bit.
int FeatureIndex(std::uint16_t code) {
    if (code == 0 || code > kzHeight || (code & (code - 1)) != 0) return -1;
    return std::countr_zero(code);
}

// Object pixels are the gray values lo .. lo + span.
struct GrayRange {
    unsigned char lo = 0;
    unsigned char span = 0;
};

// Bit i is set when pixel i of the 64 at p is an object pixel.
std::uint64_t ObjectMask64(const unsigned char* p, GrayRange range) {
#if defined(__SSE2__)
    const __m128i lo = _mm_set1_epi8(static_cast<char>(range.lo));
    const __m128i span = _mm_set1_epi8(static_cast<char>(range.span));
    std::uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), lo);
        const __m128i in = _mm_cmpeq_epi8(_mm_min_epu8(v, span), v);
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(in))) << (16 * k);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i] - range.lo) <= range.span) << i;
    return mask;
#endif
}

} // namespace

// ---- KzListArena

namespace {
constexpr std::size_t kArenaBlockStart = 256 * 1024;
} // namespace

void* KzListArena::Take(std::size_t bytes, std::size_t alignment) {
    if (bytes == 0) bytes = 1;
    for (;;) {
        if (current_ < blocks_.size()) {
            Block& block = blocks_[current_];
            const std::size_t at = (used_ + alignment - 1) / alignment * alignment;
            if (at <= block.size && bytes <= block.size - at) {
                used_ = at + bytes;
                return block.data.get() + at;
            }
            if (current_ + 1 < blocks_.size()) {
                ++current_;
                used_ = 0;
                continue;
            }
        }
        // Each new block is at least as large as all before it together, so the blocks stay few.
        const std::size_t size = std::max({bytes + alignment, kArenaBlockStart, Held()});
        blocks_.push_back({std::unique_ptr<std::byte[]>(new std::byte[size]), size});
        current_ = blocks_.size() - 1;
        used_ = 0;
    }
}

void KzListArena::Reset() {
    current_ = 0;
    used_ = 0;
}

std::size_t KzListArena::Held() const {
    std::size_t sum = 0;
    for (const Block& block : blocks_)
        sum += block.size;
    return sum;
}

// ---- KzBlob

KzBlob::KzBlob(const std::vector<KzRun>* table, KzListArena* arena)
    : runTable(table), runIndices(KzListAllocator<std::uint32_t>(arena)),
      pixelList(KzListAllocator<KzBlobPoint>(arena)) {}

float KzBlob::GetFeature(std::uint16_t code) const {
    const int i = FeatureIndex(code);
    return i < 0 ? 0.0f : features[i];
}

// ---- KzObject

// ---- tables passed from one analyser to the next

// Every table an analyser keeps, with the room of its objects' lists.
struct KzObjectTables {
    std::vector<KzRun> runTable;
    std::vector<std::uint32_t> rowFirstRun, rowLastRun, rowRunCount;
    std::vector<KzBlob> blobTable;
    std::vector<std::uint32_t> selection, allObjects;
    std::vector<std::int32_t> labels;
    std::vector<std::uint32_t> objectOfLabel, objectOfRun, runsOf, areaOf;
    std::vector<std::uint32_t*> indexCursor;
    std::vector<KzBlobPoint*> pixelCursor;
    std::unique_ptr<KzListArena> arena;
    std::uint32_t listedObjects = 0;
};

namespace {

std::mutex spareMutex;
std::unique_ptr<KzObjectTables> spareTables;

} // namespace

void KzObject::SwapTables(KzObjectTables& t) {
    runTable.swap(t.runTable);
    rowFirstRun.swap(t.rowFirstRun);
    rowLastRun.swap(t.rowLastRun);
    rowRunCount.swap(t.rowRunCount);
    blobTable.swap(t.blobTable);
    selection.swap(t.selection);
    allObjects.swap(t.allObjects);
    labels_.swap(t.labels);
    objectOfLabel_.swap(t.objectOfLabel);
    objectOfRun_.swap(t.objectOfRun);
    runsOf_.swap(t.runsOf);
    areaOf_.swap(t.areaOf);
    indexCursor_.swap(t.indexCursor);
    pixelCursor_.swap(t.pixelCursor);
    listArena_.swap(t.arena);
    std::swap(listedObjects_, t.listedObjects);
}

KzObject::KzObject() {
    {
        const std::lock_guard<std::mutex> lock(spareMutex);
        if (spareTables) {
            SwapTables(*spareTables);
            spareTables.reset();
        }
    }
    if (!listArena_) listArena_ = std::make_unique<KzListArena>();
    // Only the room is taken over: a new analyser has no results.
    selection.clear();
    allObjects.clear();
    runTable.reserve(kRunTableStart);
    blobTable.reserve(kBlobTableStart);
}

KzObject::~KzObject() {
    const std::lock_guard<std::mutex> lock(spareMutex);
    if (spareTables) return;
    spareTables = std::make_unique<KzObjectTables>();
    SwapTables(*spareTables);
}

void KzObject::ReleaseSpareTables() {
    std::unique_ptr<KzObjectTables> tables;
    const std::lock_guard<std::mutex> lock(spareMutex);
    tables.swap(spareTables);
}

void KzObject::SetColourMode(unsigned char mode) {
    colourAbove = mode == 1;
    colourBetween = mode == 3;
    colourBelow = !colourAbove && !colourBetween;
}

void KzObject::Analyse(KzROIBW8* newRegion) {
    KzStopwatch clock;
    region = newRegion;
    if (newRegion) {
        // Clipped to its image first, so no run reaches outside the pixels.
        const KzPixelRows rows = newRegion->Pixels();
        unsigned char* first = rows.first;
        const int width = rows.width;
        // Rows of a region without pixels still count: the row tables keep its height.
        const int height = std::max(newRegion->GetHeight(), 0);
        analysedFirst_ = first;
        analysedWidth_ = width;
        analysedHeight_ = height;
        analysedPitch_ = rows.pitch;
        ExtractRuns(first, width, height, analysedPitch_);
        JoinRuns();
        if (pixelLists) BuildPixelLists();
    }
    elapsedMs = static_cast<std::uint32_t>(clock.ElapsedMs());
}

void KzObject::ExtractRuns(unsigned char* first, int width, int height, std::ptrdiff_t pitch) {
    rowCount = static_cast<std::uint32_t>(height);
    rowFirstRun.assign(rowCount, 0);
    rowLastRun.assign(rowCount, 0);
    rowRunCount.assign(rowCount, 0);
    runCount = 0;

    const KzGrayRange values =
        StrictGrayRange(colourAbove, colourBetween, colourBelow, lowerLimit, upperLimit);
    if (width == 0 || values.Empty()) return;
    const GrayRange range{static_cast<unsigned char>(values.lo),
                          static_cast<unsigned char>(values.hi - values.lo)};

    for (int r = 0; r < height; ++r) {
        unsigned char* row = first + r * pitch;
        const std::uint32_t rowStart = runCount;
        bool inRun = false;
        std::uint32_t runStart = 0;
        // Each set bit marks a pixel that differs from the one on its left: a run opens there
        // or the run before it closes.
        const auto walk = [&](std::uint64_t toggles, int base) {
            while (toggles) {
                const auto column = static_cast<std::uint32_t>(base + std::countr_zero(toggles));
                toggles &= toggles - 1;
                if (!inRun) {
                    if (runCount == runTable.size()) {
                        ReserveInSteps(runTable, runCount + 1, kRunTableStart, kRunTableStep);
                        runTable.emplace_back();
                    }
                    runTable[runCount].pixels = row + column;
                    runStart = column;
                    inRun = true;
                } else {
                    KzRun& run = runTable[runCount];
                    run.start = runStart;
                    run.end = column - 1;
                    run.row = static_cast<std::uint32_t>(r);
                    run.length = column - runStart;
                    ++runCount;
                    inRun = false;
                }
            }
        };
        std::uint64_t previous = 0; // the last pixel of the block before, as bit 0
        int c = 0;
        for (; c + 64 <= width; c += 64) {
            const std::uint64_t mask = ObjectMask64(row + c, range);
            walk(mask ^ ((mask << 1) | previous), c);
            previous = mask >> 63;
        }
        if (c < width) {
            // The last pixels are copied out: nothing past the row's end is read.
            const int n = width - c;
            unsigned char tail[64] = {};
            std::memcpy(tail, row + c, static_cast<std::size_t>(n));
            const std::uint64_t mask = ObjectMask64(tail, range) & ((std::uint64_t{1} << n) - 1);
            // A run reaching the last pixel closes at bit n.
            walk(mask ^ ((mask << 1) | previous), c);
        } else if (inRun) {
            walk(std::uint64_t{1}, width);
        }
        if (runCount > rowStart) {
            rowFirstRun[r] = rowStart;
            rowLastRun[r] = runCount - 1;
            rowRunCount[r] = runCount - rowStart;
        }
    }
}

void KzObject::JoinRuns() {
    // Union of labels: an entry of -1 marks a root, any other entry the label it points to. The
    // larger root is always attached to the smaller, so every entry points to a smaller label.
    labels_.assign(runCount, -1);
    std::int32_t nextLabel = 0;
    const std::uint32_t reach = joinMode == 1 ? 1 : 0; // 1: diagonal neighbours touch
    const auto rootOf = [&](std::int32_t label) {
        while (labels_[label] != -1)
            label = labels_[label];
        return label;
    };
    const auto pointAt = [&](std::int32_t label, std::int32_t target) {
        for (;;) {
            const std::int32_t up = labels_[label];
            labels_[label] = target;
            if (up == -1) return;
            label = up;
        }
    };

    for (std::uint32_t r = 0; r < rowCount; ++r) {
        if (rowRunCount[r] == 0) continue;
        const std::uint32_t first = rowFirstRun[r];
        const std::uint32_t last = rowLastRun[r];
        if (r == 0 || rowRunCount[r - 1] == 0) {
            for (std::uint32_t i = first; i <= last; ++i)
                runTable[i].label = nextLabel++;
            continue;
        }
        // Runs of a row are ordered and apart, so the runs above that touch one run are
        // consecutive, and those left of it are left of every later run too.
        std::uint32_t above = rowFirstRun[r - 1];
        const std::uint32_t aboveEnd = rowLastRun[r - 1] + 1;
        for (std::uint32_t i = first; i <= last; ++i) {
            KzRun& run = runTable[i];
            run.label = -1;
            while (above < aboveEnd && runTable[above].end + reach < run.start)
                ++above;
            for (std::uint32_t k = above; k < aboveEnd && runTable[k].start <= run.end + reach; ++k) {
                const std::int32_t touching = runTable[k].label;
                if (run.label == -1) {
                    run.label = touching;
                    continue;
                }
                const std::int32_t a = rootOf(run.label);
                const std::int32_t b = rootOf(touching);
                if (b > a) pointAt(touching, a);
                if (b < a) pointAt(run.label, b);
            }
            if (run.label == -1) run.label = nextLabel++;
        }
    }

    // Roots become objects in increasing label order: the raster order of their first runs.
    objectOfLabel_.resize(static_cast<std::size_t>(nextLabel));
    objectCount = 0;
    for (std::int32_t label = 0; label < nextLabel; ++label)
        objectOfLabel_[label] = labels_[label] == -1 ? objectCount++ : objectOfLabel_[labels_[label]];

    selection.resize(objectCount);
    std::iota(selection.begin(), selection.end(), 0u);
    allObjects = selection;
    selectedCount = objectCount;

    // Runs are counted per object in small tables first: the objects' own records are large, and
    // touching one per run would cost a cache miss per run on a busy frame.
    objectOfRun_.resize(runCount);
    runsOf_.assign(objectCount, 0);
    areaOf_.assign(objectCount, 0);
    for (std::uint32_t i = 0; i < runCount; ++i) {
        const std::uint32_t o = objectOfLabel_[runTable[i].label];
        objectOfRun_[i] = o;
        ++runsOf_[o];
        areaOf_[o] += runTable[i].length;
    }

    // The lists of the last analysis give their room back to the arena all at once. Only the
    // objects of that analysis hold room in it.
    for (std::uint32_t o = 0; o < std::min<std::size_t>(listedObjects_, blobTable.size()); ++o) {
        KzBlob& blob = blobTable[o];
        KzRunIndexList(blob.runIndices.get_allocator()).swap(blob.runIndices);
        KzBlobPointList(blob.pixelList.get_allocator()).swap(blob.pixelList);
    }
    listArena_->Reset();
    listedObjects_ = objectCount;
    ReserveInSteps(blobTable, objectCount, kBlobTableStart, kBlobTableStep);
    while (blobTable.size() < objectCount)
        blobTable.emplace_back(&runTable, listArena_.get());
    // Each object's lists take the room it needs; the runs and pixels are then written in raster
    // order through one cursor per object.
    indexCursor_.resize(objectCount);
    pixelCursor_.resize(objectCount);
    for (std::uint32_t o = 0; o < objectCount; ++o) {
        KzBlob& blob = blobTable[o];
        blob.runTable = &runTable;
        blob.runCount = runsOf_[o];
        blob.area = areaOf_[o];
        blob.contourList.clear();
        blob.contourCount = 0;
        std::fill(std::begin(blob.features), std::end(blob.features), 0.0f);
        blob.runIndices.resize(blob.runCount);
        blob.pixelList.resize(pixelLists ? blob.area : 0);
        indexCursor_[o] = blob.runIndices.data();
        pixelCursor_[o] = blob.pixelList.data();
    }
    for (std::uint32_t i = 0; i < runCount; ++i)
        *indexCursor_[objectOfRun_[i]]++ = i;
}

void KzObject::BuildPixelLists() {
    for (std::uint32_t i = 0; i < runCount; ++i) {
        const KzRun& run = runTable[i];
        KzBlobPoint*& out = pixelCursor_[objectOfRun_[i]];
        const auto y = static_cast<float>(run.row);
        for (std::uint32_t j = 0; j < run.length; ++j, ++out) {
            const unsigned char g = run.pixels[j];
            out->colour = KzC24{g, g, g};
            out->x = static_cast<float>(run.start + j);
            out->y = y;
        }
    }
}

bool KzObject::RegionUnchanged() {
    if (!region || !analysedFirst_) return false;
    const KzPixelRows rows = region->Pixels();
    return rows.first == analysedFirst_ && rows.width == analysedWidth_ && rows.height == analysedHeight_ &&
           rows.pitch == analysedPitch_;
}

void KzObject::ComputeFeatures(std::uint16_t mask, std::int32_t position) {
    KzStopwatch clock;
    // The gray-weighted centres read the analysed pixels again.
    if ((mask & (kzGrayCentreX | kzGrayCentreY)) && !RegionUnchanged())
        mask &= static_cast<std::uint16_t>(~(kzGrayCentreX | kzGrayCentreY));
    if (position < 0) {
        for (std::uint32_t p = 0; p < selectedCount; ++p)
            ComputeFeaturesOf(blobTable[selection[p]], mask);
    } else if (static_cast<std::uint32_t>(position) < selectedCount) {
        ComputeFeaturesOf(blobTable[selection[position]], mask);
    }
    elapsedMs = static_cast<std::uint32_t>(clock.ElapsedMs());
}

void KzObject::ComputeFeaturesOf(KzBlob& blob, std::uint16_t mask) {
    if (blob.runCount == 0) return;
    float* f = blob.features;
    if (mask & kzArea) f[0] = static_cast<float>(blob.area);

    // Centre sums and box in one pass over the runs, which lie in raster order: the first run is
    // on the top row, the last on the bottom row.
    double sumX = 0;
    double sumY = 0;
    std::uint32_t left = UINT32_MAX;
    std::uint32_t right = 0;
    const bool plain = (mask & (kzCentreX | kzCentreY | kzGrayCentreX | kzGrayCentreY | kzLeft | kzWidth)) != 0;
    if (plain) {
        for (std::uint32_t i = 0; i < blob.runCount; ++i) {
            const KzRun& run = blob.Run(i);
            sumX += static_cast<double>(std::uint64_t{run.start + run.end} * run.length) * 0.5;
            sumY += static_cast<double>(std::uint64_t{run.row} * run.length);
            left = std::min(left, run.start);
            right = std::max(right, run.end);
        }
    }
    const double centreX = sumX / blob.area;
    const double centreY = sumY / blob.area;
    if (mask & kzCentreX) f[1] = static_cast<float>(centreX);
    if (mask & kzCentreY) f[2] = static_cast<float>(centreY);

    if (mask & (kzGrayCentreX | kzGrayCentreY)) {
        // Integer sums are exact; the weights are summed wide enough for any image.
        std::uint64_t weight = 0;
        std::uint64_t grayX = 0;
        std::uint64_t grayY = 0;
        for (std::uint32_t i = 0; i < blob.runCount; ++i) {
            const KzRun& run = blob.Run(i);
            std::uint64_t rowWeight = 0;
            std::uint64_t rowX = 0;
            for (std::uint32_t j = 0; j < run.length; ++j) {
                rowWeight += run.pixels[j];
                rowX += std::uint64_t{j} * run.pixels[j];
            }
            weight += rowWeight;
            grayX += rowX + std::uint64_t{run.start} * rowWeight;
            grayY += std::uint64_t{run.row} * rowWeight;
        }
        // An object of gray value 0 throughout has no weight: its plain centre stands in.
        if (mask & kzGrayCentreX)
            f[3] = static_cast<float>(weight ? static_cast<double>(grayX) / static_cast<double>(weight) : centreX);
        if (mask & kzGrayCentreY)
            f[4] = static_cast<float>(weight ? static_cast<double>(grayY) / static_cast<double>(weight) : centreY);
    }

    const std::uint32_t top = blob.Run(0).row;
    const std::uint32_t bottom = blob.Run(blob.runCount - 1).row;
    if (mask & kzLeft) f[5] = static_cast<float>(left);
    if (mask & kzTop) f[6] = static_cast<float>(top);
    if (mask & kzWidth) f[7] = static_cast<float>(right - left + 1.0);
    if (mask & kzHeight) f[8] = static_cast<float>(bottom - top + 1.0);
}

void KzObject::SelectByFeature(std::uint16_t code, std::uint16_t mode, float value) {
    KzStopwatch clock;
    const int index = FeatureIndex(code);
    const auto feature = [&](std::uint32_t object) { return blobTable[object].features[index]; };
    if (index >= 0 && (mode == 0 || mode == 1)) {
        std::erase_if(selection, [&](std::uint32_t object) {
            return mode == 0 ? feature(object) < value : feature(object) > value;
        });
    } else if (index >= 0 && (mode == 2 || mode == 3)) {
        std::vector<char> selected(objectCount, 0);
        for (const std::uint32_t object : selection)
            selected[object] = 1;
        for (const std::uint32_t object : allObjects) {
            const bool admit = mode == 2 ? feature(object) < value : feature(object) > value;
            if (admit && !selected[object]) selection.push_back(object);
        }
    }
    selectedCount = static_cast<std::uint32_t>(selection.size());
    elapsedMs = static_cast<std::uint32_t>(clock.ElapsedMs());
}

void KzObject::SortByFeature(std::uint32_t direction, std::uint16_t code) {
    const int index = FeatureIndex(code);
    if (index < 0 || direction > 1) return;
    std::vector<std::pair<float, std::uint32_t>> keyed;
    keyed.reserve(selection.size());
    for (const std::uint32_t object : selection)
        keyed.emplace_back(blobTable[object].features[index], object);
    const auto ascending = [](const auto& a, const auto& b) { return a.first < b.first; };
    const auto descending = [](const auto& a, const auto& b) { return a.first > b.first; };
    if (direction == 0)
        std::sort(keyed.begin(), keyed.end(), ascending);
    else
        std::sort(keyed.begin(), keyed.end(), descending);
    for (std::size_t i = 0; i < keyed.size(); ++i)
        selection[i] = keyed[i].second;
}

KzBlob* KzObject::GetObject(std::uint32_t position) {
    return position < selectedCount ? &blobTable[selection[position]] : nullptr;
}

void KzObject::TraceBoundary(std::int32_t position) {
    KzStopwatch clock;
    if (position >= 0 && static_cast<std::uint32_t>(position) < selectedCount && RegionUnchanged()) {
        KzBlob& blob = blobTable[selection[position]];
        const std::ptrdiff_t pitch = analysedPitch_;
        const int lastX = analysedWidth_ - 1;
        const int lastY = analysedHeight_ - 1;
        // Run by run, left to right: the pixel list's order, whether or not the lists were built.
        const auto onBoundary = [&](const unsigned char* p, int x, int y) {
            if (x <= 0 || y <= 0 || x >= lastX || y >= lastY) return true;
            return !p[-pitch - 1] || !p[-pitch] || !p[-pitch + 1] || !p[-1] || !p[1] || !p[pitch - 1] ||
                   !p[pitch] || !p[pitch + 1];
        };
        for (std::uint32_t i = 0; i < blob.runCount; ++i) {
            const KzRun& run = blob.Run(i);
            const int y = static_cast<int>(run.row);
            for (std::uint32_t j = 0; j < run.length; ++j) {
                const int x = static_cast<int>(run.start + j);
                const unsigned char g = run.pixels[j];
                if (onBoundary(run.pixels + j, x, y))
                    blob.contourList.push_back(
                        {KzC24{g, g, g}, static_cast<float>(x), static_cast<float>(y)});
            }
        }
        blob.contourCount = static_cast<std::uint32_t>(blob.contourList.size());
    }
    elapsedMs = static_cast<std::uint32_t>(clock.ElapsedMs());
}
