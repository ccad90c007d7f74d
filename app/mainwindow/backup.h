#pragma once
// The close of the main window: the operator confirms, and the part's elements are kept as a
// project file in "TAVROTEMP" of the machine folder, named from the local date and time.

#include "localclock.h"

#include <filesystem>
#include <string>

class TGeometricSet;

// Year, month, day, hour and minute without leading zeros, joined by "_": 2026_12_16_14_5.
std::string BackupStamp(const tavro::LocalTime& time);
// "TAVROTEMP" in the program folder.
std::filesystem::path BackupFolder(const std::string& programFolder);
// The folder's "TAVRO<stamp>.kdp".
std::filesystem::path BackupFileName(const std::string& programFolder, const tavro::LocalTime& time);

// The folder is created (a folder that exists or cannot be made is no obstacle) and, when the
// part holds an element, the set writes its project file there. False only when a file was due
// and was not written (the set has told the operator which file).
bool WriteBackup(TGeometricSet& set, const tavro::LocalTime& time);

// The exit question ("Exit " with the caption and "?"); on Yes the backup at the local time. A
// backup that could not be written asks whether to close anyway. True: the window may close.
bool ConfirmExitWithBackup(TGeometricSet& set);
