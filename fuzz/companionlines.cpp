// The companion link's line reader: any bytes in any chunks.
#include "entries.h"
#include "support.h"

#include "companionlink.h"

#include <string_view>

namespace tavro::fuzz {

void CompanionLines(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    // The first byte chooses the chunk size, so lines also arrive split.
    const std::size_t chunk = std::size_t(data[0]) + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    TCompanionLineReader reader;
    std::vector<std::string> lines;
    bool open = true;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const bool kept = reader.Append(bytes.substr(at, chunk), lines);
        Check(open || !kept, "a broken reader never takes bytes again");
        open = open && kept;
    }
    std::size_t total = 0;
    for (const std::string& line : lines) {
        Check(line.size() < kCompanionMaxLine, "a line fits the limit with its end");
        Check(line.find('\n') == std::string::npos, "a line holds no line end");
        total += line.size() + 1;
        (void)IsCompanionOpenRequest(line);
    }
    Check(total <= bytes.size(), "lines come only from the bytes");
}

} // namespace tavro::fuzz
