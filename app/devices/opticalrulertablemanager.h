#pragma once
// Scale compensation: per axis, a table of calibration points (scale reading, true position)
// corrects every reading by linear interpolation, and by the nearest end segment outside the
// table. The correction is anchored at the first point, so only differences of the true positions
// count. The tables travel in ".ocf" files, one value per line.

#include <array>
#include <filesystem>
#include <istream>
#include <ostream>
#include <vector>

struct TOpticalRulerTable {
    std::array<std::vector<float>, 3> TrueValues; // X, Y, Z: true position of each point (mm)
    std::array<std::vector<float>, 3> Readings;   // X, Y, Z: scale reading at each point (mm)
};

class TOpticalRulerTableManager {
public:
    TOpticalRulerTable Table;
    std::array<bool, 3> Active{};       // readings of the axis are corrected
    std::array<bool, 3> TablePresent{}; // the axis has a table; stored in the file
    bool Configured = false;            // compensation is configured for this machine

    // All or nothing: on any fault (missing file, bad value, count beyond the data, a flag other
    // than 0 or 1, neighbouring readings closer than a scale resolves, corrections larger than a
    // scale can be off) false, with the tables and flags as they were, and the line of the fault
    // in faultLine (0 when the file could not be opened). Loaded tables are sorted; Active is
    // left alone (the caller switches compensation on).
    bool LoadFromFile(const std::filesystem::path& fileName, int* faultLine = nullptr);
    // Through a temporary file: false when anything could not be written, the old file kept.
    bool SaveToFile(const std::filesystem::path& fileName) const;
    // The same forms on streams; ReadTables changes nothing unless the whole stream is good.
    bool ReadTables(std::istream& in, int* faultLine = nullptr);
    void WriteTables(std::ostream& out) const;

    // Empties the tables; flags unchanged.
    void Clear();
    // On: each axis with a table is corrected; off: none is.
    void EnableCompensation(bool on);
    // Orders each axis' points by reading, keeping every (true value, reading) pair and the order of
    // equal readings, so a table taken in the negative direction corrects like the same table taken
    // forwards. Called after a table was built point by point.
    void SortTables();
    // Corrects a reading of axis 0 to 2 in place, in single precision; fewer than two points, a
    // segment shorter than 1e-10 or another axis leave it unchanged. Expects sorted readings.
    void Compensate(float& value, int axis) const;
};
