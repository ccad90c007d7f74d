#include "files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale>
#include <random>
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

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    std::random_device rd;
    temp_ = target_;
    temp_ += ".tmp" + std::to_string(rd() % 1000000);
    stream_.imbue(std::locale::classic());
    stream_.open(temp_, std::ios::out | std::ios::trunc | std::ios::binary);
}

AtomicFile::~AtomicFile() {
    if (!committed_) {
        if (stream_.is_open()) stream_.close();
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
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
        std::filesystem::remove(temp_, ec);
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
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, const std::string& content,
                         std::string* error) {
    AtomicFile file(target);
    file.Stream() << content;
    return file.Commit(error);
}

} // namespace tavro
