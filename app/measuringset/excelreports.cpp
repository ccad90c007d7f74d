// The Excel table report (every element on a row of its own, each kind in its own columns) and
// the Excel list report (the Word report's blocks of quantity rows).

#include "arc.h"
#include "bspline.h"
#include "circle.h"
#include "depth.h"
#include "ellipse.h"
#include "geometricset.h"
#include "geometry.h"
#include "hourglass.h"
#include "kdmessage.h"
#include "line.h"
#include "parallelline.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "regressionline.h"
#include "reportfile.h"
#include "reportrows.h"
#include "twolinecrosspoint.h"
#include "workbook.h"

#include <array>
#include <functional>

namespace {

using tavro::office::Sheet;
using Cells = std::vector<std::string>;

const std::string& T(int index) { return MessageTable().Text(index); }

// Both reports: columns A to M 12 wide; row 1 the name text, the inspector and the unit, the
// last two centred. The sheet carries no date.
void WriteHead(Sheet& sheet, bool inch) {
    sheet.ColumnWidth(0, 12, 12);
    sheet.Range("A1").Value(T(558)).Next().Centre().Value(InspectorName()).Next().Centre().Value(T(inch ? 13 : 14));
}

// Columns as wide as the head, the titles, labels and figures need (a title or label longer than
// kLongestLabel wraps); the column headings of headingRow (counted from 0) wrap within them,
// centred over their figures.
constexpr double kLongestLabel = 24;

void FitToTexts(Sheet& sheet, int headingRow) {
    const int lastRow = std::max(sheet.LastFilledRow(), headingRow);
    const int lastCol = std::max(sheet.LastFilledColumn(), 0);
    sheet.FitColumns({{0, 0}, {0, lastCol}}, kLongestLabel);
    sheet.FitColumns({{headingRow + 1, 0}, {lastRow, lastCol}}, kLongestLabel);
    sheet.FitColumns({{headingRow, 0}, {headingRow, lastCol}}, 0);
    for (int col = 0; col <= lastCol; ++col)
        if (sheet.Find({headingRow, col})) tavro::office::Cursor(sheet, {headingRow, col}).Centre();
}

// ---- The table ------------------------------------------------------------------------------

// Row 2 from C2 on, one header per column: a literal or a message text.
struct TableHeader {
    const char* Literal;
    int Text;
};
constexpr std::array<TableHeader, 67> kTableHeaders{{
    {"X", 0},     {"Y", 0},     {nullptr, 2002}, {nullptr, 2041}, {nullptr, 2042}, {nullptr, 2043}, // C-H
    {nullptr, 2044}, {"DX", 0}, {"DY", 0},    {nullptr, 2057}, {nullptr, 2058}, {nullptr, 2009},     // I-N
    {nullptr, 2010}, {nullptr, 2011}, {nullptr, 2012}, {nullptr, 2013}, {nullptr, 2014},             // O-S
    {nullptr, 2071}, {nullptr, 2072}, {nullptr, 2073}, {nullptr, 2074}, {nullptr, 2075},             // T-X
    {nullptr, 2023}, {"X", 0},    {"Y", 0},     {"X", 0},        {"Y", 0},        {nullptr, 2005},     // Y-AD
    {nullptr, 2033}, {nullptr, 2045}, {nullptr, 2046}, {nullptr, 2047}, {nullptr, 2048},             // AE-AI
    {nullptr, 2063}, {nullptr, 2064}, {nullptr, 2034}, {nullptr, 2049}, {nullptr, 2050},             // AJ-AN
    {nullptr, 2051}, {nullptr, 2052}, {nullptr, 2063}, {nullptr, 2064}, {nullptr, 2035},             // AO-AS
    {nullptr, 2036}, {nullptr, 2037}, {nullptr, 2038}, {nullptr, 2025}, {nullptr, 2026},             // AT-AX
    {nullptr, 2059}, {nullptr, 2060}, {nullptr, 2016}, {nullptr, 2017}, {nullptr, 2018},             // AY-BC
    {nullptr, 2019}, {nullptr, 2020}, {nullptr, 2021}, {nullptr, 2028}, {nullptr, 2053},             // BD-BH
    {nullptr, 2054}, {nullptr, 2055}, {nullptr, 2056}, {nullptr, 2029}, {nullptr, 2030},             // BI-BM
    {nullptr, 2031}, {"DX", 0},   {"DY", 0},    {nullptr, 2069},                                       // BN-BQ
}};
constexpr int kFirstHeaderColumn = 2; // C

void WriteTableHeaders(Sheet& sheet) {
    for (std::size_t k = 0; k < kTableHeaders.size(); ++k) {
        const TableHeader& h = kTableHeaders[k];
        TGeometricSet::WriteExcelCell(sheet, 2, tavro::office::ColumnLetters(kFirstHeaderColumn + static_cast<int>(k)),
                                      h.Literal ? h.Literal : T(h.Text));
    }
}

Cells PointCells(const TElement& e) {
    const auto& p = dynamic_cast<const TPoint2D&>(e);
    return {ReportNumber(p.LocalX), ReportNumber(p.LocalY)};
}

// Length, start X and Y, end X and Y, DX, DY.
Cells LineDimensions(const TLine& line) {
    Cells cells;
    for (int k = 0; k < 7; ++k) cells.push_back(ReportNumber(line.DimensionValue(k)));
    return cells;
}

Cells LineCells(const TElement& e) { return LineDimensions(dynamic_cast<const TLine&>(e)); }

Cells CrossPointCells(const TElement& e) {
    const auto& p = dynamic_cast<const TTwoLineCrossPoint&>(e);
    return {ReportNumber(p.LocalX), ReportNumber(p.LocalY), ReportAngle(p.Angle)};
}

Cells CircleCells(const TElement& e) {
    const auto& c = dynamic_cast<const TCircle&>(e);
    const auto v = c.PlainValues(); // centre X and Y, diameter, radius, largest, smallest, area
    return {ReportNumber(v[0]), ReportNumber(v[1]), ReportNumber(v[2]), ReportNumber(v[3]),
            ReportNumber(v[4]), ReportNumber(v[5]), ReportNumber(c.Roundness), ReportNumber(v[6])};
}

Cells EllipseCells(const TElement& e) {
    const auto& el = dynamic_cast<const TEllipse&>(e);
    return {ReportNumber(el.Center.LocalX), ReportNumber(el.Center.LocalY), ReportNumber(el.MA), ReportNumber(el.MB),
            ReportNumber(el.Area)};
}

Cells ArcCells(const TElement& e) {
    const auto values = dynamic_cast<const TArc&>(e).ShownValues();
    Cells cells;
    for (int r = TArc::CXRecord; r < TArc::RecordCount; ++r) {
        const double v = values[static_cast<std::size_t>(r)];
        cells.push_back(TArc::IsAngleRecord(r) ? ReportAngle(v) : ReportNumber(v));
    }
    return cells;
}

// The count only: the points take rows of their own.
Cells CloudCells(const TElement& e) { return {ReportCount(dynamic_cast<const TPoint2DCollect&>(e).GetCount())}; }

// A cubic spline: its order is 4.
Cells SplineCells(const TElement& e) { return {"4", ReportNumber(dynamic_cast<const TBSpline&>(e).SmoothDegree)}; }

// Length, start, end, the three shifts, then DX and DY.
Cells RegressionCells(const TElement& e) {
    const auto& line = dynamic_cast<const TRegressionLine&>(e);
    Cells cells = LineDimensions(line);
    const std::array<double, 3> shifts{line.AverageShift, line.MaxShift, line.MinShift};
    for (std::size_t s = 0; s < shifts.size(); ++s)
        cells.insert(cells.begin() + 5 + static_cast<std::ptrdiff_t>(s), ReportNumber(shifts[s]));
    return cells;
}

Cells DepthCells(const TElement& e) { return {ReportNumber(dynamic_cast<const TDepth&>(e).Depth)}; }

// Both lines' dimensions, the average, largest and smallest distance, the angle.
Cells PairCells(const TElement& e) {
    const auto& pair = dynamic_cast<const TParallelLine&>(e);
    Cells cells;
    for (int k = 0; k < TParallelLine::QuantityCount - 1; ++k) cells.push_back(ReportNumber(pair.QuantityValue(k)));
    cells.push_back(ReportAngle(pair.QuantityValue(TParallelLine::QuantityCount - 1)));
    return cells;
}

// Each kind's columns, from its first column on.
struct TableGroup {
    const char* TypeName;
    const char* FirstColumn;
    Cells (*Values)(const TElement&);
};
constexpr std::array<TableGroup, 11> kTableGroups{{
    {"Point2D", "C", PointCells},
    {"Line", "E", LineCells},
    {"TwoLineCrossPoint", "AB", CrossPointCells},
    {"Circle", "L", CircleCells},
    {"Ellipse", "T", EllipseCells},
    {"Arc", "AY", ArcCells},
    {"Point2DCollect", "Y", CloudCells},
    {"BSpline", "AW", SplineCells},
    {"RegressionLine", "BG", RegressionCells},
    {"Depth", "BQ", DepthCells},
    {"ParallelLine", "AE", PairCells},
}};

const TableGroup* TableGroupOf(const std::string& typeName) {
    for (const TableGroup& group : kTableGroups)
        if (typeName == group.TypeName) return &group;
    return nullptr;
}

// The element's row (index, label, its group) at row; a point cloud's points on the rows below,
// in machine coordinates as plain numbers. Returns the last row used.
int WriteTableRow(Sheet& sheet, int row, const TElement& element, int listIndex) {
    const std::string name = element.GetName();
    const TableGroup* group = TableGroupOf(name);
    const TReportKind* kind = ReportKindOf(name);
    if (!group || !kind) return row; // a kind the table does not list: an empty row
    TGeometricSet::WriteExcelCell(sheet, row, "A", std::to_string(listIndex + 1));
    TGeometricSet::WriteExcelCell(sheet, row, "B", T(kind->TitleText));
    const int first = tavro::office::ParseA1(std::string(group->FirstColumn) + "1")->Col;
    const Cells cells = group->Values(element);
    for (std::size_t k = 0; k < cells.size(); ++k)
        TGeometricSet::WriteExcelCell(sheet, row, tavro::office::ColumnLetters(first + static_cast<int>(k)), cells[k]);
    if (const auto* cloud = dynamic_cast<const TPoint2DCollect*>(&element)) {
        const int n = cloud->GetCount();
        for (int j = 0; j < n; ++j) {
            const TPoint2D& p = cloud->GetPoints()[j];
            sheet.Range("Z" + std::to_string(++row)).Number(p.GetX()).Next().Number(p.GetY());
        }
    }
    return row;
}

// The table's last row: two head rows, a row per element and one per point of a cloud.
long long TableLastRow(const TResourceVector& elements) {
    long long last = 2;
    for (const auto& element : elements) {
        const auto* cloud = dynamic_cast<const TPoint2DCollect*>(element.get());
        last += 1 + (cloud ? cloud->GetCount() : 0);
    }
    return last;
}

// ---- The list -------------------------------------------------------------------------------

// The cells of one row of the list: the Word table's columns 2 to 7 are B to G.
TReportCellWriter CellsOf(Sheet& sheet, int row) {
    return [&sheet, row](int column, const std::string& text) {
        TGeometricSet::WriteExcelCell(sheet, row, tavro::office::ColumnLetters(column - 1), text);
    };
}

// A report: its head, its body, the picture below the figures, printed as page sets it up;
// saved as a new workbook of kind.
bool WriteExcelReport(TGeometricSet& set, const std::string& kind, const tavro::office::PageSetup& page,
                      const std::function<void(Sheet&)>& body) {
    const THourglass hourglass;
    tavro::office::Workbook book;
    Sheet& sheet = book.AddSheet();
    sheet.SetPageSetup(page);
    WriteHead(sheet, set.InchUnits);
    tavro::office::ReportPicture picture;
    if (!set.ReportPictureFor(picture)) return false;
    body(sheet);
    sheet.PlacePictureBelow(std::move(picture.Png), picture.Width, picture.Height);
    return tavro::office::TellUnsaved(tavro::office::SaveReport(kind, book), T(3), MessageTable().Caption);
}

// The table runs far to the right: landscape pages across, each with the element's number and
// kind and the two head rows, numbered across first so that the picture comes after the table.
// The list's seven columns fit one portrait page wide.
constexpr tavro::office::PageSetup kTablePage{true, 0, 0, 2, 2, 0, true};
constexpr tavro::office::PageSetup kListPage{false, 1, 0, 3, 0};

} // namespace

void TGeometricSet::WriteExcelCell(Sheet& sheet, int row, const std::string& column, const std::string& text) {
    sheet.Range(column + std::to_string(row)).Entry(text);
}

void TGeometricSet::WriteExcelValueRow(int& row, Sheet& sheet, const TStandardValue_Tolerance& record,
                                       const std::string& label, double value, bool inDegMinSec) {
    WriteReportValueCells(CellsOf(sheet, row), record, label, value,
                          inDegMinSec ? TReportFormatter(FormatDegMinSec) : ReportNumber);
    ++row;
}

void TGeometricSet::WriteExcelGeometricRow(int& row, Sheet& sheet, const TStandardValue_Tolerance& record,
                                           const std::string& label, bool needsDatum) {
    WriteReportGeometricCells(CellsOf(sheet, row), record, label, needsDatum);
    ++row;
}

bool TGeometricSet::ExportExcelTable() {
    JudgeAllTolerances();
    // Rows past the sheet's end would be lost without a word: such a part makes no table.
    if (TableLastRow(Elements) > tavro::office::MaxRow + 1) {
        const std::filesystem::path file = tavro::office::ReportFolder() / "Inspection table.xlsx";
        return tavro::office::TellUnsaved({false, file, "more rows than a sheet holds"}, T(3), MessageTable().Caption);
    }
    return WriteExcelReport(*this, "Inspection table", kTablePage, [this](Sheet& sheet) {
        WriteTableHeaders(sheet);
        int row = 2;
        const std::size_t count = Elements.size();
        for (std::size_t k = 0; k < count; ++k)
            row = WriteTableRow(sheet, row + 1, *Elements[k], static_cast<int>(k));
        FitToTexts(sheet, 1);
    });
}

bool TGeometricSet::ExportExcelList() {
    JudgeAllTolerances();
    return WriteExcelReport(*this, "Inspection list", kListPage, [this](Sheet& sheet) {
        const std::array<int, 7> headers{2583, 1506, 2578, 2579, 2580, 2581, 1509};
        for (std::size_t c = 0; c < headers.size(); ++c)
            WriteExcelCell(sheet, 3, tavro::office::ColumnLetters(static_cast<int>(c)), T(headers[c]));
        int row = 4;
        for (const TReportBlock& block : ReportBlocks(Elements, OutputFlags)) {
            WriteExcelCell(sheet, row, "A", block.Title);
            for (const TReportRow& r : block.Rows)
                WriteReportRow(CellsOf(sheet, row++), r);
        }
        FitToTexts(sheet, 2);
    });
}
