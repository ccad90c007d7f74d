#pragma once
// Fixtures of the overlay tests: a calibration of 100 pixels per millimetre with the stage Y axis
// upward (pixel (x, y) lies at (x / 100, -y / 100) mm while the stage is at its reference), and a
// white live image.

#include "calibrate.h"
#include "image.h"
#include "overlaymarks.h"

#include <gtest/gtest.h>

namespace overlaytest {

inline TCalibrate HundredPixelsPerMillimetre() {
    TCalibrate calibration;
    const double a[6] = {0.01, 0, 0, 0, -0.01, 0};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    return calibration;
}

// The stage position of a pixel at the reference stage position.
inline TImgPoint AtPixel(double x, double y) {
    TImgPoint p;
    p.RealX = x / 100;
    p.RealY = -y / 100;
    return p;
}

inline TImgPoint Pixel(double x, double y) {
    TImgPoint p;
    p.PixelX = x;
    p.PixelY = y;
    return p;
}

// Pixels of the image that are not white, as (x, y) pairs.
inline int CountColoured(const TImage& image, TColor colour) {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (tavro::ColorFromRgb(image.Picture().pixel(x, y)) == colour) ++n;
    return n;
}

inline TColor PixelAt(const TImage& image, int x, int y) {
    return tavro::ColorFromRgb(image.Picture().pixel(x, y));
}

} // namespace overlaytest
