#pragma once
// A stage position as the devices hand it on: real X, real Y and the height in millimetres.

#include "imagerecords.h"

inline TImgPoint At(double x, double y, double z) {
    TImgPoint p;
    p.RealX = x;
    p.RealY = y;
    p.RealZ = z;
    return p;
}
