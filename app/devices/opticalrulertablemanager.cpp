#include "opticalrulertablemanager.h"

#include "files.h"
#include "textio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>

namespace {

constexpr float kShortestSegment = 1e-10f;
// Each value of a table is at least one digit and its line end.
constexpr std::size_t kMinCharsPerValue = 2;

// The finest scale the machine reads: neighbouring points closer than this make no segment.
constexpr double kFinestResolution = 1e-4;
// How far a scale can be off: 1 mm per 100 mm, plus a step of the finest resolution for the
// rounding of points close together.
constexpr double kLargestErrorPerLength = 0.01;

// The lines of a table's text: the line a position lies on.
class LineIndex {
public:
    explicit LineIndex(const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') ends_.push_back(i);
    }
    // The line of the next value: blanks skipped, then the line of where the stream stands.
    int Next(std::istream& in) const {
        if (in) in >> std::ws;
        const auto at = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        const std::size_t position = at == std::streampos(-1) ? 0 : static_cast<std::size_t>(at);
        return 1 + static_cast<int>(std::lower_bound(ends_.begin(), ends_.end(), position) - ends_.begin());
    }

private:
    std::vector<std::size_t> ends_;
};

// count values, each with the line it stands on; line is the line of a value that failed.
bool ReadValues(std::istream& in, int count, std::vector<float>& out, std::vector<int>& lines,
                const LineIndex& index, int& line) {
    std::vector<float> values;
    values.reserve(static_cast<std::size_t>(count));
    lines.clear();
    for (int i = 0; i < count; ++i) {
        float v = 0;
        line = index.Next(in);
        if (!tavro::ReadNumber(in, v)) return false;
        values.push_back(v);
        lines.push_back(line);
    }
    out = std::move(values);
    return true;
}

// A table that would correct readings by more than a scale can be off, or whose neighbouring
// readings are closer than a scale resolves, would turn readings into nonsense (a segment of
// 1e-9 mm makes 5 mm into 5e9 mm): the line of the offending point, or 0 for a sound table.
int UnsoundPointLine(const std::vector<float>& T, const std::vector<float>& R, const std::vector<int>& trueLines,
                     const std::vector<int>& readingLines) {
    std::vector<std::size_t> order(R.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return R[a] < R[b]; });
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
        const std::size_t a = order[k], b = order[k + 1];
        const double segment = double{R[b]} - R[a];
        if (segment < kFinestResolution) return std::max(readingLines[a], readingLines[b]);
        const double correction = (double{T[b]} - T[a]) - segment;
        if (std::fabs(correction) > kLargestErrorPerLength * segment + kFinestResolution)
            return std::max(trueLines[a], trueLines[b]);
    }
    return 0;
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

bool TOpticalRulerTableManager::ReadTables(std::istream& source, int* faultLine) {
    const std::string text{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
    const LineIndex index(text);
    std::istringstream in(text);
    TOpticalRulerTable table;
    std::array<bool, 3> present{};
    int line = 0;
    const auto fail = [&](int at) {
        if (faultLine) *faultLine = at;
        return false;
    };
    for (int axis = 0; axis < 3; ++axis) {
        int count = 0;
        std::vector<int> trueLines, readingLines;
        line = index.Next(in);
        if (!ReadPresentFlag(in, present[axis])) return fail(line);
        line = index.Next(in);
        if (!tavro::ReadCount(in, count, kMinCharsPerValue) ||
            !ReadValues(in, count, table.TrueValues[axis], trueLines, index, line) ||
            !ReadValues(in, count, table.Readings[axis], readingLines, index, line))
            return fail(line);
        if (const int unsound = UnsoundPointLine(table.TrueValues[axis], table.Readings[axis], trueLines, readingLines))
            return fail(unsound);
    }
    line = index.Next(in);
    if (!OnlyBlanksLeft(in)) return fail(line);
    Table = std::move(table);
    TablePresent = present;
    SortTables();
    return true;
}

bool TOpticalRulerTableManager::LoadFromFile(const std::filesystem::path& fileName, int* faultLine) {
    if (faultLine) *faultLine = 0;
    std::ifstream in(fileName, std::ios::binary);
    return in.is_open() && ReadTables(in, faultLine);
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
