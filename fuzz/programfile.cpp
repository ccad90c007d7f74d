// The part program file: a refused file leaves the program as it was and names a line within
// the file; a read one writes a text that reads back and writes again unchanged.
#include "entries.h"
#include "support.h"

#include "programfile.h"

#include <algorithm>
#include <sstream>

namespace tavro::fuzz {

void ProgramFile(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = Bytes(data, size);
    TProgramFile program;
    program.Steps.resize(1);
    program.Steps[0].Kind = 12;
    std::istringstream in(bytes);
    int faultLine = -1;
    if (!ReadProgram(in, program, faultLine)) {
        Check(program.Steps.size() == 1 && program.Steps[0].Kind == 12,
              "a refused program leaves the old one");
        const auto lines = std::count(bytes.begin(), bytes.end(), '\n') + 1;
        Check(faultLine >= 1 && faultLine <= lines, "a refused program names a line of the file");
        return;
    }
    std::ostringstream first;
    Check(WriteProgram(first, program), "a program read writes");
    TProgramFile again;
    std::istringstream back(first.str());
    Check(ReadProgram(back, again, faultLine), "a program written reads back");
    std::ostringstream second;
    Check(WriteProgram(second, again), "a program read back writes");
    Check(first.str() == second.str(), "a program reads and writes back unchanged");
}

} // namespace tavro::fuzz
