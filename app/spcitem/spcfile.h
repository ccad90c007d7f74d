#pragma once
// The SPC file (.spf): the SPC window's whole item list, one field per line. The window's save and
// open commands call these and refresh their views themselves.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "spcstatistic.h"

// Largest item count a file may hold.
inline constexpr int SpfMaxItems = 2048;

// The items' units follow the last item, only when an item is held in inch: a file of items in
// millimetres is the file it always was, and one without the lines reads as millimetres (readers
// that go by the counts never reach them):
//     Units
//     mm | inch      (one line per item, in list order)
inline constexpr const char* SpfUnitsKey = "Units";

// Writes the units' lines of the list (nothing when every item is in millimetres).
void WriteSpfUnits(std::ostream& out, const std::vector<TSpcStatistic>& items);

// Writes the count and every item; the old file stays until the new one is complete. False with a
// reason when the file could not be written.
bool SaveSpfFile(const std::filesystem::path& file, const std::vector<TSpcStatistic>& items,
                 std::string* error = nullptr);

// Reads a whole file into a new list that replaces items only when every item was read. False on
// a file that cannot be opened (line 0) or a malformed one (the number of the offending line,
// counted from 1), with items untouched. A count of 0 gives an empty list.
bool LoadSpfFile(const std::filesystem::path& file, std::vector<TSpcStatistic>& items,
                 int* failedLine = nullptr);
