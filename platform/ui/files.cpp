#include "files.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale>
#include <mutex>
#include <optional>
#include <random>
#include <set>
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

std::atomic<SystemReasons> installedReasons{nullptr};
std::atomic<bool> namedTemporaries{false};

// The file a chain of symbolic links names, however far; a chain that never ends is a loop.
std::filesystem::path Resolve(const std::filesystem::path& target, bool& loop) {
    std::filesystem::path current = target;
    loop = false;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(current, ec);
        if (ec) return current;
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    struct stat st {};
    loop = ::lstat(current.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    return current;
}

// Where the saves under way note their temporaries, so the next start finds those of killed ones.
std::filesystem::path SavesFolder() {
    return MachineFolder() / ".saving";
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : ".";
}

void SyncFolder(const std::filesystem::path& folder) {
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The name under which an unnamed file can be given a name.
std::string ProcName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// A save's temporary is named after the file it stands beside: "<that name>.tmp" and a number
// below kTemporaryNumbers, so of at most kTemporaryDigits digits.
constexpr unsigned kTemporaryNumbers = 1000000;
constexpr std::size_t kTemporaryDigits = 6;

std::string TemporaryName(const std::filesystem::path& beside) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return beside.string() + ".tmp" + std::to_string((rd() ^ counter.fetch_add(1)) % kTemporaryNumbers);
}

// The file systems that make no unnamed files say so in one of these.
bool NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOTSUP;
}

} // namespace

std::string SystemReason(int error) {
    if (const SystemReasons reasons = installedReasons.load())
        if (std::string text = reasons(error); !text.empty()) return text;
    return std::strerror(error);
}

SystemReasons SetSystemReasons(SystemReasons reasons) {
    return installedReasons.exchange(reasons);
}

bool UseNamedTemporaries(bool named) {
    return namedTemporaries.exchange(named);
}

namespace {

std::mutex chosenMutex;
std::set<std::string>& ChosenPaths() {
    static std::set<std::string> paths;
    return paths;
}

std::string Absolute(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::absolute(path, ec).lexically_normal().string();
}

bool Chosen(const std::filesystem::path& path) {
    const std::lock_guard lock(chosenMutex);
    return ChosenPaths().count(Absolute(path)) > 0;
}

// Whether the folder that holds file (links of its folders followed) is folder or lies below it.
bool FolderInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::path parent =
        std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec).parent_path(), ec);
    if (ec) return false;
    const auto [end, at] = std::mismatch(folder.begin(), folder.end(), parent.begin(), parent.end());
    return end == folder.end();
}

// A name of the machine folder whose links lead out of it: the program's own files are not to
// write over a file elsewhere that a link put in their place.
bool LeadsOut(const std::filesystem::path& target, const std::filesystem::path& resolved) {
    std::error_code ec;
    const std::filesystem::path machine = std::filesystem::canonical(MachineFolder(), ec);
    return !ec && FolderInside(target, machine) && !FolderInside(resolved, machine) && !Chosen(target);
}

} // namespace

void NoteChosenPath(const std::filesystem::path& path) {
    const std::lock_guard lock(chosenMutex);
    ChosenPaths().insert(Absolute(path));
}

namespace {

std::string Reason(int error) {
    return SystemReason(error);
}

} // namespace

// The machine folder's note of the name a save writes under until it is done: held while the save
// runs, so the next start can tell a killed save's temporary from one still being written.
class UnnamedFile::SaveNote {
public:
    SaveNote() {
        static std::atomic<unsigned> counter{0};
        std::error_code ec;
        const std::filesystem::path folder = SavesFolder();
        std::filesystem::create_directories(folder, ec);
        for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
            note_ = folder / (std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)));
            fd_ = ::open(note_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            // The last note of another save took the folder with it.
            if (fd_ < 0 && errno == ENOENT) std::filesystem::create_directories(folder, ec);
        }
        // A note nobody holds is a killed save's.
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~SaveNote() {
        if (fd_ < 0) return;
        ::unlink(note_.c_str());
        ::close(fd_);
        // The folder of notes stays only while a save is under way.
        ::rmdir(note_.parent_path().c_str());
    }
    SaveNote(const SaveNote&) = delete;
    SaveNote& operator=(const SaveNote&) = delete;

    // Noted before the file of that name is made, with the file it stands beside: the temporary's
    // path, a NUL (which no path holds) and the other's path.
    void Name(const std::filesystem::path& file, const std::filesystem::path& beside) {
        if (fd_ < 0) return;
        const std::string text = NotedPath(file) + '\0' + NotedPath(beside);
        if (::ftruncate(fd_, 0) != 0 ||
            ::pwrite(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
            [[maybe_unused]] const int ignored = ::ftruncate(fd_, 0);
        }
    }

private:
    static std::string NotedPath(const std::filesystem::path& file) {
        std::error_code ec;
        return std::filesystem::absolute(file, ec).lexically_normal().string();
    }

    std::filesystem::path note_;
    int fd_ = -1;
};

UnnamedFile::UnnamedFile(const std::filesystem::path& folder, const std::filesystem::path& nameBeside,
                         unsigned mode)
    : folder_(folder.empty() ? std::filesystem::path(".") : folder) {
    const int fd = namedTemporaries
                       ? (errno = EOPNOTSUPP, -1)
                       : ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) {
        // Locked before it can have a name: nothing ever sees it unheld.
        ::flock(fd, LOCK_EX);
        if (::access(ProcName(fd).c_str(), F_OK) == 0) {
            fd_ = fd;
            unnamed_ = true;
            return;
        }
        ::close(fd);
    } else if (!NoUnnamedFiles(errno)) {
        error_ = errno;
        return;
    }
    // The temporary's name is noted before it exists, and the note is held until it is gone.
    note_ = std::make_unique<SaveNote>();
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temp_ = TemporaryName(nameBeside);
        note_->Name(temp_, nameBeside);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     static_cast<mode_t>(mode));
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = errno;
        temp_.clear();
        note_.reset();
        return;
    }
    ::flock(fd_, LOCK_EX);
}

UnnamedFile::~UnnamedFile() {
    Discard();
}

void UnnamedFile::Discard() {
    if (fd_ >= 0) {
        if (!temp_.empty()) ::unlink(temp_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
    temp_.clear();
    note_.reset();
}

bool UnnamedFile::Named(const std::filesystem::path& name) {
    return ::linkat(AT_FDCWD, ProcName(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool UnnamedFile::LinkAs(const std::filesystem::path& name) {
    if (fd_ < 0) {
        errno = error_ ? error_ : EBADF;
        return false;
    }
    if (unnamed_) return Named(name);
    // A hard link never replaces a file, unlike a rename.
    if (::link(temp_.c_str(), name.c_str()) != 0) return false;
    ::unlink(temp_.c_str());
    temp_.clear();
    note_.reset();
    return true;
}

bool UnnamedFile::Replace(const std::filesystem::path& target) {
    if (fd_ < 0) {
        errno = error_ ? error_ : EBADF;
        return false;
    }
    if (unnamed_) {
        // A rename needs a name: the file has one of its own for that moment, noted like a
        // fallback's, so a kill between the two steps leaves nothing the next start keeps.
        note_ = std::make_unique<SaveNote>();
        for (int attempt = 0;; ++attempt) {
            temp_ = TemporaryName(target);
            note_->Name(temp_, target);
            if (Named(temp_)) break;
            if (errno != EEXIST || attempt == 15) {
                const int error = errno;
                temp_.clear();
                note_.reset();
                errno = error;
                return false;
            }
        }
    }
    if (::rename(temp_.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp_.c_str());
        temp_.clear();
        note_.reset();
        errno = error;
        return false;
    }
    temp_.clear();
    note_.reset();
    return true;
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

FileWindowBuf::FileWindowBuf(std::size_t window) : window_(std::max<std::size_t>(window, 1)) {
    setg(window_.data(), window_.data(), window_.data());
}

FileWindowBuf::~FileWindowBuf() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileWindowBuf::Open(const std::filesystem::path& path) {
    if (fd_ >= 0) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = st.st_size;
    return true;
}

std::streamoff FileWindowBuf::Position() const {
    return outside_ ? pending_ : windowAt_ + (gptr() - eback());
}

bool FileWindowBuf::Fill(std::streamoff at) {
    std::size_t used = 0;
    while (fd_ >= 0 && used < window_.size()) {
        const ssize_t got = ::pread(fd_, window_.data() + used, window_.size() - used,
                                    static_cast<off_t>(at + static_cast<std::streamoff>(used)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        used += static_cast<std::size_t>(got);
    }
    windowAt_ = at;
    windowLength_ = used;
    outside_ = used == 0;
    pending_ = at;
    setg(window_.data(), window_.data(), window_.data() + used);
    return used > 0;
}

FileWindowBuf::int_type FileWindowBuf::underflow() {
    if (!outside_ && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!Fill(Position())) return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

FileWindowBuf::pos_type FileWindowBuf::seekoff(off_type off, std::ios::seekdir dir,
                                               std::ios::openmode which) {
    if (!(which & std::ios::in) || fd_ < 0) return pos_type(off_type(-1));
    const std::streamoff from = dir == std::ios::beg ? 0 : dir == std::ios::cur ? Position() : size_;
    const std::streamoff target = from + off;
    if (target < 0) return pos_type(off_type(-1));
    if (windowLength_ > 0 && target >= windowAt_ &&
        target <= windowAt_ + static_cast<std::streamoff>(windowLength_)) {
        outside_ = false;
        setg(window_.data(), window_.data() + (target - windowAt_), window_.data() + windowLength_);
    } else {
        outside_ = true;
        pending_ = target;
        setg(window_.data(), window_.data(), window_.data());
    }
    return pos_type(target);
}

FileWindowBuf::pos_type FileWindowBuf::seekpos(pos_type pos, std::ios::openmode which) {
    return seekoff(off_type(pos), std::ios::beg, which);
}

bool ReadFileContent(const std::filesystem::path& path, std::string& content) {
    int openError = 0, readError = 0;
    ReadAll(path, content, openError, readError);
    return openError == 0;
}

FileRead ReadWholeFile(const std::filesystem::path& path, std::string& content, std::string* reason,
                       int* errorNumber) {
    int openError = 0, readError = 0;
    ReadAll(path, content, openError, readError);
    if (openError == ENOENT || openError == ENOTDIR) return FileRead::Missing;
    const int error = openError ? openError : readError;
    if (error == 0) return FileRead::Read;
    content.clear();
    if (reason) *reason = Reason(error);
    if (errorNumber) *errorNumber = error;
    return FileRead::Unreadable;
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)), stream_(nullptr) {
    stream_.imbue(std::locale::classic());
    bool loop = false;
    resolved_ = Resolve(target_, loop);
    // Saved, a loop would become a plain file in place of the link.
    if (loop) {
        openError_ = Reason(ELOOP);
        stream_.setstate(std::ios::badbit);
        return;
    }
    if (resolved_ != target_ && LeadsOut(target_, resolved_)) {
        openError_ = "it is a link out of the machine folder, to " + resolved_.string();
        stream_.setstate(std::ios::badbit);
        return;
    }
    struct stat existing {};
    const bool exists = ::stat(resolved_.c_str(), &existing) == 0;
    // A file its owner made read-only is not replaced behind the owner's back, nor one this user
    // may not write, which the system says why (a read-only file system, another's file).
    if (exists && S_ISREG(existing.st_mode)) {
        if ((existing.st_mode & 0222) == 0) {
            openError_ = "the file is read-only";
        } else if (::access(resolved_.c_str(), W_OK) != 0 && errno != ENOENT) {
            openError_ = Reason(errno);
        }
        if (!openError_.empty()) {
            stream_.setstate(std::ios::badbit);
            return;
        }
    }
    file_ = std::make_unique<UnnamedFile>(FolderOf(resolved_), resolved_, 0666);
    fd_ = file_->Descriptor();
    if (fd_ < 0) {
        openError_ = Reason(file_->Error());
        file_.reset();
        stream_.setstate(std::ios::badbit);
        return;
    }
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
    file_.reset();
    fd_ = -1;
}

bool AtomicFile::IsOpen() const {
    return fd_ >= 0;
}

bool AtomicFile::RestrictToOwner() {
    return fd_ >= 0 && ::fchmod(fd_, S_IRUSR | S_IWUSR) == 0;
}

bool AtomicFile::Fail(std::string* error, const std::string& why) {
    why_ = why;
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
    // Make the data durable before it takes the target's place, and the new name before success.
    if (::fsync(fd_) != 0) return Fail(error, Reason(errno));
    if (!file_->Replace(resolved_)) return Fail(error, Reason(errno));
    SyncFolder(FolderOf(resolved_));
    committed_ = true;
    Discard();
    return true;
}

bool WriteNewFile(const std::filesystem::path& folder, const std::function<std::string(int n)>& name,
                  const std::string& bytes, std::filesystem::path* made, int* error) {
    const auto fail = [error](int why) {
        if (error) *error = why;
        return false;
    };
    UnnamedFile file(folder, folder / name(1), 0666);
    if (file.Descriptor() < 0) return fail(file.Error());
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(file.Descriptor(), bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return fail(written < 0 ? errno : EIO);
        done += static_cast<std::size_t>(written);
    }
    if (::fsync(file.Descriptor()) != 0) return fail(errno);
    for (int n = 1; n < 1000; ++n) {
        const std::filesystem::path candidate = folder / name(n);
        if (file.LinkAs(candidate)) {
            SyncFolder(folder);
            if (made) *made = candidate;
            return true;
        }
        if (errno != EEXIST) return fail(errno);
    }
    return fail(EEXIST);
}

namespace {

// Whether temporary is what a save names its temporary beside target (TemporaryName): in the
// target's folder, the target's name followed by ".tmp" and its number.
bool IsTemporaryOf(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    if (!target.has_filename() || temporary.parent_path() != target.parent_path()) return false;
    const std::string name = temporary.filename().string(), stem = target.filename().string() + ".tmp";
    const std::size_t digits = name.size() - std::min(name.size(), stem.size());
    return name.starts_with(stem) && digits >= 1 && digits <= kTemporaryDigits &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                       [](unsigned char c) { return std::isdigit(c); });
}

// Whether file (absolute, without "." or "..") lies in folder or below it, links of its folders
// followed.
bool LiesInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    return file.is_absolute() && file == file.lexically_normal() && FolderInside(file, folder);
}

// Removes the file when it is still the regular file of this user that no save holds locked.
void RemoveIfUnheld(const std::filesystem::path& candidate) {
    const int dir = ::open(candidate.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const std::string name = candidate.filename().string();
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat held {
    }, named{};
    if (fd >= 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        ::unlinkat(dir, name.c_str(), 0);
    if (fd >= 0) ::close(fd);
    ::close(dir);
}

// The name a note holds, when the note is this user's and no save holds it; empty otherwise.
std::optional<std::string> UnheldNote(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
    // A save still under way, here or in another program, holds its note.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    std::string file;
    char buffer[4096];
    for (ssize_t got; file.size() <= 4096 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        file.append(buffer, static_cast<std::size_t>(got));
    return file;
}

} // namespace

void RemoveKilledSaves() {
    std::error_code ec;
    const std::filesystem::path machine = std::filesystem::canonical(MachineFolder(), ec);
    if (ec) return;
    for (auto it = std::filesystem::directory_iterator(SavesFolder(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path note = it->path();
        const int fd = ::open(note.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (const std::optional<std::string> named = UnheldNote(fd)) {
            // The temporary and the file it stood beside; a note that says anything else is not
            // a save's.
            const std::size_t split = named->find('\0');
            const std::filesystem::path file = named->substr(0, split);
            const std::filesystem::path beside = split == std::string::npos ? "" : named->substr(split + 1);
            // Only a save's own temporary in the machine folder: a note is no order to delete.
            if (LiesInside(file, machine) && IsTemporaryOf(file, beside)) RemoveIfUnheld(file);
            ::unlink(note.c_str());
        }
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

std::size_t SkipLine(std::streambuf& in) {
    using Traits = std::streambuf::traits_type;
    for (std::size_t taken = 1;; ++taken) {
        const Traits::int_type c = in.sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) return 0;
        if (Traits::to_char_type(c) == '\n') return taken;
    }
}

bool AtEnd(std::streambuf& in) {
    return std::streambuf::traits_type::eq_int_type(in.sgetc(), std::streambuf::traits_type::eof());
}

bool FileComparingBuf::Open(const std::filesystem::path& path) {
    same_ = file_.Open(path);
    return same_;
}

FileComparingBuf::int_type FileComparingBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize FileComparingBuf::xsputn(const char* s, std::streamsize n) {
    // The file's bytes are taken a piece at a time: a caller may write a whole part at once.
    constexpr std::streamsize kPiece = 4096;
    for (std::streamsize done = 0; same_ && done < n;) {
        const std::streamsize part = std::min(n - done, kPiece);
        read_.resize(static_cast<std::size_t>(part));
        same_ = file_.sgetn(read_.data(), part) == part && std::equal(s + done, s + done + part, read_.data());
        done += part;
    }
    return same_ ? n : 0;
}

} // namespace tavro
