#pragma once
// Bounding boxes of a list of points, for the curves that are drawn and boxed through theirs.

#include "point2d.h"

#include <algorithm>
#include <span>

// The box of the points' global positions (top is the largest Y); no points leave it as it was.
inline void RealBoxOf(std::span<const TPoint2D> points, TRealRect& box) {
    if (points.empty()) return;
    box = {points[0].GlobalX, points[0].GlobalY, points[0].GlobalX, points[0].GlobalY};
    for (const TPoint2D& p : points) {
        box.Left = std::min(box.Left, p.GlobalX);
        box.Right = std::max(box.Right, p.GlobalX);
        box.Bottom = std::min(box.Bottom, p.GlobalY);
        box.Top = std::max(box.Top, p.GlobalY);
    }
}

// The box of the points' drawing pixels (top is the smallest y); no points leave it as it was.
inline void PixelBoxOf(std::span<const TPoint2D> points, TRect& box) {
    if (points.empty()) return;
    box = {points[0].PixelX, points[0].PixelY, points[0].PixelX, points[0].PixelY};
    for (const TPoint2D& p : points) {
        box.Left = std::min(box.Left, p.PixelX);
        box.Right = std::max(box.Right, p.PixelX);
        box.Top = std::min(box.Top, p.PixelY);
        box.Bottom = std::max(box.Bottom, p.PixelY);
    }
}
