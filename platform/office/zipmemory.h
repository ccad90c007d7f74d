#pragma once
// A zip archive made or changed in memory: the office packages are put together here and only
// then written as one file, so libzip leaves no temporary of its own beside a report.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct zip;
struct zip_source;

namespace tavro::office {

class MemoryZip {
public:
    // A new archive, or the archive of bytes to change.
    MemoryZip();
    explicit MemoryZip(const std::string& bytes);
    ~MemoryZip();
    MemoryZip(const MemoryZip&) = delete;
    MemoryZip& operator=(const MemoryZip&) = delete;

    // Null when the archive could not be opened (Error says why).
    zip* Archive() const { return zip_; }
    // Writes the archive and hands over its bytes; false with libzip's reason.
    bool Close(std::string& bytes, std::string* error);
    const std::string& Error() const { return error_; }

private:
    void Open(const char* data, std::size_t size, int flags);

    zip_source* source_ = nullptr;
    zip* zip_ = nullptr;
    std::string error_;
};

// A package made by pack, written at path like every file (created or replaced, atomically); false
// with a reason naming path.
bool SavePackage(const std::filesystem::path& path,
                 const std::function<bool(std::string&, std::string*)>& pack, std::string* error);

} // namespace tavro::office
