// The part program file: a refused file leaves the program as it was and names a line within
// the file; a read one writes a text that reads back and writes again unchanged. Reading holds
// no more than a small multiple of the file and takes time in proportion to it.
#include "entries.h"
#include "support.h"

#include "heappeak.h"
#include "programfile.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace tavro::fuzz {

namespace {

// A step takes a few kilobytes in memory and at least a few hundred characters in the file, an
// element's point some hundred bytes and a few characters; the rest is the reader's own.
constexpr long long kBytesPerChar = 16;
constexpr long long kFixedBytes = 1 << 20;
// Far beyond a linear read of any input the fuzzer makes, on a loaded machine under the
// sanitizers; a read that slowed with the square of the length takes seconds at a megabyte.
constexpr double kSecondsFixed = 5.0;
constexpr double kSecondsPerMegabyte = 20.0;

} // namespace

void ProgramFile(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = Bytes(data, size);
    TProgramFile program;
    program.Steps.resize(1);
    program.Steps[0].Kind = 12;
    std::istringstream in(bytes);
    int faultLine = -1;
    bool read = false;
    const auto started = std::chrono::steady_clock::now();
    const std::optional<long long> peak =
        heappeak::PeakBytes([&] { read = ReadProgram(in, program, faultLine); });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    Check(!peak || *peak <= kBytesPerChar * static_cast<long long>(size) + kFixedBytes,
          "a program's reading holds a small multiple of the file at the most");
    Check(took.count() <= kSecondsFixed + kSecondsPerMegabyte * static_cast<double>(size) / 1e6,
          "a program reads in time in proportion to its length");
    if (!read) {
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
