#pragma once
// Bounding boxes of a list of points, for the curves that are drawn and boxed through theirs.

#include "point2d.h"

#include <algorithm>
#include <iterator>

// The box of the points' global positions (top is the largest Y); no points leave it as it was.
// Points are anything with TPoint2D's positions (the ellipse's outline points).
template <class Points> void RealBoxOf(const Points& points, TRealRect& box) {
    if (std::empty(points)) return;
    const auto& first = *std::begin(points);
    box = {first.GlobalX, first.GlobalY, first.GlobalX, first.GlobalY};
    for (const auto& p : points) {
        box.Left = std::min(box.Left, p.GlobalX);
        box.Right = std::max(box.Right, p.GlobalX);
        box.Bottom = std::min(box.Bottom, p.GlobalY);
        box.Top = std::max(box.Top, p.GlobalY);
    }
}

// The box of the points' drawing pixels (top is the smallest y); no points leave it as it was.
template <class Points> void PixelBoxOf(const Points& points, TRect& box) {
    if (std::empty(points)) return;
    const auto& first = *std::begin(points);
    box = {first.PixelX, first.PixelY, first.PixelX, first.PixelY};
    for (const auto& p : points) {
        box.Left = std::min(box.Left, p.PixelX);
        box.Right = std::max(box.Right, p.PixelX);
        box.Top = std::min(box.Top, p.PixelY);
        box.Bottom = std::max(box.Bottom, p.PixelY);
    }
}
