#include "canvas.h"
#include "imageops.h"
#include "kzimage.h"
#include "measure.h"
#include "object.h"

#include "testimages.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>

TEST(Image, SizesPitchesAndResize) {
    KzImageBW8 gray;
    EXPECT_EQ(gray.GetWidth(), 0);
    EXPECT_EQ(gray.PixelAddress(0, 0), nullptr);
    EXPECT_FALSE(gray.IsRegion());
    gray.SetWidth(10); // a new image gets its first size from Resize only
    gray.SetHeight(10);
    gray.Resize(0, 480);
    EXPECT_EQ(gray.GetWidth(), 0);

    gray.Resize(641, 3);
    EXPECT_EQ(gray.alignedWidth, 644);
    EXPECT_EQ(gray.GetPitch(), 644);
    EXPECT_EQ(gray.GetPixelStep(), 1);
    EXPECT_EQ(gray.GetBitmapInfo()->header.biHeight, -3);
    EXPECT_EQ(gray.GetBitmapInfo()->header.biSizeImage, 641u * 3);
    gray.Resize(640, 3);
    EXPECT_EQ(gray.alignedWidth, 640);

    KzImageC24 colour;
    colour.Resize(641, 2);
    EXPECT_EQ(colour.GetPitch(), 1932);
    EXPECT_EQ(colour.GetPixelStep(), 3);
    EXPECT_EQ(colour.GetBitmapInfo()->header.biBitCount, 24);
    EXPECT_EQ(colour.PixelAddress(2, 1), colour.PixelAddress(0, 0) + 1932 + 6);

    // The same size keeps the pixels; a new size gives a whole block of zeros.
    KzImageBW8 image;
    FillGray(image, 5, 4, [](int x, int y) { return x + 16 * y; });
    image.Resize(5, 4);
    EXPECT_EQ(*image.PixelAddress(3, 2), 35);
    image.SetWidth(7);
    EXPECT_EQ(image.GetWidth(), 7);
    EXPECT_EQ(image.GetHeight(), 4);
    for (std::size_t i = 0; i < image.BlockSize(); ++i)
        ASSERT_EQ(image.bits[i], 0) << i;
    image.SetHeight(2);
    EXPECT_EQ(image.BlockSize(), 8u * 2);

    // Sizes the image cannot take change nothing.
    for (auto [w, h] : {std::pair{-1, 5}, {5, -1}, {kKzMaxImageSide + 1, 1}, {1, INT_MAX}}) {
        image.Resize(w, h);
        EXPECT_EQ(image.GetWidth(), 7);
        EXPECT_EQ(image.GetHeight(), 2);
    }
}

TEST(Region, AttachOnlyToImagesOfItsPixelType) {
    KzImageBW8 gray;
    gray.Resize(20, 10);
    KzImageC24 colour;
    colour.Resize(20, 10);
    KzROIBW8 region;
    region.SetRegion(2, 3, 4, 5);
    KzROIBW8 loose;

    EXPECT_FALSE(region.Attach(nullptr));
    EXPECT_FALSE(region.Attach(&colour));
    EXPECT_FALSE(region.Attach(&loose)); // no image above it
    EXPECT_FALSE(gray.Attach(&region));
    EXPECT_EQ(region.GetParent(), nullptr);
    EXPECT_EQ(region.PixelAddress(0, 0), nullptr);
    EXPECT_EQ(region.GetOriginX(), 2);

    ASSERT_TRUE(region.Attach(&gray));
    EXPECT_EQ(region.PixelAddress(1, 1), gray.PixelAddress(3, 4));
    EXPECT_EQ(region.GetPitch(), gray.GetPitch());
    EXPECT_EQ(region.GetBitmapInfo()->header.biWidth, 20);
    EXPECT_EQ(region.GetBitmapInfo()->header.biHeight, -10);
    EXPECT_EQ(region.GetBitmapInfo()->palette[200].rgbGreen, 200);

    // A chain: absolute origins add up, pixels are addressed by the region's own origin.
    KzROIBW8 inner;
    ASSERT_TRUE(inner.Attach(&region));
    inner.SetRegion(1, 1, 2, 2);
    EXPECT_EQ(inner.GetAbsoluteX(), 3);
    EXPECT_EQ(inner.GetAbsoluteY(), 4);
    EXPECT_EQ(inner.GetRootWidth(), 20);
    EXPECT_EQ(inner.GetRoot(), &gray);
    EXPECT_EQ(inner.PixelAddress(0, 0), gray.PixelAddress(1, 1));
    EXPECT_FALSE(region.Attach(&inner)); // would make a loop

    region.Detach();
    EXPECT_EQ(region.GetParent(), nullptr);
    EXPECT_EQ(region.PixelAddress(0, 0), nullptr);
    EXPECT_EQ(region.GetBitmapInfo()->header.biWidth, 0);
    // Below a detached region there is no image: no pixels once refreshed.
    inner.SetOriginX(0);
    EXPECT_EQ(inner.PixelAddress(0, 0), nullptr);
}

TEST(Region, PlacementIsClippedToTheImage) {
    KzImageBW8 image;
    image.Resize(30, 20);
    struct Case {
        const char* what;
        int x, y, w, h;
        int cx, cy, cw, ch;
    };
    const Case cases[] = {
        {"inside", 2, 3, 10, 5, 2, 3, 10, 5},
        {"whole image", 0, 0, 30, 20, 0, 0, 30, 20},
        {"past the right and bottom", 25, 15, 10, 10, 25, 15, 5, 5},
        {"before the left and top", -4, -6, 10, 10, 0, 0, 6, 4},
        {"covering everything", -5, -5, 100, 100, 0, 0, 30, 20},
        {"right of the image", 40, 2, 5, 5, 30, 2, 0, 5},
        {"negative size", 5, 5, -3, 4, 5, 5, 0, 4},
        {"extreme values", INT_MIN, INT_MAX, INT_MAX, INT_MAX, 0, 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KzROIBW8 region;
        ASSERT_TRUE(region.Attach(&image));
        region.SetRegion(c.x, c.y, c.w, c.h);
        EXPECT_EQ(region.GetOriginX(), c.cx);
        EXPECT_EQ(region.GetOriginY(), c.cy);
        EXPECT_EQ(region.GetWidth(), c.cw);
        EXPECT_EQ(region.GetHeight(), c.ch);
        EXPECT_EQ(region.alignedWidth, (c.cw + 3) / 4 * 4);
        EXPECT_EQ(region.PixelAddress(0, 0) == nullptr, c.cw == 0 || c.ch == 0);
    }

    // Single setters clip as well; a region set before its image shrank is clipped again
    // before an operation touches it.
    KzROIBW8 region;
    ASSERT_TRUE(region.Attach(&image));
    region.SetRegion(10, 10, 5, 5);
    region.SetWidth(50);
    EXPECT_EQ(region.GetWidth(), 20);
    region.SetOriginY(18);
    EXPECT_EQ(region.GetHeight(), 2);
    region.SetRegion(10, 5, 20, 15);
    image.Resize(12, 8);
    KzImage ops;
    ops.Fill(&region, 9);
    EXPECT_EQ(region.GetWidth(), 2);
    EXPECT_EQ(region.GetHeight(), 3);
    EXPECT_EQ(*image.PixelAddress(11, 7), 9);
    EXPECT_EQ(*image.PixelAddress(9, 7), 0);
}

// A region placed over a 100 x 100 image whose image then shrinks to 10 x 10: every operation
// that takes the region works on the 10 x 10 pixels it still covers, and nothing reads the
// freed block (the sanitizers watch).
TEST(Region, EveryOperationRefreshesARegionWhoseImageWasResized) {
    KzImageBW8 image, other;
    other.Resize(10, 10);
    KzROIBW8 otherRegion = RegionOf(other, 0, 0, 10, 10);
    const auto stale = [&](KzROIBW8& region) {
        image.Resize(100, 100);
        region.Attach(&image);
        region.SetRegion(0, 0, 100, 100);
        FillGray(image, 10, 10, [](int x, int) { return x < 5 ? 0 : 200; });
        EXPECT_FALSE(region.IsFresh());
        EXPECT_EQ(region.PixelAddress(0, 0), nullptr); // a stale address is never handed out
    };
    KzROIBW8 r;
    KzImage ops;

    stale(r);
    KzBW8Vector profile;
    EXPECT_EQ(LineProfile(&r, 0, 50, 99, 50, profile), -1);
    EXPECT_EQ(r.GetWidth(), 10);
    EXPECT_GE(LineProfile(&r, 0, 5, 9, 5, profile), 0);
    EXPECT_EQ(profile.GetSize(), 10u);

    stale(r);
    KzMeasure m;
    m.SetLine(0, 5, 99, 5);
    m.Measure(&r, true, true);
    ASSERT_EQ(m.GetEdgeCount(0), 1);
    EXPECT_NEAR(m.rising[0].x, 4.5f, 1e-4);

    stale(r);
    KzObject object;
    object.SetColourMode(1);
    object.SetUpperLimit(128);
    object.Analyse(&r);
    ASSERT_EQ(object.GetCount(), 1u);
    EXPECT_EQ(object.GetObject(0)->area, 50u);
    // Resized after the analysis: the boundary and the gray centres read nothing any more.
    image.Resize(100, 100);
    object.TraceBoundary(0);
    EXPECT_EQ(object.GetObject(0)->contourCount, 0u);
    object.ComputeFeatures(kzGrayCentreX, 0);
    EXPECT_EQ(object.GetObject(0)->GetFeature(kzGrayCentreX), 0.0f);

    stale(r);
    ops.Threshold(&r, 1, 100, 100);
    EXPECT_EQ(*image.PixelAddress(9, 9), 255);
    stale(r);
    ops.Fill(&r, 7);
    EXPECT_EQ(*image.PixelAddress(9, 9), 7);
    stale(r);
    ops.CopyROI(&r, &otherRegion);
    EXPECT_EQ(ops.elapsedMs >= 0, true);
    EXPECT_EQ(*other.PixelAddress(9, 9), 200);
    stale(r);
    ops.CopyROI(&otherRegion, &r);
    EXPECT_GE(ops.elapsedMs, 0);
    stale(r);
    ops.Invert(&r, &r);
    EXPECT_EQ(*image.PixelAddress(0, 0), 255);

    stale(r);
    TCanvas canvas(20, 20);
    EXPECT_EQ(r.Draw(&canvas, 0, 0, 1.0f, 1.0f), 10);
    EXPECT_TRUE(r.IsFresh());
}

// An image copy whose target cannot get its pixel block copies nothing and says so.
TEST(ImageOps, CopyIntoATargetThatCannotAllocate) {
    KzImageBW8 gray, grayTarget;
    gray.Resize(8, 4);
    KzImageC24 colour, colourTarget;
    colour.Resize(8, 4);
    const KzBlockAllocator previous = KzSetBlockAllocator([](std::size_t) -> void* { return nullptr; });
    KzImage ops;
    ops.CopyImageBW8(&gray, &grayTarget);
    const int grayMs = ops.elapsedMs;
    ops.CopyImageC24(&colour, &colourTarget);
    const int colourMs = ops.elapsedMs;
    KzSetBlockAllocator(previous);
    EXPECT_EQ(grayMs, -1);
    EXPECT_EQ(colourMs, -1);
    EXPECT_EQ(grayTarget.GetWidth(), 0);
    EXPECT_EQ(grayTarget.PixelAddress(0, 0), nullptr);
}
