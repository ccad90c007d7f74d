#pragma once
// What every entry shares: the check that stops the process on a broken promise, the input as
// text and the scratch files of this process.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tavro::fuzz {

// A broken promise: the message names it, and the process stops so the fuzzer keeps the input.
void Check(bool promise, const char* what);

inline std::string Bytes(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A file of this process for the readers that take a file name; removed when the process ends.
std::filesystem::path ScratchFile(const char* name);
// A folder of this process for the readers that take a folder; removed when the process ends.
std::filesystem::path ScratchFolder();
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// Every scratch file and folder of this process, whichever entry made it (the temporaries of
// atomic saves beside them too); the process's end calls it.
void RemoveScratchFiles();
std::string ReadWholeFile(const std::filesystem::path& path);

} // namespace tavro::fuzz
