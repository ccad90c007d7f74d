/*
 * Turns an image tool's result record into a new element of the measuring set, through one table
 * that ties names, working instances and conversions together. KindOfImage and KindOfType look up
 * a row by name. The row's FromImage tests the record's class, has the working instance create an
 * element and hands both to the Take function of that kind, which fills the element or refuses the
 * record. A refused record leaves the caller's element as it was.
 */
#include "elementkinds.h"

#include "geometricset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace {

// The working instance of a kind, named by its member.
template <auto Member> const TElement& WorkOf(const TGeometricSet& set) {
    // The member is a template argument, so each instantiation is a plain function whose address
    // fits the row's Work pointer.
    return set.*Member;
}

// A new element of the working instance's class filled by take from a record of its class.
template <auto Member, class Record, auto Take>
bool FromImage(TGeometricSet& set, const TImageElement& record, std::unique_ptr<TElement>& element) {
    using Element = std::remove_cvref_t<decltype(set.*Member)>;
    // The class is tested before anything is created, because a row found by name does not prove
    // what the record is.
    const auto* typed = dynamic_cast<const Record*>(&record);
    if (!typed) return false;
    std::unique_ptr<TElement> created = (set.*Member).Create();
    // A borrowed view of the new element; created keeps the ownership until the move below.
    auto* filled = dynamic_cast<Element*>(created.get());
    // On a refusal created goes out of scope here and takes a partly filled element with it.
    if (!filled || !Take(set, *typed, *filled)) return false;
    element = std::move(created);
    return true;
}

bool TakePoint(TGeometricSet&, const TImgPoint& record, TPoint2D& point) {
    if (!record.HasFiniteReal()) return false;
    point.SetFromImgPoint(record);
    return true;
}

bool TakeLine(TGeometricSet&, const TImgLine& record, TLine& line) {
    line.SetFromImgLine(record);
    // Ends that are not finite, or too far apart to measure, make no line.
    return std::isfinite(line.Length);
}

bool TakeCircle(TGeometricSet&, const TImgCircle& record, TCircle& circle) {
    // The setter's own verdict goes back to FromImage, where false drops the new element.
    return circle.SetFromImgCircle(record);
}

bool TakeRegressionLine(TGeometricSet&, const TImgRegressionLine& record, TRegressionLine& line) {
    // all_of holds for an empty range, so a record without input points passes, unlike an empty
    // point group.
    if (!record.Line.StartPoint.HasFiniteReal() || !record.Line.EndPoint.HasFiniteReal() ||
        !std::ranges::all_of(record.InputPoints, &TImgPoint::HasFiniteReal) ||
        !std::isfinite(record.AverageShift) || !std::isfinite(record.MaxShift) ||
        !std::isfinite(record.MinShift))
        return false;
    // The image tool's shifts are kept as they came.
    line.SetFromImgRegressionLine(record);
    line.UpdateLengthAndDeltas();
    line.UpdateMiddlePoint();
    // Finite ends can still give an infinite length: as doubles, 1e308 and -1e308 lie 2e308 apart,
    // which overflows. The length must therefore be updated before this test.
    return std::isfinite(line.Length);
}

bool TakePointGroup(TGeometricSet&, const TImgPointGroup& record, TPoint2DCollect& group) {
    // A group without points is no element (and would pull the view to the machine origin).
    if (record.Points.empty() || !std::ranges::all_of(record.Points, &TImgPoint::HasFiniteReal)) return false;
    group.SetFromImgPointGroup(record);
    return true;
}

bool TakeRectangle(TGeometricSet&, const TImgRect& record, TRectangle& rect) {
    if (!std::ranges::all_of(record.InputPoints, &TImgPoint::HasFiniteReal) ||
        !std::ranges::all_of(record.Corners, &TImgPoint::HasFiniteReal) || !std::isfinite(record.Width) ||
        !std::isfinite(record.Height))
        return false;
    rect.SetFromImgRect(record);
    return true;
}

bool TakeBSpline(TGeometricSet&, const TImgBSpline& record, TBSpline& spline) {
    return spline.SetFromImgBSpline(record);
}

bool TakeEllipse(TGeometricSet& set, const TImgEllipse& record, TEllipse& ellipse) {
    if (!ellipse.SetFromImgEllipse(record)) return false;
    // Built from the record's millimetres, before the unit conversion scales it.
    ellipse.BuildOutline(&set);
    return true;
}

bool TakeArc(TGeometricSet&, const TImgArc& record, TArc& arc) {
    return arc.SetFromImgArc(record);
}

using S = TGeometricSet;

// A new row needs the array size raised with it. A size larger than the rows would add a zeroed
// row, whose null TypeName KindOfType must not compare. WorkOf and FromImage of a row name the
// same member.
const std::array<TElementKind, 12> kKinds{{
    {"Point2D", "Point", WorkOf<&S::WorkPoint2D>, FromImage<&S::WorkPoint2D, TImgPoint, TakePoint>, 2000,
     nullptr},
    {"Line", "Line", WorkOf<&S::WorkLine>, FromImage<&S::WorkLine, TImgLine, TakeLine>, 2001, nullptr},
    {"Circle", "Circle", WorkOf<&S::WorkCircle>, FromImage<&S::WorkCircle, TImgCircle, TakeCircle>, 2008,
     nullptr},
    // The same in every language.
    {"Rectangle", "Rectangle", WorkOf<&S::WorkRectangle>,
     FromImage<&S::WorkRectangle, TImgRect, TakeRectangle>, -1, " Rectangle"},
    {"RegressionLine", "RegressionLine", WorkOf<&S::WorkRegressionLine>,
     FromImage<&S::WorkRegressionLine, TImgRegressionLine, TakeRegressionLine>, 2027, nullptr},
    {"Arc", "Arc", WorkOf<&S::WorkArc>, FromImage<&S::WorkArc, TImgArc, TakeArc>, 2015, nullptr},
    {"Point2DCollect", "PointGroup", WorkOf<&S::WorkPoint2DCollect>,
     FromImage<&S::WorkPoint2DCollect, TImgPointGroup, TakePointGroup>, 2022, nullptr},
    {"BSpline", "BSpline", WorkOf<&S::WorkBSpline>, FromImage<&S::WorkBSpline, TImgBSpline, TakeBSpline>,
     2024, nullptr},
    {"TwoLineCrossPoint", nullptr, WorkOf<&S::WorkTwoLineCrossPoint>, nullptr, 2004, nullptr},
    {"ParallelLine", nullptr, WorkOf<&S::WorkParallelLine>, nullptr, 2032, nullptr},
    {"Depth", nullptr, WorkOf<&S::WorkDepth>, nullptr, 2069, nullptr},
    {"Ellipse", "Ellipse", WorkOf<&S::WorkEllipse>, FromImage<&S::WorkEllipse, TImgEllipse, TakeEllipse>,
     2070, nullptr},
}};

// Name is a test on a row, not a text. The first matching row wins, and the pointer leads into the
// constant table, so nobody frees it.
template <class Name> const TElementKind* FindKind(Name name) {
    const auto found = std::ranges::find_if(kKinds, name);
    return found == kKinds.end() ? nullptr : &*found;
}

} // namespace

std::span<const TElementKind> ElementKinds() {
    return kKinds;
}

const TElementKind* KindOfType(const std::string& typeName) {
    return FindKind([&](const TElementKind& kind) { return typeName == kind.TypeName; });
}

const TElementKind* KindOfImage(const std::string& imageName) {
    // The null test comes first, since comparing a string with a null pointer is undefined.
    // "PointGroup" finds the row whose type name is "Point2DCollect"; "Depth" finds none, as its
    // row has no image name.
    return FindKind([&](const TElementKind& kind) { return kind.ImageName && imageName == kind.ImageName; });
}
