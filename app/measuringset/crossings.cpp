#include "crossings.h"

#include "line.h"

#include <cmath>

namespace {

// A line this close to tangent, or circles this close to touching, give one point twice.
constexpr double kTouchTolerance = 1e-10;

bool Finite(const TCrossingPair& p) {
    return std::isfinite(p.FirstX) && std::isfinite(p.FirstY) && std::isfinite(p.SecondX) &&
           std::isfinite(p.SecondY);
}

} // namespace

bool CrossLineWithCircle(const TLine& line, double cx, double cy, double r, TCrossingPair& out) {
    const double sx = line.StartPoint.GlobalX, sy = line.StartPoint.GlobalY;
    const double ex = line.EndPoint.GlobalX, ey = line.EndPoint.GlobalY;
    // Unit direction u (pointing to larger X, or upward on a vertical line), the foot F of the
    // centre and the centre's distance h from the line.
    double ux = 0.0, uy = 1.0, fx = sx, fy = cy, h = std::abs(sx - cx);
    if (sx != ex) {
        const double dx = ex - sx, dy = ey - sy, length = std::hypot(dx, dy);
        if (!std::isfinite(length)) return false;
        ux = dx / length;
        uy = dy / length;
        if (ux < 0.0 || (ux == 0.0 && uy < 0.0)) {
            ux = -ux;
            uy = -uy;
        }
        const double t = (cx - sx) * ux + (cy - sy) * uy;
        fx = sx + t * ux;
        fy = sy + t * uy;
        h = std::abs((cx - sx) * uy - (cy - sy) * ux);
    }
    TCrossingPair p{fx, fy, fx, fy};
    if (std::abs(h - r) > kTouchTolerance) {
        if (!(h < r)) return false;
        const double w = std::sqrt((r - h) * (r + h));
        p = {fx + w * ux, fy + w * uy, fx - w * ux, fy - w * uy};
    }
    if (!Finite(p)) return false;
    out = p;
    return true;
}

bool CrossCircles(double x1, double y1, double r1, double x2, double y2, double r2, TCrossingPair& out) {
    if (x1 == x2 && y1 == y2) return false;
    const double dx = x2 - x1, dy = y2 - y1, d = std::hypot(dx, dy);
    if (d - (r1 + r2) > kTouchTolerance || d < std::abs(r1 - r2)) return false;
    TCrossingPair p;
    if (std::abs(d - (r1 + r2)) < kTouchTolerance) {
        const double s = r1 + r2;
        const double x = (r2 * x1) / s + (r1 * x2) / s, y = (r2 * y1) / s + (r1 * y2) / s;
        p = {x, y, x, y};
    } else if (std::abs(dy) > kTouchTolerance || std::abs(dx) > kTouchTolerance) {
        // The common chord crosses the line of centres at a from the first centre; the points lie
        // h to either side of it.
        const double ex = dx / d, ey = dy / d;
        const double a = ((r1 - r2) * (r1 + r2) + d * d) / (2.0 * d);
        const double h2 = (r1 - a) * (r1 + a);
        const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
        const double mx = x1 + a * ex, my = y1 + a * ey;
        const double ax = mx - h * ey, ay = my + h * ex; // left of the line of centres
        const double bx = mx + h * ey, by = my - h * ex; // right of it
        // Centres apart in Y: the point of larger X first; side by side: the upper point first.
        const bool leftFirst = std::abs(dy) > kTouchTolerance ? ey < 0.0 : ex > 0.0;
        p = leftFirst ? TCrossingPair{ax, ay, bx, by} : TCrossingPair{bx, by, ax, ay};
    } else {
        return false;
    }
    if (!Finite(p)) return false;
    out = p;
    return true;
}
