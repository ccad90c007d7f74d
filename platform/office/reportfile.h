#pragma once
// Reports are new files in the machine folder's "reports" folder, named by their kind and the
// local date and time ("SPC 2026-03-01 00-30-00.xlsx", then "... (2).xlsx" when that is taken, so
// no report is ever overwritten). A report is put together in memory and written like every other
// file (UnnamedFile): without a name until it is whole and synced, so a failed or killed report
// leaves no file; the desktop then opens it.

#include "document.h"
#include "workbook.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavro::office {

// The local date of the clock as year/month/day, without leading zeros ("2006/6/5").
std::string ReportDate();

struct ReportPicture {
    std::string Png;
    int Width = 0, Height = 0;
};
// A bitmap file as PNG for a report; nothing when it is missing or unreadable.
std::optional<ReportPicture> LoadReportPicture(const std::filesystem::path& bitmap);

// MachineFolder()/"reports" (not created here).
std::filesystem::path ReportFolder();

struct SavedReport {
    bool Ok = false;
    std::filesystem::path File; // the report's name; when not Ok, the name it was to have
    std::string Error;          // why it was not written: the system's reason, in its words
};

// write gives the report's bytes (false with a reason on failure).
using ReportWriter = std::function<bool(std::string& bytes, std::string* error)>;
// kind: the name's first word; extension with its dot (".xlsx").
SavedReport SaveReport(const std::string& kind, const std::string& extension, const ReportWriter& write);
SavedReport SaveReport(const std::string& kind, const Workbook& book);
SavedReport SaveReport(const std::string& kind, const Document& document);

// The operator's word on a report that could not be written: a message box with the file's name
// over failureText. Returns report.Ok.
bool TellUnsaved(const SavedReport& report, const std::string& failureText, const std::string& caption);

} // namespace tavro::office
