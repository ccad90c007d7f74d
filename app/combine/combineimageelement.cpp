/*
 * Keeps copies of picked image records and merges points, lines, point groups and ellipses into a
 * result built in the object's own working records. The merges reduce a pick to a single point, by
 * snapping to a characteristic point, dropping a perpendicular or taking the extreme point of a
 * group, and then hand over to a simpler merge, often CombinePointPoint. The answered pointer
 * refers to a member, so the next merge overwrites it. The candidate lists and the working point
 * are scratch state shared by these steps, so the order of clearing, filling and delegating
 * matters.
 */
#include "combineimageelement.h"

#include "geometry.h"
#include "snapgeometry.h"

#include <cmath>
#include <string_view>

namespace {

// A complete copy of record made through prototype's Create, or null when record is not of the
// prototype's class whatever its kind name says.
template <class T> std::unique_ptr<TImageElement> CopyAs(const TImageElement& record, const T& prototype) {
    const auto* source = dynamic_cast<const T*>(&record);
    if (source == nullptr) return nullptr;
    std::unique_ptr<TImageElement> copy = prototype.Create();
    // Create answers a base pointer, so the new object's class is checked as well before the typed
    // assignment, which copies the fields of T.
    auto* target = dynamic_cast<T*>(copy.get());
    if (target == nullptr) return nullptr;
    *target = *source;
    return copy;
}

// Of the first and the last choice, the one nearer pick; the last on a tie.
const TImgPoint& NearerToPick(const TImgPoint& pick, const TImgPoint& nearest, const TImgPoint& farthest) {
    return ImgPointDistance(pick, nearest) < ImgPointDistance(pick, farthest) ? nearest : farthest;
}

} // namespace

// Collection

void TCombineImageElement::AddElement(const TImageElement& record, int elementIndex, TImgPoint pickPoint,
                                      bool originPick) {
    // The kind name only selects the prototype; CopyAs still checks the real class, so a record
    // named "Line" that is not a TImgLine ends with a null copy.
    const std::string_view kind = record.Name;
    std::unique_ptr<TImageElement> copy;
    if (kind == "Point")
        copy = CopyAs(record, workingPoint);
    else if (kind == "Line")
        copy = CopyAs(record, workingLine);
    else if (kind == "Circle")
        copy = CopyAs(record, workingCircle);
    else if (kind == "Arc")
        copy = CopyAs(record, workingArc);
    else if (kind == "Ellipse")
        copy = CopyAs(record, workingEllipse);
    else if (kind == "PointGroup")
        copy = CopyAs(record, workingPointGroup);
    if (copy == nullptr) return;
    elements.push_back({std::move(copy), std::move(pickPoint), elementIndex, originPick});
}

int TCombineImageElement::Count() const {
    return static_cast<int>(elements.size());
}

void TCombineImageElement::Clear() {
    // Destroys the owned copies too, so a raw pointer to a held element must not be used after
    // this.
    elements.clear();
}

// Snaps and point geometry

bool TCombineImageElement::SnapToLine(const TImgPoint& probe, const TImgLine& line, TImgPoint& out) const {
    // The tavro qualifier is needed here and in the three snaps below: inside the class the bare
    // name finds the member, not the free function.
    return tavro::SnapToLine(probe, line, out, snapDistance);
}

bool TCombineImageElement::SnapToArc(const TImgPoint& probe, const TImgArc& arc, TImgPoint& out) const {
    return tavro::SnapToArc(probe, arc, out, snapDistance);
}

bool TCombineImageElement::SnapToCircle(const TImgPoint& probe, const TImgCircle& circle,
                                        TImgPoint& out) const {
    return tavro::SnapToCircle(probe, circle, out, snapDistance);
}

bool TCombineImageElement::SnapToEllipse(const TImgPoint& probe, const TImgEllipse& ellipse,
                                         TImgPoint& out) const {
    return tavro::SnapToEllipse(probe, ellipse, out, snapDistance);
}

double TCombineImageElement::PointDistance(const TImgPoint& a, const TImgPoint& b) {
    return ImgPointDistance(a, b);
}

double TCombineImageElement::VectorAngle(double dx, double dy) {
    // The leading colons reach the global function; without them this member would call itself
    // without end.
    return ::VectorAngle(dx, dy);
}

std::optional<TImgPoint> TCombineImageElement::PerpendicularFoot(const TImgPoint& point,
                                                                 const TImgLine& line) {
    // Projects the point on the line's direction: for a line from (0, 0) to (10, 0) and the point
    // (3, 4), t = 30 / 100 = 0.3 and the foot is (3, 0). t is not clamped, so the foot may lie
    // beyond either end.
    const TImgPoint& a = line.StartPoint;
    const double dx = line.EndPoint.RealX - a.RealX;
    const double dy = line.EndPoint.RealY - a.RealY;
    const double squared = dx * dx + dy * dy;
    // Written as a negation so that a NaN length is refused together with zero, before the
    // division.
    if (!(squared > 0.0)) return std::nullopt;
    const double t = ((point.RealX - a.RealX) * dx + (point.RealY - a.RealY) * dy) / squared;
    const double x = a.RealX + t * dx;
    const double y = a.RealY + t * dy;
    if (!AllFinite({x, y})) return std::nullopt;
    // Written only after the finite check. Other fields of the working point keep their earlier
    // values and travel with the returned copy.
    workingPoint.RealX = x;
    workingPoint.RealY = y;
    return workingPoint;
}

// Exact comparison without a tolerance: points a tiny distance apart count as different, and a NaN
// coordinate never matches.
bool TCombineImageElement::SameRealPosition(const TImgPoint& a, const TImgPoint& b) {
    return a.RealX == b.RealX && a.RealY == b.RealY;
}

const TImgPoint& TCombineImageElement::NearestTo(const std::vector<TImgPoint>& list, const TImgPoint& pick) {
    const TImgPoint* best = &list.front();
    for (const TImgPoint& listed : list)
        if (PointDistance(pick, listed) < PointDistance(pick, *best)) best = &listed;
    // The reference points into the list, so a caller must copy the point before the list is
    // cleared or grows.
    return *best;
}

void TCombineImageElement::ClearMergedPoints() {
    mergedPoints1.clear();
    mergedPoints2.clear();
}

std::optional<TImgPoint>
TCombineImageElement::ChooseCandidate(const TImgPoint& pick,
                                      std::initializer_list<const TImgPoint*> candidates) {
    // Appends without clearing, so the calling merge must empty mergedPoints2 first or old
    // candidates would compete. With snapDistance 10 and distances 12, 4 and 7, the last two are
    // listed and the one at 4 is answered.
    for (const TImgPoint* candidate : candidates)
        if (PointDistance(pick, *candidate) < snapDistance) mergedPoints2.push_back(*candidate);
    if (mergedPoints2.empty()) return std::nullopt;
    return NearestTo(mergedPoints2, pick);
}

// Merges with a point

TImageElement* TCombineImageElement::CombinePointPoint(const TImgPoint& first, const TImgPoint& second,
                                                       const TImgPoint&, const TImgPoint&) {
    // Also drops what a delegating merge has listed, so first and second must not refer into the
    // lists; ChooseCandidate answers a copy for this reason.
    ClearMergedPoints();
    if (SameRealPosition(first, second)) return nullptr;
    workingLine.StartPoint = first;
    workingLine.EndPoint = second;
    workingLine.Length = PointDistance(first, second);
    return &workingLine;
}

TImageElement* TCombineImageElement::CombinePointLine(TImgPoint point, const TImgLine& line,
                                                      const TImgPoint& pointPick, const TImgPoint& linePick) {
    ClearMergedPoints();
    // The midpoint candidate is a fresh point: only its real position is the line's.
    TImgPoint middle;
    middle.RealX = (line.StartPoint.RealX + line.EndPoint.RealX) / 2;
    middle.RealY = (line.StartPoint.RealY + line.EndPoint.RealY) / 2;
    if (const auto chosen = ChooseCandidate(linePick, {&line.StartPoint, &line.EndPoint, &middle}))
        return CombinePointPoint(point, *chosen, pointPick, linePick);

    // This overwrites the working point's real position; point is held by value, so it stays
    // intact even if the caller passed the working point itself.
    const std::optional<TImgPoint> foot = PerpendicularFoot(point, line);
    if (!foot) return nullptr;
    if (PointDistance(*foot, point) < OnLineDistance) {
        // On the line: a perpendicular of the line's stored length standing on it at the point,
        // its start on the right of the line's direction.
        const double dx = line.EndPoint.RealX - line.StartPoint.RealX;
        const double dy = line.EndPoint.RealY - line.StartPoint.RealY;
        const double length = std::hypot(dx, dy);
        // The unit normal. The length is not zero here, because PerpendicularFoot has already
        // refused a line without direction.
        const double nx = dy / length, ny = -dx / length;
        // The stored Length sets the size, the computed one only the direction. For a line from
        // (0, 0) to (10, 0) with Length 10 and the point (4, 0), the normal is (0, -1), and the
        // result runs from (4, 5) to (4, -5).
        const double half = line.Length / 2;
        const double sx = point.RealX - half * nx, sy = point.RealY - half * ny;
        const double ex = point.RealX + half * nx, ey = point.RealY + half * ny;
        if (!AllFinite({sx, sy, ex, ey})) return nullptr;
        // All four coordinates are computed and checked before this, so a refusal leaves the
        // working line as it was. Only real positions are set; the ends' other fields stay.
        workingLine.StartPoint.RealX = sx;
        workingLine.StartPoint.RealY = sy;
        workingLine.EndPoint.RealX = ex;
        workingLine.EndPoint.RealY = ey;
        workingLine.Length = PointDistance(workingLine.StartPoint, workingLine.EndPoint);
        return &workingLine;
    }
    workingLine.StartPoint = point;
    workingLine.EndPoint = *foot;
    workingLine.Length = PointDistance(point, *foot);
    return &workingLine;
}

TImageElement* TCombineImageElement::CombinePointPointGroup(const TImgPoint& point,
                                                            const TImgPointGroup& group,
                                                            const TImgPoint& pointPick,
                                                            const TImgPoint& groupPick) {
    ClearMergedPoints();
    if (group.Points.empty()) return nullptr;
    // Only the two extremes, measured from point and not from the pick, can be chosen. With point
    // (0, 0) and a group at (1, 0), (5, 0) and (9, 0), a pick at (8, 0) gives (9, 0); a pick at
    // (5, 0) is a tie and also gives (9, 0).
    const TImgPoint* nearest = &group.Points.front();
    const TImgPoint* farthest = nearest;
    double nearestDistance = PointDistance(point, *nearest);
    double farthestDistance = nearestDistance;
    for (const TImgPoint& q : group.Points) {
        const double d = PointDistance(point, q);
        if (d > farthestDistance) {
            farthest = &q;
            farthestDistance = d;
        }
        if (d < nearestDistance) {
            nearest = &q;
            nearestDistance = d;
        }
    }
    const TImgPoint chosen = NearerToPick(groupPick, *nearest, *farthest);
    return CombinePointPoint(point, chosen, pointPick, groupPick);
}

TImageElement* TCombineImageElement::CombinePointEllipse(TImgPoint point, const TImgEllipse& ellipse,
                                                         const TImgPoint& pointPick,
                                                         const TImgPoint& ellipsePick) {
    ClearMergedPoints();
    // The centre is offered first, so it wins over an axis end at the same distance from the pick.
    const auto& ends = ellipse.AxisPoints;
    if (const auto chosen =
            ChooseCandidate(ellipsePick, {&ellipse.Center, &ends[0], &ends[1], &ends[2], &ends[3]}))
        return CombinePointPoint(point, *chosen, pointPick, ellipsePick);
    // Picked away from every characteristic point: the line to the centre.
    workingLine.StartPoint = point;
    workingLine.EndPoint = ellipse.Center;
    if (SameRealPosition(point, ellipse.Center)) return nullptr;
    workingLine.Length = PointDistance(point, ellipse.Center);
    return &workingLine;
}

// Merges with a point group or of two ellipses

TImageElement* TCombineImageElement::CombineLinePointGroup(const TImgLine& line, const TImgPointGroup& group,
                                                           const TImgPoint& linePick,
                                                           const TImgPoint& groupPick) {
    ClearMergedPoints();
    if (group.Points.empty()) return nullptr;
    // Distances across the line, unsigned; ties keep the earlier point on both sides.
    const TImgPoint* nearest = nullptr;
    const TImgPoint* farthest = nullptr;
    double nearestDistance = 0.0, farthestDistance = 0.0;
    for (const TImgPoint& q : group.Points) {
        const std::optional<TImgPoint> foot = PerpendicularFoot(q, line);
        // One point without a finite foot ends the whole merge, as does a line without direction.
        if (!foot) return nullptr;
        const double d = PointDistance(q, *foot);
        // The null test seeds both extremes from the first point. For a line along the X axis and
        // points at Y 1, -6 and 3, the distances are 1, 6 and 3, so the extremes are the points at
        // 1 and -6.
        if (farthest == nullptr || d > farthestDistance) {
            farthest = &q;
            farthestDistance = d;
        }
        if (nearest == nullptr || d < nearestDistance) {
            nearest = &q;
            nearestDistance = d;
        }
    }
    const TImgPoint chosen = NearerToPick(groupPick, *nearest, *farthest);
    // The line pick still counts here: near an end or the middle of the line it joins the chosen
    // point to that spot instead of dropping a perpendicular.
    return CombinePointLine(chosen, line, groupPick, linePick);
}

TImageElement* TCombineImageElement::CombineEllipseEllipse(const TImgEllipse& first,
                                                           const TImgEllipse& second,
                                                           const TImgPoint& firstPick,
                                                           const TImgPoint& secondPick) {
    ClearMergedPoints();
    TImgPoint firstSnap, secondSnap;
    const bool firstSnapped = SnapToEllipse(firstPick, first, firstSnap);
    const bool secondSnapped = SnapToEllipse(secondPick, second, secondSnap);
    if (firstSnapped && secondSnapped) return CombinePointPoint(firstSnap, secondSnap, firstPick, secondPick);
    if (firstSnapped) return CombinePointEllipse(firstSnap, second, firstPick, secondPick);
    // The records and their picks are swapped together, so the resulting line starts at the
    // snapped point of the second ellipse.
    if (secondSnapped) return CombinePointEllipse(secondSnap, first, secondPick, firstPick);
    // Neither pick snapped, so the centres are joined; ellipses with exactly the same centre give
    // null.
    return CombinePointPoint(first.Center, second.Center, firstPick, secondPick);
}
