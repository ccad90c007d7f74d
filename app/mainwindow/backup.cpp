#include "backup.h"

#include "files.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "projectfile.h"
#include "services.h"
#include "spcfile.h"

#include <system_error>

namespace {

constexpr int kExitText = 2541;
// Closing would lose the part with its only copy: the operator decides.
constexpr int kCloseWithoutBackupText = 6000;
// The same for the SPC items, which only the backup would keep.
constexpr int kCloseWithoutSpcText = 6331;

bool AskYesNo(const std::string& text) {
    return tavro::MessageBox(text, MessageTable().Caption, tavro::MsgButtons::YesNo) == tavro::MsgResult::Yes;
}

std::filesystem::path WithExtension(std::filesystem::path stem, const char* extension) {
    stem += extension;
    return stem;
}

bool Taken(const std::filesystem::path& stem) {
    std::error_code ec;
    return std::filesystem::exists(WithExtension(stem, ".kdp"), ec) ||
           std::filesystem::exists(WithExtension(stem, ".spf"), ec) ||
           std::filesystem::exists(WithExtension(stem, ".tpp"), ec);
}

} // namespace

std::string BackupStamp(const tavro::LocalTime& time) {
    std::string stamp;
    for (const int field : {time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second}) {
        if (!stamp.empty()) stamp += '_';
        stamp += std::to_string(field);
    }
    return stamp;
}

std::filesystem::path BackupFolder(const std::string& programFolder) {
    return std::filesystem::path(programFolder) / "TAVROTEMP";
}

std::filesystem::path NewBackupStem(const std::filesystem::path& folder, const tavro::LocalTime& time) {
    const std::string base = "TAVRO" + BackupStamp(time);
    std::filesystem::path stem = folder / base;
    for (int counter = 2; Taken(stem); ++counter)
        stem = folder / (base + "_" + std::to_string(counter));
    return stem;
}

TBackupResult WriteBackup(const TGeometricSet& set, const std::vector<TSpcStatistic>& spcItems,
                          const tavro::LocalTime& time) {
    TBackupResult result;
    const std::filesystem::path folder = BackupFolder(set.ProgramFolder);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if (set.Elements.empty() && spcItems.empty()) return result;

    const std::filesystem::path stem = NewBackupStem(folder, time);
    if (!set.Elements.empty()) {
        result.Part = WithExtension(stem, ".kdp");
        tavro::AtomicFile file(result.Part);
        WriteProject(file.Stream(), set.InchUnits, set.Elements);
        if (!file.Commit(&result.Reason)) {
            result.FailedFile = result.Part;
            return result;
        }
    }
    if (!spcItems.empty()) {
        result.Spc = WithExtension(stem, ".spf");
        if (!SaveSpfFile(result.Spc, spcItems, &result.Reason)) result.FailedFile = result.Spc;
    }
    return result;
}

bool ConfirmExit() {
    return AskYesNo(MessageTable().Text(kExitText) + MessageTable().Caption + "?");
}

bool CloseWithoutBackup(const TBackupResult& result) {
    const bool spc = result.FailedFile == result.Spc && !result.Spc.empty();
    const std::string question = MessageTable().Text(spc ? kCloseWithoutSpcText : kCloseWithoutBackupText);
    return AskYesNo(result.FailedFile.string() + "\n" + result.Reason + "\n\n" + question);
}
