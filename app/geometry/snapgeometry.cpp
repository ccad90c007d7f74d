/*
 * Finds the characteristic point of a line, arc, circle or ellipse that a probe snaps to, and
 * computes weighted points and normal segments. The four snap functions only list their
 * candidates; SnapFirst measures and copies. The two constructions compute everything into locals,
 * check it for finiteness and only then write.
 */
#include "snapgeometry.h"

#include "geometry.h"

#include <cmath>
#include <initializer_list>

namespace tavro {

namespace {

// The first candidate strictly within reach, copied whole; order decides, not nearness.
bool SnapFirst(const TImgPoint& probe, std::initializer_list<const TImgPoint*> candidates, TImgPoint& out,
               double snapDistance) {
    for (const TImgPoint* candidate : candidates) {
        // A NaN or infinite distance fails this comparison, so such a candidate is passed over and
        // the next one is tried.
        if (ImgPointDistance(probe, *candidate) < snapDistance) {
            out = *candidate;
            return true;
        }
    }
    return false;
}

} // namespace

TImgPoint LineMidpoint(const TImgLine& line) {
    return (line.StartPoint + line.EndPoint) / 2.0;
}

bool SnapToLine(const TImgPoint& probe, const TImgLine& line, TImgPoint& out, double snapDistance) {
    // Computed from the ends, not taken from the record's MiddlePoint. The local outlives the
    // call, which copies it if it is chosen.
    const TImgPoint middle = LineMidpoint(line);
    return SnapFirst(probe, {&line.StartPoint, &line.EndPoint, &middle}, out, snapDistance);
}

bool SnapToArc(const TImgPoint& probe, const TImgArc& arc, TImgPoint& out, double snapDistance) {
    return SnapFirst(probe, {&arc.Center, &arc.ArcPoints[0], &arc.ArcPoints[1]}, out, snapDistance);
}

bool SnapToCircle(const TImgPoint& probe, const TImgCircle& circle, TImgPoint& out, double snapDistance) {
    return SnapFirst(probe, {&circle.Center}, out, snapDistance);
}

bool SnapToEllipse(const TImgPoint& probe, const TImgEllipse& ellipse, TImgPoint& out, double snapDistance) {
    const auto& ends = ellipse.AxisPoints;
    return SnapFirst(probe, {&ellipse.Center, &ends[0], &ends[1], &ends[2], &ends[3]}, out, snapDistance);
}

bool WeightedPoint(TImgPoint& out, const TImgPoint& p1, const TImgPoint& p2, double a, double b) {
    const double sum = a + b;
    if (sum == 0.0) return false;
    // Each weight pulls towards the opposite end: with a = 1, b = 3, p1 at 0 and p2 at 8, x = 1 *
    // 8 / 4 + 3 * 0 / 4 = 2, a quarter of the way from p1.
    const double x = a * p2.RealX / sum + b * p1.RealX / sum;
    const double y = a * p2.RealY / sum + b * p1.RealY / sum;
    // Also catches a NaN sum, which passes the zero test above.
    if (!AllFinite({x, y})) return false;
    out.RealX = x;
    out.RealY = y;
    return true;
}

bool NormalSegment(const TImgPoint& p, const TImgLine& line, TImgLine& out, double d) {
    // (nx, ny) is the line's direction turned a quarter counter-clockwise. For a line from (0, 0)
    // to (4, 0) and d = 3 it is (0, 4), t = sqrt(9 / 16) = 0.75, and the ends lie 3 above and 3
    // below p.
    const double nx = -(line.EndPoint.RealY - line.StartPoint.RealY);
    const double ny = line.EndPoint.RealX - line.StartPoint.RealX;
    const double squared = nx * nx + ny * ny;
    if (!(squared > 0.0)) return false;
    // d enters squared, so its sign does not swap the ends.
    const double t = std::sqrt(d * d / squared);
    const double sx = p.RealX + t * nx, sy = p.RealY + t * ny;
    const double ex = p.RealX - t * nx, ey = p.RealY - t * ny;
    const double length = 2.0 * std::abs(d);
    // Nothing was written so far, so out may be the same object as line.
    if (!AllFinite({sx, sy, ex, ey, length})) return false;
    out.StartPoint.RealX = sx;
    out.StartPoint.RealY = sy;
    out.EndPoint.RealX = ex;
    out.EndPoint.RealY = ey;
    out.Length = length;
    return true;
}

} // namespace tavro
