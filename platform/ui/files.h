#pragma once
// The machine folder and safe saving: every save goes to a file without a name that replaces the
// target only when every write succeeded.

#include <filesystem>
#include <fstream> // callers read and write their files with the streams
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace tavro {

// $TAVRO_HOME, else ~/.local/share/tavro; created on first use.
std::filesystem::path MachineFolder();

// The system's words for an error number, in the language the program speaks once it has said
// which (SetSystemReasons); strerror's until then.
std::string SystemReason(int error);
// Installs the program's words for error numbers (an empty result keeps strerror's); returns the
// previous ones.
using SystemReasons = std::string (*)(int error);
SystemReasons SetSystemReasons(SystemReasons reasons);

// A file being written that has no name until it is done: an unnamed file of the target's folder
// (Linux O_TMPFILE), locked from its creation, which takes its name only when every write
// succeeded. So a killed save leaves nothing to clean up, and no other program can mistake it for
// a file left behind. Where the file system makes no unnamed files, it is written under the name
// "<target>.tmp<digits>" beside its target, and the machine folder notes that name first, held
// while the save runs: the next start removes the temporaries of killed saves by those notes only
// (RemoveKilledSaves).
class UnnamedFile {
public:
    // In folder, with mode (before the umask); nameBeside is the name a fallback temporary
    // stands beside. Error() says why nothing could be made.
    UnnamedFile(const std::filesystem::path& folder, const std::filesystem::path& nameBeside, unsigned mode);
    ~UnnamedFile(); // discards what was not given a name
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    int Descriptor() const { return fd_; }
    int Error() const { return error_; }
    // Replaces target with the file (which must lie in the file's folder); false with errno set.
    bool Replace(const std::filesystem::path& target);
    // Gives the file the name, never replacing a file: false with errno EEXIST when it is taken.
    bool LinkAs(const std::filesystem::path& name);

private:
    bool Named(const std::filesystem::path& name);
    void Discard();

    std::filesystem::path folder_;
    std::filesystem::path temp_; // the fallback's name, or the moment's name on the way to Replace
    class SaveNote;
    std::unique_ptr<SaveNote> note_;
    int fd_ = -1;
    int error_ = 0;
    bool unnamed_ = false;
};

// For the tests of file systems without unnamed files: every UnnamedFile is made with a name.
// Returns the earlier choice.
bool UseNamedTemporaries(bool named);

// The operator's own choice of a path (a file dialog's): a save to it follows its links wherever
// they lead.
void NoteChosenPath(const std::filesystem::path& path);

// A file written beside its target and put in its place by Commit. The stream uses the classic
// locale. Destroyed without a successful Commit, it leaves the target as it was and no file
// behind (see UnnamedFile).
//
// A target reached through symbolic links is the file they name: the links stay; a loop of links
// is refused, and so is a link in the machine folder that leads out of it, unless the operator
// chose that path (NoteChosenPath). A target that exists keeps its mode (and, where the system allows, its
// owner and group); one that is read-only is refused and stays as it was. Every reason names the target as
// the caller gave it and says what the system said.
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
    // Flushes, checks every write, syncs and puts the file in place, then syncs the folder; false
    // (with a reason) leaves the target as it was.
    bool Commit(std::string* error = nullptr);
    // The system's reason of the failure alone (after a failed Commit), for a caller that words
    // the rest itself.
    const std::string& Why() const { return why_; }

    class Buffer; // the stream's buffer over the temporary's descriptor

private:
    bool Fail(std::string* error, const std::string& why);
    void Discard();

    std::filesystem::path target_;   // as the caller named it
    std::filesystem::path resolved_; // the file it stands for, links followed
    std::unique_ptr<UnnamedFile> file_;
    std::string openError_; // why no temporary could be made
    std::string why_;
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_;
    int fd_ = -1; // the temporary's descriptor while it is written
    bool committed_ = false;
};

// A new file of bytes in folder under the first name that is free of name(1), name(2), … name(n)
// (up to 999): never replacing a file, and leaving nothing when it fails. made gets the name;
// false with the system's reason (error number in *error).
bool WriteNewFile(const std::filesystem::path& folder, const std::function<std::string(int n)>& name,
                  const std::string& bytes, std::filesystem::path* made, int* error);

// What killed saves left, by the machine folder's notes: each note of this user that no save
// holds, and that names a temporary of a save's own name beside its target inside the machine
// folder, has that temporary removed when it is a regular file of this user that nobody holds.
// Nothing is removed by its name alone. The program's start runs it; a save under way in another
// program is left alone.
void RemoveKilledSaves();

// The whole of a file, read straight into content: false when it cannot be opened. A read that
// fails on the way (a folder, an I/O error) ends the content where it stopped.
bool ReadFileContent(const std::filesystem::path& path, std::string& content);

// A regular file read a window at a time, so that a large file is parsed without holding its
// whole text. The position and the file's end are told without a system call, and seeking within
// the window read last costs nothing: the checked reader asks for both before every count.
class FileWindowBuf : public std::streambuf {
public:
    explicit FileWindowBuf(std::size_t window = std::size_t{1} << 16);
    ~FileWindowBuf() override;
    FileWindowBuf(const FileWindowBuf&) = delete;
    FileWindowBuf& operator=(const FileWindowBuf&) = delete;
    // False when the file cannot be opened or is no regular file (a pipe cannot tell its end).
    bool Open(const std::filesystem::path& path);
    // The file's length at opening.
    std::streamoff Size() const { return size_; }

protected:
    int_type underflow() override;
    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios::openmode which) override;

private:
    std::streamoff Position() const;
    // The window := the file from at; false at its end or on a read error (which ends it there).
    bool Fill(std::streamoff at);

    int fd_ = -1;
    std::streamoff size_ = 0; // at opening: the end that counts are checked against
    std::vector<char> window_;
    std::streamoff windowAt_ = 0;
    std::size_t windowLength_ = 0;
    // A position outside the window, taken up by the next read.
    bool outside_ = true;
    std::streamoff pending_ = 0;
};

// Reads past the first line of in (its end included); the bytes taken, 0 when the line has no end.
std::size_t SkipLine(std::streambuf& in);
// Whether in has nothing more to read.
bool AtEnd(std::streambuf& in);

// What is written compared with a file's bytes in order, from where its reading stands (File()),
// a window at a time, so that neither text is held whole however large. The first difference
// ends the comparing: what is written from there on is refused, which fails the stream.
class FileComparingBuf : public std::streambuf {
public:
    // False when the file cannot be opened (as FileWindowBuf): nothing then compares alike.
    bool Open(const std::filesystem::path& path);
    FileWindowBuf& File() { return file_; }
    // Everything written so far is the file's next bytes.
    bool Same() const { return same_; }
    // And the file holds nothing after them.
    bool SameWhole() { return same_ && AtEnd(file_); }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    FileWindowBuf file_;
    std::vector<char> read_;
    bool same_ = false;
};

// What reading a whole file found.
enum class FileRead {
    Missing,    // no file of that name
    Read,       // the whole file is in content
    Unreadable, // it exists but could not be read (mode, owner, an I/O error): reason says why
};
// The whole of a file, telling a missing file from one that cannot be read.
FileRead ReadWholeFile(const std::filesystem::path& path, std::string& content, std::string* reason = nullptr,
                       int* error = nullptr);

// Writes a whole file through AtomicFile.
bool WriteFileAtomically(const std::filesystem::path& target, const std::string& content,
                         std::string* error = nullptr);

} // namespace tavro
