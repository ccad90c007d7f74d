#include "canvas.h"
#include "kzimage.h"
#include "testimages.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// Remembers where the pixels it was given live, to show that nothing was copied.
class WatchingCanvas : public TCanvas {
public:
    WatchingCanvas() : TCanvas(40, 40) {}
    void StretchDraw(const TRect& dest, const QImage& source) override {
        sources.push_back(source.constBits());
        boxes.push_back(dest);
        TCanvas::StretchDraw(dest, source);
    }
    std::vector<const uchar*> sources;
    std::vector<TRect> boxes;
};

TColor Gray(int v) {
    return static_cast<TColor>(v | (v << 8) | (v << 16));
}

} // namespace

TEST(Drawing, ImagesAndRegionsDrawTheirPixelsInPlace) {
    KzImageBW8 gray;
    FillGray(gray, 6, 4, [](int x, int y) { return 10 * x + 50 * y; });

    WatchingCanvas canvas;
    EXPECT_EQ(gray.Draw(&canvas, 2, 3, 1.0f, 1.0f), 4);
    EXPECT_EQ(canvas.sources.back(), gray.PixelAddress(0, 0));
    EXPECT_EQ(canvas.GetPixel(2 + 5, 3 + 3), Gray(200));
    EXPECT_EQ(canvas.GetPixel(8, 3), clWhite);

    // A region at its absolute origin (negative position), doubled in width, height kept by 0.
    KzROIBW8 region;
    ASSERT_TRUE(region.Attach(&gray));
    region.SetRegion(1, 2, 3, 2);
    EXPECT_EQ(region.Draw(&canvas, -1, -1, 2.0f, 0.0f), 2);
    EXPECT_EQ(canvas.sources.back(), region.PixelAddress(0, 0));
    EXPECT_EQ(canvas.boxes.back(), (TRect{1, 2, 7, 4}));
    EXPECT_EQ(canvas.GetPixel(1, 2), Gray(110));
    EXPECT_EQ(canvas.GetPixel(6, 3), Gray(180));

    // Scales: truncated sizes; nothing for no canvas, no size or a scale that is not a number.
    KzImageBW8 wide;
    wide.Resize(641, 1);
    wide.Draw(&canvas, 0, 0, 0.5f, 1.0f);
    EXPECT_EQ(canvas.boxes.back(), (TRect{0, 0, 320, 1}));
    const std::size_t drawn = canvas.boxes.size();
    EXPECT_EQ(gray.Draw(nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(gray.Draw(&canvas, 0, 0, 0.1f, 1), 0);
    EXPECT_EQ(gray.Draw(&canvas, 0, 0, std::numeric_limits<float>::quiet_NaN(), 1), 0);
    EXPECT_EQ(gray.Draw(&canvas, 0, 0, 1e30f, 1), 0);
    KzImageBW8 empty;
    EXPECT_EQ(empty.Draw(&canvas, 0, 0, 1, 1), 0);
    EXPECT_EQ(canvas.boxes.size(), drawn);

    // Colour: images at the given position, regions always at the canvas's origin.
    KzImageC24 colour;
    colour.Resize(3, 3);
    KzC24* p = reinterpret_cast<KzC24*>(colour.PixelAddress(2, 1));
    *p = KzC24{0x30, 0x20, 0x10};
    EXPECT_EQ(colour.Draw(&canvas, 10, 10, 1, 1), 3);
    EXPECT_EQ(canvas.GetPixel(12, 11), 0x302010u);
    KzROIC24 colourRegion;
    ASSERT_TRUE(colourRegion.Attach(&colour));
    colourRegion.SetRegion(1, 1, 2, 2);
    colourRegion.Draw(&canvas, 20, 20, 1, 1);
    EXPECT_EQ(canvas.boxes.back(), (TRect{0, 0, 2, 2}));
    EXPECT_EQ(canvas.GetPixel(1, 0), 0x302010u);
}

TEST(Drawing, FrameOfARegion) {
    KzImageBW8 image;
    image.Resize(40, 40);
    KzROIBW8 region;
    ASSERT_TRUE(region.Attach(&image));
    region.SetRegion(10, 20, 5, 5);
    TCanvas canvas(40, 40);
    canvas.Pen.Color = clBlue;
    canvas.Brush.Color = clYellow;
    region.DrawFrame(&canvas, clRed);
    // The rectangle from (10, 20) to (14, 24): its right column and bottom row are left out.
    EXPECT_EQ(canvas.GetPixel(10, 20), clRed);
    EXPECT_EQ(canvas.GetPixel(13, 23), clRed);
    EXPECT_EQ(canvas.GetPixel(14, 20), clWhite);
    EXPECT_EQ(canvas.GetPixel(11, 21), clWhite); // hollow
    EXPECT_EQ(canvas.Pen.Color, clBlue);
    EXPECT_EQ(canvas.Brush.Color, clYellow);
    EXPECT_EQ(canvas.Brush.Style, bsSolid);
}
