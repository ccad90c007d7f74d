/*
 * Builds the labelled value rows of an element for the tolerance grid and writes typed cells back
 * into the records behind them. QuantityRows finds the element's kind in kRows and calls its row
 * builder, which casts to the concrete class and pairs each value with its record. The rows point
 * to those records rather than copying them, so they must not be used after the records are gone.
 * CommitQuantityText takes such a record, edits a copy and stores it only when every resulting
 * number is finite.
 */
#include "quantityrows.h"

#include "arc.h"
#include "bspline.h"
#include "circle.h"
#include "depth.h"
#include "elementkinds.h"
#include "ellipse.h"
#include "formatfloat.h"
#include "kdmessage.h"
#include "line.h"
#include "numbertext.h"
#include "parallelline.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "rectangle.h"
#include "regressionline.h"
#include "tolerance.h"
#include "twolinecrosspoint.h"

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <typeinfo>

namespace {

// A row label: a message text, or a literal shown alike in every language.
struct TLabel {
    // Used only while Literal is null; {2002} is therefore a message number, and Literal("DX")
    // carries -1 here as an unused filler.
    int Text;
    const char* Literal = nullptr;
};
constexpr TLabel Literal(const char* text) {
    return {-1, text};
}

// The text is fetched when the row is built, so existing rows keep their labels until QuantityRows
// is called again.
std::string LabelText(const TLabel& label) {
    return label.Literal ? label.Literal : MessageTable().Text(label.Text);
}

using TRows = std::vector<TQuantityRow>;

// Takes the record by non-const reference and keeps its address, so a later commit through the row
// changes the original.
TQuantityRow Row(const TLabel& label, double value, TStandardValue_Tolerance& record) {
    return {LabelText(label), value, &record, {}};
}

// The null record marks a row without typing; the 0.0 is a filler, as the grid shows the text
// instead.
TQuantityRow CountRow(int text, std::string shown) {
    return {MessageTable().Text(text), 0.0, nullptr, std::move(shown)};
}

// The seven dimensional rows of a line under the given labels.
void AddLineRows(TLine& line, const std::array<TLabel, 7>& labels, TRows& rows) {
    // One index picks the label, the value and the record, so all three have to list the
    // quantities in the same order.
    for (int k = 0; k < 7; ++k)
        rows.push_back(Row(labels[static_cast<std::size_t>(k)], line.DimensionValue(k),
                           line.Tolerances[static_cast<std::size_t>(k)]));
}

constexpr std::array<TLabel, 7> kLineLabels{
    {{2002}, {2041}, {2042}, {2043}, {2044}, Literal("DX"), Literal("DY")}};

TRows PointRows(TElement& element) {
    // A cast to a reference throws std::bad_cast on the wrong class instead of giving null. The
    // builders rely on QuantityRows to catch it.
    auto& point = dynamic_cast<TPoint2D&>(element);
    return {Row(Literal("X"), point.LocalX, point.XTolerance()),
            Row(Literal("Y"), point.LocalY, point.YTolerance())};
}

TRows CrossPointRows(TElement& element) {
    auto& cross = dynamic_cast<TTwoLineCrossPoint&>(element);
    // Reuses the X and Y rows, which requires the cross point to be a TPoint2D as well; the angle
    // row then follows as the third.
    TRows rows = PointRows(cross);
    rows.push_back(Row({2005}, cross.Angle, cross.AngleTolerance));
    return rows;
}

TRows DepthRows(TElement& element) {
    auto& depth = dynamic_cast<TDepth&>(element);
    return {Row({2069}, depth.Depth, depth.DepthTolerance)};
}

TRows BSplineRows(TElement& element) {
    const auto& spline = dynamic_cast<TBSpline&>(element);
    return {CountRow(2025, "4"), CountRow(2026, std::to_string(spline.SmoothDegree))};
}

TRows PointCloudRows(TElement& element) {
    const auto& cloud = dynamic_cast<TPoint2DCollect&>(element);
    return {CountRow(2023, std::to_string(cloud.GetCount()))};
}

TRows RectangleRows(TElement& element) {
    auto& rect = dynamic_cast<TRectangle&>(element);
    return {Row(Literal("Width"), rect.Width, rect.WidthTolerance),
            Row(Literal("Height"), rect.Height, rect.HeightTolerance)};
}

TRows LineRows(TElement& element) {
    TRows rows;
    AddLineRows(dynamic_cast<TLine&>(element), kLineLabels, rows);
    return rows;
}

TRows RegressionLineRows(TElement& element) {
    auto& line = dynamic_cast<TRegressionLine&>(element);
    TRows rows = LineRows(line);
    const double shifts[] = {line.AverageShift, line.MaxShift, line.MinShift};
    // The labels are consecutive messages: 2029 for the average, 2030 for the maximum and 2031 for
    // the minimum shift. A larger ShiftRecordCount would need more entries in shifts.
    for (int k = 0; k < TRegressionLine::ShiftRecordCount; ++k)
        rows.push_back(Row({2029 + k}, shifts[k], line.ShiftTolerances[static_cast<std::size_t>(k)]));
    return rows;
}

TRows CircleRows(TElement& element) {
    auto& circle = dynamic_cast<TCircle&>(element);
    const double values[] = {circle.Center.LocalX, circle.Center.LocalY, circle.Diameter, circle.Radius,
                             circle.MaxRadius,     circle.MinRadius,     circle.Area};
    const int labels[] = {2057, 2058, 2009, 2010, 2011, 2012, 2014};
    TRows rows;
    // The record constants themselves index values and labels, so both arrays must follow the
    // order of TCircle's constants from CXRecord to AreaRecord.
    for (int k = TCircle::CXRecord; k <= TCircle::AreaRecord; ++k)
        rows.push_back(Row({labels[k]}, values[k], circle.Tolerances[static_cast<std::size_t>(k)]));
    return rows;
}

TRows EllipseRows(TElement& element) {
    auto& ellipse = dynamic_cast<TEllipse&>(element);
    auto& records = ellipse.Tolerances;
    // The major row shows the larger semi-axis with its own record, whichever axis it lies on.
    const bool aIsMajor = ellipse.MA > ellipse.MB;
    // With MA = 3 and MB = 5, row 2073 shows 5 with the MB record and row 2074 shows 3 with the MA
    // record, so a typed tolerance stays with its axis when the order of the axes changes. Equal
    // axes count MB as the major one.
    return {Row({2071}, ellipse.Center.LocalX, records[TEllipse::CXRecord]),
            Row({2072}, ellipse.Center.LocalY, records[TEllipse::CYRecord]),
            Row({2073}, aIsMajor ? ellipse.MA : ellipse.MB,
                records[aIsMajor ? TEllipse::MARecord : TEllipse::MBRecord]),
            Row({2074}, aIsMajor ? ellipse.MB : ellipse.MA,
                records[aIsMajor ? TEllipse::MBRecord : TEllipse::MARecord]),
            Row({2075}, ellipse.Area, records[TEllipse::AreaRecord])};
}

TRows ArcRows(TElement& element) {
    auto& arc = dynamic_cast<TArc&>(element);
    const double values[] = {arc.Center.LocalX,   arc.Center.LocalY, arc.Diameter, arc.Radius,
                             arc.ShownStartAngle, arc.ShownEndAngle, arc.ArcAngle, arc.ArcLength};
    const int labels[] = {2059, 2060, 2016, 2017, 2018, 2019, 2020, 2021};
    TRows rows;
    // Here k counts from zero and is offset by CXRecord only for the record, unlike in CircleRows;
    // the eight entries must match the eight records from there on.
    for (int k = 0; k < 8; ++k)
        rows.push_back(
            Row({labels[k]}, values[k], arc.Tolerances[static_cast<std::size_t>(TArc::CXRecord + k)]));
    return rows;
}

TRows ParallelLineRows(TElement& element) {
    auto& pair = dynamic_cast<TParallelLine&>(element);
    // clang-format off
    const std::array<TLabel, TParallelLine::QuantityCount> labels{
        {{2033}, {2045}, {2046}, {2047}, {2048}, Literal("DX"), Literal("DY"), {2034}, {2049}, {2050}, {2051},
         {2052}, Literal("DX"), Literal("DY"), {2035}, {2036}, {2037}, {2038}}};
    // clang-format on
    TRows rows;
    // The label list repeats a seven-label pattern twice and adds four more. DX and DY therefore
    // appear twice, and only the position tells which quantity a row belongs to.
    for (int k = 0; k < TParallelLine::QuantityCount; ++k)
        rows.push_back(
            Row(labels[static_cast<std::size_t>(k)], pair.QuantityValue(k), *pair.QuantityRecord(k)));
    return rows;
}

struct TRowsOfKind {
    const char* TypeName;
    TRows (*Rows)(TElement&);
};

// Names are matched against TElementKind::TypeName by exact text. A kind without an entry here
// gets an empty grid, and the order of the entries does not matter.
constexpr TRowsOfKind kRows[] = {
    {"Point2D", PointRows},
    {"TwoLineCrossPoint", CrossPointRows},
    {"Depth", DepthRows},
    {"BSpline", BSplineRows},
    {"Point2DCollect", PointCloudRows},
    {"Rectangle", RectangleRows},
    {"Line", LineRows},
    {"RegressionLine", RegressionLineRows},
    {"Circle", CircleRows},
    {"Ellipse", EllipseRows},
    {"Arc", ArcRows},
    {"ParallelLine", ParallelLineRows},
};

// Every number a commit leaves in the record must be finite.
bool AllFinite(const TStandardValue_Tolerance& r) {
    for (double v : {r.Nominal, r.UpperTol, r.LowerTol, r.UpperLimit, r.LowerLimit, r.Deviation, r.Excess})
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

std::vector<TQuantityRow> QuantityRows(TElement& element) {
    const TElementKind* kind = KindOfType(element.GetName());
    // An unknown type name gives no rows rather than an error.
    if (!kind) return {};
    for (const TRowsOfKind& rows : kRows)
        if (std::strcmp(rows.TypeName, kind->TypeName) == 0) {
            try {
                return rows.Rows(element);
            } catch (const std::bad_cast&) {
                return {}; // a type name its class does not carry
            }
        }
    return {};
}

std::optional<double> ParseQuantityNumber(std::string_view text) {
    double value = 0.0;
    if (!ParseNumber(std::string(text), value)) return std::nullopt;
    return value;
}

std::string LowerToleranceText(double lowerTol) {
    const std::string& format = MessageTable().NumberFormat;
    const std::string shown = tavro::FormatFloat(format, -lowerTol);
    // A lowerTol of 0.005 shows as "-0.005" and one of -0.005 as "+0.005". With three decimals,
    // -0.00001 rounds to the same text as zero and gets no plus sign.
    if (lowerTol < 0 && shown != tavro::FormatFloat(format, 0.0)) return "+" + shown;
    return shown;
}

void CommitQuantityText(int column, std::string_view text, double value, TStandardValue_Tolerance& record) {
    if (column < NominalColumn || column > LowerColumn) return;
    // All edits go to this copy, so the early returns below leave the caller's record as it was.
    TStandardValue_Tolerance r = record;
    const std::optional<double> number = ParseQuantityNumber(text);
    if (column == NominalColumn) {
        // Clearing the cell of a quantity measured at 9.98 makes 9.98 the nominal and marks it as
        // not set.
        r.NominalSet = number.has_value();
        r.Nominal = number ? *number : value;
    } else {
        const bool upper = column == UpperColumn;
        // What was typed is what the column holds from now on.
        bool& set = upper ? r.UpperSet : r.LowerSet;
        set = number.has_value();
        // Without a number only the flag of this column is cleared; its stored tolerance and the
        // other side are not touched here.
        if (number) {
            // The lower side is shown with its minus sign, and peer programs take it typed so:
            // either way it is the distance below the nominal.
            const double tolerance = upper ? *number : std::fabs(*number);
            // A tolerance of one side alone makes the tolerance symmetric.
            (upper ? r.UpperTol : r.LowerTol) = tolerance;
            // With neither side set, typing "-0.02" in the lower column stores 0.02 for both and
            // sets both flags. Typing "0.05" in the upper column after that changes the upper side
            // alone, because the lower one now counts as set.
            bool& other = upper ? r.LowerSet : r.UpperSet;
            if (!other) {
                (upper ? r.LowerTol : r.UpperTol) = tolerance;
                other = true;
            }
        }
    }
    // Two finite numbers can still add up to infinity, for example 1.7e308 and 1.7e308. The test
    // comes before Evaluate, so it is not given a nominal and tolerance whose limit overflows.
    if (!std::isfinite(r.Nominal + r.UpperTol) || !std::isfinite(r.Nominal - r.LowerTol)) return;
    // The record's own evaluation judges it, so the grid's verdict is every other place's.
    r.Evaluate(value);
    // The second test covers what Evaluate derives: a deviation can still be infinite or not a
    // number when the measured value is.
    if (!AllFinite(r)) return;
    record = r; // the record keeps its own datum and reference
}
