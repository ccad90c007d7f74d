#pragma once
// The rows the element reports write for the eleven kinds they know: per kind its title text, its
// run of output-quantity flags and, per quantity, the label, the row form, the value and the
// tolerance record. The Word report and the Excel list report read this one table.

#include "element.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class TStandardValue_Tolerance;

enum class TReportRowForm {
    Value,          // label, value, nominal, tolerances when set, excess when out
    Angle,          // as Value, in degrees-minutes-seconds while that display is on
    Geometric,      // label, the record's nominal (the measured deviation), tolerance, excess
    DatumGeometric, // as Geometric, but only the label while the record has no datum
    Count           // label, a whole number twice
};

struct TReportRow {
    int Flag = 0;        // index into OutputQuantityFlags
    std::string Label;   // in the current language
    TReportRowForm Form = TReportRowForm::Value;
    double Value = 0.0;  // the value, or the count
    const TStandardValue_Tolerance* Record = nullptr; // null for a count row
    // The label cell is set to 11 points in English (the regression line's average deviation).
    bool SmallLabel = false;
};

struct TReportKind {
    const char* TypeName;
    int TitleText;
    int FirstFlag;
    int FlagCount;
    // Every row of an element of the kind, in writing order, whatever its flag.
    std::vector<TReportRow> (*Rows)(const TElement& element);
};

// The eleven kinds in the order the reports test the type names.
std::span<const TReportKind> ReportKinds();
// Null for a type the reports do not list.
const TReportKind* ReportKindOf(const std::string& typeName);
// How many of the kind's flags are on.
int ReportRowCount(const TReportKind& kind, const OutputQuantityFlags& flags);
// The element's rows whose flags are on; empty for an element of no listed kind.
std::vector<TReportRow> ReportedRows(const TElement& element, const OutputQuantityFlags& flags);
// "3. Circle ": the list position plus one, ". " and the title text.
std::string ReportTitle(const TReportKind& kind, int listIndex);
// The blocks of the element reports: every ticked element of a listed kind with a row on, in list
// order, its title and rows. A kind with every flag off gets neither title nor row.
struct TReportBlock {
    std::string Title;
    std::vector<TReportRow> Rows;
};
std::vector<TReportBlock> ReportBlocks(std::span<const std::unique_ptr<TElement>> elements,
                                       const OutputQuantityFlags& flags);

// Number texts of the reports: the display number format; a count whole in every format; an
// angle in degrees, minutes and seconds while that display is on.
std::string ReportNumber(double value);
std::string ReportCount(double value);
std::string ReportAngle(double degrees);

// The cells of one quantity row, by the Word table's columns: 2 label, 3 value, 4 nominal,
// 5 upper tolerance, 6 lower tolerance, 7 excess (the sheet's B to G). Each report writes them
// its own way.
using TReportCellWriter = std::function<void(int column, const std::string& text)>;
using TReportFormatter = std::function<std::string(double)>;
// Label, value and nominal always; the tolerances when set, the excess when out.
void WriteReportValueCells(const TReportCellWriter& cell, const TStandardValue_Tolerance& record,
                           const std::string& label, double value, const TReportFormatter& format);
// Label; then, unless needsDatum and the record has none, the record's nominal (the measured
// deviation), the tolerance when set and the excess when out.
void WriteReportGeometricCells(const TReportCellWriter& cell, const TStandardValue_Tolerance& record,
                               const std::string& label, bool needsDatum);

// One quantity row in its form: value rows in the display format, angle rows in degrees,
// minutes and seconds while that display is on, count rows whole (a fresh record: the count as
// value and nominal, nothing else).
void WriteReportRow(const TReportCellWriter& cell, const TReportRow& row);

// A report's own file (the picture) that could not be written; File names it.
class TReportFileError : public std::runtime_error {
public:
    explicit TReportFileError(std::filesystem::path file)
        : std::runtime_error("cannot write " + file.string()), File(std::move(file)) {}
    std::filesystem::path File;
};

// "InspectorName" of section "MainForm" of the application INI as a report can carry it
// (tavro::PrintableText); empty when unset.
std::string InspectorName();
