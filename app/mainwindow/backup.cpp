/*
 * Saves the measured elements and the SPC items under one shared file stem, deletes old saves, and
 * asks the operator the closing questions. WriteBackup takes a free stem from NewBackupStem and
 * returns a TBackupResult, which CloseWithoutBackup turns into a question when a file failed.
 * PruneBackups works from the names on disk, which BackupStemOf parses, so the naming and the
 * parsing must change together. Nothing is held in memory between calls.
 */
#include "backup.h"

#include "files.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "projectfile.h"
#include "services.h"
#include "spcfile.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int kExitText = 2541;
// Closing would lose the part with its only copy: the operator decides.
constexpr int kCloseWithoutBackupText = 6000;
// The same for the SPC items, which only the backup would keep.
constexpr int kCloseWithoutSpcText = 6331;

// Any answer other than Yes counts as no, so a box dismissed in another way does not close the
// program.
bool AskYesNo(const std::string& text) {
    return tavro::MessageBox(text, MessageTable().Caption, tavro::MsgButtons::YesNo) == tavro::MsgResult::Yes;
}

std::filesystem::path WithExtension(std::filesystem::path stem, const char* extension) {
    stem += extension;
    return stem;
}

// Either extension makes the stem taken, so a new part file can't end up beside the SPC file of an
// earlier backup. A lookup that fails reads as free.
bool Taken(const std::filesystem::path& stem) {
    std::error_code ec;
    return std::filesystem::exists(WithExtension(stem, ".kdp"), ec) ||
           std::filesystem::exists(WithExtension(stem, ".spf"), ec);
}

} // namespace

// Without leading zeros the names don't sort by time as text: 2026_9_1 comes after 2026_12_1.
// PruneBackups therefore has to take ages from the file times.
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
    // A second backup within the same second ends in "_2", a third in "_3".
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
    // The folder has been created by now even if there is nothing to save. The empty result has no
    // FailedFile, so Written() is true.
    if (set.Elements.empty() && spcItems.empty()) return result;

    const std::filesystem::path stem = NewBackupStem(folder, time);
    if (!set.Elements.empty()) {
        result.Part = WithExtension(stem, ".kdp");
        tavro::AtomicFile file(result.Part);
        WriteProject(file.Stream(), set.InchUnits, set.Elements, kBackupPrecision);
        // A failed part ends the backup before the SPC items are tried, which leaves result.Spc
        // empty.
        if (!file.Commit(&result.Reason)) {
            result.FailedFile = result.Part;
            return result;
        }
    }
    if (!spcItems.empty()) {
        result.Spc = WithExtension(stem, ".spf");
        // If only this file fails, the part committed above stays on disk and result.Part still
        // names it.
        if (!SaveSpfFile(result.Spc, spcItems, &result.Reason)) result.FailedFile = result.Spc;
    }
    return result;
}

namespace {

// "TAVRO" and five to seven numbers joined by "_" (the stamp with or without its seconds, and a
// counter), then ".kdp" or ".spf": the names WriteBackup gives. Their stem, or empty.
std::string BackupStemOf(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    const std::string stem = file.stem().string();
    if ((extension != ".kdp" && extension != ".spf") || stem.rfind("TAVRO", 0) != 0) return {};
    std::string_view rest(stem);
    rest.remove_prefix(5);
    int fields = 0;
    // Each pass takes the digits up to the next "_". TAVRO2026_12_16_14_5_42_2 gives seven fields;
    // a doubled or trailing "_" gives an empty piece and rejects the name.
    for (;;) {
        const std::size_t end = rest.find('_');
        const std::string_view piece = rest.substr(0, end);
        if (piece.empty() ||
            !std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isdigit(c); }))
            return {};
        ++fields;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return fields >= 5 && fields <= 7 ? stem : std::string();
}

// The files sharing one stem, judged as a unit. Newest starts at the lowest time so that the first
// file's time replaces it, and one file listed in keep protects its partner too.
struct TBackupFiles {
    std::vector<std::filesystem::path> Files;
    std::filesystem::file_time_type Newest = std::filesystem::file_time_type::min();
    bool Kept = false;
};

} // namespace

void PruneBackups(const std::filesystem::path& folder, std::filesystem::file_time_type now,
                  const std::vector<std::filesystem::path>& keep) {
    std::map<std::string, TBackupFiles> backups;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path file = it->path();
        const std::string stem = BackupStemOf(file.filename());
        // lstat looks at the entry itself, so a symbolic link fails the regular-file test and is
        // left alone.
        struct stat st {};
        if (stem.empty() || ::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        TBackupFiles& backup = backups[stem];
        backup.Files.push_back(file);
        std::error_code timeError;
        backup.Newest = std::max(backup.Newest, std::filesystem::last_write_time(file, timeError));
        // Only the file names are compared, so keep may spell the folder differently.
        for (const std::filesystem::path& offered : keep)
            if (!offered.empty() && offered.filename() == file.filename()) backup.Kept = true;
    }
    // The pointers stay valid because the map is not changed after this.
    std::vector<TBackupFiles*> byAge;
    for (auto& [stem, backup] : backups)
        byAge.push_back(&backup);
    std::sort(byAge.begin(), byAge.end(),
              [](const TBackupFiles* a, const TBackupFiles* b) { return a->Newest > b->Newest; });
    const auto recent = now - std::chrono::hours(24 * kKeptDays);
    // Removal needs both a rank past the limit and enough age. Of 60 backups the 50 newest stay
    // however old they are, and the other ten go only if they are older than 30 days.
    for (std::size_t i = static_cast<std::size_t>(kKeptBackups); i < byAge.size(); ++i) {
        if (byAge[i]->Kept || byAge[i]->Newest >= recent) continue;
        for (const std::filesystem::path& file : byAge[i]->Files)
            std::filesystem::remove(file, ec);
    }
}

bool ConfirmExit() {
    return AskYesNo(MessageTable().Text(kExitText) + MessageTable().Caption + "?");
}

bool CloseWithoutBackup(const TBackupResult& result) {
    // The test for an empty Spc matters when both paths are empty, since they would compare equal.
    const bool spc = result.FailedFile == result.Spc && !result.Spc.empty();
    const std::string question = MessageTable().Text(spc ? kCloseWithoutSpcText : kCloseWithoutBackupText);
    return AskYesNo(result.FailedFile.string() + "\n" + result.Reason + "\n\n" + question);
}
