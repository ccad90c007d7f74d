/*
 * Turns measured elements into the quantity rows of the element reports and writes such a row
 * through a cell callback. A table ties an element's type name to its title, its run of output
 * flags and the function that builds its rows. ReportBlocks takes the ticked elements in list
 * order; ReportedRows builds the complete rows of one and drops those whose flag is off.
 * WriteReportRow then picks the cells by the row's form. Rows point at tolerance records instead
 * of copying them, so they have to be written while the elements still exist.
 */
#include "reportrows.h"

#include "arc.h"
#include "bspline.h"
#include "circle.h"
#include "depth.h"
#include "ellipse.h"
#include "formatfloat.h"
#include "geometry.h"
#include "kdmessage.h"
#include "line.h"
#include "parallelline.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "regressionline.h"
#include "twolinecrosspoint.h"

#include <array>

namespace {

using Form = TReportRowForm;

const std::string& T(int index) { return MessageTable().Text(index); }

// Keeps the address of record, not a copy, so the caller must pass a record that outlives the row;
// a temporary would leave the pointer dangling.
TReportRow Row(int flag, std::string label, Form form, double value, const TStandardValue_Tolerance& record) {
    return {flag, std::move(label), form, value, &record, false};
}

// A geometric row's value is its record's nominal: the element stores the deviation there.
TReportRow Geometric(int flag, int label, const TStandardValue_Tolerance& record, bool datum = false) {
    return Row(flag, T(label), datum ? Form::DatumGeometric : Form::Geometric, record.Nominal, record);
}

// The record stays null here, so code that reads a row must test its form before following Record.
TReportRow Count(int flag, int label, double count) { return {flag, T(label), Form::Count, count, nullptr, false}; }

// The seven dimension rows of a line (length, start, end, DX, DY) from the given flag.
void LineDimensionRows(std::vector<TReportRow>& rows, const TLine& line, int flag, const std::array<int, 7>& labels) {
    // One index k picks the flag, label, value and tolerance, so the label order must follow
    // DimensionValue's order. From flag 3 the rows take flags 3 to 9.
    for (int k = 0; k < 7; ++k)
        rows.push_back(Row(flag + k, T(labels[static_cast<std::size_t>(k)]), Form::Value, line.DimensionValue(k),
                           line.Tolerances[static_cast<std::size_t>(k)]));
}

// Straightness, then parallelism, angularity and perpendicularity against their datums.
void LineGeometricRows(std::vector<TReportRow>& rows, const TLine& line, int flag) {
    // The last argument marks the three rows that need a datum: without one they show their label
    // alone, while straightness is always shown with its value.
    rows.push_back(Geometric(flag, 2076, line.Tolerances[TLine::StraightnessRecord]));
    rows.push_back(Geometric(flag + 1, 2077, line.Tolerances[TLine::ParallelismRecord], true));
    rows.push_back(Geometric(flag + 2, 2078, line.Tolerances[TLine::AngularityRecord], true));
    rows.push_back(Geometric(flag + 3, 2079, line.Tolerances[TLine::PerpendicularityRecord], true));
}

std::vector<TReportRow> PointRows(const TElement& e) {
    // A reference cast throws std::bad_cast for another class, so the type name in kKinds has to
    // belong to the class its row function casts to. The same holds for the other row functions.
    const auto& p = dynamic_cast<const TPoint2D&>(e);
    return {Row(0, "  X ", Form::Value, p.LocalX, p.XTolerance()),
            Row(1, "  Y ", Form::Value, p.LocalY, p.YTolerance()), Geometric(2, 2080, p.PositionTolerance())};
}

std::vector<TReportRow> LineRows(const TElement& e) {
    const auto& line = dynamic_cast<const TLine&>(e);
    std::vector<TReportRow> rows;
    // Seven dimension rows take flags 3 to 9 and four geometric rows 10 to 13, which fills the
    // kind's run of 11.
    LineDimensionRows(rows, line, 3, {2002, 2041, 2042, 2043, 2044, 2061, 2062});
    LineGeometricRows(rows, line, 10);
    return rows;
}

std::vector<TReportRow> CrossPointRows(const TElement& e) {
    const auto& p = dynamic_cast<const TTwoLineCrossPoint&>(e);
    return {Row(39, T(2006), Form::Value, p.LocalX, p.XTolerance()),
            Row(40, T(2007), Form::Value, p.LocalY, p.YTolerance()),
            Row(41, T(2005), Form::Angle, p.Angle, p.AngleTolerance),
            Geometric(42, 2080, p.PositionTolerance())};
}

std::vector<TReportRow> CircleRows(const TElement& e) {
    const auto& c = dynamic_cast<const TCircle&>(e);
    const auto values = c.PlainValues();
    // Labels, plain values and the circle's first tolerance records share the index k, so their
    // orders must agree; k = 2 gives text 2009 and flag 16. The geometric rows follow with flags
    // 21 to 23.
    const std::array<int, 7> labels{2057, 2058, 2009, 2010, 2011, 2012, 2014};
    std::vector<TReportRow> rows;
    for (std::size_t k = 0; k < labels.size(); ++k)
        rows.push_back(Row(14 + static_cast<int>(k), T(labels[k]), Form::Value, values[k], c.Tolerances[k]));
    rows.push_back(Geometric(21, 2080, c.Tolerances[TCircle::PositionRecord]));
    rows.push_back(Geometric(22, 2013, c.Tolerances[TCircle::RoundnessRecord]));
    rows.push_back(Geometric(23, 2081, c.Tolerances[TCircle::ConcentricityRecord], true));
    return rows;
}

std::vector<TReportRow> EllipseRows(const TElement& e) {
    const auto& el = dynamic_cast<const TEllipse&>(e);
    using R = TEllipse::Record;
    // The axes in the element's own order, each with its own record: nothing is sorted by size.
    return {Row(33, T(2071), Form::Value, el.Center.LocalX, el.Tolerances[R::CXRecord]),
            Row(34, T(2072), Form::Value, el.Center.LocalY, el.Tolerances[R::CYRecord]),
            Row(35, T(2073), Form::Value, el.MA, el.Tolerances[R::MARecord]),
            Row(36, T(2074), Form::Value, el.MB, el.Tolerances[R::MBRecord]),
            Row(37, T(2075), Form::Value, el.Area, el.Tolerances[R::AreaRecord]),
            Geometric(38, 2080, el.Tolerances[R::PositionRecord])};
}

std::vector<TReportRow> ArcRows(const TElement& e) {
    const auto& a = dynamic_cast<const TArc&>(e);
    const auto values = a.ShownValues();
    // Indexed by record, like the values and tolerances. The loop starts at CXRecord, which gets
    // flag 24, and the position row is added last with flag 32.
    const std::array<int, TArc::RecordCount> labels{2080, 2059, 2060, 2016, 2017, 2018, 2019, 2020, 2021};
    std::vector<TReportRow> rows;
    for (int r = TArc::CXRecord; r < TArc::RecordCount; ++r) {
        const auto k = static_cast<std::size_t>(r);
        rows.push_back(Row(24 + r - TArc::CXRecord, T(labels[k]), TArc::IsAngleRecord(r) ? Form::Angle : Form::Value,
                           values[k], a.Tolerances[k]));
    }
    rows.push_back(Geometric(32, 2080, a.Tolerances[TArc::PositionRecord]));
    return rows;
}

std::vector<TReportRow> CloudRows(const TElement& e) {
    return {Count(77, 2023, dynamic_cast<const TPoint2DCollect&>(e).GetCount())};
}

std::vector<TReportRow> SplineRows(const TElement& e) {
    // A cubic spline: its order is 4.
    return {Count(61, 2025, 4), Count(62, 2026, dynamic_cast<const TBSpline&>(e).SmoothDegree)};
}

std::vector<TReportRow> RegressionRows(const TElement& e) {
    const auto& line = dynamic_cast<const TRegressionLine&>(e);
    std::vector<TReportRow> rows;
    LineDimensionRows(rows, line, 63, {2028, 2041, 2042, 2043, 2044, 2067, 2068});
    const std::array<double, 3> shifts{line.AverageShift, line.MaxShift, line.MinShift};
    const std::array<int, 3> labels{2029, 2030, 2031};
    for (std::size_t s = 0; s < shifts.size(); ++s)
        rows.push_back(Row(70 + static_cast<int>(s), T(labels[s]), Form::Value, shifts[s], line.ShiftTolerances[s]));
    // Index 7 is the average shift, since the seven dimension rows fill 0 to 6. It holds because
    // the rows are still unfiltered here; a row inserted earlier would shift it.
    rows[7].SmallLabel = true;
    LineGeometricRows(rows, line, 73);
    return rows;
}

std::vector<TReportRow> DepthRows(const TElement& e) {
    const auto& d = dynamic_cast<const TDepth&>(e);
    return {Row(78, T(2069), Form::Value, d.Depth, d.DepthTolerance)};
}

std::vector<TReportRow> PairRows(const TElement& e) {
    const auto& pair = dynamic_cast<const TParallelLine&>(e);
    // Six texts occur twice, so a label does not identify a row; k does, and gives flags 43 to 60.
    // The last quantity, k = 17, is the one shown as an angle.
    const std::array<int, TParallelLine::QuantityCount> labels{
        2033, 2045, 2046, 2047, 2048, 2063, 2064, 2034, 2045, 2046, 2047, 2048, 2063, 2064, 2035, 2036, 2037, 2038};
    std::vector<TReportRow> rows;
    for (int k = 0; k < TParallelLine::QuantityCount; ++k)
        rows.push_back(Row(43 + k, T(labels[static_cast<std::size_t>(k)]),
                           k == TParallelLine::QuantityCount - 1 ? Form::Angle : Form::Value, pair.QuantityValue(k),
                           *pair.QuantityRecord(k)));
    return rows;
}

// The flag runs join without gap or overlap from 0 to 78. Each first flag and count must match the
// flags its row function gives out, because ReportRowCount goes by the run and ReportedRows by the
// rows' own flags.
constexpr std::array<TReportKind, 11> kKinds{{
    {"Point2D", 2000, 0, 3, PointRows},
    {"Line", 2001, 3, 11, LineRows},
    {"TwoLineCrossPoint", 2004, 39, 4, CrossPointRows},
    {"Circle", 2008, 14, 10, CircleRows},
    {"Ellipse", 2070, 33, 6, EllipseRows},
    {"Arc", 2015, 24, 9, ArcRows},
    {"Point2DCollect", 2022, 77, 1, CloudRows},
    {"BSpline", 2024, 61, 2, SplineRows},
    {"RegressionLine", 2027, 63, 14, RegressionRows},
    {"Depth", 2069, 78, 1, DepthRows},
    {"ParallelLine", 2032, 43, 18, PairRows},
}};

} // namespace

std::span<const TReportKind> ReportKinds() { return kKinds; }

const TReportKind* ReportKindOf(const std::string& typeName) {
    // Names are compared whole, so a derived class needs its own entry: "RegressionLine" does not
    // match "Line".
    for (const TReportKind& kind : kKinds)
        if (typeName == kind.TypeName) return &kind;
    return nullptr;
}

int ReportRowCount(const TReportKind& kind, const OutputQuantityFlags& flags) {
    int n = 0;
    for (int f = kind.FirstFlag; f < kind.FirstFlag + kind.FlagCount; ++f) n += flags[f] ? 1 : 0;
    return n;
}

std::vector<TReportRow> ReportedRows(const TElement& element, const OutputQuantityFlags& flags) {
    const TReportKind* kind = ReportKindOf(element.GetName());
    if (!kind) return {};
    std::vector<TReportRow> rows = kind->Rows(element);
    // Filtering comes after the complete build, so the row functions can rely on fixed positions.
    std::erase_if(rows, [&flags](const TReportRow& row) { return !flags[row.Flag]; });
    return rows;
}

std::string ReportTitle(const TReportKind& kind, int listIndex) {
    return std::to_string(listIndex + 1) + ". " + T(kind.TitleText);
}

std::vector<TReportBlock> ReportBlocks(std::span<const std::unique_ptr<TElement>> elements,
                                       const OutputQuantityFlags& flags) {
    std::vector<TReportBlock> blocks;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const TElement& element = *elements[i];
        // Skipped elements still use up their index: with the second of three unticked, the titles
        // are numbered 1 and 3.
        if (!element.Checked) continue;
        const TReportKind* kind = ReportKindOf(element.GetName());
        if (!kind) continue;
        std::vector<TReportRow> rows = ReportedRows(element, flags);
        if (!rows.empty()) blocks.push_back({ReportTitle(*kind, static_cast<int>(i)), std::move(rows)});
    }
    return blocks;
}

std::string ReportNumber(double value) { return tavro::FormatFloat(MessageTable().NumberFormat, value); }

// Counts never borrow the display format, so no report has to swap it.
std::string ReportCount(double value) { return tavro::FormatFloat("0", value); }

std::string ReportAngle(double degrees) { return AngleInDegMinSec ? FormatDegMinSec(degrees) : ReportNumber(degrees); }

// A tolerance that is not set, or an excess within tolerance, makes no call for its column, so the
// writer must not expect all six cells.
void WriteReportValueCells(const TReportCellWriter& cell, const TStandardValue_Tolerance& record,
                           const std::string& label, double value, const TReportFormatter& format) {
    cell(2, label);
    cell(3, format(value));
    cell(4, format(record.NominalFor(value)));
    if (record.UpperSet) cell(5, format(record.UpperTol));
    if (record.LowerSet) cell(6, format(record.LowerTol));
    if (record.OutOfTolerance) cell(7, format(record.Excess));
}

void WriteReportGeometricCells(const TReportCellWriter& cell, const TStandardValue_Tolerance& record,
                               const std::string& label, bool needsDatum) {
    cell(2, label);
    // Leaves before the number, so a deviation without a datum is not reported as a result.
    // Columns 4 and 6 stay unwritten for geometric rows in either case.
    if (needsDatum && !record.HasDatum) return;
    cell(3, ReportNumber(record.Nominal));
    if (record.UpperSet) cell(5, ReportNumber(record.UpperTol));
    if (record.OutOfTolerance) cell(7, ReportNumber(record.Excess));
}

void WriteReportRow(const TReportCellWriter& cell, const TReportRow& row) {
    switch (row.Form) {
    case TReportRowForm::Value:
        WriteReportValueCells(cell, *row.Record, row.Label, row.Value, ReportNumber);
        break;
    case TReportRowForm::Angle:
        WriteReportValueCells(cell, *row.Record, row.Label, row.Value, ReportAngle);
        break;
    case TReportRowForm::Geometric:
    case TReportRowForm::DatumGeometric:
        WriteReportGeometricCells(cell, *row.Record, row.Label, row.Form == TReportRowForm::DatumGeometric);
        break;
    case TReportRowForm::Count: {
        // A count row has no record, so a local one takes its place. It need only last for this
        // call, as the cells receive finished text.
        TStandardValue_Tolerance fresh;
        fresh.Nominal = row.Value;
        WriteReportValueCells(cell, fresh, row.Label, row.Value, ReportCount);
        break;
    }
    }
}
