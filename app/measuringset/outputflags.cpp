/*
 * Keeps the output-quantity flags between runs as a text file of 0 and 1 words. Loading and
 * reporting are separate calls: the load is silent and overwrites only the flags it could read,
 * while the trouble check is given the path and the expected count, not the loaded flags. Saving
 * goes through an atomic file and shows a message itself when the commit fails.
 */
#include "outputflags.h"

#include "files.h"
#include "filetrouble.h"
#include "kdmessage.h"
#include "services.h"
#include "textio.h"

#include <fstream>
#include <string>

namespace {

// The output quantities the file no longer holds are shown, as without a file.
constexpr int kFlagsTroubleText = 6344;

} // namespace

std::filesystem::path OutputQuantityFlagsFile() {
    return tavro::MachineFolder() / "UI.sys";
}

void ReadOutputQuantityFlags(std::istream& in, OutputQuantityFlags& flags) {
    std::string word;
    for (bool& flag : flags.Flags) {
        // The words 1, 0, x set the first two flags and stop at x: flags already read are not
        // rolled back.
        if (!tavro::ReadWord(in, word) || (word != "0" && word != "1")) return;
        flag = word == "1";
    }
}

bool WriteOutputQuantityFlags(std::ostream& out, const OutputQuantityFlags& flags) {
    for (const bool flag : flags.Flags)
        tavro::WriteLine(out, flag);
    return static_cast<bool>(out);
}

void LoadOutputQuantityFlags(OutputQuantityFlags& flags) {
    std::ifstream in(OutputQuantityFlagsFile(), std::ios::binary);
    if (in) ReadOutputQuantityFlags(in, flags);
}

void TellOutputQuantityFlagsTrouble() {
    TellFileTrouble(
        FlagFileTrouble(OutputQuantityFlagsFile(), OutputQuantityFlags::Count, kFlagsTroubleText));
}

bool SaveOutputQuantityFlags(const OutputQuantityFlags& flags) {
    tavro::AtomicFile out(OutputQuantityFlagsFile());
    std::string error;
    // Commit checks that the file was created and every line written.
    WriteOutputQuantityFlags(out.Stream(), flags);
    if (out.Commit(&error)) return true;
    tavro::MessageBox("The output settings could not be saved (" + error +
                          "). They apply until the program ends.",
                      MessageTable().Caption, tavro::MsgButtons::Ok);
    return false;
}
