#include "sameness.h"

#include "point2d.h"

bool SamePoint(const TPoint2D& a, const TPoint2D& b) {
    return a.GlobalX == b.GlobalX && a.GlobalY == b.GlobalY;
}
