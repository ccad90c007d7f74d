// The merges of a line with a line or a curve, and the dispatch of two picks by their kinds.

#include "combineimageelement.h"

#include "geometry.h"
#include "snapgeometry.h"

#include <cmath>
#include <string_view>

namespace {

// The line merges' own half and full turn.
constexpr double kHalfTurn = 3.1415926;
// Exactly twice kHalfTurn, so the turn added in AngleArc converts to 360 degrees. Both constants
// stop at seven decimals, which turns a point by up to about 1e-7 radians too little.
constexpr double kFullTurn = 6.2831852;
// A snapped point this near a line's midpoint was taken at the midpoint.
constexpr double kMiddleTolerance = 1e-5;

TImgPoint PointAt(double x, double y) {
    TImgPoint p;
    p.RealX = x;
    p.RealY = y;
    return p;
}

} // namespace

// Two lines

bool TCombineImageElement::MiddleLine(const TImgLine& a, const TImgLine& b, TImgLine& out) {
    // Drops the ends of the shorter line square onto the longer one and joins the points halfway.
    // Lines (0,0)-(4,0) and (0,2)-(10,2) have the feet (0,2) and (4,2), which gives (0,1)-(4,1)
    // with length 4. Exactly equal lengths are refused, since neither line is the shorter.
    if (a.Length == b.Length) return false;
    const TImgLine& shorter = a.Length < b.Length ? a : b;
    const TImgLine& longer = a.Length < b.Length ? b : a;
    const std::optional<TImgPoint> startFoot = PerpendicularFoot(shorter.StartPoint, longer);
    if (!startFoot) return false;
    const std::optional<TImgPoint> endFoot = PerpendicularFoot(shorter.EndPoint, longer);
    if (!endFoot) return false;
    // Both feet exist by now, so a missing foot leaves out as it was. A refusal for zero length
    // below comes after out has been overwritten.
    out.StartPoint = (shorter.StartPoint + *startFoot) / 2.0;
    out.EndPoint = (shorter.EndPoint + *endFoot) / 2.0;
    out.Length = PointDistance(out.StartPoint, out.EndPoint);
    return out.Length > 0.0;
}

// Solves for the point a.StartPoint + s * (direction of a) that also lies on b. s is not held to
// 0..1, so the lines meet as infinite lines, beyond their ends too. For (0,0)-(2,0) and
// (1,-1)-(1,1), det is -4 and s is 0.5, which gives (1,0). A success also overwrites workingPoint.
std::optional<TImgPoint> TCombineImageElement::LineIntersection(const TImgLine& a, const TImgLine& b) {
    const double ax = a.EndPoint.RealX - a.StartPoint.RealX, ay = a.EndPoint.RealY - a.StartPoint.RealY;
    const double bx = b.EndPoint.RealX - b.StartPoint.RealX, by = b.EndPoint.RealY - b.StartPoint.RealY;
    const double det = bx * ay - by * ax;
    // Zero for parallel lines and for a line whose ends coincide; dividing by it would give no
    // usable s.
    if (det == 0.0) return std::nullopt;
    const double s =
        (bx * (b.StartPoint.RealY - a.StartPoint.RealY) - by * (b.StartPoint.RealX - a.StartPoint.RealX)) /
        det;
    const double x = a.StartPoint.RealX + s * ax, y = a.StartPoint.RealY + s * ay;
    // Nearly parallel lines can push s out of range; checking before the assignment keeps such
    // values out of workingPoint.
    if (!AllFinite({x, y})) return std::nullopt;
    workingPoint.RealX = x;
    workingPoint.RealY = y;
    return workingPoint;
}

TImageElement* TCombineImageElement::CombineLineLine(const TImgLine& a, const TImgLine& b,
                                                     const TImgPoint& pickA, const TImgPoint& pickB) {
    ClearMergedPoints();
    // Picked ends.
    for (const TImgPoint* end : {&a.StartPoint, &a.EndPoint})
        if (PointDistance(pickA, *end) < snapDistance) mergedPoints1.push_back(*end);
    for (const TImgPoint* end : {&b.StartPoint, &b.EndPoint})
        if (PointDistance(pickB, *end) < snapDistance) mergedPoints2.push_back(*end);
    // Both ends of a short line can lie within reach of one pick, so the nearest is chosen. It is
    // copied out of the list, so the merge it is handed to may refill the lists.
    if (!mergedPoints1.empty()) {
        const TImgPoint endA = NearestTo(mergedPoints1, pickA);
        if (mergedPoints2.empty()) return CombinePointLine(endA, b, pickA, pickB);
        const TImgPoint endB = NearestTo(mergedPoints2, pickB);
        return CombinePointPoint(endA, endB, pickA, pickB);
    }

    // No end of the first line picked: the angle between the lines decides. An angle that is
    // not a number (a line without direction) takes the distance line.
    const double ax = a.EndPoint.RealX - a.StartPoint.RealX, ay = a.EndPoint.RealY - a.StartPoint.RealY;
    const double bx = b.EndPoint.RealX - b.StartPoint.RealX, by = b.EndPoint.RealY - b.StartPoint.RealY;
    // Rounding can lift the quotient just past 1 for parallel lines. acos then gives not a number,
    // both comparisons below fail, and the lines take the distance line as parallel lines do.
    const double angle = std::abs(std::acos((ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by))));
    const double tolerance = parallelTolerance * kHalfTurn / 180;
    // With a parallelTolerance of 10 degrees, angles from 10 to 170 get an arc. Lines running in
    // opposite directions, near 180, count as parallel.
    if (tolerance <= angle && angle <= kHalfTurn - tolerance) return AngleArc(a, b, pickA, pickB);
    return DistanceLine(a, b);
}

// Lines (0,0)-(2,0) and (0,3)-(10,3) give (1,0)-(1,3) with length 3. Each refusal returns before
// workingLine is written, so the previous result stays in it.
TImageElement* TCombineImageElement::DistanceLine(const TImgLine& a, const TImgLine& b) {
    // From the middle of the shorter line (the first on equal lengths) square onto the longer.
    const TImgLine& shorter = a.Length <= b.Length ? a : b;
    const TImgLine& longer = a.Length <= b.Length ? b : a;
    // Only the real coordinates are replaced; the other fields carry over from the working line's
    // last start point.
    TImgPoint middle = workingLine.StartPoint;
    middle.RealX = (shorter.StartPoint.RealX + shorter.EndPoint.RealX) * 0.5;
    middle.RealY = (shorter.StartPoint.RealY + shorter.EndPoint.RealY) * 0.5;
    const std::optional<TImgPoint> foot = PerpendicularFoot(middle, longer);
    if (!foot) return nullptr;
    // Collinear lines: a line without a direction is no measurement.
    if (PointDistance(middle, *foot) < OnLineDistance) return nullptr;
    workingLine.StartPoint = middle;
    workingLine.EndPoint = *foot;
    workingLine.Length = PointDistance(middle, *foot);
    return &workingLine;
}

// Picks near (5,0) on the X axis and (0,4) on the Y axis give the centre (0,0), radius 5 and an
// arc of 90 degrees. With the picks exchanged the arc runs the other way round through 270
// degrees, at radius 4.
TImageElement* TCombineImageElement::AngleArc(const TImgLine& a, const TImgLine& b, const TImgPoint& pickA,
                                              const TImgPoint& pickB) {
    const std::optional<TImgPoint> centre = LineIntersection(a, b);
    if (!centre) return nullptr;
    // The feet bring the picks onto their lines, so the angles below follow the lines themselves
    // and the picks only choose which side of the vertex counts.
    const std::optional<TImgPoint> footA = PerpendicularFoot(pickA, a);
    const std::optional<TImgPoint> footB = PerpendicularFoot(pickB, b);
    if (!footA || !footB) return nullptr;
    // Counter-clockwise from pick A's side of line A to pick B's side of line B, at pick A's
    // distance from the vertex.
    const double a1 = VectorAngle(footA->RealX - centre->RealX, footA->RealY - centre->RealY);
    double a2 = VectorAngle(footB->RealX - centre->RealX, footB->RealY - centre->RealY);
    // Keeps the sweep from being negative and the middle on the swept side. From 90 to 0 degrees,
    // a2 becomes 360, the sweep 270 and the middle 225 instead of 45. SecondPointAngle may
    // therefore reach 360 or more.
    if (a1 > a2) a2 += kFullTurn;
    const double radius = PointDistance(*footA, *centre);
    workingArc.FirstPointAngle = a1 * 180 / kHalfTurn;
    workingArc.SecondPointAngle = a2 * 180 / kHalfTurn;
    workingArc.ArcAngle = (a2 - a1) * 180 / kHalfTurn;
    workingArc.Center = *centre;
    workingArc.Radius = radius;
    const double middle = (a1 + a2) * 0.5;
    int n = 0;
    // The order of ArcPoints is first end, second end, middle.
    for (double angle : {a1, a2, middle}) {
        TImgPoint& p = workingArc.ArcPoints[n++];
        p.RealX = centre->RealX + radius * std::cos(angle);
        p.RealY = centre->RealY + radius * std::sin(angle);
    }
    return &workingArc;
}

TImageElement* TCombineImageElement::CombineTwoLines(const TImgLine& a, const TImgLine& b,
                                                     const TImgPoint& pickA, const TImgPoint& pickB) {
    auto atMiddle = [this](const TImgPoint& pick, const TImgLine& line) {
        TImgPoint snapped;
        // snapped is read only after a successful snap; the distance then tells the midpoint from
        // the line's other snap points.
        return SnapToLine(pick, line, snapped) &&
               PointDistance(snapped, tavro::LineMidpoint(line)) < kMiddleTolerance;
    };
    // Once both picks are at the middles, the mid-line is the only answer: a refusal by MiddleLine
    // yields null and does not fall back to CombineLineLine.
    if (atMiddle(pickA, a) && atMiddle(pickB, b))
        return MiddleLine(a, b, workingLine) ? Accept(&workingLine, kLine) : nullptr;
    return Accept(CombineLineLine(a, b, pickA, pickB), kLine | kArc);
}

// A line with a curve

TImageElement* TCombineImageElement::CombineLineCircle(const TImgLine& line, const TImgCircle& circle,
                                                       const TImgPoint& linePick,
                                                       const TImgPoint& circlePick) {
    ClearMergedPoints();
    const TImgPoint& centre = circle.Center;
    const std::optional<TImgPoint> foot = PerpendicularFoot(centre, line);
    if (!foot) return nullptr;
    // On the line: its picked ends and the foot of the centre; on the circle: the centre and
    // where the line through the centre and the foot meets it; on both: the crossings.
    for (const TImgPoint* end : {&line.StartPoint, &line.EndPoint})
        if (PointDistance(linePick, *end) < snapDistance) mergedPoints1.push_back(*end);
    mergedPoints1.push_back(*foot);
    // For a circle about (0,0) with radius 2 and the line y = 5, the foot is (0,5) and theta 90
    // degrees, so the rim candidates are (0,2) and (0,-2). Picks near (0,5) and (0,2) give a line
    // of length 3.
    const double theta = VectorAngle(foot->RealX - centre.RealX, foot->RealY - centre.RealY);
    const double r = circle.Radius;
    mergedPoints2.push_back(centre);
    for (double angle : {theta, theta + kHalfTurn}) {
        const TImgPoint onCircle =
            PointAt(centre.RealX + r * std::cos(angle), centre.RealY + r * std::sin(angle));
        if (onCircle.HasFiniteReal()) mergedPoints2.push_back(onCircle);
    }
    TImgPoint first, second;
    // The crossings go into both lists so that two picks at one crossing find the same point and
    // the merge can answer with a point.
    if (LineCircleCrossPoints(line, circle, first, second)) {
        for (const TImgPoint* crossing : {&first, &second}) {
            mergedPoints1.push_back(*crossing);
            mergedPoints2.push_back(*crossing);
        }
    }
    // Neither list can be empty here: the foot is in the first and the centre in the second.
    const TImgPoint onLine = NearestTo(mergedPoints1, linePick);
    const TImgPoint onCircle = NearestTo(mergedPoints2, circlePick);
    // Also reached when the line runs through the centre and the picks choose foot and centre. A
    // line between them would have no length.
    if (SameRealPosition(onLine, onCircle)) {
        workingPoint = onLine;
        return &workingPoint;
    }
    workingLine.StartPoint = onLine;
    workingLine.EndPoint = onCircle;
    workingLine.Length = PointDistance(onLine, onCircle);
    return &workingLine;
}

TImageElement* TCombineImageElement::CombineLineArc(const TImgLine& line, const TImgArc& arc,
                                                    const TImgPoint& linePick, const TImgPoint& arcPick) {
    ClearMergedPoints();
    TImgPoint lineSnap, arcSnap;
    const bool lineSnapped = SnapToLine(linePick, line, lineSnap);
    const bool arcSnapped = SnapToArc(arcPick, arc, arcSnap);
    if (lineSnapped && arcSnapped) return CombinePointPoint(lineSnap, arcSnap, linePick, arcPick);
    if (lineSnapped) return CombinePointArc(lineSnap, arc, linePick, arcPick);
    // The point merges take the point first, so the picks are exchanged along with the records;
    // each pick must stay with its own record.
    if (arcSnapped) return CombinePointLine(arcSnap, line, arcPick, linePick);
    // Picked away from its points, the arc stands for its whole circle.
    TImgCircle circle;
    // The local circle may go out of scope on return, because CombineLineCircle copies points into
    // the working records and returns one of those.
    circle.Center = arc.Center;
    circle.Radius = arc.Radius;
    circle.Diameter = 2.0 * arc.Radius;
    return CombineLineCircle(line, circle, linePick, arcPick);
}

TImageElement* TCombineImageElement::CombineLineEllipse(const TImgLine& line, const TImgEllipse& ellipse,
                                                        const TImgPoint& linePick,
                                                        const TImgPoint& ellipsePick) {
    ClearMergedPoints();
    TImgPoint lineSnap, ellipseSnap;
    const bool lineSnapped = SnapToLine(linePick, line, lineSnap);
    const bool ellipseSnapped = SnapToEllipse(ellipsePick, ellipse, ellipseSnap);
    if (lineSnapped && ellipseSnapped) return CombinePointPoint(lineSnap, ellipseSnap, linePick, ellipsePick);
    if (lineSnapped) return CombinePointEllipse(lineSnap, ellipse, linePick, ellipsePick);
    if (ellipseSnapped) return CombinePointLine(ellipseSnap, line, ellipsePick, linePick);
    // Unlike the arc, an ellipse picked away from its snap points is reduced to its centre; no
    // crossing of the line with the curve is looked for.
    return CombinePointLine(ellipse.Center, line, ellipsePick, linePick);
}
