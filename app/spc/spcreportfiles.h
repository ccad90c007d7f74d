#pragma once
// What every SPC report shares: the signer, the local date, the chart picture and the saving of
// the report file with its message on failure.

#include "reportfile.h"
#include "spcstatistic.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace spc {

// An item's values: of a completed record, of the open subgroup, and all in measuring order.
std::vector<double> RecordValues(const TSpcStatistic& item, const TSpcBasicStatistic& record);
std::vector<double> OpenValues(const TSpcStatistic& item);
std::vector<double> AllValues(const TSpcStatistic& item);
// The value added last: the open subgroup's last, else the last record's; none without values.
std::optional<double> LatestValue(const TSpcStatistic& item);

// "SignerName" of section "SPC" of the application INI as a report can carry it
// (tavro::PrintableText); empty when unset.
std::string SignerName();
// The local date as year/month/day, digits without leading zeros ("2026/3/1").
std::string ReportDate();
// The local time as hour:minute:second, digits without leading zeros ("0:30:5").
std::string ReportTime();

using ChartPicture = tavro::office::ReportPicture;
// The chart bitmap as PNG; nothing when it is missing or unreadable.
std::optional<ChartPicture> LoadChartPicture(const std::filesystem::path& bitmap);

// One cell of a run: a text typed as the office program takes it (a figure becomes a number shown
// with the same digits), a name kept as text whatever it reads, or nothing.
struct RunCell {
    RunCell(std::nullopt_t) {}
    RunCell(std::string text) : Value(std::move(text)) {}
    RunCell(const char* text) : Value(text) {}
    std::optional<std::string> Value;
    bool Name = false;
};
RunCell Name(std::string text);

// A run of cells as the office program's automation wrote it: the first taken by address and
// written as it is (centred only when asked), then cell by cell to the right with Next, each
// centred before it is written; a cell without value is reached and centred but gets none.
// Returns the cursor on the run's last cell.
tavro::office::Cursor WriteRun(tavro::office::Sheet& sheet, const std::string& address,
                               const std::vector<RunCell>& values, bool centreFirst = false);

// How every SPC workbook prints: A4, scaled to one page wide; portrait for the narrow tables.
tavro::office::PageSetup SpcPage(bool landscape, int repeatRows = 0);

// Labels longer than this (in characters) wrap rather than widen their column further.
inline constexpr double LongestLabel = 24;

// Saves and opens a report; a report that could not be written shows its name and text 3.
bool SaveReport(const std::string& kind, const tavro::office::Workbook& book);
bool SaveReport(const std::string& kind, const tavro::office::Document& document);

} // namespace spc
