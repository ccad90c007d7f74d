#include "parameterfile.h"

#include "files.h"

#include <charconv>
#include <fstream>
#include <string>

namespace bandor {

ParameterFile ParseParameterFile(std::istream& in) {
    ParameterFile entries{};
    std::string word;
    for (std::int64_t& e : entries) {
        // Words are counted one by one, so a bad word costs only its own place.
        if (!(in >> word)) break;
        std::int64_t value = 0;
        const char* end = word.data() + word.size();
        const auto [ptr, ec] = std::from_chars(word.data(), end, value);
        e = ec == std::errc() && ptr == end ? value : 0;
    }
    return entries;
}

ParameterFile ReadParameterFile() {
    std::ifstream in(tavro::MachineFolder() / "Bandor.sys");
    if (!in) return ParameterFile{};
    return ParseParameterFile(in);
}

} // namespace bandor
