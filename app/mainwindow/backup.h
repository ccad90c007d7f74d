#pragma once
// The close of the main window: the operator confirms, and what was made is kept in "TAVROTEMP"
// of the machine folder: the part's elements as a project file and the SPC items as an SPC file,
// under one name of their own made from the local date and time. No backup replaces another.

#include "localclock.h"

#include <filesystem>
#include <string>
#include <vector>

class TGeometricSet;
class TSpcStatistic;

// The digits of a backup's numbers: 17, so a restored part is exactly the one measured.
inline constexpr int kBackupPrecision = 17;

// Year, month, day, hour, minute and second without leading zeros, joined by "_": 2026_12_16_14_5_42.
std::string BackupStamp(const tavro::LocalTime& time);
// "TAVROTEMP" in the program folder.
std::filesystem::path BackupFolder(const std::string& programFolder);
// The folder's "TAVRO<stamp>", followed by "_2", "_3" … where a file of that name (with either
// extension) is there already: the stem of a new backup's files.
std::filesystem::path NewBackupStem(const std::filesystem::path& folder, const tavro::LocalTime& time);

// What a backup wrote: the files (empty where there was nothing to keep) and, when one could not be
// written, its name and the system's reason.
struct TBackupResult {
    std::filesystem::path Part;
    std::filesystem::path Spc;
    std::filesystem::path FailedFile;
    std::string Reason;
    // A running backup kept but not offered (it holds no part), and the system's reason when it
    // could not be read (empty: it holds nothing).
    std::filesystem::path SetAside;
    std::string SetAsideReason;
    bool Written() const { return FailedFile.empty(); }
};

// The folder is created and, under one new stem, the part (when it holds an element, ".kdp") and
// the SPC items (when there are any, ".spf"). Nothing is asked or shown.
TBackupResult WriteBackup(const TGeometricSet& set, const std::vector<TSpcStatistic>& spcItems,
                          const tavro::LocalTime& time);

// The backups kept at each start: the newest kKeptBackups and every one of the last kKeptDays.
inline constexpr int kKeptBackups = 50;
inline constexpr int kKeptDays = 30;
// Removes the backups beyond those from the folder: only the files this program names its backups
// with ("TAVRO" and the stamp's numbers, ".kdp" and ".spf", regular files of this user), a backup's
// files together, never the newest one nor one of keep (those offered for restore).
void PruneBackups(const std::filesystem::path& folder, std::filesystem::file_time_type now,
                  const std::vector<std::filesystem::path>& keep);

// The exit question: "Exit " with the caption and "?". True on Yes.
bool ConfirmExit();

// After a backup that failed: the operator decides whether to close and lose what it should have
// kept. True: close.
bool CloseWithoutBackup(const TBackupResult& result);
