#include "files.h"

#include <algorithm>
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

// A temporary is stale when no save holds its lock: the save that made it was killed. Links and
// files of other users are left alone.
void RemoveStaleTemporaries(const std::filesystem::path& target, const std::filesystem::path& own) {
    std::error_code ec;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::string name = target.filename().string();
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::filesystem::path candidate = it->path();
        if (candidate.filename() == own.filename() || !IsTemporaryOf(name, candidate.filename().string())) continue;
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(candidate.c_str());
        ::close(fd);
    }
}

} // namespace

bool ReadFileContent(const std::filesystem::path& path, std::string& content) {
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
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
        if (got <= 0) break;
        used += static_cast<std::size_t>(got);
    }
    content.resize(used);
    ::close(fd);
    return true;
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    std::random_device rd;
    // The temporary is created fresh (never an existing file or link) and locked before anything
    // is written, so a later save can tell it from one a killed save left behind.
    for (int attempt = 0; attempt < 16 && lockFd_ < 0; ++attempt) {
        temp_ = target_;
        temp_ += ".tmp" + std::to_string(rd() % 1000000);
        const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        ::flock(fd, LOCK_EX);
        lockFd_ = fd;
    }
    stream_.imbue(std::locale::classic());
    if (lockFd_ < 0) return;
    stream_.open(temp_, std::ios::out | std::ios::trunc | std::ios::binary);
}

AtomicFile::~AtomicFile() {
    if (!committed_) {
        if (stream_.is_open()) stream_.close();
        std::error_code ec;
        if (lockFd_ >= 0) std::filesystem::remove(temp_, ec);
    }
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool AtomicFile::RestrictToOwner() {
    if (!stream_.is_open()) return false;
    std::error_code ec;
    std::filesystem::permissions(temp_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return !ec;
}

bool AtomicFile::Commit(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        if (stream_.is_open()) stream_.close();
        std::error_code ec;
        if (lockFd_ >= 0) std::filesystem::remove(temp_, ec);
        return false;
    };
    if (committed_) return true;
    if (!stream_.is_open()) return fail("cannot create " + temp_.string());
    stream_.flush();
    if (!stream_) return fail("cannot write " + temp_.string());
    stream_.close();
    if (stream_.fail()) return fail("cannot write " + temp_.string());
    // Make the data durable before the rename makes it visible.
    if (int fd = ::open(temp_.c_str(), O_RDONLY); fd >= 0) {
        const int rc = ::fsync(fd);
        ::close(fd);
        if (rc != 0) return fail("cannot write " + temp_.string() + ": " + std::strerror(errno));
    }
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    if (ec) return fail("cannot replace " + target_.string() + ": " + ec.message());
    committed_ = true;
    RemoveStaleTemporaries(target_, temp_);
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, const std::string& content,
                         std::string* error) {
    AtomicFile file(target);
    file.Stream() << content;
    return file.Commit(error);
}

} // namespace tavro
