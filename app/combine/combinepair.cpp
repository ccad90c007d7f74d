// Combining the first two held picks: the dispatch by the pair of their kinds.

#include "combineimageelement.h"

#include "geometry.h"

#include <string_view>

namespace {

bool FiniteReal(const TImgPoint& p) {
    return p.HasFiniteReal();
}

// The record as the class its kind names; null when it is not of that class.
template <class T> const T* As(const TImageElement* record) {
    // The cast passes a null through and also accepts classes derived from T. That is why
    // CombinePair compares the kind name as well: a class derived from TImgLine but named "Circle"
    // fits neither branch.
    return dynamic_cast<const T*>(record);
}

} // namespace

// Uses the two oldest picks and then drops all of them, whether or not the merge gave a result.
// With fewer than two, the picks stay held and a later one can complete the pair.
TImageElement* TCombineImageElement::Combine() {
    if (Count() < 2) return nullptr;
    const TImgPoint firstPick = elements[0].pickPoint;
    const TImgPoint secondPick = elements[1].pickPoint;
    TImageElement* answer =
        CombinePair(elements[0].element.get(), elements[1].element.get(), firstPick, secondPick);
    // Must follow CombinePair, which reads the records through pointers owned by elements. The
    // answer outlives the clearing because it points at one of the working records, and it holds
    // until a later merge overwrites that record.
    Clear();
    return answer;
}

// The last gate for a merge result. The result's name selects the kind, the accepted bits say
// whether this pair may answer with it, and the matching working record is returned, not the
// pointer passed in. Any other kind, and any infinite or not-a-number value, becomes null.
TImageElement* TCombineImageElement::Accept(const TImageElement* result, unsigned accepted) {
    if (result == nullptr) return nullptr;
    const std::string kind = result->GetName();
    if (kind == "Line" && (accepted & kLine)) {
        const TImgLine& l = workingLine;
        const bool finite = FiniteReal(l.StartPoint) && FiniteReal(l.EndPoint) && AllFinite({l.Length});
        return finite ? &workingLine : nullptr;
    }
    if (kind == "Point" && (accepted & kPoint)) return FiniteReal(workingPoint) ? &workingPoint : nullptr;
    // The three arc points are checked along with the centre, radius and angles, because each is
    // computed separately and may overflow by itself.
    if (kind == "Arc" && (accepted & kArc)) {
        const TImgArc& a = workingArc;
        const bool finite = FiniteReal(a.Center) && FiniteReal(a.ArcPoints[0]) &&
                            FiniteReal(a.ArcPoints[1]) && FiniteReal(a.ArcPoints[2]) &&
                            AllFinite({a.Radius, a.FirstPointAngle, a.SecondPointAngle, a.ArcAngle});
        return finite ? &workingArc : nullptr;
    }
    return nullptr;
}

// Picks a merge by the ordered pair of kinds. A record must match by name and by class; otherwise
// the pair has no result. Each merge function takes its kinds in one fixed order, so for the
// opposite pick order both the records and their picks are exchanged.
TImageElement* TCombineImageElement::CombinePair(const TImageElement* first, const TImageElement* second,
                                                 const TImgPoint& firstPick, const TImgPoint& secondPick) {
    if (first == nullptr || second == nullptr) return nullptr;
    // Views into the records' own names, valid while the held records live, which is until Combine
    // clears them.
    const std::string_view k1 = first->Name, k2 = second->Name;
    const auto* point1 = As<TImgPoint>(first);
    const auto* line1 = As<TImgLine>(first);
    const auto* circle1 = As<TImgCircle>(first);
    const auto* arc1 = As<TImgArc>(first);
    const auto* ellipse1 = As<TImgEllipse>(first);
    const auto* group1 = As<TImgPointGroup>(first);
    const auto* point2 = As<TImgPoint>(second);
    const auto* line2 = As<TImgLine>(second);
    const auto* circle2 = As<TImgCircle>(second);
    const auto* arc2 = As<TImgArc>(second);
    const auto* ellipse2 = As<TImgEllipse>(second);
    const auto* group2 = As<TImgPointGroup>(second);
    const TImgPoint& p1 = firstPick;
    const TImgPoint& p2 = secondPick;

    // The branches with a point accept only a line.
    if (k1 == "Point") {
        if (point1 == nullptr) return nullptr;
        // The point branches work on copies of both records.
        const TImgPoint point = *point1;
        if (k2 == "Point" && point2)
            return Accept(CombinePointPoint(point, TImgPoint(*point2), p1, p2), kLine);
        if (k2 == "Line" && line2) return Accept(CombinePointLine(point, TImgLine(*line2), p1, p2), kLine);
        // CombinePointCircle can also answer with the working point, for example for a point on
        // the centre with the circle picked away from it. Passing kLine alone turns that into no
        // result.
        if (k2 == "Circle" && circle2)
            return Accept(CombinePointCircle(point, TImgCircle(*circle2), p1, p2), kLine);
        if (k2 == "Arc" && arc2) return Accept(CombinePointArc(point, TImgArc(*arc2), p1, p2), kLine);
        if (k2 == "Ellipse" && ellipse2)
            return Accept(CombinePointEllipse(point, TImgEllipse(*ellipse2), p1, p2), kLine);
        if (k2 == "PointGroup" && group2)
            return Accept(CombinePointPointGroup(point, TImgPointGroup(*group2), p1, p2), kLine);
        return nullptr;
    }
    if (k1 == "Line") {
        if (line1 == nullptr) return nullptr;
        // Line first, point second: the point merge wants the point and its pick in front, hence
        // p2 before p1.
        if (k2 == "Point" && point2) return Accept(CombinePointLine(*point2, *line1, p2, p1), kLine);
        // CombineTwoLines calls Accept itself, since its mid-line allows only a line while its
        // other route allows a line or an arc.
        if (k2 == "Line" && line2) return CombineTwoLines(*line1, *line2, p1, p2);
        // A point is allowed because both picks may choose the same crossing.
        if (k2 == "Circle" && circle2)
            return Accept(CombineLineCircle(*line1, *circle2, p1, p2), kLine | kPoint);
        if (k2 == "Arc" && arc2) return Accept(CombineLineArc(*line1, *arc2, p1, p2), kLine | kPoint);
        if (k2 == "Ellipse" && ellipse2)
            return Accept(CombineLineEllipse(*line1, *ellipse2, p1, p2), kLine | kPoint);
        if (k2 == "PointGroup" && group2)
            return Accept(CombineLinePointGroup(*line1, *group2, p1, p2), kLine);
        return nullptr;
    }
    if (k1 == "Circle") {
        if (circle1 == nullptr) return nullptr;
        if (k2 == "Point" && point2) return Accept(CombinePointCircle(*point2, *circle1, p2, p1), kLine);
        // Shares the merge used for line then circle, so both pick orders follow the same rules.
        if (k2 == "Line" && line2) return Accept(CombineLineCircle(*line2, *circle1, p2, p1), kLine | kPoint);
        if (k2 == "Circle" && circle2)
            return Accept(CombineCircleCircle(*circle1, *circle2, p1, p2), kLine | kPoint);
        if (k2 == "Arc" && arc2) return Accept(CombineCircleArc(*circle1, *arc2, p1, p2), kLine | kPoint);
        if (k2 == "Ellipse" && ellipse2)
            return Accept(CombineCircleEllipse(*circle1, *ellipse2, p1, p2), kLine | kPoint);
        // A circle and a point group are never combined.
        return nullptr;
    }
    if (k1 == "Arc") {
        if (arc1 == nullptr) return nullptr;
        if (k2 == "Point" && point2) return Accept(CombinePointArc(*point2, *arc1, p2, p1), kLine);
        if (k2 == "Line" && line2) return Accept(CombineLineArc(*line2, *arc1, p2, p1), kLine | kPoint);
        // The circle goes in front whichever was picked first; CombineCircleArc has no counterpart
        // with the arc in front.
        if (k2 == "Circle" && circle2)
            return Accept(CombineCircleArc(*circle2, *arc1, p2, p1), kLine | kPoint);
        if (k2 == "Arc" && arc2) return Accept(CombineArcArc(*arc1, *arc2, p1, p2), kLine | kPoint);
        if (k2 == "Ellipse" && ellipse2)
            return Accept(CombineArcEllipse(*arc1, *ellipse2, p1, p2), kLine | kPoint);
        return nullptr;
    }
    // In the mixed pairs the ellipse is handed over last, so each branch except ellipse with
    // ellipse exchanges its arguments.
    if (k1 == "Ellipse") {
        if (ellipse1 == nullptr) return nullptr;
        if (k2 == "Point" && point2) return Accept(CombinePointEllipse(*point2, *ellipse1, p2, p1), kLine);
        if (k2 == "Line" && line2)
            return Accept(CombineLineEllipse(*line2, *ellipse1, p2, p1), kLine | kPoint);
        if (k2 == "Circle" && circle2)
            return Accept(CombineCircleEllipse(*circle2, *ellipse1, p2, p1), kLine | kPoint);
        if (k2 == "Arc" && arc2) return Accept(CombineArcEllipse(*arc2, *ellipse1, p2, p1), kLine | kPoint);
        if (k2 == "Ellipse" && ellipse2)
            return Accept(CombineEllipseEllipse(*ellipse1, *ellipse2, p1, p2), kLine | kPoint);
        return nullptr;
    }
    // A group combines only with a point or a line. With a circle, an arc, an ellipse or another
    // group there is no result.
    if (k1 == "PointGroup") {
        if (group1 == nullptr) return nullptr;
        if (k2 == "Point" && point2) return Accept(CombinePointPointGroup(*point2, *group1, p2, p1), kLine);
        if (k2 == "Line" && line2)
            return Accept(CombineLinePointGroup(*line2, *group1, p2, p1), kLine | kPoint);
        return nullptr;
    }
    return nullptr;
}
