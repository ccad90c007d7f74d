#include "middleseparateline.h"

#include "constructed.h"
#include "middlepointline.h"
#include "pointlinedis.h"
#include "sameness.h"
#include "twolinecrosspoint.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// An end this close to the crossing lies on it.
constexpr double kAtCrossing = 1e-10;

// The middle between a point and its foot on line; false when either cannot be formed.
bool MiddleToLine(const TPoint2D& point, const TLine& line, TPoint2D& middle) {
    TPointLineDis foot;
    TMiddlePointLine half;
    if (!foot.Compute(point, line) || !half.Compute(foot)) return false;
    middle = half;
    return true;
}

// An end of the central line of crossing lines: a shared end as it is, else the bisector point.
bool BisectorEnd(const TPoint2D& a, const TPoint2D& b, const TTwoLineCrossPoint& crossing, TPoint2D& end) {
    if (SamePoint(a, b)) {
        end = a;
        return true;
    }
    const auto point = TMiddleSeparateLine::BisectorPoint(a, b, crossing.GlobalX, crossing.GlobalY);
    if (!point) return false;
    end = *point;
    return true;
}

} // namespace

std::optional<TPoint2D> TMiddleSeparateLine::BisectorPoint(const TPoint2D& a, const TPoint2D& b,
                                                           double crossingX, double crossingY) {
    const double uax = a.GlobalX - crossingX, uay = a.GlobalY - crossingY;
    const double ubx = b.GlobalX - crossingX, uby = b.GlobalY - crossingY;
    const double la = std::hypot(uax, uay), lb = std::hypot(ubx, uby);
    // An end at the crossing: the bisector starts there.
    if (la < kAtCrossing || lb < kAtCrossing) return GlobalPoint(crossingX, crossingY);
    // The bisector is the line through the crossing perpendicular to n = e1 - e2. The point
    // a + t (b - a) on it, in vector form rather than the slope form, so lines close to vertical
    // keep their accuracy.
    const double nx = uax / la - ubx / lb, ny = uay / la - uby / lb;
    const double den = nx * (b.GlobalX - a.GlobalX) + ny * (b.GlobalY - a.GlobalY);
    if (den == 0.0) return std::nullopt;
    const double t = -(nx * uax + ny * uay) / den;
    const double x = a.GlobalX + t * (b.GlobalX - a.GlobalX), y = a.GlobalY + t * (b.GlobalY - a.GlobalY);
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return GlobalPoint(x, y);
}

bool TMiddleSeparateLine::Compute(const TLine& line1, const TLine& line2) {
    if (line1.GetLength() == 0.0 || line2.GetLength() == 0.0) return false;
    const TPoint2D& s1 = line1.GetStartPoint();
    const TPoint2D& e1 = line1.GetEndPoint();
    TPoint2D start, end;
    TTwoLineCrossPoint crossing;
    if (crossing.Intersect(line1, line2)) {
        if (!BisectorEnd(e1, line2.GetEndPoint(), crossing, end) ||
            !BisectorEnd(s1, line2.GetStartPoint(), crossing, start))
            return false;
    } else if (!MiddleToLine(s1, line2, start) || !MiddleToLine(e1, line2, end)) {
        return false;
    }
    StartPoint = start;
    EndPoint = end;
    UpdateLengthAndDeltas();
    return true;
}

bool TMiddleSeparateLine::AddToSet(TLine* line1, TLine* line2, TCanvas* canvas, TGeometricSet* set) {
    if (!line1 || !line2 || !set || !Compute(*line1, *line2)) return false;
    return AppendLineCopy(*this, canvas, set);
}

void OrientLineToPoint(int x, int y, TLine& line) {
    // Squared pixel distances, exact for any pair of int positions: each square fits 64 unsigned
    // bits, and their sum is kept with its carry.
    auto squared = [x, y](const TPoint2D& p) {
        auto square = [](std::int64_t d) {
            const std::uint64_t magnitude =
                d < 0 ? static_cast<std::uint64_t>(-d) : static_cast<std::uint64_t>(d);
            return magnitude * magnitude;
        };
        const std::uint64_t sx = square(std::int64_t{p.PixelX} - x), sy = square(std::int64_t{p.PixelY} - y);
        const std::uint64_t sum = sx + sy;
        return std::pair{sum < sx, sum};
    };
    if (squared(line.StartPoint) > squared(line.EndPoint)) std::swap(line.StartPoint, line.EndPoint);
}
