#include "twolinecrosspoint.h"

#include <cmath>

TTwoLineCrossPoint::TTwoLineCrossPoint() = default;

std::unique_ptr<TElement> TTwoLineCrossPoint::Create() const {
    return std::make_unique<TTwoLineCrossPoint>();
}

void TTwoLineCrossPoint::ForEachRecord(const TRecordVisitor& visit) {
    TPoint2D::ForEachRecord(visit);
    visit(AngleTolerance, rdNone);
}

bool TTwoLineCrossPoint::Intersect(const TLine& first, const TLine& second) {
    FirstLine = first;
    SecondLine = second;
    if (first.Length == 0.0 || second.Length == 0.0) return false;
    // Directions closer than this count as parallel; extents below it as vertical or horizontal.
    constexpr double eps = 1e-12;
    const double s1x = first.StartPoint.GlobalX, s1y = first.StartPoint.GlobalY;
    const double s2x = second.StartPoint.GlobalX, s2y = second.StartPoint.GlobalY;
    const double d1x = first.EndPoint.GlobalX - s1x, d1y = first.EndPoint.GlobalY - s1y;
    const double d2x = second.EndPoint.GlobalX - s2x, d2y = second.EndPoint.GlobalY - s2y;
    const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    if (!(l1 > 0.0) || !(l2 > 0.0)) return false;
    const double u1x = d1x / l1, u1y = d1y / l1, u2x = d2x / l2, u2y = d2y / l2;
    if ((std::abs(u1x - u2x) < eps && std::abs(u1y - u2y) < eps) ||
        (std::abs(u1x + u2x) < eps && std::abs(u1y + u2y) < eps))
        return false;

    // A line within eps of vertical or horizontal gives its coordinate exactly (the clipping's
    // borders rely on it), the other coordinate read off the other line there.
    const bool vertical1 = std::abs(d1x) < eps, horizontal1 = std::abs(d1y) < eps;
    const bool vertical2 = std::abs(d2x) < eps, horizontal2 = std::abs(d2y) < eps;
    double x = 0.0, y = 0.0;
    if (vertical1 && horizontal2) {
        x = s1x, y = s2y;
    } else if (horizontal1 && vertical2) {
        x = s2x, y = s1y;
    } else if (vertical1) {
        if (d2x == 0.0) return false; // two lines shorter than eps standing upright
        x = s1x, y = s2y + (x - s2x) * d2y / d2x;
    } else if (vertical2) {
        if (d1x == 0.0) return false;
        x = s2x, y = s1y + (x - s1x) * d1y / d1x;
    } else if (horizontal1) {
        y = s1y;
        if (d2y == 0.0) {
            GlobalY = y;
            return false;
        }
        x = s2x + (y - s2y) * d2x / d2y;
    } else if (horizontal2) {
        y = s2y;
        if (d1y == 0.0) {
            GlobalY = y;
            return false;
        }
        x = s1x + (y - s1y) * d1x / d1y;
    } else {
        // S1 + t d1 with t from the cross products: unlike the slope form it stays exact for lines
        // close to vertical far from the origin.
        const double cross = d1x * d2y - d1y * d2x;
        if (cross == 0.0) return false;
        const double t = ((s2x - s1x) * d2y - (s2y - s1y) * d2x) / cross;
        x = s1x + t * d1x, y = s1y + t * d1y;
    }
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    GlobalX = x;
    GlobalY = y;
    return true;
}
