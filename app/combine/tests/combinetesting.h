/*
 * Builds image records from plain coordinates and compares merge answers for the combination
 * tests. The builders fill the derived fields along with the defining ones, since the merges read
 * those fields instead of working them out. The comparisons look at which working record was
 * returned as well as at its values.
 */
#pragma once
// Small builders for the combination tests: records from real positions.

#include "combineimageelement.h"
#include "imagerecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

inline TImgPoint At(double x, double y) {
    TImgPoint p;
    p.RealX = x;
    p.RealY = y;
    return p;
}

// Length has to agree with the ends: DistanceLine and MiddleLine choose the shorter line by this
// field and do not measure the points.
inline TImgLine LineOf(double x1, double y1, double x2, double y2) {
    TImgLine line;
    line.StartPoint = At(x1, y1);
    line.EndPoint = At(x2, y2);
    line.MiddlePoint = At((x1 + x2) / 2, (y1 + y2) / 2);
    line.Length = std::hypot(x2 - x1, y2 - y1);
    return line;
}

inline TImgCircle CircleOf(double cx, double cy, double r) {
    TImgCircle circle;
    circle.Center = At(cx, cy);
    circle.Radius = r;
    circle.Diameter = 2 * r;
    return circle;
}

// Centre (cx, cy), MA ends along X at ±a, MB ends along Y at ±b.
inline TImgEllipse EllipseOf(double cx, double cy, double a, double b) {
    TImgEllipse e;
    e.Center = At(cx, cy);
    // The order is +X, -X, +Y, -Y: both ends of one axis, then both ends of the other.
    e.AxisPoints = {At(cx + a, cy), At(cx - a, cy), At(cx, cy + b), At(cx, cy - b)};
    e.MA = a;
    e.MB = b;
    return e;
}

inline TImgPointGroup GroupOf(std::initializer_list<std::pair<double, double>> points) {
    TImgPointGroup group;
    for (auto [x, y] : points)
        group.Points.push_back(At(x, y));
    return group;
}

// The points are stored as first end, second end, middle, the order AngleArc writes. Nothing
// checks that they lie at distance r from the centre, and the angle fields keep their defaults.
inline TImgArc ArcOf(double cx, double cy, double r, TImgPoint first, TImgPoint second, TImgPoint middle) {
    TImgArc arc;
    arc.Center = At(cx, cy);
    arc.Radius = r;
    arc.ArcPoints = {first, second, middle};
    return arc;
}

// Two answers of two collections are the same merge result.
inline void ExpectSameAnswer(const TCombineImageElement& a, const TImageElement* ra,
                             const TCombineImageElement& b, const TImageElement* rb) {
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(ra == nullptr, rb == nullptr);
    if (ra == nullptr) return;
    ASSERT_EQ(ra->GetName(), rb->GetName());
    // Each answer must be its own collection's working record, so an answer that points into the
    // other collection fails.
    if (ra == &a.workingPoint) {
        EXPECT_EQ(rb, &b.workingPoint);
        EXPECT_EQ(a.workingPoint, b.workingPoint);
        return;
    }
    // Anything that is not a point must be the working line; an arc answer fails here.
    ASSERT_EQ(ra, &a.workingLine);
    ASSERT_EQ(rb, &b.workingLine);
    // Compared without a tolerance, because both sides are expected to run through the same
    // arithmetic.
    EXPECT_EQ(a.workingLine.StartPoint, b.workingLine.StartPoint);
    EXPECT_EQ(a.workingLine.EndPoint, b.workingLine.EndPoint);
    EXPECT_EQ(a.workingLine.Length, b.workingLine.Length);
}

// The answer is the working line running from (x1, y1) to (x2, y2) with the given length.
#define EXPECT_LINE(answer, c, x1, y1, x2, y2, length, tolerance)                                            \
    do {                                                                                                     \
        ASSERT_EQ((answer), static_cast<TImageElement*>(&(c).workingLine));                                  \
        EXPECT_NEAR((c).workingLine.StartPoint.RealX, (x1), (tolerance));                                    \
        EXPECT_NEAR((c).workingLine.StartPoint.RealY, (y1), (tolerance));                                    \
        EXPECT_NEAR((c).workingLine.EndPoint.RealX, (x2), (tolerance));                                      \
        EXPECT_NEAR((c).workingLine.EndPoint.RealY, (y2), (tolerance));                                      \
        EXPECT_NEAR((c).workingLine.Length, (length), (tolerance));                                          \
    } while (false)
