#pragma once
// The crossing of two lines through the origin at 60 degrees (the x axis and a line rising to the
// right), as the angle choice's tests need one: null when the lines do not intersect.

#include "line.h"
#include "point2d.h"
#include "twolinecrosspoint.h"

#include <memory>

inline std::unique_ptr<TTwoLineCrossPoint> CrossingAtSixtyDegrees() {
    TLine first, second;
    TPoint2D a, b, c, d;
    a.GlobalX = -10, a.GlobalY = 0, b.GlobalX = 10, b.GlobalY = 0;
    c.GlobalX = -5, c.GlobalY = -8.660254, d.GlobalX = 5, d.GlobalY = 8.660254;
    first.SetStartPoint(a);
    first.SetEndPoint(b);
    second.SetStartPoint(c);
    second.SetEndPoint(d);
    auto cross = std::make_unique<TTwoLineCrossPoint>();
    if (!cross->Intersect(first, second)) return nullptr;
    cross->Update(first, second);
    return cross;
}
