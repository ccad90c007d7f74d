// The value text file: every value of every SPC item as one tab-separated line, for the
// DozevOR measuring software.
#include "filechoice.h"
#include "files.h"
#include "kdmessage.h"
#include "services.h"
#include "spcform.h"
#include "spcreportfiles.h"
#include "spctext.h"
#include "wait.h"

#include <charconv>
#include <cmath>

namespace {

constexpr const char* kFilter = "txt|*.txt|All file|*.*";
constexpr std::size_t kLabelBytes = 5;

// At most five bytes of the name, never cutting a character in two (names are UTF-8); quotes,
// tabs and line ends would break the peer's line layout, so they become blanks.
std::string Label(const std::string& name) {
    std::size_t end = std::min(name.size(), kLabelBytes);
    if (end < name.size())
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
    std::string label = name.substr(0, end);
    for (char& c : label)
        if (c == '"' || c == '\t' || c == '\r' || c == '\n') c = ' ';
    return label;
}

// Six significant digits, fixed or exponent form whichever is shorter, as C's %g.
std::string General(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string ItemLines(const TSpcStatistic& item) {
    const std::string head = "\"" + Label(item.ItemName) + "\"\t";
    const std::string tail = "\t" + General(item.Nominal) + "\t" +
                             General(std::fabs(item.UpperLimit - item.Nominal)) + "\t" +
                             General(std::fabs(item.LowerLimit - item.Nominal)) + "\n";
    std::string lines;
    for (double v : spc::AllValues(item))
        lines += head + General(v) + tail;
    return lines;
}

// The extension as the dialog's name has it: from the last dot after the last separator.
std::string Extension(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot);
}

} // namespace

void TSpcFm::Btn_DozevORSPCClick() {
    if (Items.empty()) return;
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Save, kFilter, SPCDozevORTXTFileName);
    if (!chosen) return;
    SPCDozevORTXTFileName = *chosen;
    std::error_code ec;
    if (std::filesystem::exists(*chosen, ec)) {
        const std::string question = *chosen + " has already existed! Do you want to overwrite it?";
        if (tavro::MessageBox(question, "SPC", tavro::MsgButtons::YesNo) == tavro::MsgResult::Yes)
            WriteValuesText(*chosen);
        return;
    }
    const std::string extension = Extension(*chosen);
    if (extension == ".txt" || extension == ".TXT") {
        WriteValuesText(*chosen);
    } else if (extension.empty()) {
        SPCDozevORTXTFileName = *chosen + ".txt";
        WriteValuesText(SPCDozevORTXTFileName);
    }
}

bool TSpcFm::WriteValuesText(const std::string& fileName) {
    tavro::AtomicFile file(fileName);
    std::size_t next = 0;
    const std::size_t count = Items.size();
    // One item per poll, so the window keeps answering over a long list.
    const bool done = tavro::WaitUntil("0 / " + std::to_string(count), "SPC", 1, [&] {
        if (next < count) {
            file.Stream() << ItemLines(Items[next]);
            ++next;
            tavro::SetWaitText(std::to_string(next) + " / " + std::to_string(count));
        }
        return next >= count;
    });
    if (!done) return false;
    if (std::string reason; !file.Commit(&reason)) {
        spc::ShowSaveFailure(reason, MessageTable().Caption);
        return false;
    }
    return true;
}
