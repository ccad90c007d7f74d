#include "circlecenterlinedis.h"

#include "constructed.h"
#include "crossings.h"

#include <cmath>

namespace {

// The unit normal of the line, taken upright for a line without extent or within 1e-13 of
// horizontal and level for one within 1e-13 of vertical, as the foot computation treats them.
void Normal(const TLine& line, double& nx, double& ny) {
    constexpr double tolerance = 1e-13;
    const double dx = line.EndPoint.GlobalX - line.StartPoint.GlobalX;
    const double dy = line.EndPoint.GlobalY - line.StartPoint.GlobalY;
    const bool noWidth = std::abs(dx) <= tolerance, noHeight = std::abs(dy) <= tolerance;
    nx = 0.0, ny = 1.0;
    if (noHeight) return;
    if (noWidth) {
        nx = 1.0, ny = 0.0;
        return;
    }
    const double length = std::hypot(dx, dy);
    nx = -dy / length, ny = dx / length;
}

} // namespace

bool TCircleCenterLineDis::Compute(const TPoint2D& point, const TLine& line) {
    if (DistanceMode == 0) return TPointLineDis::Compute(point, line);
    // The perpendicular through the centre takes its direction from the line, not from the foot,
    // so a centre on the line still gives the circle points across it.
    double nx = 0.0, ny = 0.0;
    Normal(line, nx, ny);
    TLine perpendicular;
    perpendicular.StartPoint = point;
    perpendicular.EndPoint = GlobalPoint(point.GlobalX + nx, point.GlobalY + ny);
    TCrossingPair pair;
    const TPoint2D& centre = SrcCircle.GetCenter();
    if (!CrossLineWithCircle(perpendicular, centre.GlobalX, centre.GlobalY, SrcCircle.GetRadius(), pair))
        return false;
    const TPoint2D q1 = GlobalPoint(pair.FirstX, pair.FirstY), q2 = GlobalPoint(pair.SecondX, pair.SecondY);
    const double d1 = Distance(q1, line), d2 = Distance(q2, line);
    if (!std::isfinite(d1) || !std::isfinite(d2)) return false;
    const bool firstFar = d1 > d2;
    const TPoint2D& far = firstFar ? q1 : q2;
    const TPoint2D& near = firstFar ? q2 : q1;
    return TPointLineDis::Compute(DistanceMode == 1 ? far : near, line);
}
