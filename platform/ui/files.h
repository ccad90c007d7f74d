#pragma once
// The machine folder and safe saving: every save goes to a temporary file that replaces the
// target only when every write succeeded.

#include <filesystem>
#include <fstream> // callers read and write their files with the streams
#include <memory>
#include <ostream>
#include <string>

namespace tavro {

// $TAVRO_HOME, else ~/.local/share/tavro; created on first use.
std::filesystem::path MachineFolder();

// A file written beside its target and renamed over it by Commit. The stream uses the classic
// locale. Destroyed without a successful Commit, it removes the temporary file and the target
// stays as it was. The temporary stays locked while it is written; a successful Commit removes the
// unlocked temporaries of the same target, which only a killed save leaves behind, and the machine
// folder notes every temporary under way, so the next start removes those of killed saves
// (RemoveKilledSaves).
//
// A target reached through symbolic links is the file they name: the links stay. A target that
// exists keeps its mode (and, where the system allows, its owner and group); one that is
// read-only is refused and stays as it was. Every reason names the target as the caller gave it
// and says what the system said.
// The machine folder's note of a file that a save writes under a name of its own until it is
// done: while the note lives its save holds it, so the next start can tell the file of a killed
// save from one still being written, and removes it (RemoveKilledSaves).
class SaveNote {
public:
    explicit SaveNote(const std::filesystem::path& file);
    ~SaveNote();
    SaveNote(const SaveNote&) = delete;
    SaveNote& operator=(const SaveNote&) = delete;

private:
    std::filesystem::path note_;
    int fd_ = -1;
};

class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool IsOpen() const;
    std::ostream& Stream() { return stream_; }
    // Before anything is written: the file (and so the target) is readable by its owner only.
    bool RestrictToOwner();
    // Flushes, checks every write, syncs and renames, then syncs the folder; false (with a reason)
    // leaves the target as it was.
    bool Commit(std::string* error = nullptr);

    class Buffer; // the stream's buffer over the temporary's descriptor

private:
    bool Fail(std::string* error, const std::string& why);
    void Discard();
    void DropNote();

    std::filesystem::path target_;   // as the caller named it
    std::filesystem::path resolved_; // the file it stands for, links followed
    std::filesystem::path temp_;
    std::unique_ptr<SaveNote> note_;
    std::string openError_; // why no temporary could be made
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_;
    int fd_ = -1; // the temporary, held and locked until it is renamed or removed
    bool committed_ = false;
};

// The files of saves that were killed, noted in the machine folder: each whose note no save holds
// is removed (when it is a regular file of this user). The program's start runs it; a save under
// way in another program is left alone.
void RemoveKilledSaves();

// The whole of a file, read straight into content: false when it cannot be opened. A read that
// fails on the way (a folder, an I/O error) ends the content where it stopped.
bool ReadFileContent(const std::filesystem::path& path, std::string& content);

// What reading a whole file found.
enum class FileRead {
    Missing,    // no file of that name
    Read,       // the whole file is in content
    Unreadable, // it exists but could not be read (mode, owner, an I/O error): reason says why
};
// The whole of a file, telling a missing file from one that cannot be read.
FileRead ReadWholeFile(const std::filesystem::path& path, std::string& content,
                       std::string* reason = nullptr);

// Writes a whole file through AtomicFile.
bool WriteFileAtomically(const std::filesystem::path& target, const std::string& content,
                         std::string* error = nullptr);

} // namespace tavro
