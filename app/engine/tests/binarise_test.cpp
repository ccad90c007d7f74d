#include "engine.h"
#include "enginetest.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// A colour frame of one grey level.
void Uniform(KzImageC24& frame, int width, int height, unsigned char level) {
    RenderInto(GrayScene(level, {}), ViewOf(), frame, width, height);
}

// Rows [y0, y1) x columns [x0, x1) of WorkImage that differ from GrayImage.
int Changed(const TMeasure& engine, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += *engine.WorkImage.PixelAddress(x, y) != *engine.GrayImage.PixelAddress(x, y);
    return n;
}

int ChangedAnywhere(const TMeasure& engine) {
    return Changed(engine, 0, 0, engine.WorkImage.GetWidth(), engine.WorkImage.GetHeight());
}

} // namespace

TEST(Binarise, RegionIsOrderedAndClippedToTheFrame) {
    KzImageC24 frame;
    Uniform(frame, 640, 480, 90);
    const struct {
        int x1, y1, x2, y2;
        int left, top, right, bottom;
    } cases[] = {
        {10, 40, 90, 20, 10, 20, 90, 40},
        {-5, -5, 700, 500, 0, 0, 639, 479},
        {-30, 10, -10, 50, 0, 10, 639, 50}, // right negative: the full width
    };
    for (const auto& c : cases) {
        TMeasure engine;
        engine.BinariseColourFrame(frame, false); // a frame first: GrayImage bounds the clipping
        engine.SetRoi(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(engine.RoiLeft, c.left) << c.x1;
        EXPECT_EQ(engine.RoiTop, c.top) << c.x1;
        EXPECT_EQ(engine.RoiRight, c.right) << c.x1;
        EXPECT_EQ(engine.RoiBottom, c.bottom) << c.x1;
        EXPECT_EQ(engine.RoiWidth, c.right - c.left);
        EXPECT_EQ(engine.RoiHeight, c.bottom - c.top);
        EXPECT_EQ(engine.Corner1X, c.x1); // kept unclipped
        EXPECT_EQ(engine.Corner2Y, c.y2);
    }
}

TEST(Binarise, CornersKeptFromALargerFrameLeaveNoNegativeExtent) {
    TMeasure engine;
    KzImageC24 frame;
    Uniform(frame, 768, 480, 90);
    engine.SetRoi(700, 100, 760, 200);
    engine.BinariseColourFrame(frame, false);
    EXPECT_EQ(engine.RoiWidth, 60);

    Uniform(frame, 640, 480, 90);
    engine.BinariseColourFrame(frame, false);
    engine.SetRoi(700, 100, 760, 200);
    EXPECT_EQ(engine.RoiLeft, 639);
    EXPECT_EQ(engine.RoiWidth, 0);
    EXPECT_EQ(engine.RoiHeight, 100);

    // The grey path clips again when the frame's size changes.
    KzImageBW8 grey;
    RenderInto(GrayScene(90, {}), ViewOf(), grey, 320, 240);
    engine.BinariseGrayFrame(grey, false);
    EXPECT_EQ(engine.RoiLeft, 319);
    EXPECT_EQ(engine.RoiRight, 319);
    EXPECT_EQ(engine.RoiBottom, 200);
    EXPECT_EQ(engine.GrayRoi.GetWidth(), 0);
}

TEST(Binarise, OnlyTheRegionIsBinarised) {
    // Left half 40, right half 200: every pixel of the region changes.
    KzImageC24 frame;
    RenderBlock(frame, 640, 480, 40, 320, 0, 640, 480, 200); // left half 40, right half 200
    TMeasure engine;
    Prepare(engine, 1, frame, 300, 40, 380, 20);
    EXPECT_EQ(engine.GrayRoi.GetOriginX(), 300);
    EXPECT_EQ(engine.GrayRoi.GetWidth(), 80);
    EXPECT_EQ(engine.GrayRoi.GetHeight(), 20);
    EXPECT_EQ(engine.Threshold, 120);
    EXPECT_EQ(Changed(engine, 300, 20, 380, 40), 80 * 20);
    EXPECT_EQ(ChangedAnywhere(engine), 80 * 20);
    EXPECT_EQ(*engine.WorkImage.PixelAddress(310, 30), 0);
    EXPECT_EQ(*engine.WorkImage.PixelAddress(370, 30), 255);

    // Code 9 binarises the whole frame, its threshold from the whole frame.
    Prepare(engine, 9, frame, 300, 40, 380, 20);
    EXPECT_EQ(engine.GrayRoi.GetWidth(), 640);
    EXPECT_EQ(ChangedAnywhere(engine), 640 * 480);
}

TEST(Binarise, ClickAndLineDrags) {
    KzImageC24 frame;
    RenderBlock(frame, 640, 480, 40, 320, 0, 640, 480, 200); // left half 40, right half 200
    TMeasure engine;

    // A click: whole frame placed, threshold chosen from it, nothing binarised.
    Prepare(engine, 1, frame, 100, 50, 100, 50);
    EXPECT_EQ(engine.RoiWidth, 0);
    EXPECT_EQ(engine.GrayRoi.GetWidth(), 640);
    EXPECT_EQ(engine.GrayRoi.GetHeight(), 480);
    EXPECT_EQ(engine.Threshold, 120);
    EXPECT_EQ(ChangedAnywhere(engine), 0);

    // A horizontal drag: the colour path measures that one row.
    Prepare(engine, 1, frame, 300, 60, 380, 60);
    EXPECT_EQ(engine.RoiHeight, 1);
    EXPECT_EQ(ChangedAnywhere(engine), 80);
    EXPECT_EQ(Changed(engine, 300, 60, 380, 61), 80);

    // The grey path keeps the zero extent and binarises nothing.
    KzImageBW8 grey;
    RenderBlock(grey, 640, 480, 40, 320, 0, 640, 480, 200);
    engine.SetRoi(300, 60, 380, 60);
    engine.BinariseGrayFrame(grey, false);
    EXPECT_EQ(engine.RoiHeight, 0);
    EXPECT_EQ(ChangedAnywhere(engine), 0);
}

TEST(Binarise, ThresholdChoice) {
    KzImageC24 frame;
    RenderBlock(frame, 64, 32, 50, 32, 0, 64, 32, 200);
    const struct {
        bool binarise;
        bool automatic;
        int mode;
        int fixed;
        int expected;
    } cases[] = {
        {true, true, 125, 0, 125},  {true, true, 10, 0, 128},   {true, true, 240, 0, 128},
        {true, true, -7, 0, 128},   {true, true, -2, 0, 128},   {true, true, 20, 0, 20},
        {true, true, 230, 0, 230},  {true, true, -1, 0, 125},   {true, false, -1, 90, 90},
        {true, false, -1, 19, 128}, {false, true, 200, 0, 128},
    };
    for (const auto& c : cases) {
        TMeasure engine;
        engine.ToolCode = 1;
        engine.BinariseOn = c.binarise;
        engine.AutoThreshold = c.automatic;
        engine.SetThresholdMode(c.mode);
        engine.FixedThreshold = c.fixed;
        engine.SetRoi(0, 0, 63, 31);
        engine.BinariseColourFrame(frame, false);
        EXPECT_EQ(engine.Threshold, c.expected) << c.mode << " " << c.fixed;
        // Without BinariseOn every pixel stays grey.
        if (!c.binarise) {
            EXPECT_EQ(ChangedAnywhere(engine), 0);
        }
    }
}

TEST(Binarise, InvertMakesAPixelAtTheThresholdObject) {
    // Levels 100 and 200; a fixed threshold of 100 sits exactly on the darker level.
    KzImageBW8 grey;
    RenderBlock(grey, 64, 32, 100, 32, 0, 64, 32, 200);
    TMeasure engine;
    engine.ToolCode = 1;
    engine.BinariseOn = true;
    engine.AutoThreshold = false;
    engine.FixedThreshold = 100;
    engine.SetRoi(0, 0, 63, 31);
    engine.BinariseGrayFrame(grey, true);
    EXPECT_EQ(*engine.WorkImage.PixelAddress(5, 5), 255);
    EXPECT_EQ(*engine.WorkImage.PixelAddress(50, 5), 0);

    engine.BinariseGrayFrame(grey, false);
    EXPECT_EQ(*engine.WorkImage.PixelAddress(5, 5), 0);
    EXPECT_EQ(*engine.WorkImage.PixelAddress(50, 5), 255);
}
