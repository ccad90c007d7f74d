#pragma once
// Blob analysis: every row of an 8-bit region is cut into runs of object pixels, runs of
// neighbouring rows that touch are joined into objects (four- or eight-connected), and each
// object keeps its runs, its pixels, its boundary pixels and nine features. Objects are numbered
// in the raster order of their first run; a selection of them can be filtered and sorted by one
// feature.
//
// The run and object tables start large and grow in large steps: 65,536 runs (+32,768), 2,048
// objects (+1,024). Each object's lists (run indices, pixels, boundary pixels) take the room that
// object needs, the first two from one arena of the analyser, so a busy frame of a hundred
// thousand specks costs memory in proportion to its pixels and no allocation per speck. An
// analyser used again keeps all its room, and a destroyed analyser hands its tables to the next
// one built (one set is kept for the process).

#include "roi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

struct KzRun {
    std::uint32_t length = 0;
    std::uint32_t start = 0;         // first column, from the region's left edge
    std::uint32_t end = 0;           // last column
    std::uint32_t row = 0;           // from the region's top edge
    std::int32_t label = -1;         // provisional label while runs are joined
    unsigned char* pixels = nullptr; // pixel start + j of the run is pixels[j]
};

// One pixel of an object; each colour byte holds the pixel's gray value.
struct KzBlobPoint {
    KzC24 colour;
    float x;
    float y;
};

// Room for the per-object lists of one analyser: large blocks handed out in order and all taken
// back when the analyser starts its next analysis, so a frame of a hundred thousand specks costs
// no allocation per speck, and an analyser used again reuses its blocks.
class KzListArena {
public:
    KzListArena() = default;
    KzListArena(const KzListArena&) = delete;
    KzListArena& operator=(const KzListArena&) = delete;

    void* Take(std::size_t bytes, std::size_t alignment);
    // Everything taken is free again; the blocks stay.
    void Reset();
    // Bytes held in blocks.
    std::size_t Held() const;

private:
    struct Block {
        std::unique_ptr<std::byte[]> data;
        std::size_t size = 0;
    };
    std::vector<Block> blocks_;
    std::size_t current_ = 0; // the block being handed out
    std::size_t used_ = 0;    // bytes of it handed out
};

// The allocator of the per-object lists. With an arena (the analyser's own lists) it takes room
// from it and gives nothing back one by one; without one (copies of a list, boundary lists) it
// is the ordinary heap. A copy of a list always lives on the heap, so it outlives the analyser.
// New entries are left uninitialised: the lists are filled right after they are sized.
template <class T> struct KzListAllocator {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;

    KzListAllocator() = default;
    explicit KzListAllocator(KzListArena* room) noexcept : arena(room) {}
    template <class U> KzListAllocator(const KzListAllocator<U>& other) noexcept : arena(other.arena) {}

    T* allocate(std::size_t n) {
        if (arena) return static_cast<T*>(arena->Take(n * sizeof(T), alignof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (!arena) std::allocator<T>().deallocate(p, n);
    }
    KzListAllocator select_on_container_copy_construction() const { return KzListAllocator(); }
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const KzListAllocator& a, const KzListAllocator& b) noexcept {
        return a.arena == b.arena;
    }

    KzListArena* arena = nullptr;
};
template <class T> using KzUninitialisedAllocator = KzListAllocator<T>;
// A list compares equal to a plain vector with the same entries.
template <class T> bool operator==(const std::vector<T, KzListAllocator<T>>& list, const std::vector<T>& plain) {
    return std::equal(list.begin(), list.end(), plain.begin(), plain.end());
}
using KzBlobPointList = std::vector<KzBlobPoint, KzListAllocator<KzBlobPoint>>;
using KzRunIndexList = std::vector<std::uint32_t, KzListAllocator<std::uint32_t>>;

// Feature codes: one bit each; a mask may combine them.
enum KzFeature : std::uint16_t {
    kzArea = 1,
    kzCentreX = 2,
    kzCentreY = 4,
    kzGrayCentreX = 8,
    kzGrayCentreY = 16,
    kzLeft = 32,
    kzTop = 64,
    kzWidth = 128,
    kzHeight = 256,
};
inline constexpr int kKzFeatureCount = 9;

// One object. Its runs are looked up in the analyser's current run table.
class KzBlob {
public:
    KzBlob() = default;
    // Its run indices and pixels take their room from the arena (null: the heap).
    explicit KzBlob(const std::vector<KzRun>* table, KzListArena* arena = nullptr);

    // The stored feature of a code; 0 for a code that is not exactly one feature bit.
    float GetFeature(std::uint16_t code) const;
    // Run i of this object (i below runCount).
    const KzRun& Run(std::uint32_t i) const { return (*runTable)[runIndices[i]]; }

    const std::vector<KzRun>* runTable = nullptr;
    KzRunIndexList runIndices; // in raster order; runCount entries
    std::uint32_t runCount = 0;
    std::uint32_t area = 0;
    // Run by run, left to right; area entries (none when the analyser lists no pixels). Valid
    // until the analyser's next analysis or its end: copy it to keep it.
    KzBlobPointList pixelList;
    std::uint32_t contourCount = 0;
    KzBlobPointList contourList; // contourCount entries, appended by TraceBoundary
    // Area, centre x, centre y, gray-weighted centre x and y, left, top, width, height.
    float features[kKzFeatureCount] = {};
};

struct KzObjectTables;

class KzObject {
public:
    // A new analyser takes over the tables (with their room) that the last one destroyed left
    // behind, so building one per measurement costs no allocation once the first has run.
    KzObject();
    ~KzObject();
    KzObject(const KzObject&) = delete;
    KzObject& operator=(const KzObject&) = delete;
    // Frees the tables kept for the next analyser (after a busy frame, say).
    static void ReleaseSpareTables();

    void SetUpperLimit(unsigned char value) { upperLimit = value; }
    void SetLowerLimit(unsigned char value) { lowerLimit = value; }
    // 1: object pixels lie above the upper limit; 3: strictly between the limits; any other
    // value: below the lower limit. The comparisons are strict.
    void SetColourMode(unsigned char mode);
    // 0 four-connected, 1 eight-connected; larger values store 0.
    void SetJoinMode(std::uint16_t mode) { joinMode = mode <= 1 ? mode : 0; }
    // Whether Analyse lists every object's pixels (on at the start). A caller that reads only the
    // runs, the features and the traced boundary turns it off: on a frame mostly covered by one
    // object the list is the largest thing an analysis writes.
    void SetPixelLists(bool build) { pixelLists = build; }

    // Clips the region to its image and replaces every result by those of the region; all
    // objects are selected in number order. A null region keeps the previous results.
    void Analyse(KzROIBW8* newRegion);
    // The features of the mask for the object at that position of the selection, or for every
    // selected object when the position is negative. Features left out keep their values.
    void ComputeFeatures(std::uint16_t mask, std::int32_t position);
    // Mode 0 keeps f >= value, 1 keeps f <= value; 2 appends unselected objects with f < value,
    // 3 those with f > value, in number order. Reads the stored features.
    void SelectByFeature(std::uint16_t code, std::uint16_t mode, float value);
    // Direction 0 ascending, 1 descending; objects with equal features in no particular order.
    void SortByFeature(std::uint32_t direction, std::uint16_t code);
    std::uint32_t GetCount() const { return selectedCount; }
    // Null at or beyond the count.
    KzBlob* GetObject(std::uint32_t position);
    // Appends to the object's contourList every pixel of it that lies on the region's border or
    // has a neighbour (of eight) of gray value 0. The list is not emptied first.
    void TraceBoundary(std::int32_t position);

    // Room in the tables (they only grow).
    std::uint32_t RunCapacity() const { return static_cast<std::uint32_t>(runTable.capacity()); }
    std::uint32_t BlobCapacity() const { return static_cast<std::uint32_t>(blobTable.capacity()); }

    unsigned char upperLimit = 255;
    unsigned char lowerLimit = 0;
    std::uint16_t joinMode = 0;
    std::uint32_t selectedCount = 0;
    bool colourAbove = true;
    bool colourBetween = false;
    bool colourBelow = false;
    bool pixelLists = true;
    std::vector<KzRun> runTable; // records made so far; runCount of them hold the last analysis
    std::uint32_t runCount = 0;
    std::vector<std::uint32_t> rowFirstRun;
    std::vector<std::uint32_t> rowLastRun;
    std::vector<std::uint32_t> rowRunCount;
    std::uint32_t rowCount = 0;
    std::vector<KzBlob> blobTable; // objectCount of them hold the last analysis
    std::vector<std::uint32_t> selection;
    std::vector<std::uint32_t> allObjects;
    std::uint32_t objectCount = 0;
    std::uint32_t elapsedMs = 0;
    KzROIBW8* region = nullptr;

private:
    void ExtractRuns(unsigned char* first, int width, int height, std::ptrdiff_t pitch);
    void JoinRuns();
    void BuildPixelLists();
    void ComputeFeaturesOf(KzBlob& blob, std::uint16_t mask);
    // Exchanges every table with the set kept between analysers.
    void SwapTables(KzObjectTables& tables);
    // True when the remembered region still lies over the pixels that were analysed.
    bool RegionUnchanged();

    // The analysed pixels, to tell whether the region still lies over them.
    const unsigned char* analysedFirst_ = nullptr;
    int analysedWidth_ = 0;
    int analysedHeight_ = 0;
    std::ptrdiff_t analysedPitch_ = 0;
    // Room of the objects' run indices and pixel lists; on the heap, so the objects' lists keep
    // pointing at it when the tables pass to another analyser.
    std::unique_ptr<KzListArena> listArena_;
    // Objects (from the first) whose lists hold room in the arena.
    std::uint32_t listedObjects_ = 0;
    // Working tables of the joining, kept between analyses.
    std::vector<std::int32_t> labels_;
    std::vector<std::uint32_t> objectOfLabel_;
    std::vector<std::uint32_t> objectOfRun_;
    std::vector<std::uint32_t> runsOf_;
    std::vector<std::uint32_t> areaOf_;
    std::vector<std::uint32_t*> indexCursor_;
    std::vector<KzBlobPoint*> pixelCursor_;
};
