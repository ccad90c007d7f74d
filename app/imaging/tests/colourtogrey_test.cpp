// The grey frame of a colour frame.

#include "kzimage.h"

#include <gtest/gtest.h>
#include <random>

namespace {

void SetColour(KzImageC24& image, int x, int y, int b, int g, int r) {
    unsigned char* p = image.PixelAddress(x, y);
    p[0] = static_cast<unsigned char>(b);
    p[1] = static_cast<unsigned char>(g);
    p[2] = static_cast<unsigned char>(r);
}

TEST(ConvertColorToGray, TruncatedMeanOfTheThreeChannels) {
    KzImageC24 colour;
    colour.Resize(3, 1);
    SetColour(colour, 0, 0, 255, 255, 255);
    SetColour(colour, 1, 0, 0, 1, 1); // (R, G, B) = (1, 1, 0)
    SetColour(colour, 2, 0, 3, 2, 2); // (2, 2, 3)
    KzImageBW8 grey;
    ConvertColorToGray(colour, grey);
    ASSERT_EQ(grey.GetWidth(), 3);
    EXPECT_EQ(*grey.PixelAddress(0, 0), 255);
    EXPECT_EQ(*grey.PixelAddress(1, 0), 0);
    EXPECT_EQ(*grey.PixelAddress(2, 0), 2);

    // Random frames of widths about the sixteen pixels converted at a time (and odd, padded rows)
    // resize the grey image and match everywhere, the rows' last pixels too.
    std::mt19937 random(7);
    for (const int width : {1, 15, 16, 17, 37, 64}) {
        colour.Resize(width, 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < width; ++x)
                SetColour(colour, x, y, random() % 256, random() % 256, random() % 256);
        SetColour(colour, width - 1, 10, 255, 255, 254);
        ConvertColorToGray(colour, grey);
        ASSERT_EQ(grey.GetWidth(), width);
        ASSERT_EQ(grey.GetHeight(), 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* c = colour.PixelAddress(x, y);
                ASSERT_EQ(*grey.PixelAddress(x, y), (c[0] + c[1] + c[2]) / 3)
                    << width << ": " << x << "," << y;
            }
    }

    // A frame without pixels converts nothing and keeps the grey image.
    KzImageC24 empty;
    ConvertColorToGray(empty, grey);
    EXPECT_EQ(grey.GetWidth(), 64);
}

} // namespace
