#pragma once
// Tests of files that exist but cannot be read: takes every permission from a file while alive.
// A privileged user reads any file whatever its mode, so the calling thread also gives up the
// capabilities that let it (the permitted set keeps them, to take them back after).

#include <fcntl.h>
#include <filesystem>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

class UnreadableFile {
public:
    explicit UnreadableFile(std::filesystem::path file) : file_(std::move(file)) {}
    ~UnreadableFile() {
        if (!set_) return;
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
        ::chmod(file_.c_str(), mode_);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    bool Set() {
        struct stat st {};
        if (::stat(file_.c_str(), &st) != 0 || ::chmod(file_.c_str(), 0) != 0) return false;
        mode_ = st.st_mode & 07777;
        set_ = true;
        if (::geteuid() == 0) {
            if (::syscall(SYS_capget, &header_, saved_) != 0) return false;
            __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
            reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            if (::syscall(SYS_capset, &header_, reduced) != 0) return false;
            dropped_ = true;
        }
        // As the program will try it: an open for reading, with this thread's rights.
        const int fd = ::open(file_.c_str(), O_RDONLY);
        if (fd >= 0) ::close(fd);
        return fd < 0;
    }

private:
    std::filesystem::path file_;
    mode_t mode_ = 0644;
    bool set_ = false;
    bool dropped_ = false;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};
