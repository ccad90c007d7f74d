// Output quantities by name: the measurement program posts the value of one named quantity of one
// element to an SPC item. Each routine accepts its class (or a class derived from it) and knows
// its names exactly, letter case included; every value is read as the element holds it, the way
// its result table shows it.

#include "geometricset.h"

#include "spcseam.h"

#include <optional>
#include <string_view>

namespace {

using std::string_view;

// A named quantity of class T and how to read it from the element.
template <class T> struct TQuantity {
    string_view Name;
    double (*Value)(const T&);
};

// The value of the name in the table for an element of class T; none for another class or an
// unknown name.
template <class T, std::size_t N>
std::optional<double> Lookup(const TElement* element, string_view name, const TQuantity<T> (&table)[N]) {
    const auto* typed = dynamic_cast<const T*>(element);
    if (!typed) return std::nullopt;
    for (const TQuantity<T>& quantity : table)
        if (quantity.Name == name) return quantity.Value(*typed);
    return std::nullopt;
}

// The line quantity whose name, with "Line_" replaced by prefix, is name, as the line's result
// rows show it: the dimensions by DimensionValue, the geometric values in their records'
// nominals.
std::optional<double> LineQuantity(const TLine& line, string_view name, string_view prefix) {
    if (!name.starts_with(prefix)) return std::nullopt;
    const string_view ending = name.substr(prefix.size());
    constexpr string_view linePrefix = "Line_";
    for (int record = 0; record < TLine::RecordCount; ++record)
        if (string_view(TLine::QuantityNames[static_cast<std::size_t>(record)]).substr(linePrefix.size()) ==
            ending)
            return record < TLine::StraightnessRecord
                       ? line.DimensionValue(record)
                       : line.Tolerances[static_cast<std::size_t>(record)].Nominal;
    return std::nullopt;
}

const TQuantity<TPoint2D> kPointQuantities[] = {
    {"Point2D_X", [](const TPoint2D& p) { return p.LocalX; }},
    {"Point2D_Y", [](const TPoint2D& p) { return p.LocalY; }},
    {"Point2D_SVT_PositionRFS", [](const TPoint2D& p) { return p.PositionTolerance().Nominal; }},
};

const TQuantity<TDepth> kDepthQuantities[] = {
    {TDepth::QuantityName, [](const TDepth& d) { return d.Depth; }},
};

const TQuantity<TRectangle> kRectangleQuantities[] = {
    {"Rectangle_WIDTH", [](const TRectangle& r) { return r.Width; }},
    {"Rectangle_HEIGHT", [](const TRectangle& r) { return r.Height; }},
};

const TQuantity<TRegressionLine> kShiftQuantities[] = {
    {"RegressionLine_AveragecShift", [](const TRegressionLine& l) { return l.AverageShift; }},
    {"RegressionLine_MaxShift", [](const TRegressionLine& l) { return l.MaxShift; }},
    {"RegressionLine_MinShift", [](const TRegressionLine& l) { return l.MinShift; }},
};

const TQuantity<TCircle> kCircleQuantities[] = {
    {"Circle_CX", [](const TCircle& c) { return c.GetCenter().LocalX; }},
    {"Circle_CY", [](const TCircle& c) { return c.GetCenter().LocalY; }},
    {"Circle_Diameter", [](const TCircle& c) { return c.Diameter; }},
    {"Circle_Radius", [](const TCircle& c) { return c.GetRadius(); }},
    {"Circle_MaxRadius", [](const TCircle& c) { return c.MaxRadius; }},
    {"Circle_MinRadius", [](const TCircle& c) { return c.MinRadius; }},
    {"Circle_Area", [](const TCircle& c) { return c.Area; }},
    {"Circle_SVT_PositionRFS",
     [](const TCircle& c) { return c.Tolerances[TCircle::PositionRecord].Nominal; }},
    {"Circle_SVT_TrueCircle",
     [](const TCircle& c) { return c.Tolerances[TCircle::RoundnessRecord].Nominal; }},
    {"Circle_SVT_Concentricity",
     [](const TCircle& c) { return c.Tolerances[TCircle::ConcentricityRecord].Nominal; }},
};

const TQuantity<TArc> kArcQuantities[] = {
    {"Arc_CX", [](const TArc& a) { return a.GetCenter().LocalX; }},
    {"Arc_CY", [](const TArc& a) { return a.GetCenter().LocalY; }},
    {"Arc_Diameter", [](const TArc& a) { return a.Diameter; }},
    {"Arc_Radius", [](const TArc& a) { return a.GetRadius(); }},
    // The angles in the part frame, as the result table shows them.
    {"Arc_StartAngle", [](const TArc& a) { return a.ShownStartAngle; }},
    {"Arc_EndAngle", [](const TArc& a) { return a.ShownEndAngle; }},
    {"Arc_ArcAngle", [](const TArc& a) { return a.ArcAngle; }},
    {"Arc_ArcLength", [](const TArc& a) { return a.ArcLength; }},
    {"Arc_SVT_PositionRFS", [](const TArc& a) { return a.Tolerances[TArc::PositionRecord].Nominal; }},
};

const TQuantity<TEllipse> kEllipseQuantities[] = {
    {"Ellipse_CX", [](const TEllipse& e) { return e.Center.LocalX; }},
    {"Ellipse_CY", [](const TEllipse& e) { return e.Center.LocalY; }},
    {"Ellipse_MA", [](const TEllipse& e) { return e.MA; }},
    {"Ellipse_MB", [](const TEllipse& e) { return e.MB; }},
    {"Ellipse_Area", [](const TEllipse& e) { return e.Area; }},
    {"Ellipse_SVT_PositionRFS",
     [](const TEllipse& e) { return e.Tolerances[TEllipse::PositionRecord].Nominal; }},
};

const TQuantity<TTwoLineCrossPoint> kCrossPointQuantities[] = {
    {"TwoLineCrossPoint_X", [](const TTwoLineCrossPoint& p) { return p.LocalX; }},
    {"TwoLineCrossPoint_Y", [](const TTwoLineCrossPoint& p) { return p.LocalY; }},
    {"TwoLineCrossPoint_Angle", [](const TTwoLineCrossPoint& p) { return p.Angle; }},
    {"TwoLineCrossPoint_SVT_PositionRFS",
     [](const TTwoLineCrossPoint& p) { return p.PositionTolerance().Nominal; }},
};

// Posts the value found to the SPC item, when there is one.
void PostFound(TGeometricSet& set, int spcIndex, std::optional<double> value) {
    if (value) set.PostQuantityValue(spcIndex, *value);
}

} // namespace

void TGeometricSet::PostPoint2DQuantity(int elementIndex, int spcIndex, std::string name) {
    PostFound(*this, spcIndex, Lookup(ElementAt(elementIndex), name, kPointQuantities));
}

void TGeometricSet::PostLineQuantity(int elementIndex, int spcIndex, std::string name) {
    if (const auto* line = dynamic_cast<const TLine*>(ElementAt(elementIndex)))
        PostFound(*this, spcIndex, LineQuantity(*line, name, "Line_"));
}

void TGeometricSet::PostDepthQuantity(int elementIndex, int spcIndex, std::string name) {
    PostFound(*this, spcIndex, Lookup(ElementAt(elementIndex), name, kDepthQuantities));
}

void TGeometricSet::PostRectangleQuantity(int elementIndex, int spcIndex, std::string name) {
    PostFound(*this, spcIndex, Lookup(ElementAt(elementIndex), name, kRectangleQuantities));
}

void TGeometricSet::PostCircleQuantity(int elementIndex, int spcIndex, std::string name) {
    PostFound(*this, spcIndex, Lookup(ElementAt(elementIndex), name, kCircleQuantities));
}

void TGeometricSet::PostArcQuantity(int elementIndex, int spcIndex, std::string name) {
    PostFound(*this, spcIndex, Lookup(ElementAt(elementIndex), name, kArcQuantities));
}

void TGeometricSet::PostEllipseQuantity(int elementIndex, int spcIndex, std::string name) {
    PostFound(*this, spcIndex, Lookup(ElementAt(elementIndex), name, kEllipseQuantities));
}

void TGeometricSet::PostTwoLineCrossPointQuantity(int elementIndex, int spcIndex, std::string name) {
    PostFound(*this, spcIndex, Lookup(ElementAt(elementIndex), name, kCrossPointQuantities));
}

void TGeometricSet::PostRegressionLineQuantity(int elementIndex, int spcIndex, std::string name) {
    const auto* line = dynamic_cast<const TRegressionLine*>(ElementAt(elementIndex));
    if (!line) return;
    // Its line quantities under its own type name, read as the line's; then its shifts.
    std::optional<double> value = LineQuantity(*line, name, "RegressionLine_");
    if (!value) value = Lookup(line, name, kShiftQuantities);
    PostFound(*this, spcIndex, value);
}

void TGeometricSet::PostParallelLineQuantity(int elementIndex, int spcIndex, std::string name) {
    const auto* pair = dynamic_cast<const TParallelLine*>(ElementAt(elementIndex));
    if (!pair) return;
    // The pair reads its quantities by result row.
    for (int k = 0; k < TParallelLine::QuantityCount; ++k)
        if (name == TParallelLine::QuantityNames[static_cast<std::size_t>(k)]) {
            PostQuantityValue(spcIndex, pair->QuantityValue(k));
            return;
        }
}

std::optional<double> TGeometricSet::QuantityValue(int elementIndex, const std::string& name) const {
    const TElement* element = ElementAt(elementIndex);
    if (!element) return std::nullopt;
    // Each class reads only its own names, so the first answer is the only one.
    if (const auto* pair = dynamic_cast<const TParallelLine*>(element)) {
        for (int k = 0; k < TParallelLine::QuantityCount; ++k)
            if (name == TParallelLine::QuantityNames[static_cast<std::size_t>(k)]) return pair->QuantityValue(k);
        return std::nullopt;
    }
    if (const auto* line = dynamic_cast<const TRegressionLine*>(element)) {
        if (auto value = LineQuantity(*line, name, "RegressionLine_")) return value;
        return Lookup(line, name, kShiftQuantities);
    }
    // A depth is a line with one quantity of its own.
    if (auto depth = Lookup(element, name, kDepthQuantities)) return depth;
    if (const auto* line = dynamic_cast<const TLine*>(element)) return LineQuantity(*line, name, "Line_");
    for (auto value :
         {Lookup(element, name, kPointQuantities), Lookup(element, name, kRectangleQuantities),
          Lookup(element, name, kCircleQuantities), Lookup(element, name, kArcQuantities),
          Lookup(element, name, kEllipseQuantities), Lookup(element, name, kCrossPointQuantities)})
        if (value) return value;
    return std::nullopt;
}

void TGeometricSet::PostQuantityValue(int spcIndex, double value) {
    const TViewScope scope(*this);
    // The program's steps name their item by index; one that names no item posts nothing.
    if (!SpcItems || spcIndex < 0 || spcIndex >= SpcItems->ItemCount()) return;
    if (SpcItems->AddValue(spcIndex, value)) SpcItems->ShowAnalysis(spcIndex);
    if (Publisher) Publisher->PublishValue(spcIndex, value);
    SpcItems->ShowDataGrid();
    SpcItems->ShowItemRow(spcIndex);
}
