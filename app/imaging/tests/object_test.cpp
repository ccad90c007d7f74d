/*
 * Checks how KzObject splits a region into connected objects and what it reports about them.
 * Analyse turns the rows into runs of object pixels, joins touching runs into blobs and selects
 * them all; features, selecting, sorting and boundary tracing then work on that result. GetCount
 * and GetObject go through the selection, so they follow selecting and sorting, while objectCount
 * and blobTable keep the object numbering. Features must be computed before they can guide a
 * selection or a sort, and tracing needs the analysed region still in place. Hand-drawn images
 * give exact expectations, random ones are compared with a flood fill.
 */
#include "kzimage.h"
#include "object.h"
#include "testimages.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// An image drawn as text: '#' is 255, '.' 0, a digit d the gray value 25 d.
void Draw(KzImageBW8& image, const std::vector<std::string>& rows) {
    // The width comes from the first row, so there must be at least one row and the others must be
    // as long. With the usual limit of 128 a digit from 6 (150) to 9 (225) is an object pixel, and
    // 5 (125) or less is background.
    FillGray(image, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), [&](int x, int y) {
        const char c = rows[y][x];
        return c == '#' ? 255 : c == '.' ? 0 : 25 * (c - '0');
    });
}

// The usual set-up of the callers: object pixels above 128, eight-connected unless told.
void Analyse(KzObject& object, KzROIBW8* region, int joinMode = 1) {
    // The settings must be in place before Analyse, which applies them. They stay in the object,
    // so a test can call Analyse again directly with the same limits and join mode.
    object.SetColourMode(1);
    object.SetJoinMode(static_cast<std::uint16_t>(joinMode));
    object.SetUpperLimit(128);
    object.SetLowerLimit(128);
    object.Analyse(region);
}

struct Pixel {
    int x, y;
    friend bool operator==(const Pixel&, const Pixel&) = default;
    friend auto operator<=>(const Pixel&, const Pixel&) = default;
};

// Blob points hold their coordinates as floats; whole pixel positions convert back exactly. The
// list order is kept, so comparing two results also compares the order of their pixels.
std::vector<Pixel> PixelsOf(const KzBlobPointList& list) {
    std::vector<Pixel> out;
    for (const KzBlobPoint& p : list)
        out.push_back({static_cast<int>(p.x), static_cast<int>(p.y)});
    return out;
}

// Breadth-first flood fill over the object pixels (value > 128) of a region; components are
// numbered in the raster order of their first pixel, -1 marks the background.
std::vector<int> ReferenceLabels(KzROIBW8& region, bool eight, int& count) {
    // The size is read from the region itself, and labels are indexed by region coordinates, not
    // image coordinates. Callers run this after Analyse, so both work on the region in the same
    // state.
    const int w = region.GetWidth();
    const int h = region.GetHeight();
    const auto object = [&](int x, int y) { return *region.PixelAddress(x, y) > 128; };
    std::vector<int> label(static_cast<std::size_t>(w) * h, -1);
    count = 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (!object(x0, y0) || label[y0 * w + x0] >= 0) continue;
            std::deque<Pixel> queue{{x0, y0}};
            // Pixels are labelled when they enter the queue, not when they leave it; otherwise a
            // pixel with several labelled neighbours would be queued more than once.
            label[y0 * w + x0] = count;
            while (!queue.empty()) {
                const Pixel p = queue.front();
                queue.pop_front();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Skips the pixel itself and, for four-connection, the diagonals, where
                        // both offsets are non-zero.
                        if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
                        const int x = p.x + dx;
                        const int y = p.y + dy;
                        // The border checks come first, so that object() is not asked for a pixel
                        // outside the region and label is not indexed out of range.
                        if (x < 0 || y < 0 || x >= w || y >= h || !object(x, y) || label[y * w + x] >= 0)
                            continue;
                        label[y * w + x] = count;
                        queue.push_back({x, y});
                    }
            }
            ++count;
        }
    return label;
}

void RandomImage(KzImageBW8& image, int w, int h, double density, unsigned seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution on(density);
    // The two ranges meet at the limit of 128, so density is the share of object pixels and values
    // right beside the limit occur. The standard fixes the sequence of mt19937 but not that of the
    // distributions, so another library may draw a different image from the same seed; expected
    // counts must leave room for that.
    std::uniform_int_distribution<int> dark(0, 128), bright(129, 255);
    FillGray(image, w, h, [&](int, int) { return on(rng) ? bright(rng) : dark(rng); });
}

} // namespace

TEST(Blobs, AgreeWithFloodFillOnRandomImages) {
    struct Case {
        int w, h;
        double density;
        int rx, ry, rw, rh; // region inside the image; rw 0: the whole image
    };
    // Width 1 leaves no horizontal neighbours, and 63, 64 and 65 lie on both sides of 64.
    // Densities from 0.05 to 0.95 go from lone specks to nearly full images. One case uses an
    // inner region, where mixing up image and region coordinates would show.
    const Case cases[] = {
        {1, 40, 0.5, 0, 0, 0, 0},    {63, 17, 0.4, 0, 0, 0, 0},
        {64, 20, 0.5, 0, 0, 0, 0},   {65, 23, 0.6, 0, 0, 0, 0},
        {200, 90, 0.45, 0, 0, 0, 0}, {300, 200, 0.3, 37, 11, 131, 150},
        {130, 70, 0.95, 0, 0, 0, 0}, {97, 31, 0.05, 0, 0, 0, 0},
        {700, 400, 0.5, 0, 0, 0, 0}, // beyond 65,536 runs and 2,048 objects
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        KzImageBW8 image;
        RandomImage(image, c.w, c.h, c.density, seed++);
        KzROIBW8 region = RegionOf(image, c.rx, c.ry, c.rw ? c.rw : c.w, c.rw ? c.rh : c.h);
        for (const int join : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << c.w << "x" << c.h << " density " << c.density << " join " << join);
            KzObject object; // with at least the starting room, or what the last analyser left
            EXPECT_GE(object.RunCapacity(), 65536u);
            EXPECT_GE(object.BlobCapacity(), 2048u);
            Analyse(object, &region, join);
            int count = 0;
            const std::vector<int> reference = ReferenceLabels(region, join == 1, count);
            // A fatal check, because the loops below use the object numbers as labels of the
            // reference. The next line holds because a new analysis selects each object.
            ASSERT_EQ(object.objectCount, static_cast<std::uint32_t>(count));
            ASSERT_EQ(object.GetCount(), object.objectCount);

            std::vector<std::uint32_t> sizes(count, 0);
            for (const int l : reference)
                if (l >= 0) ++sizes[l];
            std::vector<std::uint32_t> areas;
            std::uint32_t runs = 0;
            for (std::uint32_t o = 0; o < object.objectCount; ++o) {
                const KzBlob& blob = *object.GetObject(o);
                areas.push_back(blob.area);
                runs += blob.runCount;
                // Together with the label check below this ties the numbering down: object o must
                // consist of pixels the flood fill numbered o, so objects are numbered by their
                // first pixel in raster order.
                ASSERT_EQ(blob.pixelList.size(), blob.area);
                ASSERT_TRUE(std::is_sorted(blob.runIndices.begin(), blob.runIndices.end()));
                // Same pixels as the flood fill, in the same numbering.
                for (const Pixel& p : PixelsOf(blob.pixelList))
                    ASSERT_EQ(reference[p.y * region.GetWidth() + p.x], static_cast<int>(o));
            }
            // Compares the areas as sorted lists, which does not depend on the numbering.
            std::vector<std::uint32_t> expected = sizes;
            std::sort(areas.begin(), areas.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(areas, expected);
            // Adds up to the whole run table only if no run is lost or given to two objects.
            EXPECT_EQ(runs, object.runCount);
            // At density 0.5 a row has about 0.5 + 699 x 0.25 = 175 runs, so 400 rows give about
            // 70,100, more than the starting room of 65,536. The table must then have grown, in
            // whole steps of 32,768.
            if (c.w == 700) {
                EXPECT_GT(object.runCount, 65536u);
                EXPECT_GT(object.RunCapacity(), 65536u);
                EXPECT_EQ(object.RunCapacity() % 32768, 0u);
                // Asked for four-connection alone, since joining diagonals merges many of the
                // objects at this density.
                if (join == 0) {
                    EXPECT_GT(object.objectCount, 2048u);
                    EXPECT_EQ(object.BlobCapacity() % 1024, 0u);
                }
            }
        }
    }
}

TEST(Blobs, RunsAndRowTables) {
    KzImageBW8 image;
    Draw(image, {
                    "..##..#",
                    ".......",
                    "#.#####",
                });
    KzObject object;
    Analyse(object, &image, 0);
    ASSERT_EQ(object.runCount, 4u);
    ASSERT_EQ(object.rowCount, 3u);
    const auto run = [&](std::uint32_t i) {
        const KzRun& r = object.runTable[i];
        return std::vector<std::uint32_t>{r.start, r.end, r.row, r.length};
    };
    // Start and end are both inclusive, so the length is end - start + 1: columns 2 to 6 give 5.
    // Runs are numbered row by row from left to right.
    EXPECT_EQ(run(0), (std::vector<std::uint32_t>{2, 3, 0, 2}));
    EXPECT_EQ(run(1), (std::vector<std::uint32_t>{6, 6, 0, 1})); // last column, length 1
    EXPECT_EQ(run(2), (std::vector<std::uint32_t>{0, 0, 2, 1}));
    EXPECT_EQ(run(3), (std::vector<std::uint32_t>{2, 6, 2, 5}));
    // The run points at its first pixel inside the image's own memory, not at a copy.
    EXPECT_EQ(object.runTable[3].pixels, image.PixelAddress(2, 2));
    // The empty middle row has 0 as both first and last run, which is also the number of a real
    // run. Code walking these tables must look at rowRunCount first.
    EXPECT_EQ(object.rowFirstRun, (std::vector<std::uint32_t>{0, 0, 2}));
    EXPECT_EQ(object.rowLastRun, (std::vector<std::uint32_t>{1, 0, 3}));
    EXPECT_EQ(object.rowRunCount, (std::vector<std::uint32_t>{2, 0, 2}));
    EXPECT_EQ(object.objectCount, 4u);

    // A region one column wide: one run per object row.
    KzROIBW8 column = RegionOf(image, 6, 0, 1, 3);
    // Uses the settings left by the first analysis. Column 6 reads object, background, object,
    // hence two runs and two objects.
    object.Analyse(&column);
    EXPECT_EQ(object.runCount, 2u);
    EXPECT_EQ(object.objectCount, 2u);
}

TEST(Blobs, ThreeByThreeBlock) {
    KzImageBW8 image;
    Draw(image, {
                    ".......",
                    ".......",
                    "..###..",
                    "..###..",
                    "..###..",
                    ".......",
                });
    KzObject object;
    Analyse(object, &image);
    ASSERT_EQ(object.GetCount(), 1u);
    // 511 has the nine lowest bits set and so asks for the nine features checked below; -1 stands
    // for the whole selection rather than one position.
    object.ComputeFeatures(511, -1);
    KzBlob& blob = *object.GetObject(0);
    struct Row {
        std::uint16_t code;
        float value;
    };
    for (const Row& r :
         {Row{kzArea, 9}, Row{kzCentreX, 3}, Row{kzCentreY, 3}, Row{kzGrayCentreX, 3}, Row{kzGrayCentreY, 3},
          Row{kzLeft, 2}, Row{kzTop, 2}, Row{kzWidth, 3}, Row{kzHeight, 3}})
        EXPECT_EQ(blob.GetFeature(r.code), r.value) << "feature " << r.code;
    // 3 combines two bits, and a code that does not name exactly one feature reads as 0.
    EXPECT_EQ(blob.GetFeature(3), 0.0f); // not one feature

    ASSERT_EQ(blob.pixelList.size(), 9u);
    // Pixels are listed row by row, so index 4 is the middle of the second row, (3, 3).
    EXPECT_EQ(blob.pixelList[4].colour.red, 255);
    EXPECT_EQ(blob.pixelList[4].x, 3.0f);
    EXPECT_EQ(blob.pixelList[4].y, 3.0f);

    object.TraceBoundary(0);
    // The boundary comes in raster order, not as a walk around the outline. The centre (3, 3) is
    // left out because none of its eight neighbours is 0.
    const std::vector<Pixel> ring{{2, 2}, {3, 2}, {4, 2}, {2, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}};
    EXPECT_EQ(blob.contourCount, 8u);
    EXPECT_EQ(PixelsOf(blob.contourList), ring);
    // Appended, not replaced.
    object.TraceBoundary(0);
    ASSERT_EQ(blob.contourCount, 16u);
    const std::vector<Pixel> twice = PixelsOf(blob.contourList);
    EXPECT_EQ(std::vector<Pixel>(twice.begin() + 8, twice.end()), ring);
}

TEST(Blobs, BoundaryLooksAtGrayZeroAndTheRegionBorder) {
    KzImageBW8 image;
    // The middle column's dark pixels are 50: background for the analysis, but not gray 0.
    Draw(image, {
                    "#####",
                    "##2##",
                    "#####",
                    "#####",
                    "####.",
                });
    KzObject object;
    Analyse(object, &image);
    ASSERT_EQ(object.GetCount(), 1u);
    object.TraceBoundary(0);
    // Everything on the border, and (3, 3) beside the 0; (2, 2) and the others next to 50 are inside.
    std::vector<Pixel> got = PixelsOf(object.GetObject(0)->contourList);
    std::vector<Pixel> expected;
    // (3, 3) touches the 0 at (4, 4) only by its corner, so a diagonal neighbour is enough. The
    // border has 16 pixels; without (4, 4), which is no object pixel, and with (3, 3) the list
    // again has 16.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if ((x == 0 || y == 0 || x == 4 || y == 4 || (x == 3 && y == 3)) && !(x == 2 && y == 1) &&
                !(x == 4 && y == 4))
                expected.push_back({x, y});
    EXPECT_EQ(got, expected);
}

TEST(Blobs, WithoutPixelListsTheRunsAndBoundariesStayTheSame) {
    KzImageBW8 image;
    RandomImage(image, 300, 200, 0.45, 11);
    KzROIBW8 region = RegionOf(image, 37, 11, 131, 150);
    KzObject listed, bare;
    // Has to be set before Analyse, which would otherwise fill the pixel lists. Area and boundary
    // must then come from the runs and the image instead of the lists.
    bare.SetPixelLists(false);
    Analyse(listed, &region, 1);
    Analyse(bare, &region, 1);
    ASSERT_EQ(bare.GetCount(), listed.GetCount());
    // Guards the test itself: with few objects, or few boundary pixels as checked at the end, the
    // comparison would say little.
    ASSERT_GT(listed.GetCount(), 10u);
    std::size_t traced = 0;
    for (std::uint32_t o = 0; o < listed.GetCount(); ++o) {
        listed.TraceBoundary(static_cast<std::int32_t>(o));
        bare.TraceBoundary(static_cast<std::int32_t>(o));
        const KzBlob& a = *listed.GetObject(o);
        const KzBlob& b = *bare.GetObject(o);
        ASSERT_EQ(b.area, a.area);
        ASSERT_TRUE(b.pixelList.empty());
        ASSERT_EQ(PixelsOf(b.contourList), PixelsOf(a.contourList)) << o;
        for (std::size_t k = 0; k < a.contourList.size(); ++k)
            ASSERT_EQ(b.contourList[k].colour.red, a.contourList[k].colour.red);
        traced += a.contourList.size();
    }
    EXPECT_GT(traced, 100u);
}

TEST(Blobs, JoinModesAndNumbering) {
    KzImageBW8 corners;
    Draw(corners, {
                      "#..",
                      ".#.",
                      "...",
                  });
    KzObject object;
    // The two pixels touch by their corners alone: two objects when four-connected, one when
    // eight-connected.
    Analyse(object, &corners, 0);
    EXPECT_EQ(object.objectCount, 2u);
    Analyse(object, &corners, 1);
    EXPECT_EQ(object.objectCount, 1u);
    object.SetJoinMode(2); // stored as 0
    EXPECT_EQ(object.joinMode, 0);

    // A U whose arms meet only at the bottom, beside a dot that starts later.
    KzImageBW8 u;
    Draw(u, {
                "..#...#",
                "#.#...#",
                "..#####",
            });
    Analyse(object, &u, 0);
    // The arms start as separate runs 0 and 1 and are joined only by run 5 in the last row. The
    // merged object keeps the place of its first run, and the dot, run 2, becomes object 1 without
    // a gap in the numbers.
    ASSERT_EQ(object.objectCount, 2u);
    const KzBlob& first = *object.GetObject(0);
    // Four arm pixels and the five of the bottom row.
    EXPECT_EQ(first.area, 9u);
    EXPECT_EQ(first.runIndices, (std::vector<std::uint32_t>{0, 1, 3, 4, 5}));
    EXPECT_EQ(object.GetObject(1)->area, 1u); // the dot at (0, 1)
    // Valid positions end at GetCount() - 1; the one after them gives a null pointer.
    EXPECT_EQ(object.GetObject(object.GetCount()), nullptr);
}

TEST(Blobs, ColourModesAreStrict) {
    KzImageBW8 image;
    image.Resize(256, 1);
    // Each pixel's value equals its column, so the start and end of the run are directly the
    // lowest and highest gray value accepted.
    for (int x = 0; x < 256; ++x)
        *image.PixelAddress(x, 0) = static_cast<unsigned char>(x);
    struct Case {
        int mode, lower, upper;
        std::uint32_t start, end; // the one run; start > end: none
    };
    // Mode 1 takes values above the upper limit, mode 2 those below the lower limit and mode 3
    // those between the two; mode 0 acts like mode 2 in its case. The limits themselves do not
    // belong: 100 and 101 leave nothing for mode 3. A start of 1 with an end of 0 marks a case
    // without runs.
    const Case cases[] = {
        {1, 0, 128, 129, 255}, {3, 100, 200, 101, 199}, {2, 100, 200, 0, 99}, {0, 1, 0, 0, 0},
        {1, 0, 255, 1, 0},     {3, 100, 101, 1, 0},     {2, 0, 255, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " limits " << c.lower << " " << c.upper);
        KzObject object;
        object.SetColourMode(static_cast<unsigned char>(c.mode));
        object.SetLowerLimit(static_cast<unsigned char>(c.lower));
        object.SetUpperLimit(static_cast<unsigned char>(c.upper));
        object.Analyse(&image);
        if (c.start > c.end) {
            EXPECT_EQ(object.runCount, 0u);
            continue;
        }
        ASSERT_EQ(object.runCount, 1u);
        EXPECT_EQ(object.runTable[0].start, c.start);
        EXPECT_EQ(object.runTable[0].end, c.end);
    }
}

namespace {

// Objects of areas 4, 1, 6, 4, 2 in number order (one per row pair).
void FiveObjects(KzImageBW8& image) {
    // Empty rows keep the objects apart in either join mode. They start at column 0 and are one
    // row high, so width equals area, and their tops are 0, 2, 4, 6 and 8; later tests rely on
    // both.
    Draw(image, {
                    "####.....",
                    ".........",
                    "#........",
                    ".........",
                    "######...",
                    ".........",
                    "####.....",
                    ".........",
                    "##.......",
                });
}

std::vector<std::uint32_t> Selection(const KzObject& object) {
    // Only the first selectedCount entries belong to the selection, so the copy stops there.
    return std::vector<std::uint32_t>(object.selection.begin(),
                                      object.selection.begin() + object.selectedCount);
}

} // namespace

TEST(Blobs, SelectionModes) {
    KzImageBW8 image;
    FiveObjects(image);
    struct Step {
        std::uint16_t mode;
        float value;
        std::vector<std::uint32_t> selection;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Modes 0 and 1 remove objects and keep those equal to the value; modes 2 and 3 add unselected
    // objects strictly below or above it, behind those already there. With areas 4, 1, 6, 4, 2,
    // mode 0 with 5 leaves object 2, and mode 2 with 4 then appends 1 and 4 but not 0 and 3, whose
    // area is exactly 4.
    const Case cases[] = {
        {"mode 0 keeps equal", {{0, 4, {0, 2, 3}}}},
        {"mode 1 keeps equal", {{1, 4, {0, 1, 3, 4}}}},
        {"mode 2 appends smaller at the end", {{0, 4, {0, 2, 3}}, {2, 4, {0, 2, 3, 1, 4}}}},
        {"mode 2 never adds equal", {{0, 5, {2}}, {2, 4, {2, 1, 4}}}},
        {"mode 3 appends larger", {{1, 1, {1}}, {3, 4, {1, 2}}}},
        {"mode 3 never adds twice", {{3, 0, {0, 1, 2, 3, 4}}}},
        {"unknown mode", {{0, 4, {0, 2, 3}}, {7, 100, {0, 2, 3}}}},
        {"nothing left", {{0, 100, {}}, {2, 2, {1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KzObject object;
        Analyse(object, &image);
        ASSERT_EQ(object.objectCount, 5u);
        // Without this step the areas would still read 0 and the selections would compare nothing
        // but zeros.
        object.ComputeFeatures(kzArea, -1);
        for (const Step& s : c.steps) {
            // The steps of a case run on the same object, so each one starts from the selection
            // the previous one left.
            object.SelectByFeature(kzArea, s.mode, s.value);
            EXPECT_EQ(Selection(object), s.selection) << "mode " << s.mode << " value " << s.value;
            EXPECT_EQ(object.GetCount(), s.selection.size());
        }
    }

    // A code that is not one feature changes nothing.
    KzObject object;
    Analyse(object, &image);
    object.ComputeFeatures(kzArea, -1);
    // Had the combined code been accepted, mode 0 with 100 would have emptied the selection.
    object.SelectByFeature(kzArea | kzLeft, 0, 100);
    EXPECT_EQ(object.GetCount(), 5u);
}

TEST(Blobs, SortingByFeature) {
    KzImageBW8 image;
    FiveObjects(image);
    KzObject object;
    Analyse(object, &image);
    object.ComputeFeatures(kzArea | kzTop, -1);

    // Equal areas (objects 0 and 3) may come in either order.
    const auto areas = [&] {
        // Reads through the selection and returns areas rather than object numbers, so the test
        // does not depend on how the two areas of 4 are ordered.
        std::vector<float> out;
        for (std::uint32_t i = 0; i < object.GetCount(); ++i)
            out.push_back(object.GetObject(i)->GetFeature(kzArea));
        return out;
    };
    // Direction 1 sorts from large to small, 0 from small to large. The sort reorders the
    // selection, not the blob table.
    object.SortByFeature(1, kzArea);
    EXPECT_EQ(areas(), (std::vector<float>{6, 4, 4, 2, 1}));
    EXPECT_EQ(object.selection[0], 2u);
    object.SortByFeature(0, kzArea);
    EXPECT_EQ(areas(), (std::vector<float>{1, 2, 4, 4, 6}));
    object.SortByFeature(1, kzTop);
    // The tops all differ, so here the exact order can be checked: 8, 6, 4, 2, 0 belong to objects
    // 4 to 0.
    EXPECT_EQ(Selection(object), (std::vector<std::uint32_t>{4, 3, 2, 1, 0}));
    // Directions other than 0 and 1, and unknown codes, leave the order.
    object.SortByFeature(2, kzArea);
    object.SortByFeature(0, 512);
    EXPECT_EQ(Selection(object), (std::vector<std::uint32_t>{4, 3, 2, 1, 0}));
    // Sorting works on the selection only.
    object.SelectByFeature(kzArea, 0, 4);
    // The filter has removed objects 1 and 4, and the sort must not bring them back.
    object.SortByFeature(0, kzTop);
    EXPECT_EQ(Selection(object), (std::vector<std::uint32_t>{0, 2, 3}));
}

TEST(Blobs, FeaturesByMaskAndPosition) {
    KzImageBW8 image;
    FiveObjects(image);
    KzObject object;
    Analyse(object, &image);
    object.SortByFeature(0, kzArea); // all features 0: any order
    object.SelectByFeature(kzArea, 0, 0);
    ASSERT_EQ(object.GetCount(), 5u);
    // Keeping five objects both at 0 or more and at 0 or less shows that the areas are exactly 0
    // before ComputeFeatures.
    object.SelectByFeature(kzArea, 1, 0);
    ASSERT_EQ(object.GetCount(), 5u);
    // The sort over equal values may leave any order, so the object now at position 1 has to be
    // looked up.
    const std::uint32_t second = object.selection[1];

    // The second argument is a position in the selection, not an object number.
    object.ComputeFeatures(kzWidth, 1);
    for (std::uint32_t o = 0; o < 5; ++o) {
        const KzBlob& blob = object.blobTable[o];
        EXPECT_EQ(blob.GetFeature(kzWidth), o == second ? static_cast<float>(blob.area) : 0.0f);
        EXPECT_EQ(blob.GetFeature(kzArea), 0.0f); // left out of the mask
    }
    object.ComputeFeatures(kzArea, 5); // beyond the selection: nothing
    for (std::uint32_t o = 0; o < 5; ++o)
        EXPECT_EQ(object.blobTable[o].GetFeature(kzArea), 0.0f);
    object.ComputeFeatures(kzArea, -1);
    EXPECT_EQ(object.blobTable[2].GetFeature(kzArea), 6.0f);
    EXPECT_EQ(object.blobTable[2].GetFeature(kzWidth), 0.0f);
    // A new analysis starts from zero.
    object.Analyse(&image);
    EXPECT_EQ(object.blobTable[2].GetFeature(kzArea), 0.0f);
}

TEST(Blobs, GrayWeightedCentres) {
    KzImageBW8 image;
    // Gray values 150, 200, 250 in a row over two rows: weights pull to the right and down.
    Draw(image, {
                    ".....",
                    ".68..",
                    ".689.",
                    ".....",
                });
    KzObject object;
    Analyse(object, &image);
    ASSERT_EQ(object.GetCount(), 1u);
    object.ComputeFeatures(kzCentreX | kzCentreY | kzGrayCentreX | kzGrayCentreY, 0);
    const KzBlob& blob = *object.GetObject(0);
    // Coordinates are pixel indices: x sums to 9 and y to 8 over five pixels, giving 1.8 and 1.6.
    EXPECT_FLOAT_EQ(blob.GetFeature(kzCentreX), (1 + 2 + 1 + 2 + 3) / 5.0f);
    EXPECT_FLOAT_EQ(blob.GetFeature(kzCentreY), (1 + 1 + 2 + 2 + 2) / 5.0f);
    // The weights add up to 925. The weighted sums are 1775 for x and 1500 for y, so the centre
    // moves to about 1.92 and 1.62, right of and below the plain one.
    const double w = 150 + 200 + 150 + 200 + 225;
    EXPECT_FLOAT_EQ(blob.GetFeature(kzGrayCentreX), static_cast<float>((150 + 400 + 150 + 400 + 675) / w));
    EXPECT_FLOAT_EQ(blob.GetFeature(kzGrayCentreY), static_cast<float>((350 + 2 * 575) / w));
    EXPECT_EQ(blob.pixelList[4].colour.blue, 225);

    // Objects of gray 0 (colour mode below 1) have no weight: the plain centre stands in.
    KzImageBW8 dark;
    Draw(dark, {
                   "###",
                   "#..",
                   "#.#",
               });
    KzObject below;
    below.SetColourMode(2);
    // Mode 2 with a lower limit of 1 accepts gray 0 alone, which makes the three dots one object.
    // Its weights add up to 0, and dividing by them would give no number; the plain centre is (1 +
    // 2 + 1) / 3 on both axes.
    below.SetLowerLimit(1);
    below.Analyse(&dark);
    ASSERT_EQ(below.GetCount(), 1u);
    below.ComputeFeatures(kzGrayCentreX | kzGrayCentreY, -1);
    EXPECT_FLOAT_EQ(below.GetObject(0)->GetFeature(kzGrayCentreX), 4.0f / 3);
    EXPECT_FLOAT_EQ(below.GetObject(0)->GetFeature(kzGrayCentreY), 4.0f / 3);
}

TEST(Blobs, RegionsAreClippedAndRemembered) {
    KzImageBW8 image;
    Draw(image, {
                    "......",
                    "......",
                    "......",
                    "....##",
                    "....##",
                });
    KzROIBW8 region = RegionOf(image, 3, 2, 20, 20); // reaches far past the image
    KzObject object;
    Analyse(object, &region);
    // The image is 6 x 5, so from (3, 2) there remain 6 - 3 = 3 columns and 5 - 2 = 3 rows.
    EXPECT_EQ(region.GetWidth(), 3);
    EXPECT_EQ(object.rowCount, 3u);
    ASSERT_EQ(object.GetCount(), 1u);
    const KzBlob& blob = *object.GetObject(0);
    EXPECT_EQ(blob.area, 4u);
    // Positions count from the region's corner: image pixel (4, 3) becomes (1, 1).
    EXPECT_EQ(PixelsOf(blob.pixelList), (std::vector<Pixel>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));

    // No region: the results stay, but nothing reads pixels any more.
    object.Analyse(nullptr);
    EXPECT_EQ(object.region, nullptr);
    ASSERT_EQ(object.GetCount(), 1u);
    object.TraceBoundary(0);
    EXPECT_EQ(object.GetObject(0)->contourCount, 0u);
    // The area comes from the stored runs and is still computed; the gray centre needs pixel
    // values and stays 0.
    object.ComputeFeatures(kzGrayCentreX | kzArea, 0);
    EXPECT_EQ(object.GetObject(0)->GetFeature(kzArea), 4.0f);
    EXPECT_EQ(object.GetObject(0)->GetFeature(kzGrayCentreX), 0.0f);

    // A region moved after the analysis is not read either.
    object.Analyse(&region);
    region.SetRegion(0, 0, 3, 3);
    object.TraceBoundary(0);
    EXPECT_EQ(object.GetObject(0)->contourCount, 0u);
    // There is one object, so -1 and 1 are both outside the range and must be harmless.
    object.TraceBoundary(-1);
    object.TraceBoundary(1);

    // Empty regions and regions without an image give nothing.
    KzROIBW8 empty = RegionOf(image, 2, 2, 0, 3);
    object.Analyse(&empty);
    EXPECT_EQ(object.GetCount(), 0u);
    EXPECT_EQ(object.runCount, 0u);
    KzROIBW8 loose;
    loose.SetRegion(0, 0, 5, 5);
    object.Analyse(&loose);
    EXPECT_EQ(object.GetCount(), 0u);
    // Without an image the region still has its five rows, but no runs and no objects come from
    // them.
    EXPECT_EQ(object.rowCount, 5u);
}

TEST(Blobs, PerObjectListsGrowOnDemand) {
    // One object of 4,500 runs whose 10,500 pixels all lie on its boundary: rows "####" and "#.##".
    KzImageBW8 image;
    // The 1,500 even rows have one run of 4 pixels, the 1,500 odd rows two runs with 3 pixels
    // together: 4,500 runs and 10,500 pixels. Column 0 is solid and holds them together as one
    // object, even when four-connected.
    FillGray(image, 4, 3000, [](int x, int y) { return y % 2 && x == 1 ? 0 : 255; });
    KzObject object;
    Analyse(object, &image, 0);
    ASSERT_EQ(object.GetCount(), 1u);
    KzBlob& blob = *object.GetObject(0);
    ASSERT_EQ(blob.runCount, 4500u);
    ASSERT_EQ(blob.runIndices.size(), 4500u);
    // As the only object it owns the whole run table, so its index list must count up without a
    // gap.
    for (std::uint32_t i = 0; i < blob.runCount; ++i)
        ASSERT_EQ(blob.runIndices[i], i);
    EXPECT_EQ(blob.Run(4499).row, 2999u);
    EXPECT_EQ(blob.Run(4499).start, 2u);
    object.TraceBoundary(0);
    // Columns 0 and 3 are on the region's border. Column 2 of an even row inside the image touches
    // a 0 by its corners only, and still counts although the join mode here is 0.
    ASSERT_EQ(blob.contourCount, 10500u);
    EXPECT_EQ(PixelsOf(blob.contourList), PixelsOf(blob.pixelList));
    object.TraceBoundary(0); // appended, not replaced
    EXPECT_EQ(blob.contourCount, 21000u);
}

// A busy frame of specks: the room each object holds follows its contents, and an analyser used
// again on another frame gives what a new one gives.
TEST(Blobs, BusyFramesAndReusedAnalysers) {
    KzImageBW8 noisy, sparse;
    RandomImage(noisy, 320, 240, 0.1, 11);
    RandomImage(sparse, 100, 80, 0.3, 12);
    KzObject reused;
    Analyse(reused, &noisy);
    const std::uint32_t objects = reused.GetCount();
    // About 76,800 x 0.1 = 7,680 pixels are set, mostly as small specks. With thousands of objects
    // a fixed reserve for each would add up quickly, so the limit below ties the total index room
    // to the number of runs.
    ASSERT_GT(objects, 4000u);
    std::size_t indexRoom = 0;
    for (std::uint32_t o = 0; o < objects; ++o)
        indexRoom += reused.GetObject(o)->runIndices.capacity();
    EXPECT_LE(indexRoom, 2u * reused.runCount);
    // Leaves a boundary list behind on purpose; the later analysis has to empty it, since tracing
    // appends.
    reused.TraceBoundary(0);
    ASSERT_GT(reused.GetObject(0)->contourCount, 0u);

    {
        // A new analyser built after a busy one was destroyed takes its room, not its results.
        { KzObject busy; Analyse(busy, &noisy); }
        KzObject next;
        EXPECT_EQ(next.GetCount(), 0u);
        EXPECT_EQ(next.GetObject(0), nullptr);
        // Mode 3 adds objects with an area above -1, which would let in leftover blobs of the busy
        // analyser if they still counted.
        next.SelectByFeature(kzArea, 3, -1.0f);
        EXPECT_EQ(next.GetCount(), 0u);
        Analyse(next, &sparse);
        KzObject::ReleaseSpareTables();
    }
    for (const int join : {0, 1}) {
        SCOPED_TRACE(join);
        // The reused analyser goes from many objects to another image and then to another join
        // mode, while a new one gives the reference. Stale runs, pixels or sizes would show up as
        // a difference.
        Analyse(reused, &sparse, join);
        KzObject fresh;
        Analyse(fresh, &sparse, join);
        ASSERT_EQ(reused.GetCount(), fresh.GetCount());
        for (std::uint32_t o = 0; o < fresh.GetCount(); ++o) {
            const KzBlob& a = *reused.GetObject(o);
            const KzBlob& b = *fresh.GetObject(o);
            ASSERT_EQ(a.area, b.area) << o;
            ASSERT_EQ(a.runCount, b.runCount) << o;
            ASSERT_EQ(std::vector<std::uint32_t>(a.runIndices.begin(), a.runIndices.end()),
                      std::vector<std::uint32_t>(b.runIndices.begin(), b.runIndices.end()));
            ASSERT_EQ(PixelsOf(a.pixelList), PixelsOf(b.pixelList)) << o;
            ASSERT_EQ(a.contourCount, 0u);
        }
    }
}
