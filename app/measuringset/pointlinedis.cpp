#include "pointlinedis.h"

#include "constructed.h"

#include <cmath>

bool TPointLineDis::Compute(const TPoint2D& point, const TLine& line) {
    // Ends this close count as one point, or as a vertical or horizontal line.
    constexpr double tolerance = 1e-13;
    const double sx = line.StartPoint.GlobalX, sy = line.StartPoint.GlobalY;
    const double dx = line.EndPoint.GlobalX - sx, dy = line.EndPoint.GlobalY - sy;
    const double px = point.GlobalX, py = point.GlobalY;
    const bool noWidth = std::abs(dx) <= tolerance, noHeight = std::abs(dy) <= tolerance;
    double footX = px, footY = py;
    if (noWidth && noHeight) {
        // A line without extent has no direction: the segment collapses onto the point.
    } else if (noWidth) {
        footX = sx;
    } else if (noHeight) {
        footY = sy;
    } else {
        // The projection of P - S on E - S. Unlike the slope form it stays exact for lines close
        // to vertical far from the origin.
        const double t = ((px - sx) * dx + (py - sy) * dy) / (dx * dx + dy * dy);
        footX = sx + t * dx;
        footY = sy + t * dy;
    }
    if (!std::isfinite(footX) || !std::isfinite(footY)) return false;
    StartPoint = point;
    if (noWidth && noHeight) {
        EndPoint = point;
    } else {
        EndPoint.GlobalX = footX;
        EndPoint.GlobalY = footY;
    }
    return true;
}

double TPointLineDis::Distance(const TPoint2D& point, const TLine& line) {
    TPointLineDis segment;
    if (!segment.Compute(point, line)) return NAN;
    segment.UpdateLengthAndDeltas();
    return segment.Length;
}

bool TPointLineDis::AddToSet(TPoint2D* point, TLine* line, TCanvas* canvas, TGeometricSet* set) {
    if (!point || !line || !set || !Compute(*point, *line)) return false;
    UpdateLengthAndDeltas();
    return AppendLineCopy(*this, canvas, set);
}
