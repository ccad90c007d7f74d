#include "spcfile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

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

} // namespace

bool SaveSpfFile(const std::filesystem::path& file, const std::vector<TSpcStatistic>& items, std::string* error) {
    tavro::AtomicFile out(file);
    tavro::WriteLine(out.Stream(), static_cast<int>(items.size()));
    for (const TSpcStatistic& item : items)
        item.WriteToStream(out.Stream());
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
    // An item beyond the count would be lost at the next save: only blank lines may follow the
    // rest of the last value's line.
    std::string rest;
    tavro::ReadTextLine(in, rest);
    in >> std::ws;
    if (in.peek() != std::istringstream::traits_type::eof()) return fail(FailedLine(in));
    items = std::move(loaded);
    return true;
}
