// Element recall on the image: picks of measured elements held in the combination collection,
// two picks merged into a new element or, of one element, toggling its recall marks, and one pick
// made the part origin. Picks and records are in stage millimetres; elements are reached only
// through the set's checked index.

#include "measureui.h"

#include "arc.h"
#include "circle.h"
#include "combineimageelement.h"
#include "countercard.h"
#include "ellipse.h"
#include "geometricset.h"
#include "line.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "regressionline.h"
#include "services.h"
#include "snapgeometry.h"
#include "units.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace {

void Toggle(bool& mark) {
    mark = !mark;
}

// A record point and the element's member point whose mark it stands for.
using TMarkedPoint = std::pair<const TImgPoint*, TPoint2D*>;

// Toggles the mark of the first listed point that the snapped point stands on exactly; false when
// it stands on none of them.
bool ToggleMatched(const TImgPoint& snapped, std::initializer_list<TMarkedPoint> points) {
    for (const auto& [record, member] : points)
        if (snapped == *record) {
            Toggle(member->RecallMark);
            return true;
        }
    return false;
}

// After a snap (found) to snapped: the mark of the listed point it stands on, else the element's
// own mark (own), toggles.
void ToggleSnapped(bool found, const TImgPoint& snapped, std::initializer_list<TMarkedPoint> points,
                   bool& own) {
    if (!found || !ToggleMatched(snapped, points)) Toggle(own);
}

// The element as the class its type name names; null when it is not of that class.
template <class Element, class Base> Element* As(Base& element) {
    return dynamic_cast<Element*>(&element);
}

// The record of a projection, held on the heap for the collection's copy.
template <class Record> std::unique_ptr<TImageElement> Held(Record record) {
    return std::make_unique<Record>(std::move(record));
}

// The point a point, circle, arc or ellipse record gives as a part origin; null for other kinds.
const TImgPoint* OriginPoint(const TImageElement& record) {
    if (const auto* point = dynamic_cast<const TImgPoint*>(&record)) return point;
    if (const auto* circle = dynamic_cast<const TImgCircle*>(&record)) return &circle->Center;
    if (const auto* arc = dynamic_cast<const TImgArc*>(&record)) return &arc->Center;
    if (const auto* ellipse = dynamic_cast<const TImgEllipse*>(&record)) return &ellipse->Center;
    return nullptr;
}

} // namespace

// ---- Picking and combining ----

std::unique_ptr<TImageElement> TMeasureUI::PickRecord(const TElement& element) {
    // The first matching name decides; the element must also be of the class the name names.
    const std::string name = element.GetName();
    if (name == "Point2D") {
        if (const auto* point = As<const TPoint2D>(element)) return Held(ProjectPoint2D(point));
    } else if (name == "Line") {
        if (const auto* line = As<const TLine>(element)) return Held(ProjectLine(line));
    } else if (name == "RegressionLine") {
        // Held, and merged, as a plain line.
        if (const auto* line = As<const TRegressionLine>(element)) return Held(ProjectRegressionLine(line));
    } else if (name == "Circle") {
        if (const auto* circle = As<const TCircle>(element)) return Held(ProjectCircle(circle));
    } else if (name == "Arc") {
        if (const auto* arc = As<const TArc>(element)) return Held(ProjectArc(arc));
    } else if (name == "Ellipse") {
        if (const auto* ellipse = As<const TEllipse>(element)) return Held(ProjectEllipse(ellipse));
    } else if (name == "Point2DCollect") {
        if (const auto* collection = As<const TPoint2DCollect>(element))
            return Held(ProjectPoint2DCollect(collection));
    }
    return nullptr;
}

void TMeasureUI::AddElementToCombination(std::int32_t elementIndex, bool originPick, TImgPoint pickPoint) {
    if (!GeometricSet || !Combination) return;
    const TElement* element = GeometricSet->ElementAt(elementIndex);
    if (!element) return;
    if (const std::unique_ptr<TImageElement> record = PickRecord(*element))
        Combination->AddElement(*record, elementIndex, pickPoint, originPick);
}

void TMeasureUI::FinishCombination() {
    if (!Combination) return;
    // Ten pixels under the calibration as it is now: a zoom or calibration change since the last
    // combination takes effect here.
    Combination->snapDistance = SnapLength();
    if (Combination->Count() < 2) {
        Combination->Clear();
        return;
    }
    const int first = Combination->elements[0].elementIndex;
    const int second = Combination->elements[1].elementIndex;
    if (first == second && GeometricSet && GeometricSet->ElementAt(first)) {
        // One element picked twice is recalled, never merged with itself.
        RecallPickedPoint();
    } else {
        TImageElement* merged = Combination->Combine();
        const std::string kind = merged ? merged->GetName() : std::string();
        const bool added =
            (kind == "Point" || kind == "Line" || kind == "Circle" || kind == "Arc") && AddElement(*merged);
        // Two elements that give nothing to build: the operator hears it.
        if (!added) tavro::Beep(700, 50);
    }
    Combination->Clear();
    SelectedObjects.clear();
}

// ---- One element picked twice ----

void TMeasureUI::AddMidpointElement(const TImgLine& line) {
    TImgPoint middle = tavro::LineMidpoint(line);
    if (!AddElement(middle)) return;
    // The new point, wherever the set put it, shows its coordinate label at once.
    if (TElement* added = GeometricSet->ElementAt(GeometricSet->AddedIndex())) added->RecallMark = true;
}

void TMeasureUI::ToggleRecallMark(TElement& element, const TImgPoint& pick) {
    const std::string name = element.GetName();
    TImgPoint snapped;
    if (name == "Point2D") {
        if (auto* point = As<TPoint2D>(element)) Toggle(point->RecallMark);
    } else if (name == "Line" || name == "RegressionLine") {
        // A regression line adds no point at its midpoint: the pick there toggles its own dimension.
        const bool regression = name == "RegressionLine";
        auto* line = As<TLine>(element);
        const auto* regressionLine = As<const TRegressionLine>(element);
        if (!line || (regression && !regressionLine)) return;
        const TImgLine record = regression ? ProjectRegressionLine(regressionLine) : ProjectLine(line);
        if (SnapToLine(pick, record, snapped)) {
            if (ToggleMatched(snapped,
                              {{&record.StartPoint, &line->StartPoint}, {&record.EndPoint, &line->EndPoint}}))
                return;
            if (!regression && snapped == tavro::LineMidpoint(record)) {
                AddMidpointElement(record);
                return;
            }
        }
        Toggle(line->RecallMark);
    } else if (name == "Circle") {
        if (auto* circle = As<TCircle>(element)) {
            const TImgCircle record = ProjectCircle(circle);
            ToggleSnapped(SnapToCircle(pick, record, snapped), snapped, {{&record.Center, &circle->Center}},
                          circle->RecallMark);
        }
    } else if (name == "Arc") {
        // A snap to a defining point toggles the arc's own dimension: only the centre has a label.
        if (auto* arc = As<TArc>(element)) {
            const TImgArc record = ProjectArc(arc);
            ToggleSnapped(SnapToArc(pick, record, snapped), snapped, {{&record.Center, &arc->Center}},
                          arc->RecallMark);
        }
    } else if (name == "Ellipse") {
        if (auto* ellipse = As<TEllipse>(element)) {
            const TImgEllipse record = ProjectEllipse(ellipse);
            ToggleSnapped(SnapToEllipse(pick, record, snapped), snapped,
                          {{&record.Center, &ellipse->Center},
                           {&record.AxisPoints[0], &ellipse->AxisEnds[0]},
                           {&record.AxisPoints[1], &ellipse->AxisEnds[1]},
                           {&record.AxisPoints[2], &ellipse->AxisEnds[2]},
                           {&record.AxisPoints[3], &ellipse->AxisEnds[3]}},
                          ellipse->RecallMark);
        }
    } else if (name == "Point2DCollect") {
        if (auto* collection = As<TPoint2DCollect>(element)) Toggle(collection->RecallMark);
    }
}

void TMeasureUI::RecallPickedPoint() {
    if (!Combination) return;
    const std::vector<TCombineElement>& held = Combination->elements;
    if (held.size() >= 2 && GeometricSet && held[0].elementIndex == held[1].elementIndex)
        if (TElement* element = GeometricSet->ElementAt(held[0].elementIndex)) {
            // Only the first pick's position counts; the second only confirms the element.
            ToggleRecallMark(*element, held[0].pickPoint);
            // A label reaches far beyond its element: what is kept of the list (the live image's
            // culling) learns that the element's drawing changed where it stands.
            GeometricSet->Elements.ElementChanged();
        }
    Combination->Clear();
}

// ---- Part origin from a pick ----

void TMeasureUI::SetOriginFromPick(const TCombineElement& pick) {
    const TElement* element = GeometricSet ? GeometricSet->ElementAt(pick.elementIndex) : nullptr;
    // A point collection has no one point to give.
    if (!element || element->GetName() == "Point2DCollect") return;
    const std::unique_ptr<TImageElement> record = PickRecord(*element);
    if (!record) return;

    // Read before anything changes: the turning path keeps this frame point.
    TImgPoint frame;
    double angle = 0.0;
    GeometricSet->GetRotatedOrigin(frame, angle);
    // Projected records are in millimetres, the set's frame in its own unit.
    const bool inch = CounterCard && CounterCard->InchUnits;
    const auto setUnit = [inch](double millimetres) {
        return inch ? MillimetresToInches(millimetres) : millimetres;
    };

    if (const auto* line = dynamic_cast<const TImgLine*>(record.get())) {
        TImgPoint snapped;
        if (SnapToLine(pick.pickPoint, *line, snapped)) {
            GeometricSet->SetPartOrigin(setUnit(snapped.RealX), setUnit(snapped.RealY), angle);
        } else if (!(line->StartPoint == line->EndPoint)) {
            // Only the direction counts, so the ends go over in millimetres.
            GeometricSet->SetPartOriginFromLine(frame.RealX, frame.RealY, line->StartPoint.RealX,
                                                line->StartPoint.RealY, line->EndPoint.RealX,
                                                line->EndPoint.RealY);
        }
        // A line without direction picked away from its ends gives no axis: the frame stays.
        return;
    }
    if (const TImgPoint* point = OriginPoint(*record))
        GeometricSet->SetPartOrigin(setUnit(point->RealX), setUnit(point->RealY), angle);
}

void TMeasureUI::SetOriginFromSelection() {
    if (!Combination) return;
    // The first pick decides; every held pick is dropped.
    if (!Combination->elements.empty()) SetOriginFromPick(Combination->elements.front());
    Combination->Clear();
}
