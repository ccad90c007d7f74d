#pragma once
// Reports are new files in the machine folder's "reports" folder, named by their kind and the
// local date and time ("SPC 2026-03-01 00-30-00.xlsx", then "... (2).xlsx" when that is taken, so
// no report is ever overwritten). A report is written under a temporary name, synced and only
// then takes its name, so a failed report leaves no file; the desktop then opens it.

#include "document.h"
#include "workbook.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tavro::office {

// MachineFolder()/"reports" (not created here).
std::filesystem::path ReportFolder();

struct SavedReport {
    bool Ok = false;
    std::filesystem::path File; // the report's name; when not Ok, the name it was to have
    std::string Error;          // why it was not written
};

// write fills the temporary file it is given (false with a reason on failure).
using ReportWriter = std::function<bool(const std::filesystem::path& temporary, std::string* error)>;
// kind: the name's first word; extension with its dot (".xlsx").
SavedReport SaveReport(const std::string& kind, const std::string& extension, const ReportWriter& write);
SavedReport SaveReport(const std::string& kind, const Workbook& book);
SavedReport SaveReport(const std::string& kind, const Document& document);

} // namespace tavro::office
