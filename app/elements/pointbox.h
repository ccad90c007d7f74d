#pragma once
// The boxes of an element made of several points: the real box over their global positions and
// the pixel box over their pixel positions.

#include "element.h"
#include "point2d.h"

#include <algorithm>

class TPointBox {
public:
    // Each box starts at the first point added.
    void Add(const TPoint2D& p) {
        if (empty_) {
            Real = {p.GlobalX, p.GlobalY, p.GlobalX, p.GlobalY};
            Pixel = {p.PixelX, p.PixelY, p.PixelX, p.PixelY};
            empty_ = false;
            return;
        }
        Real.Left = std::min(Real.Left, p.GlobalX);
        Real.Right = std::max(Real.Right, p.GlobalX);
        Real.Top = std::max(Real.Top, p.GlobalY);
        Real.Bottom = std::min(Real.Bottom, p.GlobalY);
        Pixel.Left = std::min(Pixel.Left, p.PixelX);
        Pixel.Right = std::max(Pixel.Right, p.PixelX);
        Pixel.Top = std::min(Pixel.Top, p.PixelY);
        Pixel.Bottom = std::max(Pixel.Bottom, p.PixelY);
    }
    bool Empty() const { return empty_; }

    TRealRect Real;
    TRect Pixel;

private:
    bool empty_ = true;
};
