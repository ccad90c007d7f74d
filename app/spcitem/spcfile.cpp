#include "spcfile.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string_view>

#include "files.h"
#include "textio.h"

namespace {

// The 1-based line the stream stands on after a failed read: the one holding the last word taken,
// or the missing line after the end.
int FailedLine(std::istringstream& in) {
    in.clear();
    const std::streamoff at = in.tellg();
    const std::string text = in.str();
    const auto end = text.begin() + std::clamp<std::streamoff>(at, 0, static_cast<std::streamoff>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

constexpr const char* kMillimetres = "mm";
constexpr const char* kInch = "inch";

// The next line when it is one of the texts; otherwise false, the stream back at its start (the
// line a failure names).
bool ReadOneOf(std::istringstream& in, std::initializer_list<std::string_view> texts, std::string& line) {
    const std::streampos at = in.tellg();
    if (tavro::ReadTextLine(in, line) && std::find(texts.begin(), texts.end(), line) != texts.end())
        return true;
    in.clear();
    in.seekg(at);
    return false;
}

// The units' lines after the last item, if any: false on anything else there.
bool ReadUnits(std::istringstream& in, std::vector<TSpcStatistic>& items) {
    in >> std::ws;
    if (in.peek() == std::istringstream::traits_type::eof()) return true;
    std::string line;
    if (!ReadOneOf(in, {SpfUnitsKey}, line)) return false;
    for (TSpcStatistic& item : items) {
        if (!ReadOneOf(in, {kMillimetres, kInch}, line)) return false;
        item.InchUnits = line == kInch;
    }
    return true;
}

} // namespace

void WriteSpfUnits(std::ostream& out, const std::vector<TSpcStatistic>& items) {
    if (std::none_of(items.begin(), items.end(), [](const TSpcStatistic& item) { return item.InchUnits; }))
        return;
    tavro::WriteLine(out, SpfUnitsKey);
    for (const TSpcStatistic& item : items)
        tavro::WriteLine(out, item.InchUnits ? kInch : kMillimetres);
}

bool SaveSpfFile(const std::filesystem::path& file, const std::vector<TSpcStatistic>& items,
                 std::string* error) {
    tavro::AtomicFile out(file);
    tavro::WriteLine(out.Stream(), static_cast<int>(items.size()));
    for (const TSpcStatistic& item : items)
        item.WriteToStream(out.Stream());
    WriteSpfUnits(out.Stream(), items);
    return out.Commit(error);
}

bool LoadSpfFile(const std::filesystem::path& file, std::vector<TSpcStatistic>& items, int* failedLine) {
    auto fail = [&](int line) {
        if (failedLine) *failedLine = line;
        return false;
    };
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return fail(0);
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) return fail(0);
    std::istringstream in(std::move(text));

    int count = 0;
    if (!tavro::ReadNumber(in, count)) return fail(FailedLine(in));
    if (count < 0 || count > SpfMaxItems) return fail(FailedLine(in));
    std::vector<TSpcStatistic> loaded;
    for (int i = 0; i < count; ++i) {
        TSpcStatistic item;
        if (!item.ReadFromStream(in)) return fail(FailedLine(in));
        loaded.push_back(std::move(item));
    }
    // An item beyond the count would be lost at the next save: only the units' lines and blank
    // lines may follow the rest of the last value's line.
    std::string rest;
    tavro::ReadTextLine(in, rest);
    if (!ReadUnits(in, loaded)) return fail(FailedLine(in));
    in >> std::ws;
    if (in.peek() != std::istringstream::traits_type::eof()) return fail(FailedLine(in));
    items = std::move(loaded);
    return true;
}
