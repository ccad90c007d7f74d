/*
 * Turns the tick array into text and back, word by word; the reader compares whole words, so 01
 * ends it, and text beyond the array's last tick stays unread.
 */
#include "uisetupfile.h"

#include "files.h"
#include "textio.h"

#include <string>

std::filesystem::path UISetupFile() {
    return tavro::MachineFolder() / "TAVRO.cfg";
}

int ReadUISettings(std::istream& in, TUITicks& ticks) {
    std::string word;
    int read = 0;
    for (bool& tick : ticks) {
        if (!tavro::ReadWord(in, word) || (word != "0" && word != "1")) break;
        tick = word == "1";
        ++read;
    }
    return read;
}

bool WriteUISettings(std::ostream& out, const TUITicks& ticks) {
    for (const bool tick : ticks) tavro::WriteLine(out, tick);
    return static_cast<bool>(out);
}
