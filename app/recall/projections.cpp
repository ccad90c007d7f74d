/*
 * Copies measured elements into plain image records, converting lengths to millimetres on the way.
 * Each projection picks one factor from the inch flag, passes it to TakePoint for the positions
 * and multiplies its own sizes by it. Fields that are not assigned keep the record's defaults. The
 * source elements are only read, and the sole object changed from outside is the work group of the
 * point collection.
 */
#include "projections.h"

#include "arc.h"
#include "bspline.h"
#include "circle.h"
#include "ellipse.h"
#include "line.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "rectangle.h"
#include "regressionline.h"
#include "units.h"

namespace recall {

namespace {

// With a factor of 1 for millimetres, the projections need no separate path: a length of 2 becomes
// 50.8 for inch and stays 2 otherwise.
double UnitFactor(bool inch) {
    return inch ? InchToMillimetre : 1.0;
}

// Real position (times the unit factor) and mark of a point; pixels and the fifth value stay 0.
void TakePoint(TImgPoint& record, const TPoint2D& point, double u) {
    record.RealX = point.GlobalX * u;
    record.RealY = point.GlobalY * u;
    record.Marked = point.RecallMark;
}

TImgPoint PointOf(const TPoint2D& point, double u) {
    TImgPoint record;
    TakePoint(record, point, u);
    return record;
}

} // namespace

TImgPoint ProjectPoint2D(const TPoint2D& point, bool inch) {
    return PointOf(point, UnitFactor(inch));
}

TImgLine ProjectLine(const TLine& line, bool inch) {
    const double u = UnitFactor(inch);
    TImgLine record;
    record.Marked = line.RecallMark;
    TakePoint(record.StartPoint, line.StartPoint, u);
    TakePoint(record.EndPoint, line.EndPoint, u);
    record.Length = line.Length * u;
    return record;
}

TImgLine ProjectRegressionLine(const TRegressionLine& line, bool inch) {
    // Only what ProjectLine reads is carried over, so results specific to the regression do not
    // reach the record.
    return ProjectLine(line, inch);
}

TImgCircle ProjectCircle(const TCircle& circle, bool inch) {
    const double u = UnitFactor(inch);
    TImgCircle record;
    record.Marked = circle.RecallMark;
    TakePoint(record.Center, circle.Center, u);
    record.Radius = circle.GetRadius() * u;
    record.Diameter = circle.Diameter * u;
    // An area needs the factor twice: 1 square inch becomes 25.4 * 25.4 = 645.16 square
    // millimetres.
    record.Area = circle.Area * u * u;
    return record;
}

TImgRect ProjectRectangle(const TRectangle& rectangle, bool inch) {
    const double u = UnitFactor(inch);
    TImgRect record;
    // The record's array sets the bound, so the rectangle must have at least as many input points;
    // the same holds for the corners below.
    for (std::size_t i = 0; i < record.InputPoints.size(); ++i) {
        TakePoint(record.InputPoints[i], rectangle.InputPoints[i], u);
        // TakePoint has just copied the point's own mark, so it must be cleared after the call,
        // not before.
        record.InputPoints[i].Marked = false;
    }
    for (std::size_t i = 0; i < record.Corners.size(); ++i) {
        TakePoint(record.Corners[i], rectangle.Corners[i], u);
        record.Corners[i].Marked = false;
    }
    record.Height = rectangle.Height * u;
    record.Width = rectangle.Width * u;
    return record;
}

TImgArc ProjectArc(const TArc& arc, bool inch) {
    const double u = UnitFactor(inch);
    TImgArc record;
    record.Marked = arc.RecallMark;
    TakePoint(record.Center, arc.Center, u);
    // All or nothing: with fewer points than the record has places, none is read, which also
    // avoids indexing past the end of the arc's points.
    if (arc.Points.size() >= record.ArcPoints.size())
        for (std::size_t i = 0; i < record.ArcPoints.size(); ++i)
            TakePoint(record.ArcPoints[i], arc.Points[i], u);
    record.Radius = arc.GetRadius() * u;
    // Built from the radius that is already converted; applying the factor again would scale it
    // twice.
    record.Diameter = 2 * record.Radius;
    record.ArcLength = arc.ArcLength * u;
    // Angles do not depend on the length unit, so they are copied without the factor.
    record.FirstPointAngle = arc.StartAngle;
    record.SecondPointAngle = arc.EndAngle;
    record.ArcAngle = arc.ArcAngle;
    return record;
}

TImgEllipse ProjectEllipse(const TEllipse& ellipse, bool inch) {
    const double u = UnitFactor(inch);
    TImgEllipse record;
    record.Marked = ellipse.RecallMark;
    TakePoint(record.Center, ellipse.Center, u);
    TakePoint(record.FitCenter, ellipse.FitCenter, u);
    // Axis ends are matched by index, so their order in the ellipse is kept in the record.
    for (std::size_t i = 0; i < record.AxisPoints.size(); ++i)
        TakePoint(record.AxisPoints[i], ellipse.AxisEnds[i], u);
    record.Area = ellipse.Area * u * u;
    record.MA = ellipse.MA * u;
    record.MB = ellipse.MB * u;
    record.FocalDistance = ellipse.FocalDistance * u;
    record.Angle = ellipse.Angle;
    return record;
}

TImgBSpline ProjectBSpline(const TBSpline& spline, bool inch) {
    const double u = UnitFactor(inch);
    TImgBSpline record;
    for (const TPoint2D& point : spline.GetPoints())
        record.InputPoints.push_back(PointOf(point, u));
    for (const TPoint2D& point : spline.CurvePoints)
        record.CurvePoints.push_back(PointOf(point, u));
    return record;
}

TImgPointGroup ProjectPoint2DCollect(const TPoint2DCollect& collection, bool inch, TImgPointGroup& work) {
    const double u = UnitFactor(inch);
    // The group is reused between calls, so old points must go first or they would pile up.
    work.Points.clear();
    const TPoint2D* points = collection.GetPoints();
    // With a count of zero the pointer is never dereferenced and the group is returned without
    // points.
    for (int i = 0; i < collection.GetCount(); ++i)
        work.Points.push_back(PointOf(points[i], u));
    return work;
}

} // namespace recall
