#include "outputflags.h"

#include "files.h"
#include "kdmessage.h"
#include "services.h"
#include "textio.h"

#include <fstream>
#include <string>

std::filesystem::path OutputQuantityFlagsFile() {
    return tavro::MachineFolder() / "UI.sys";
}

void ReadOutputQuantityFlags(std::istream& in, OutputQuantityFlags& flags) {
    std::string word;
    for (bool& flag : flags.Flags) {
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
