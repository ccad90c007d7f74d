/*
 * Runs threshold, fill, copy and negative on patterned images and compares every pixel with a
 * value computed independently, so writes outside the target show up as well as wrong results
 * inside it. Regions are laid over images of different widths, over one shared image and over very
 * long rows. The operations report through elapsedMs, which is non-negative after a completed run
 * and -1 after a refused copy or negative.
 */
#include "imageops.h"

#include "testimages.h"

#include <climits>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every pixel its own value: (x + 16 y + seed) mod 256.
template <class Image> void Pattern(Image& image, int w, int h, int seed = 0) {
    // The inner loop counts bytes, not pixels, so a 24-bit image gets a different value in each
    // channel. Values wrap at 256, and the seed keeps two images of the same size apart.
    image.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * image.GetBytesPerPixel(); ++i)
            image.PixelAddress(0, y)[i] = static_cast<unsigned char>(i + 16 * y + seed);
}

// Rows are gathered one at a time over the region's width only, because neighbouring rows lie a
// whole pitch apart in memory.
std::vector<unsigned char> Pixels(KzROIBW8& r) {
    std::vector<unsigned char> out;
    for (int y = 0; y < r.GetHeight(); ++y)
        out.insert(out.end(), r.PixelAddress(0, y), r.PixelAddress(0, y) + r.GetWidth());
    return out;
}

} // namespace

TEST(ImageOps, ThresholdModes) {
    struct Case {
        const char* what;
        int mode, low, high;
        std::function<bool(int)> white; // null: unchanged
    };
    // Both limits are exclusive and are compared as full ints, not cut down to a byte: high = -1
    // turns everything white in mode 1, and so does low = 300 in mode 2. Between 20 and 21 there
    // is no whole number, so mode 3 gives all black. Modes other than 1 to 3 leave the pixels
    // alone.
    const Case cases[] = {
        {"mode 1: above high", 1, 0, 128, [](int v) { return v > 128; }},
        {"mode 2: below low", 2, 128, 0, [](int v) { return v < 128; }},
        {"mode 3: strictly between", 3, 10, 20, [](int v) { return v > 10 && v < 20; }},
        {"mode 3: empty range", 3, 20, 21, [](int) { return false; }},
        {"mode 1: high below 0", 1, 0, -1, [](int) { return true; }},
        {"mode 1: high 255", 1, 0, 255, [](int) { return false; }},
        {"mode 2: low above 255", 2, 300, 0, [](int) { return true; }},
        {"mode 2: low 0", 2, 0, 0, [](int) { return false; }},
        {"mode 3: extreme limits", 3, INT_MIN, INT_MAX, [](int) { return true; }},
        {"mode 0", 0, 10, 20, nullptr},
        {"mode 4", 4, 10, 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KzImageBW8 image;
        // With 16 x 16 pixels and seed 0, each grey value from 0 to 255 occurs exactly once, so
        // one image tests every input.
        Pattern(image, 16, 16);
        KzImage ops;
        ops.Threshold(&image, c.mode, c.low, c.high);
        EXPECT_GE(ops.elapsedMs, 0);
        for (int v = 0; v < 256; ++v) {
            const int expected = !c.white ? v : c.white(v) ? 255 : 0;
            // Value v sits at column v % 16 and row v / 16; 37, for example, is at (5, 2).
            ASSERT_EQ(*image.PixelAddress(v % 16, v / 16), expected) << v;
        }
    }

    // Only the region's rectangle changes; Fill likewise.
    KzImageBW8 image;
    Pattern(image, 13, 9);
    KzROIBW8 region = RegionOf(image, 2, 3, 5, 4);
    KzImage ops;
    ops.Threshold(&region, 1, 0, 0);
    KzROIBW8 corner = RegionOf(image, 0, 0, 2, 2);
    ops.Fill(&corner, 7);
    // A null region is tolerated here and leaves elapsedMs non-negative, whereas the copies answer
    // a null region with -1.
    ops.Threshold(nullptr, 1, 0, 0);
    EXPECT_GE(ops.elapsedMs, 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            const int original = (x + 16 * y) & 255;
            const bool inRegion = x >= 2 && x < 7 && y >= 3 && y < 7;
            // The region's original values run from 2 + 16 * 3 = 50 to 6 + 16 * 6 = 102, all above
            // the limit 0, so the whole rectangle becomes 255. The corner ends at column 1 and
            // does not meet it.
            const int expected = x < 2 && y < 2 ? 7 : inRegion ? (original > 0 ? 255 : 0) : original;
            ASSERT_EQ(*image.PixelAddress(x, y), expected) << x << "," << y;
        }
}

TEST(ImageOps, CopiesAndNegativesBetweenPitches) {
    KzImageBW8 narrow, wide;
    // Widths of 640 and 768 give the two images different pitches, so source and target must each
    // step by their own.
    Pattern(narrow, 640, 60, 1);
    Pattern(wide, 768, 60, 2);
    KzROIBW8 source = RegionOf(narrow, 30, 5, 100, 50);
    KzROIBW8 target = RegionOf(wide, 301, 9, 100, 50);
    // One row more than the source, to provoke the refusal further down.
    KzROIBW8 taller = RegionOf(wide, 0, 0, 100, 51);
    KzImage ops;

    struct Case {
        const char* what;
        std::function<void()> run;
        std::function<int(int)> expected; // target pixel from source pixel
    };
    const Case cases[] = {
        {"copy", [&] { ops.CopyROI(&source, &target); }, [](int v) { return v; }},
        {"negative", [&] { ops.Invert(&source, &target); }, [](int v) { return 255 - v; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case has written into the target, so its pattern is laid down afresh.
        Pattern(wide, 768, 60, 2);
        c.run();
        EXPECT_GE(ops.elapsedMs, 0);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 768; ++x) {
                const bool in = x >= 301 && x < 401 && y >= 9 && y < 59;
                // Target pixel (301, 9) comes from source pixel (30, 5), and the same offset holds
                // across the rectangle. Outside it the pattern with seed 2 must survive.
                const int expected =
                    in ? c.expected(*narrow.PixelAddress(x - 301 + 30, y - 9 + 5)) : (x + 16 * y + 2) & 255;
                ASSERT_EQ(*wide.PixelAddress(x, y), expected) << x << "," << y;
            }
    }

    // Refused: sizes differ or a region is missing; the target stays.
    const std::vector<unsigned char> before = Pixels(taller);
    // The plus sign turns each captureless lambda into a plain function pointer; without it the
    // two would have different types and could not share one list.
    for (auto refuse : {+[](KzImage&o, KzROIBW8*s, KzROIBW8*t) { o.CopyROI(s, t); },
                        +[](KzImage&o, KzROIBW8*s, KzROIBW8*t) { o.Invert(s, t); }}) {
        refuse(ops, &source, &taller);
        EXPECT_EQ(ops.elapsedMs, -1);
        refuse(ops, nullptr, &taller);
        EXPECT_EQ(ops.elapsedMs, -1);
    }
    EXPECT_EQ(Pixels(taller), before);

    // A negative onto itself.
    KzImageBW8 small;
    small.Resize(2, 1);
    *small.PixelAddress(0, 0) = 0;
    *small.PixelAddress(1, 0) = 200;
    // Source and target are the same object, so each pixel must be read before it is overwritten:
    // 200 becomes 255 - 200 = 55.
    ops.Invert(&small, &small);
    EXPECT_EQ(*small.PixelAddress(0, 0), 255);
    EXPECT_EQ(*small.PixelAddress(1, 0), 55);
}

TEST(ImageOps, OverlappingRegionsOfOneImage) {
    // Each result must equal going through a separate copy of the source first.
    const int shifts[][2] = {{1, 1}, {-1, -1}, {3, 0}, {-3, 0}, {0, 2}, {2, -1}};
    for (const auto& s : shifts) {
        for (bool invert : {false, true}) {
            SCOPED_TRACE(testing::Message() << s[0] << "," << s[1] << (invert ? " negative" : " copy"));
            KzImageBW8 image, expected, scratch;
            Pattern(image, 20, 12);
            Pattern(expected, 20, 12);
            KzROIBW8 from = RegionOf(image, 5, 4, 9, 6);
            KzROIBW8 to = RegionOf(image, 5 + s[0], 4 + s[1], 9, 6);
            KzROIBW8 expectedFrom = RegionOf(expected, 5, 4, 9, 6);
            KzROIBW8 expectedTo = RegionOf(expected, 5 + s[0], 4 + s[1], 9, 6);
            scratch.Resize(9, 6);
            KzImage ops;
            // The reference goes through scratch, which shares no memory with either region, so
            // the order in which pixels are copied cannot affect it.
            ops.CopyROI(&expectedFrom, &scratch);
            if (invert) {
                ops.Invert(&scratch, &expectedTo);
                ops.Invert(&from, &to);
            } else {
                ops.CopyROI(&scratch, &expectedTo);
                ops.CopyROI(&from, &to);
            }
            // The whole images are compared, not just the targets, to catch stray writes around
            // the region.
            KzROIBW8 all = RegionOf(image, 0, 0, 20, 12);
            KzROIBW8 allExpected = RegionOf(expected, 0, 0, 20, 12);
            EXPECT_EQ(Pixels(all), Pixels(allExpected));
        }
    }
}

TEST(ImageOps, LongRowsCopyWholeAtEveryOffsetModulo4KiB) {
    // Rows 4 KiB apart, the target some bytes further on: the library's own row copy, at every
    // alignment it meets, head and tail included.
    for (const int offset : {1, 15, 16, 17, 31, 32, 33, 200, 256, 257, 4000}) {
        SCOPED_TRACE(offset);
        KzImageBW8 image, expected;
        Pattern(image, 4096, 8, 3);
        Pattern(expected, 4096, 8, 3);
        // Leaves room for the start column 3 and the largest shift, 256: 3 + 256 + 3836 = 4095
        // still fits in 4096, so neither region is clipped. The shift is offset % 257, so 257
        // gives 0 and 4000 gives 145.
        const int width = 4096 - 3 - 257;
        KzROIBW8 from = RegionOf(image, 3, 0, width, 3);
        KzROIBW8 to = RegionOf(image, 3 + offset % 257, 4, width, 3);
        KzImage().CopyROI(&from, &to);
        // Source rows 0 to 2 and target rows 4 to 6 never meet, so this plain loop can build the
        // reference within one image.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                *expected.PixelAddress(3 + offset % 257 + x, 4 + y) = *expected.PixelAddress(3 + x, y);
        KzROIBW8 all = RegionOf(image, 0, 0, 4096, 8);
        KzROIBW8 allExpected = RegionOf(expected, 0, 0, 4096, 8);
        EXPECT_EQ(Pixels(all), Pixels(allExpected));
    }
}

TEST(ImageOps, ImageCopiesTakeSizeAndEveryRow) {
    // Nine widths in a row cover every remainder modulo 4, and with it every amount of row
    // padding.
    for (int w = 1; w <= 9; ++w) {
        SCOPED_TRACE(w);
        KzImageBW8 gray, grayCopy;
        Pattern(gray, w, 3, w);
        KzImage ops;
        ops.CopyImageBW8(&gray, &grayCopy); // from 0 x 0
        ASSERT_EQ(grayCopy.GetWidth(), w);
        ASSERT_EQ(grayCopy.GetHeight(), 3);
        // BlockSize counts the padded rows, so the padding bytes must match too.
        EXPECT_EQ(0, std::memcmp(gray.bits, grayCopy.bits, gray.BlockSize()));
        Pattern(gray, w, 2, 3 * w);
        ops.CopyImageBW8(&gray, &grayCopy); // to a smaller size
        ASSERT_EQ(grayCopy.GetHeight(), 2);
        EXPECT_EQ(0, std::memcmp(gray.bits, grayCopy.bits, gray.BlockSize()));

        KzImageC24 colour, colourCopy;
        Pattern(colour, w, 3, w);
        // Starts larger than the source, so the copy has to shrink it.
        colourCopy.Resize(50, 50);
        ops.CopyImageC24(&colour, &colourCopy);
        ASSERT_EQ(colourCopy.GetWidth(), w);
        EXPECT_EQ(0, std::memcmp(colour.bits, colourCopy.bits, colour.BlockSize()));
    }
    KzImage ops;
    KzImageBW8 image;
    ops.CopyImageBW8(nullptr, &image);
    EXPECT_EQ(ops.elapsedMs, -1);
    ops.CopyImageC24(nullptr, nullptr);
    EXPECT_EQ(ops.elapsedMs, -1);
}
