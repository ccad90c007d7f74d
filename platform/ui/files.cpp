#include "files.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavro {

std::filesystem::path MachineFolder() {
    std::filesystem::path folder;
    if (const char* home = std::getenv("TAVRO_HOME"); home && *home) {
        folder = home;
    } else if (const char* user = std::getenv("HOME"); user && *user) {
        folder = std::filesystem::path(user) / ".local" / "share" / "tavro";
    } else {
        folder = std::filesystem::temp_directory_path() / "tavro";
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

namespace {

// "<name>.tmp" followed by digits only: the temporaries a save of that target makes.
bool IsTemporaryOf(const std::string& name, const std::string& candidate) {
    const std::string prefix = name + ".tmp";
    if (candidate.size() <= prefix.size() || candidate.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(candidate.begin() + static_cast<std::ptrdiff_t>(prefix.size()), candidate.end(),
                       [](unsigned char c) { return std::isdigit(c); });
}

// Removes the file when it is a regular file of this user that no save holds locked: the save that
// made it was killed. Links and files of other users are left alone.
void RemoveIfUnheld(const std::filesystem::path& candidate) {
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(candidate.c_str());
    ::close(fd);
}

void RemoveStaleTemporaries(const std::filesystem::path& target, const std::filesystem::path& own) {
    std::error_code ec;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::string name = target.filename().string();
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path candidate = it->path();
        if (candidate.filename() == own.filename() || !IsTemporaryOf(name, candidate.filename().string()))
            continue;
        RemoveIfUnheld(candidate);
    }
}

std::string Reason(int error) {
    return std::strerror(error);
}

// The file a chain of symbolic links names, however far; a loop is left to the open, which says so.
std::filesystem::path Resolve(const std::filesystem::path& target) {
    std::filesystem::path current = target;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(current, ec);
        if (ec) return current;
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    return current;
}

// Where the saves under way note their temporaries, so the next start finds those of killed ones.
std::filesystem::path SavesFolder() {
    return MachineFolder() / ".saving";
}

} // namespace

SaveNote::SaveNote(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    const std::filesystem::path folder = SavesFolder();
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path note =
        folder / (std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)));
    const std::string text = std::filesystem::absolute(file, ec).string();
    const int fd = ::open(note.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Held while the save runs: a note nobody holds is a killed save's.
    ::flock(fd, LOCK_EX);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::unlink(note.c_str());
        ::close(fd);
        return;
    }
    fd_ = fd;
    note_ = note;
}

SaveNote::~SaveNote() {
    if (fd_ < 0) return;
    ::unlink(note_.c_str());
    ::close(fd_);
    // The folder of notes stays only while a save is under way.
    ::rmdir(note_.parent_path().c_str());
}

// The stream's buffer: writes go straight to the descriptor, and the first failure is kept with
// the system's reason.
class AtomicFile::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }
    int Error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain() {
        if (error_) return false;
        const char* from = pbase();
        while (from < pptr()) {
            const ssize_t written = ::write(fd_, from, static_cast<std::size_t>(pptr() - from));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                error_ = written < 0 ? errno : EIO;
                return false;
            }
            from += written;
        }
        setp(data_, data_ + sizeof data_);
        return true;
    }

    int fd_;
    int error_ = 0;
    char data_[65536];
};

namespace {

// The whole file into content; openError or readError keep what the system said (0: nothing).
void ReadAll(const std::filesystem::path& path, std::string& content, int& openError, int& readError) {
    content.clear();
    openError = readError = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        openError = errno;
        return;
    }
    struct stat st {};
    // The size is only a first guess: a file may grow while it is read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        content.reserve(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == content.capacity()) content.reserve(std::max<std::size_t>(2 * used, 8192));
        content.resize(content.capacity());
        const ssize_t got = ::read(fd, content.data() + used, content.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) readError = errno;
        if (got <= 0) break;
        used += static_cast<std::size_t>(got);
    }
    content.resize(used);
    ::close(fd);
}

} // namespace

bool ReadFileContent(const std::filesystem::path& path, std::string& content) {
    int openError = 0, readError = 0;
    ReadAll(path, content, openError, readError);
    return openError == 0;
}

FileRead ReadWholeFile(const std::filesystem::path& path, std::string& content, std::string* reason) {
    int openError = 0, readError = 0;
    ReadAll(path, content, openError, readError);
    if (openError == ENOENT || openError == ENOTDIR) return FileRead::Missing;
    const int error = openError ? openError : readError;
    if (error == 0) return FileRead::Read;
    content.clear();
    if (reason) *reason = Reason(error);
    return FileRead::Unreadable;
}

AtomicFile::AtomicFile(std::filesystem::path target)
    : target_(std::move(target)), resolved_(Resolve(target_)), stream_(nullptr) {
    stream_.imbue(std::locale::classic());
    struct stat existing {};
    const bool exists = ::stat(resolved_.c_str(), &existing) == 0;
    // A file its owner made read-only is not replaced behind the owner's back.
    if (exists && S_ISREG(existing.st_mode) &&
        ((existing.st_mode & 0222) == 0 || (::access(resolved_.c_str(), W_OK) != 0 && errno != ENOENT))) {
        openError_ = "the file is read-only";
        stream_.setstate(std::ios::badbit);
        return;
    }
    std::random_device rd;
    // The temporary is created fresh (never an existing file or link) and locked before anything
    // is written, so a later save can tell it from one a killed save left behind.
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temp_ = resolved_;
        temp_ += ".tmp" + std::to_string(rd() % 1000000);
        const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            openError_ = Reason(errno);
            break;
        }
        ::flock(fd, LOCK_EX);
        fd_ = fd;
    }
    if (fd_ < 0) {
        if (openError_.empty()) openError_ = Reason(EEXIST);
        stream_.setstate(std::ios::badbit);
        return;
    }
    note_ = std::make_unique<SaveNote>(temp_);
    if (exists) {
        // The new file is the old one to everyone who used it: same mode, owner and group where the
        // system lets this user give them (the owner first: a change of owner clears some bits).
        const bool sameOwner = existing.st_uid == ::geteuid() && existing.st_gid == ::getegid();
        if (!sameOwner && ::fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
            [[maybe_unused]] const int groupOnly = ::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        }
        ::fchmod(fd_, existing.st_mode & 07777);
    }
    buffer_ = std::make_unique<Buffer>(fd_);
    stream_.rdbuf(buffer_.get());
    stream_.clear();
}

AtomicFile::~AtomicFile() {
    if (!committed_) Discard();
}

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        ::close(fd_);
        fd_ = -1;
    }
    DropNote();
}

void AtomicFile::DropNote() {
    note_.reset();
}

bool AtomicFile::IsOpen() const {
    return fd_ >= 0;
}

bool AtomicFile::RestrictToOwner() {
    return fd_ >= 0 && ::fchmod(fd_, S_IRUSR | S_IWUSR) == 0;
}

bool AtomicFile::Fail(std::string* error, const std::string& why) {
    if (error) *error = "cannot write " + target_.string() + ": " + why;
    stream_.setstate(std::ios::badbit);
    Discard();
    return false;
}

bool AtomicFile::Commit(std::string* error) {
    if (committed_) return true;
    if (fd_ < 0) return Fail(error, openError_);
    stream_.flush();
    if (buffer_->Error() != 0) return Fail(error, Reason(buffer_->Error()));
    if (!stream_) return Fail(error, "a value could not be written");
    // Make the data durable before the rename makes it visible, and the rename before success.
    if (::fsync(fd_) != 0) return Fail(error, Reason(errno));
    if (::rename(temp_.c_str(), resolved_.c_str()) != 0) return Fail(error, Reason(errno));
    const std::filesystem::path folder = resolved_.has_parent_path() ? resolved_.parent_path() : ".";
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    committed_ = true;
    ::close(fd_);
    fd_ = -1;
    DropNote();
    RemoveStaleTemporaries(resolved_, temp_);
    return true;
}

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The names the saves give their files until they are done: "<name>.tmp<digits>" beside the
// target, and a report's ".<name> <digits>.tmp".
bool IsSavesName(const std::string& name) {
    if (const auto mark = name.rfind(".tmp");
        mark != std::string::npos && mark > 0 && AllDigits(name.substr(mark + 4)))
        return true;
    if (name.size() > 6 && name.front() == '.' && name.ends_with(".tmp")) {
        const std::string body = name.substr(0, name.size() - 4);
        const auto blank = body.rfind(' ');
        return blank != std::string::npos && AllDigits(body.substr(blank + 1));
    }
    return false;
}

} // namespace

void RemoveKilledSaves() {
    std::error_code ec;
    // What saves from before their notes, or without one, left in the machine folder's own folders.
    const std::filesystem::path machine = MachineFolder();
    for (const std::filesystem::path& folder : {machine, machine / "TAVROTEMP", machine / "reports"})
        for (auto it = std::filesystem::directory_iterator(folder, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            if (IsSavesName(it->path().filename().string())) RemoveIfUnheld(it->path());
    ec.clear();
    for (auto it = std::filesystem::directory_iterator(SavesFolder(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path note = it->path();
        const int fd = ::open(note.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // A save still under way, here or in another program, holds its note.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        std::string file;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            file.append(buffer, static_cast<std::size_t>(got));
        if (!file.empty()) RemoveIfUnheld(file);
        ::unlink(note.c_str());
        ::close(fd);
    }
    ::rmdir(SavesFolder().c_str());
}

bool WriteFileAtomically(const std::filesystem::path& target, const std::string& content,
                         std::string* error) {
    AtomicFile file(target);
    file.Stream() << content;
    return file.Commit(error);
}

} // namespace tavro
