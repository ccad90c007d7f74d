// Utility's reading of "TAVROPAR.ini": both pages shown on any file and confirmed as shown.
#include "entries.h"
#include "support.h"

#include "inifile.h"
#include "serialport.h"
#include "services.h"
#include "settingrange.h"
#include "utility.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <sstream>

namespace tavro::fuzz {

namespace {

// Runs the manual page and then the motorised page over the same arbitrary configuration bytes,
// and checks what each one leaves in the file. A round writes the input, shows the page, presses
// its button and reads the file back. The last message box decides the path: without the done text
// the file must be byte for byte the input. With it, the saved values are read again through
// TIniFile, and KeepsOtherLines compares the old and new text, using the three small helpers to
// bring lines and keys to one form.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Strips spaces and tabs only, so a trailing '\r' stays part of the text and also shields blanks
// before it.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits at '\n' and keeps any '\r'. "a\n" and "a" both give one line, so a final line break added
// or lost goes unnoticed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every line of the old file that is not a line of a key the page writes is in the new file, in
// its order (the page only rewrites and adds its own keys).
bool KeepsOtherLines(const std::string& before, const std::string& after,
                     const std::set<std::string>& written) {
    const std::vector<std::string> now = Lines(after);
    // Index just past the last match. Each match is used up, so a line that stands twice in the
    // old file must stand twice in the new one.
    std::size_t at = 0;
    bool kernel = false;
    for (const std::string& raw : Lines(before)) {
        std::string line = raw;
        // Headings and keys are judged without the '\r', but the comparison below uses raw, so a
        // kept line must also keep its line ending.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = Trimmed(line);
        // Text after the ']' is ignored: " [ Kernel ] x" opens the kernel section. A '[' without a
        // ']' leaves the current section as it is.
        if (trimmed.starts_with('[') && trimmed.find(']') != std::string::npos)
            kernel = Lower(Trimmed(trimmed.substr(1, trimmed.find(']') - 1))) == "kernel";
        const std::size_t equals = line.find('=');
        // Repeated lines of a written key are skipped too, in any case and spacing: " PitchX = 5"
        // gives "pitchx". The same key outside the kernel section must survive.
        if (kernel && equals != std::string::npos && written.contains(Lower(Trimmed(line.substr(0, equals)))))
            continue;
        // Taking the earliest match is enough to prove the order. With A, B before and B, A after,
        // A is found at 1, the search for B starts at 2 and fails.
        const auto found = std::find_if(now.begin() + static_cast<std::ptrdiff_t>(at), now.end(),
                                        [&](const std::string& l) { return Trimmed(l) == Trimmed(raw); });
        if (found == now.end()) return false;
        at = static_cast<std::size_t>(found - now.begin()) + 1;
    }
    return true;
}

} // namespace

void UtilityConfig(const std::uint8_t* data, std::size_t size) {
    const std::string text = Bytes(data, size);
    const std::filesystem::path folder = ScratchFolder() / "utility";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path file = utility::ConfigFile(folder);
    for (const bool motorised : {false, true}) {
        // The round before may have saved over the file, so the input is written again.
        WriteFile(file, text);
        // Made anew in each round and declared before the page, so it outlives the page and holds
        // no box of the other round.
        MessageBoxRecorder boxes;
        std::unique_ptr<TUtilityPage> page;
        if (motorised) {
            auto automatic = std::make_unique<TAutoFm>(folder);
            automatic->FormShow();
            automatic->SpeedButton1Click();
            page = std::move(automatic);
        } else {
            auto manual = std::make_unique<TManualFm>(folder);
            manual->FormShow();
            manual->SpeedButton1Click();
            page = std::move(manual);
        }
        const std::string after = ReadWholeFile(file);
        // Only the last box counts, and a page that showed none is taken as not having saved.
        const bool saved = !boxes.Calls().empty() && boxes.Calls().back().text == utility::kDone;
        if (!saved) {
            Check(after == text, "a page that refuses its fields leaves the file as it was");
            continue;
        }
        // What the page wrote, the main program reads within its ranges.
        const TIniFile config(file);
        // The default of -1 is neither machine's value, so a missing key fails the check as well.
        Check(config.ReadInteger("KERNEL", "Motorized", -1) == (motorised ? 1 : 0),
              "the page writes its machine");
        double resolution = 0;
        Check(ParseWithin(config.ReadString("KERNEL", "RulerResolution", ""), kRulerResolutionRange,
                          resolution),
              "the resolution written is one the main program takes");
        const int grabber = config.ReadInteger("KERNEL", "ImageCardType", -1);
        Check(grabber == 0 || grabber == 1, "the grabber is one of the two");
        // A port the page wrote (changed) is one of its list's, which name ports.
        const std::filesystem::path old = ScratchFolder() / "utility-before.ini";
        // The page has already replaced the file, so the old port values are read from a copy of
        // the input.
        WriteFile(old, text);
        const TIniFile before(old);
        for (const char* port : {"QLPort1", "QLPort2", "PedalPort", "JoyStickPort"}) {
            const std::string name = config.ReadString("KERNEL", port, "");
            if (name != before.ReadString("KERNEL", port, ""))
                Check(serial::IsUsablePortName(name), "a port the page wrote names a port");
        }
        // The names are in lower case because KeepsOtherLines lowers each key before the lookup.
        // The sets differ by machine: a "PedalPort" line must survive the motorised page, and a
        // "PitchX" line the manual one.
        const std::set<std::string> written =
            motorised
                ? std::set<std::string>{"motorized",   "rulerresolution", "rulersignx",    "rulersigny",
                                        "rulersignz",  "motioncardtype",  "pitchx",        "pitchy",
                                        "pitchz",      "countercardtype", "imagecardtype", "qlenable1",
                                        "qlport1",     "qlenable2",       "qlport2",       "joysticktype",
                                        "joystickport"}
                : std::set<std::string>{"motorized",  "rulerresolution", "rulersignx",      "rulersigny",
                                        "rulersignz", "imagecardtype",   "countercardtype", "qlenable1",
                                        "qlport1",    "pedaltype",       "pedalport"};
        Check(KeepsOtherLines(text, after, written), "the page keeps every line but its own keys'");
    }
}

} // namespace tavro::fuzz
