/*
 * Checks the histogram, automatic threshold, grey conversion and lens centre against results that
 * can be worked out by hand. TwoLevels paints a small frame, a region attached to that frame
 * selects the pixels, and static TMeasure functions measure them. The region stays attached while
 * the frame is repainted, so later checks see the new pixels.
 */
#include "engine.h"
#include "enginetest.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// A 64 x 32 grey frame whose left half is `left` and right half `right`.
void TwoLevels(KzImageBW8& image, unsigned char left, unsigned char right) {
    image.Resize(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            *image.PixelAddress(x, y) = x < 32 ? left : right;
}

} // namespace

TEST(Threshold, IterativeMeanOfTwoLevelsOneLevelAndNothing) {
    KzImageBW8 image;
    KzROIBW8 region;
    TwoLevels(image, 50, 200);
    region.Attach(&image);
    region.SetRegion(0, 0, 64, 32);
    // From the start level 128 the class means are 50 and 200, giving 125; that level splits the
    // pixels the same way, so the loop ends.
    EXPECT_EQ(TMeasure::ThresholdIterativeMean(&region), 125);

    TwoLevels(image, 200, 200);
    // No pixel lies at or below the level, so that class has mean 0 and the result is (0 + 200) /
    // 2.
    EXPECT_EQ(TMeasure::ThresholdIterativeMean(&region), 100);

    region.SetRegion(10, 10, 0, 0);
    EXPECT_EQ(TMeasure::ThresholdIterativeMean(&region), 0);
    EXPECT_EQ(TMeasure::ThresholdIterativeMean(nullptr), 0);
}

TEST(Threshold, HistogramCountsTheRegionOnlyAndLeavesTheRecordWithoutOne) {
    KzImageBW8 image;
    TwoLevels(image, 7, 9);
    KzROIBW8 region;
    region.Attach(&image);
    region.SetRegion(30, 0, 4, 2); // two columns of each level
    std::array<std::int32_t, 257> histogram{};
    TMeasure::Histogram(&region, histogram);
    EXPECT_EQ(histogram[0], 8);
    EXPECT_EQ(histogram[1 + 7], 4);
    EXPECT_EQ(histogram[1 + 9], 4);

    // A region whose width is no multiple of four: every pixel counted once, the last three too.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            *image.PixelAddress(x, y) = static_cast<unsigned char>((x * 37 + y * 11) % 256);
    // Seven columns make one block of four and three left over.
    region.SetRegion(5, 3, 7, 5);
    TMeasure::Histogram(&region, histogram);
    std::array<std::int32_t, 257> expected{};
    expected[0] = 35;
    for (int y = 3; y < 8; ++y)
        for (int x = 5; x < 12; ++x)
            ++expected[1 + *image.PixelAddress(x, y)];
    EXPECT_EQ(histogram, expected);

    histogram.fill(3);
    // A null region returns before the histogram is cleared, so the old 3s stay.
    TMeasure::Histogram(nullptr, histogram);
    EXPECT_EQ(histogram[100], 3);
}

TEST(Threshold, ColourToGreyTruncatesTheMean) {
    KzImageC24 colour;
    colour.Resize(2, 1);
    unsigned char* p = colour.PixelAddress(0, 0);
    // The sums are 764 and 2; rounding their thirds would give 255 and 1.
    const unsigned char bytes[6] = {255, 255, 254, 1, 1, 0};
    std::copy(bytes, bytes + 6, p);
    KzImageBW8 grey;
    TMeasure::ColourToGrey(colour, grey);
    ASSERT_EQ(grey.GetWidth(), 2);
    EXPECT_EQ(*grey.PixelAddress(0, 0), 254);
    EXPECT_EQ(*grey.PixelAddress(1, 0), 0);
}

TEST(Threshold, LensCentreIsTruncatedTowardZero) {
    TMeasure engine;
    // The last case lies beyond 32 bits and must stop at the type's limits.
    const struct {
        double x, y;
        std::int32_t ex, ey;
    } cases[] = {{320.9, 240.9, 320, 240}, {-0.5, -1.7, 0, -1}, {1e300, -1e300, 2147483647, -2147483647 - 1}};
    for (const auto& c : cases) {
        engine.SetLensCentre(c.x, c.y);
        EXPECT_EQ(engine.GetLensCentre(), std::make_pair(c.ex, c.ey)) << c.x;
    }
}
