#include "opticalrulertablemanager.h"

#include "files.h"
#include "textio.h"

#include <algorithm>
#include <fstream>
#include <numeric>

namespace {

constexpr float kShortestSegment = 1e-10f;
// Each value of a table is at least one digit and its line end.
constexpr std::size_t kMinCharsPerValue = 2;

bool ReadValues(std::istream& in, int count, std::vector<float>& out) {
    std::vector<float> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        float v = 0;
        if (!tavro::ReadNumber(in, v)) return false;
        values.push_back(v);
    }
    out = std::move(values);
    return true;
}

// The file's flag is written as 0 or 1; anything else means the file is not a table file.
bool ReadPresentFlag(std::istream& in, bool& out) {
    int flag = 0;
    if (!tavro::ReadNumber(in, flag) || (flag != 0 && flag != 1)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    out = flag == 1;
    return true;
}

bool OnlyBlanksLeft(std::istream& in) {
    in >> std::ws;
    return in.peek() == std::char_traits<char>::eof();
}

// x at reading r on the segment from point i to point i + 1, anchored at the first point.
float OnSegment(const std::vector<float>& T, const std::vector<float>& R, std::size_t i, float x) {
    const float s = R[i + 1] - R[i];
    if (s < kShortestSegment) return x;
    return R[0] + (T[i] - T[0]) + (x - R[i]) / s * (T[i + 1] - T[i]);
}

} // namespace

bool TOpticalRulerTableManager::ReadTables(std::istream& in) {
    TOpticalRulerTable table;
    std::array<bool, 3> present{};
    for (int axis = 0; axis < 3; ++axis) {
        int count = 0;
        if (!ReadPresentFlag(in, present[axis]) || !tavro::ReadCount(in, count, kMinCharsPerValue) ||
            !ReadValues(in, count, table.TrueValues[axis]) || !ReadValues(in, count, table.Readings[axis]))
            return false;
    }
    if (!OnlyBlanksLeft(in)) return false;
    Table = std::move(table);
    TablePresent = present;
    SortTables();
    return true;
}

bool TOpticalRulerTableManager::LoadFromFile(const std::filesystem::path& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return in.is_open() && ReadTables(in);
}

void TOpticalRulerTableManager::WriteTables(std::ostream& out) const {
    // Twelve significant digits carry every float exactly.
    out.precision(12);
    for (int axis = 0; axis < 3; ++axis) {
        const std::vector<float>& trueValues = Table.TrueValues[axis];
        const std::vector<float>& readings = Table.Readings[axis];
        // A table whose halves differ in length is written by its true values, as the reader
        // expects; missing readings cannot be made up, so the save fails.
        if (readings.size() < trueValues.size()) out.setstate(std::ios::failbit);
        tavro::WriteLine(out, TablePresent[axis]);
        tavro::WriteLine(out, static_cast<int>(trueValues.size()));
        for (float v : trueValues)
            tavro::WriteLine(out, v);
        for (std::size_t i = 0; i < trueValues.size() && i < readings.size(); ++i)
            tavro::WriteLine(out, readings[i]);
    }
}

bool TOpticalRulerTableManager::SaveToFile(const std::filesystem::path& fileName) const {
    tavro::AtomicFile file(fileName);
    WriteTables(file.Stream());
    return file.Commit();
}

void TOpticalRulerTableManager::Clear() {
    for (int axis = 0; axis < 3; ++axis) {
        Table.TrueValues[axis].clear();
        Table.Readings[axis].clear();
    }
}

void TOpticalRulerTableManager::EnableCompensation(bool on) {
    for (int axis = 0; axis < 3; ++axis)
        Active[axis] = on && TablePresent[axis];
}

void TOpticalRulerTableManager::SortTables() {
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<float>& T = Table.TrueValues[axis];
        std::vector<float>& R = Table.Readings[axis];
        const std::size_t n = std::min(T.size(), R.size());
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return R[a] < R[b]; });
        std::vector<float> sortedT(T), sortedR(R);
        for (std::size_t i = 0; i < n; ++i) {
            sortedT[i] = T[order[i]];
            sortedR[i] = R[order[i]];
        }
        T = std::move(sortedT);
        R = std::move(sortedR);
    }
}

void TOpticalRulerTableManager::Compensate(float& value, int axis) const {
    if (axis < 0 || axis > 2) return;
    const std::vector<float>& T = Table.TrueValues[axis];
    const std::vector<float>& R = Table.Readings[axis];
    const std::size_t n = std::min(T.size(), R.size());
    if (n < 2) return;
    const float x = value;
    if (x < R[0]) {
        // Below the table: the first segment, which starts at the anchor.
        value = OnSegment(T, R, 0, x);
        return;
    }
    if (x >= R[n - 1]) {
        value = OnSegment(T, R, n - 2, x);
        return;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (R[i] <= x && x < R[i + 1]) {
            value = OnSegment(T, R, i, x);
            return;
        }
    }
}
