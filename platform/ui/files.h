#pragma once
// The machine folder and safe saving: every save goes to a temporary file that replaces the
// target only when every write succeeded.

#include <filesystem>
#include <fstream>
#include <string>

namespace tavro {

// $TAVRO_HOME, else ~/.local/share/tavro; created on first use.
std::filesystem::path MachineFolder();

// A file written beside its target and renamed over it by Commit. The stream uses the classic
// locale. Destroyed without a successful Commit, it removes the temporary file and the target
// stays as it was. The temporary stays locked while it is written; a successful Commit removes the
// unlocked temporaries of the same target, which only a killed save leaves behind.
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool IsOpen() const { return stream_.is_open(); }
    std::ostream& Stream() { return stream_; }
    // Before anything is written: the file (and so the target) is readable by its owner only.
    bool RestrictToOwner();
    // Flushes, checks every write, syncs and renames; false (with a reason) leaves the target as it was.
    bool Commit(std::string* error = nullptr);

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::ofstream stream_;
    int lockFd_ = -1; // holds the temporary's lock
    bool committed_ = false;
};

// The whole of a file, read straight into content: false when it cannot be opened. A read that
// fails on the way (a folder, an I/O error) ends the content where it stopped.
bool ReadFileContent(const std::filesystem::path& path, std::string& content);

// Writes a whole file through AtomicFile.
bool WriteFileAtomically(const std::filesystem::path& target, const std::string& content,
                         std::string* error = nullptr);

} // namespace tavro
