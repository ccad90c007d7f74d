#include "backup.h"

#include "geometricset.h"
#include "kdmessage.h"
#include "services.h"

#include <system_error>

namespace {

constexpr int kExitText = 2541;
// Closing would lose the part with its only copy: the operator decides.
constexpr int kCloseWithoutBackupText = 6000;

bool AskYesNo(const std::string& text) {
    return tavro::MessageBox(text, MessageTable().Caption, tavro::MsgButtons::YesNo) == tavro::MsgResult::Yes;
}

} // namespace

std::string BackupStamp(const tavro::LocalTime& time) {
    return std::to_string(time.Year) + "_" + std::to_string(time.Month) + "_" + std::to_string(time.Day) +
           "_" + std::to_string(time.Hour) + "_" + std::to_string(time.Minute);
}

std::filesystem::path BackupFolder(const std::string& programFolder) {
    return std::filesystem::path(programFolder) / "TAVROTEMP";
}

std::filesystem::path BackupFileName(const std::string& programFolder, const tavro::LocalTime& time) {
    return BackupFolder(programFolder) / ("TAVRO" + BackupStamp(time) + ".kdp");
}

bool WriteBackup(TGeometricSet& set, const tavro::LocalTime& time) {
    std::error_code ignored;
    std::filesystem::create_directories(BackupFolder(set.ProgramFolder), ignored);
    if (set.Elements.empty()) return true;
    return set.SaveToFile(BackupFileName(set.ProgramFolder, time).string());
}

bool ConfirmExitWithBackup(TGeometricSet& set) {
    const std::string& caption = MessageTable().Caption;
    if (!AskYesNo(MessageTable().Text(kExitText) + caption + "?")) return false;
    if (WriteBackup(set, tavro::LocalNow())) return true;
    return AskYesNo(MessageTable().Text(kCloseWithoutBackupText));
}
