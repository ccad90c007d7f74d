#pragma once
// A calibration for point-input tests: 1/128 mm per camera pixel, image Y downward onto stage Y
// upward, so every position it gives is exact. Pixel (0, 0) lies at (-2.5, 1.875) mm, pixel
// (320, 240) at the stage origin.

#include "calibrate.h"

inline TCalibrate ExactCalibration() {
    TCalibrate calibration;
    const double a[6] = {1.0 / 128, 0.0, -2.5, 0.0, -1.0 / 128, 1.875};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    return calibration;
}
