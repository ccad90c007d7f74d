#pragma once
// The output-quantity flags file "UI.sys" in the machine folder: the 81 flags in index order, one
// per line as 1 or 0.

#include "element.h"

#include <filesystem>
#include <iosfwd>

// Where "UI.sys" lives.
std::filesystem::path OutputQuantityFlagsFile();

// Reads the flags in index order, each the word 0 or 1. Reading stops at the end or at the first
// other word, and the flags from there on keep their values: the file holds display choices only,
// so a damaged one costs nothing more than the flags it no longer holds.
void ReadOutputQuantityFlags(std::istream& in, OutputQuantityFlags& flags);
// The 81 lines; false when the stream failed.
bool WriteOutputQuantityFlags(std::ostream& out, const OutputQuantityFlags& flags);

// Without a file the flags keep their values; nothing is reported.
void LoadOutputQuantityFlags(OutputQuantityFlags& flags);
// What the start tells of a file that exists and does not give all 81 flags (nothing otherwise).
void TellOutputQuantityFlagsTrouble();
// Replaces the file atomically. A save that fails leaves the old file, tells the operator and
// returns false; the flags keep the new choice for this run.
bool SaveOutputQuantityFlags(const OutputQuantityFlags& flags);
