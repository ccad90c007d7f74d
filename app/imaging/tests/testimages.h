#pragma once
// Small synthetic pictures for the image library's tests.

#include "kzimage.h"

// Resizes the gray image to w x h (pixels 0) and gives pixel (x, y) the value value(x, y), row by
// row from the top.
template <class Value> void FillGray(KzImageBW8& image, int w, int h, Value value) {
    image.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *image.PixelAddress(x, y) = static_cast<unsigned char>(value(x, y));
}

// The w x h region at (x, y) of the image.
inline KzROIBW8 RegionOf(KzImageBW8& image, int x, int y, int w, int h) {
    KzROIBW8 region;
    region.Attach(&image);
    region.SetRegion(x, y, w, h);
    return region;
}
