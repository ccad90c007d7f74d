#include "tangentlines.h"

#include "constructed.h"
#include "twocirclecenterdis.h"

#include <cmath>
#include <limits>
#include <utility>
#include <optional>

namespace {

constexpr double kTangentEpsilon = 1e-10;
// The relative error of a distance computed from coordinates.
constexpr double kOnCircleRounding = 4.0 * std::numeric_limits<double>::epsilon();

void SetEnds(TLine& line, double sx, double sy, double ex, double ey) {
    line.SetStartPoint(GlobalPoint(sx, sy));
    line.SetEndPoint(GlobalPoint(ex, ey));
    line.UpdateLengthAndDeltas();
}

} // namespace

// From a point

bool TPointCircleTangentLine::Compute(const TPoint2D& point, const TCircle& circle) {
    const TPoint2D& center = circle.GetCenter();
    const double dx = point.GlobalX - center.GlobalX, dy = point.GlobalY - center.GlobalY;
    const double d = std::hypot(dx, dy), r = circle.GetRadius();
    // A point on the circle must not be lost to the rounding of its own distance.
    if (!(d > 0.0) || d < r * (1.0 - kOnCircleRounding)) return false;
    // The tangent points lie on the circle at acos(r / d) to either side of the point's
    // direction; on the circle both are the point itself.
    double ax = point.GlobalX, ay = point.GlobalY, bx = ax, by = ay;
    if (r < d) {
        const double direction = std::atan2(dy, dx), spread = std::acos(r / d);
        ax = center.GlobalX + r * std::cos(direction + spread);
        ay = center.GlobalY + r * std::sin(direction + spread);
        bx = center.GlobalX + r * std::cos(direction - spread);
        by = center.GlobalY + r * std::sin(direction - spread);
    }
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return false;
    // The point of larger X first; with the point level with the centre, the upper one.
    const bool level = std::abs(dy) <= 2.0 * kTangentEpsilon;
    if (level ? ay < by : ax < bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    StartPoint.GlobalX = ax;
    StartPoint.GlobalY = ay;
    EndPoint = point;
    UpdateLengthAndDeltas();
    SecondLine.SetStartPoint(GlobalPoint(bx, by));
    SecondLine.SetEndPoint(point);
    SecondLine.UpdateLengthAndDeltas();
    return true;
}

bool TPointCircleTangentLine::AddToSet(TPoint2D* point, TCircle* circle, TCanvas* canvas,
                                       TGeometricSet* set) {
    if (!point || !circle || !set || !Compute(*point, *circle)) return false;
    return AppendLineCopy(*this, canvas, set);
}

// Of two circles

bool TTwoCircleTangentLine::SetCircles(const TCircle& circle1, const TCircle& circle2) {
    SrcCircle1 = circle1;
    SrcCircle2 = circle2;
    OrderByRadius();
    if (!CheckTangentExists()) return true;
    ShowTableMessage(12);
    return false;
}

void TTwoCircleTangentLine::OrderByRadius() {
    if (SrcCircle1.GetRadius() < SrcCircle2.GetRadius()) {
        const TCircle first = SrcCircle1;
        SrcCircle1 = SrcCircle2;
        SrcCircle2 = first;
    }
}

bool TTwoCircleTangentLine::CheckTangentExists() {
    TTwoCircleCenterDis centers; // centre to centre
    centers.Compute(SrcCircle1, SrcCircle2);
    CenterDistance = centers.GetLength();
    // Not finite also means no tangent.
    if (!(SrcCircle1.GetRadius() < SrcCircle2.GetRadius() + CenterDistance)) return true;
    Valid = true;
    return false;
}

bool TTwoCircleTangentLine::IsPerpendicular(double ax, double ay, double bx, double by) {
    return std::abs(ax * bx + ay * by) <= kTangentEpsilon;
}

bool TTwoCircleTangentLine::Compute() {
    if (!Valid) return false;
    const double x1 = SrcCircle1.GetCenter().GlobalX, y1 = SrcCircle1.GetCenter().GlobalY,
                 r1 = SrcCircle1.GetRadius();
    const double x2 = SrcCircle2.GetCenter().GlobalX, y2 = SrcCircle2.GetCenter().GlobalY,
                 r2 = SrcCircle2.GetRadius();
    const double d = CenterDistance;
    TLine first, second;

    if (std::abs(r1 - r2) < kTangentEpsilon) {
        if (std::abs(x1 - x2) < kTangentEpsilon) {
            // One above the other.
            SetEnds(first, x1 - r1, y1, x1 - r1, y2);
            SetEnds(second, x1 + r1, y1, x1 + r1, y2);
        } else if (std::abs(y1 - y2) < kTangentEpsilon) {
            // Side by side.
            SetEnds(first, x1, y1 - r1, x2, y1 - r1);
            SetEnds(second, x1, y1 + r1, x2, y1 + r1);
        } else {
            // From the circle of larger X (A) to the other (B); the angle of the line of centres
            // by atan2, which stays defined however steep it is.
            const bool firstIsA = x1 > x2;
            const double xa = firstIsA ? x1 : x2, ya = firstIsA ? y1 : y2, ra = firstIsA ? r1 : r2;
            const double xb = firstIsA ? x2 : x1, yb = firstIsA ? y2 : y1, rb = firstIsA ? r2 : r1;
            const double theta = std::atan2(std::abs(ya - yb), std::abs(xa - xb));
            const double s = std::sin(theta), c = std::cos(theta);
            if (ya > yb) {
                SetEnds(first, xa - ra * s, ya + ra * c, xb - rb * s, yb + rb * c);
                SetEnds(second, xa + ra * s, ya - ra * c, xb + rb * s, yb - rb * c);
            } else {
                SetEnds(first, xa + ra * s, ya + ra * c, xb + rb * s, yb + rb * c);
                SetEnds(second, xa - ra * s, ya - ra * c, xb - rb * s, yb - rb * c);
            }
        }
    } else {
        // The outer tangents are parallel to the tangents from centre 2 to the circle of radius
        // r1 - r2 about centre 1; their touching points P are searched over the four quadrants.
        const double dr = r1 - r2;
        const double alpha = std::atan2(dr, std::sqrt(d * d - dr * dr));
        const double beta = std::atan2(std::abs(y1 - y2), std::abs(x1 - x2));
        constexpr int kSigns[4][2] = {{-1, -1}, {+1, -1}, {-1, +1}, {+1, +1}};
        // P - centre 1 for each sign pair; the test works on offsets from the centres, so it does
        // not depend on where the part lies on the table. The side of P from the line of centres
        // is answered; the second tangent must touch on the other side.
        auto search = [&](double gamma, std::optional<double> otherSide,
                          TLine& line) -> std::optional<double> {
            const double s = std::sin(gamma), c = std::cos(gamma);
            for (const auto& sign : kSigns) {
                const double ax = sign[0] * dr * s, ay = sign[1] * dr * c;
                if (!IsPerpendicular(ax, ay, ax + (x1 - x2), ay + (y1 - y2))) continue;
                const double side = (x2 - x1) * ay - (y2 - y1) * ax;
                if (otherSide && !(side * *otherSide < 0.0)) continue;
                SetEnds(line, x1 + sign[0] * r1 * s, y1 + sign[1] * r1 * c, x2 + sign[0] * r2 * s,
                        y2 + sign[1] * r2 * c);
                return side;
            }
            return std::nullopt;
        };
        const auto firstSide = search(alpha + beta, std::nullopt, first);
        if (!firstSide || !search(beta - alpha, firstSide, second)) return false;
    }
    if (!std::isfinite(first.GetLength()) || !std::isfinite(second.GetLength())) return false;
    StartPoint = first.GetStartPoint();
    EndPoint = first.GetEndPoint();
    UpdateLengthAndDeltas();
    SecondLine.SetStartPoint(second.GetStartPoint());
    SecondLine.SetEndPoint(second.GetEndPoint());
    SecondLine.UpdateLengthAndDeltas();
    return true;
}

bool TTwoCircleTangentLine::AddToSet(TCanvas* canvas, TGeometricSet* set) {
    if (!set || !Valid || !Compute()) return false;
    return AppendLineCopy(*this, canvas, set);
}
