#pragma once
// The part program file: a measurement program's steps in a versioned text form, one field of a
// step a line ("Key values"), in a fixed order, reals with the digits that read back the same
// double. The elements a step produced follow in their own text form, so a run can judge the
// new part by their nominals and tolerances. Programs live in the machine folder's "programs".

#include "methodinspection.h"

class TElement;

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

struct TProgramFile {
    // The unit the steps' elements are held in: machine millimetres, as the document keeps them;
    // a program of an earlier version may hold them in inch and says so.
    bool InchUnits = false;
    std::vector<TAutoMethodInspection> Steps;
};

// The first line of every program file, with its version.
inline constexpr const char* kProgramFileHeader = "TAVRO part program";
inline constexpr int kProgramFileVersion = 1;

// Machine positions (mm) a program may name: far beyond any table, and near enough for the
// stage's float moves.
inline constexpr double kMachineReach = 1e4;

// The machine folder's program folder, created on first use.
std::filesystem::path ProgramFolder();

// Writes the program; false when a write failed or a value cannot be stored (not finite, a name
// with a line break).
bool WriteProgram(std::ostream& out, const TProgramFile& program);
// Reads a whole program. False on the first field that is missing, out of its order, not
// readable or out of its range (a kind no step has, an index or a position no part or machine
// has, an SPC definition no SPC file holds), with its 1-based line in faultLine; program is then
// left as it was. Lists grow as they are read and lines are counted once: memory and time follow
// the file's length.
bool ReadProgram(std::istream& in, TProgramFile& program, int& faultLine);

// The file through the tree's atomic save: the old file stays unless every line was written.
bool SaveProgramFile(const std::filesystem::path& file, const TProgramFile& program, std::string& error);
// faultLine 0 with false: the file could not be read at all. The program comes in machine
// millimetres (InMachineMillimetres).
bool LoadProgramFile(const std::filesystem::path& file, TProgramFile& program, int& faultLine);
// Whether a step's element copy can be its own: finite, within the machine's reach, and for a
// step measured at stage positions (its gesture), near them. unit: millimetres per unit of the
// copy. A copy out of reach would aim a run's stage anywhere: the reader refuses it.
bool ProductInReach(const TElement& product, double unit, const std::vector<TStepEvent>& gesture);
// The steps' elements converted to machine millimetres where the file held them in inch.
void InMachineMillimetres(TProgramFile& program);
