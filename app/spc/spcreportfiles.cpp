/*
 * Flattens an item's completed subgroups and its open one into plain lists of values, and supplies
 * the pieces the Excel and Word exports share. An export gathers its figures, lays them out with
 * WriteRun on an SpcPage sheet or as document text, adds the picture from LoadChartPicture and
 * ends with SaveReport. Both SaveReport overloads go through Saved, so a failed save is reported
 * the same way for either kind.
 */
#include "spcreportfiles.h"

#include "localclock.h"
#include "files.h"
#include "inifile.h"
#include "kdmessage.h"
#include "spctext.h"
#include "textio.h"

#include <algorithm>

namespace spc {

std::vector<double> RecordValues(const TSpcStatistic& item, const TSpcBasicStatistic& record) {
    // The clamp bounds the copied range: a negative size gives an empty list, and one above
    // SpcMaxSize copies SpcMaxSize values.
    const int n = std::clamp(item.SubgroupSize, 0, SpcMaxSize);
    return {record.Values, record.Values + n};
}

std::vector<double> OpenValues(const TSpcStatistic& item) {
    const int n = std::clamp(item.OpenCount, 0, SpcMaxSize);
    return {item.Values, item.Values + n};
}

std::vector<double> AllValues(const TSpcStatistic& item) {
    std::vector<double> values;
    for (const TSpcBasicStatistic& record : item.Subgroups) {
        const auto v = RecordValues(item, record);
        values.insert(values.end(), v.begin(), v.end());
    }
    const auto open = OpenValues(item);
    values.insert(values.end(), open.begin(), open.end());
    return values;
}

std::optional<double> LatestValue(const TSpcStatistic& item) {
    const std::vector<double> open = OpenValues(item);
    // Open values are newer than those of completed records, so they are asked first.
    if (!open.empty()) return open.back();
    if (!item.Subgroups.empty()) return item.Subgroups.back().LastValue;
    return std::nullopt;
}

std::string SignerName() {
    const tavro::TIniFile ini(tavro::MachineFolder() / "TAVRO.INI");
    return tavro::PrintableText(ini.ReadString("SPC", "SignerName", ""));
}

std::string ReportDate() { return tavro::office::ReportDate(); }

std::string ReportTime() {
    const tavro::LocalTime t = tavro::LocalNow();
    return std::to_string(t.Hour) + ":" + std::to_string(t.Minute) + ":" + std::to_string(t.Second);
}

std::optional<ChartPicture> LoadChartPicture(const std::filesystem::path& bitmap) {
    return tavro::office::LoadReportPicture(bitmap);
}

RunCell Name(std::string text) {
    RunCell cell(std::move(text));
    cell.Name = true;
    return cell;
}

tavro::office::Cursor WriteRun(tavro::office::Sheet& sheet, const std::string& address,
                               const std::vector<RunCell>& values, bool centreFirst) {
    tavro::office::Cursor c = sheet.Range(address);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) c.Next();
        if (i > 0 || centreFirst) c.Centre();
        // The cursor has already moved, so a gap keeps its column: {"a", nothing, "c"} from A1
        // puts "c" in C1.
        if (!values[i].Value) continue;
        if (values[i].Name)
            c.Value(*values[i].Value);
        else
            c.Entry(*values[i].Value);
    }
    return c;
}

tavro::office::PageSetup SpcPage(bool landscape, int repeatRows) {
    tavro::office::PageSetup page;
    page.Landscape = landscape;
    page.FitWide = 1;
    page.RepeatRows = repeatRows;
    return page;
}

namespace {

bool Saved(const tavro::office::SavedReport& report) {
    // The caption is read at the time of the call, so it follows the message table as it then
    // stands.
    return tavro::office::TellUnsaved(report, Text(3), MessageTable().Caption);
}

} // namespace

bool SaveReport(const std::string& kind, const tavro::office::Workbook& book) {
    return Saved(tavro::office::SaveReport(kind, book));
}

bool SaveReport(const std::string& kind, const tavro::office::Document& document) {
    return Saved(tavro::office::SaveReport(kind, document));
}

} // namespace spc
