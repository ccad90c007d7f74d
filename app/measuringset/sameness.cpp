#include "sameness.h"

#include "circle.h"
#include "line.h"
#include "point2d.h"
#include "pointlinedis.h"

namespace {

constexpr double kOnLineDistance = 0.00005;

} // namespace

bool SamePoint(const TPoint2D& a, const TPoint2D& b) {
    return a.GlobalX == b.GlobalX && a.GlobalY == b.GlobalY;
}

bool SameLine(const TLine& a, const TLine& b) {
    const TPoint2D& as = a.GetStartPoint();
    const TPoint2D& ae = a.GetEndPoint();
    const TPoint2D& bs = b.GetStartPoint();
    const TPoint2D& be = b.GetEndPoint();
    return (SamePoint(as, bs) && SamePoint(ae, be)) || (SamePoint(as, be) && SamePoint(ae, bs));
}

bool SameCircle(const TCircle& a, const TCircle& b) {
    return SamePoint(a.GetCenter(), b.GetCenter()) && a.GetRadius() == b.GetRadius();
}

bool IsPointOnLine(const TPoint2D& point, const TLine& line) {
    // Positions whose foot cannot be computed (NaN) are not told apart from the line: the caller
    // refuses them as collinear.
    return !(TPointLineDis::Distance(point, line) > kOnLineDistance);
}
