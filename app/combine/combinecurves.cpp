// The merges of points and curves: circles, arcs and ellipses with a point or with each other.

#include "combineimageelement.h"

#include "crossings.h"
#include "geometry.h"
#include "snapgeometry.h"

#include <cmath>
#include <utility>

namespace {

// The merges' own half and quarter turn, as the stored angles always had them.
constexpr double kHalfTurn = 3.1415926;
constexpr double kQuarterTurn = 1.5707963;

// A computed candidate: only its real position is set.
TImgPoint PointAt(double x, double y) {
    TImgPoint p;
    p.RealX = x;
    p.RealY = y;
    return p;
}

TImgPoint Along(const TImgPoint& centre, double r, double ux, double uy) {
    return PointAt(centre.RealX + r * ux, centre.RealY + r * uy);
}

// Appends only what has a finite real position: the overlay draws the lists.
void Append(std::vector<TImgPoint>& list, const TImgPoint& p) {
    if (p.HasFiniteReal()) list.push_back(p);
}

// Of two points, the one with greater real Y first, then the one with greater real X.
void UpperFirst(TImgPoint& first, TImgPoint& second) {
    if (second.RealY > first.RealY || (second.RealY == first.RealY && second.RealX > first.RealX))
        std::swap(first, second);
}

} // namespace

bool TCombineImageElement::WeightedPoint(TImgPoint& out, const TImgPoint& a, const TImgPoint& b, double w1,
                                         double w2) {
    return tavro::WeightedPoint(out, a, b, w1, w2);
}

bool TCombineImageElement::LineCircleCrossPoints(const TImgLine& line, const TImgCircle& circle,
                                                 TImgPoint& first, TImgPoint& second) {
    const TImgPoint& s = line.StartPoint;
    const double dx = line.EndPoint.RealX - s.RealX, dy = line.EndPoint.RealY - s.RealY;
    const double ox = s.RealX - circle.Center.RealX, oy = s.RealY - circle.Center.RealY;
    const double r = circle.Radius;
    const double a = dx * dx + dy * dy;
    const double b = 2 * dx * ox + 2 * dy * oy;
    const double c = ox * ox + oy * oy - r * r;
    double t1 = 0.0, t2 = 0.0;
    if (a == 0.0) {
        if (b == 0.0) return false;
        t1 = t2 = -c / b;
    } else {
        const double disc = b * b - 4 * a * c;
        if (!(disc >= 0.0)) return false;
        t1 = (-b + std::sqrt(disc)) / (2 * a);
        t2 = (-b - std::sqrt(disc)) / (2 * a);
    }
    const TImgPoint p1 = PointAt(s.RealX + t1 * dx, s.RealY + t1 * dy);
    const TImgPoint p2 = PointAt(s.RealX + t2 * dx, s.RealY + t2 * dy);
    if (!p1.HasFiniteReal() || !p2.HasFiniteReal()) return false;
    first = p1;
    second = p2;
    return true;
}

bool TCombineImageElement::CircleTangentPoints(const TImgPoint& point, const TImgCircle& circle,
                                               TImgPoint& first, TImgPoint& second) const {
    const TImgPoint& c = circle.Center;
    const double r = circle.Radius;
    const double dx = point.RealX - c.RealX, dy = point.RealY - c.RealY;
    if (dx == 0.0 && dy == 0.0) return false;
    const double d = std::hypot(dx, dy);
    if (!(d >= r) || !(r >= 0.0)) return false;
    // Touching points at ±alpha from the direction towards the point, in vector form, so they
    // stay exact when the point lies nearly abreast of the centre.
    const double phi = std::atan2(dy, dx), alpha = std::acos(r / d);
    TImgPoint p1 = Along(c, r, std::cos(phi + alpha), std::sin(phi + alpha));
    TImgPoint p2 = Along(c, r, std::cos(phi - alpha), std::sin(phi - alpha));
    if (!p1.HasFiniteReal() || !p2.HasFiniteReal()) return false;
    // First the point farther along the polar line (dx x + dy y = K) in the direction it has
    // always been walked: from its X-axis crossing to its Y-axis crossing, or along +X or +Y
    // when it is parallel to an axis.
    double vx = 1.0, vy = 0.0;
    if (dy == 0.0) {
        vx = 0.0;
        vy = 1.0;
    } else if (dx != 0.0) {
        const double k = r * r + dx * c.RealX + dy * c.RealY;
        const double sign = k < 0.0 ? -1.0 : 1.0;
        vx = -sign / dx;
        vy = sign / dy;
    }
    if ((p1.RealX - p2.RealX) * vx + (p1.RealY - p2.RealY) * vy < 0.0) std::swap(p1, p2);
    first = p1;
    second = p2;
    return true;
}

TImageElement* TCombineImageElement::CombinePointCircle(TImgPoint point, const TImgCircle& circle,
                                                        const TImgPoint& pointPick,
                                                        const TImgPoint& circlePick) {
    ClearMergedPoints();
    const TImgPoint& c = circle.Center;
    if (PointDistance(c, circlePick) < snapDistance)
        return CombinePointPoint(point, c, pointPick, circlePick);

    // The centre, the farthest and the nearest point of the circle from the point, the tangents'
    // touching points.
    const double r = circle.Radius;
    const double theta = VectorAngle(c.RealX - point.RealX, c.RealY - point.RealY);
    mergedPoints2.push_back(c);
    Append(mergedPoints2, Along(c, r, std::cos(theta), std::sin(theta)));
    Append(mergedPoints2, Along(c, r, std::cos(theta + kHalfTurn), std::sin(theta + kHalfTurn)));
    TImgPoint first, second;
    if (CircleTangentPoints(point, circle, first, second)) {
        mergedPoints2.push_back(first);
        mergedPoints2.push_back(second);
    }
    const TImgPoint best = NearestTo(mergedPoints2, circlePick);
    workingLine.StartPoint = point;
    workingLine.EndPoint = best;
    workingLine.Length = PointDistance(point, best);
    if (workingLine.Length > 1e-6) return &workingLine;

    // The chosen point is the point itself: at the centre it stays a point; on the circle (or off
    // it) the segment across the radius through it, as long as that radius.
    const double length = PointDistance(c, point);
    if (length == 0.0) {
        workingPoint = point;
        return &workingPoint;
    }
    const double nx = (point.RealY - c.RealY) / length, ny = (c.RealX - point.RealX) / length;
    workingLine.StartPoint.RealX = point.RealX - length / 2 * nx;
    workingLine.StartPoint.RealY = point.RealY - length / 2 * ny;
    workingLine.EndPoint.RealX = point.RealX + length / 2 * nx;
    workingLine.EndPoint.RealY = point.RealY + length / 2 * ny;
    workingLine.Length = PointDistance(workingLine.StartPoint, workingLine.EndPoint);
    return &workingLine;
}

TImageElement* TCombineImageElement::CombinePointArc(TImgPoint point, const TImgArc& arc,
                                                     const TImgPoint& pointPick, const TImgPoint& arcPick) {
    ClearMergedPoints();
    if (const auto chosen = ChooseCandidate(arcPick, {&arc.Center, &arc.ArcPoints[0], &arc.ArcPoints[1]}))
        return CombinePointPoint(point, *chosen, pointPick, arcPick);
    // Picked away from its points, the arc stands for its whole circle.
    TImgCircle circle;
    circle.Center = arc.Center;
    circle.Radius = arc.Radius;
    circle.PixelRadius = arc.PixelRadius;
    return CombinePointCircle(point, circle, pointPick, arcPick);
}

// Two circles

void TCombineImageElement::AddCircleCircleCandidates(const TImgCircle& a, const TImgCircle& b) {
    const TImgPoint &ca = a.Center, &cb = b.Center;
    const double ra = a.Radius, rb = b.Radius;
    const double dx = cb.RealX - ca.RealX, dy = cb.RealY - ca.RealY;
    const double distance = std::hypot(dx, dy);
    const double ux = dx / distance, uy = dy / distance;
    auto appendPair = [&](double ax, double ay, double bx, double by) {
        Append(mergedPoints1, Along(ca, ra, ax, ay));
        Append(mergedPoints2, Along(cb, rb, bx, by));
    };

    // Crossings, on both circles.
    TCrossingPair crossing;
    if (CrossCircles(ca.RealX, ca.RealY, ra, cb.RealX, cb.RealY, rb, crossing)) {
        TImgPoint first = PointAt(crossing.FirstX, crossing.FirstY);
        TImgPoint second = PointAt(crossing.SecondX, crossing.SecondY);
        UpperFirst(first, second);
        for (const TImgPoint* p : {&first, &second}) {
            Append(mergedPoints1, *p);
            Append(mergedPoints2, *p);
        }
    }

    // Where the line of centres meets each circle.
    if (dx != 0.0 && dy != 0.0) {
        const double theta = VectorAngle(dx, dy);
        for (double angle : {theta, theta + kHalfTurn})
            appendPair(std::cos(angle), std::sin(angle), std::cos(angle), std::sin(angle));
    } else {
        appendPair(ux, uy, ux, uy);
        appendPair(-ux, -uy, -ux, -uy);
    }

    // Inner common tangents, through the point dividing the centres in the ratio of the radii.
    if (ra + rb < distance) {
        TImgPoint inner;
        if (WeightedPoint(inner, ca, cb, ra, rb)) {
            TImgPoint first, second;
            if (CircleTangentPoints(inner, a, first, second)) {
                mergedPoints1.push_back(first);
                mergedPoints1.push_back(second);
            }
            if (CircleTangentPoints(inner, b, first, second)) {
                mergedPoints2.push_back(first);
                mergedPoints2.push_back(second);
            }
        }
    }

    // Outer common tangents: the unit normals u with u . (cb - ca) = ra - rb.
    if (ra != rb) {
        const double cosine = (ra - rb) / distance;
        if (std::abs(cosine) <= 1.0) {
            const double phi = std::atan2(dy, dx), beta = std::acos(cosine);
            TImgPoint u1 = PointAt(std::cos(phi + beta), std::sin(phi + beta));
            TImgPoint u2 = PointAt(std::cos(phi - beta), std::sin(phi - beta));
            UpperFirst(u1, u2);
            for (const TImgPoint* u : {&u1, &u2})
                appendPair(u->RealX, u->RealY, u->RealX, u->RealY);
        }
    } else if (dx != dy) {
        const double theta = VectorAngle(dx, dy);
        for (double angle : {theta + kQuarterTurn, theta - kQuarterTurn})
            appendPair(std::cos(angle), std::sin(angle), std::cos(angle), std::sin(angle));
    } else {
        appendPair(-uy, ux, -uy, ux);
        appendPair(uy, -ux, uy, -ux);
    }
}

TImageElement* TCombineImageElement::CombineCircleCircle(const TImgCircle& a, const TImgCircle& b,
                                                         const TImgPoint& pickA, const TImgPoint& pickB) {
    ClearMergedPoints();
    const double da = PointDistance(pickA, a.Center), db = PointDistance(pickB, b.Center);
    if (da < snapDistance && db < snapDistance) return CombinePointPoint(a.Center, b.Center, pickA, pickB);
    if (da < snapDistance) return CombinePointCircle(a.Center, b, pickA, pickB);
    if (da > snapDistance && db < snapDistance) return CombinePointCircle(b.Center, a, pickB, pickA);

    // Both picked on their rims: the candidate nearest each pick on its own circle.
    mergedPoints1.push_back(a.Center);
    mergedPoints2.push_back(b.Center);
    if (!SameRealPosition(a.Center, b.Center)) AddCircleCircleCandidates(a, b);
    const TImgPoint bestA = NearestTo(mergedPoints1, pickA);
    const TImgPoint bestB = NearestTo(mergedPoints2, pickB);
    if (SameRealPosition(bestA, bestB)) {
        workingPoint = bestA;
        return &workingPoint;
    }
    workingLine.StartPoint = bestA;
    workingLine.EndPoint = bestB;
    workingLine.Length = PointDistance(bestA, bestB);
    return &workingLine;
}

// Curves picked at their characteristic points stand for those points.

TImageElement* TCombineImageElement::CombineCircleArc(const TImgCircle& circle, const TImgArc& arc,
                                                      const TImgPoint& circlePick, const TImgPoint& arcPick) {
    ClearMergedPoints();
    TImgPoint circleSnap, arcSnap;
    const bool circleSnapped = SnapToCircle(circlePick, circle, circleSnap);
    const bool arcSnapped = SnapToArc(arcPick, arc, arcSnap);
    if (circleSnapped && arcSnapped) return CombinePointPoint(circleSnap, arcSnap, circlePick, arcPick);
    if (circleSnapped) return CombinePointArc(circleSnap, arc, circlePick, arcPick);
    if (arcSnapped) return CombinePointCircle(arcSnap, circle, arcPick, circlePick);
    return CombinePointCircle(arc.Center, circle, arcPick, circlePick);
}

TImageElement* TCombineImageElement::CombineArcArc(const TImgArc& first, const TImgArc& second,
                                                   const TImgPoint& firstPick, const TImgPoint& secondPick) {
    ClearMergedPoints();
    TImgPoint firstSnap, secondSnap;
    const bool firstSnapped = SnapToArc(firstPick, first, firstSnap);
    const bool secondSnapped = SnapToArc(secondPick, second, secondSnap);
    if (firstSnapped && secondSnapped) return CombinePointPoint(firstSnap, secondSnap, firstPick, secondPick);
    if (firstSnapped) return CombinePointArc(firstSnap, second, firstPick, secondPick);
    if (secondSnapped) return CombinePointArc(secondSnap, first, secondPick, firstPick);
    return CombinePointPoint(first.Center, second.Center, firstPick, secondPick);
}

TImageElement* TCombineImageElement::CombineCircleEllipse(const TImgCircle& circle,
                                                          const TImgEllipse& ellipse,
                                                          const TImgPoint& circlePick,
                                                          const TImgPoint& ellipsePick) {
    ClearMergedPoints();
    TImgPoint circleSnap, ellipseSnap;
    const bool circleSnapped = SnapToCircle(circlePick, circle, circleSnap);
    const bool ellipseSnapped = SnapToEllipse(ellipsePick, ellipse, ellipseSnap);
    if (circleSnapped && ellipseSnapped)
        return CombinePointPoint(circleSnap, ellipseSnap, circlePick, ellipsePick);
    if (circleSnapped) return CombinePointEllipse(circleSnap, ellipse, circlePick, ellipsePick);
    if (ellipseSnapped) return CombinePointCircle(ellipseSnap, circle, ellipsePick, circlePick);
    return CombinePointPoint(circle.Center, ellipse.Center, circlePick, ellipsePick);
}

TImageElement* TCombineImageElement::CombineArcEllipse(const TImgArc& arc, const TImgEllipse& ellipse,
                                                       const TImgPoint& arcPick,
                                                       const TImgPoint& ellipsePick) {
    ClearMergedPoints();
    TImgPoint arcSnap, ellipseSnap;
    const bool arcSnapped = SnapToArc(arcPick, arc, arcSnap);
    const bool ellipseSnapped = SnapToEllipse(ellipsePick, ellipse, ellipseSnap);
    if (arcSnapped && ellipseSnapped) return CombinePointPoint(arcSnap, ellipseSnap, arcPick, ellipsePick);
    if (arcSnapped) return CombinePointEllipse(arcSnap, ellipse, arcPick, ellipsePick);
    if (ellipseSnapped) return CombinePointArc(ellipseSnap, arc, ellipsePick, arcPick);
    return CombinePointPoint(arc.Center, ellipse.Center, arcPick, ellipsePick);
}
