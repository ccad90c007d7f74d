#include "serialport.h"

#include "files.h"
#include "kdmessage.h"
#include "serialboxes.h"
#include "services.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tavro::serial {

namespace {

std::string Key(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Names open in this process, device paths set by the configuration, and faults for tests.
struct Registry {
    std::mutex mutex;
    std::set<std::string> open;
    std::map<std::string, std::string> paths;
    std::map<std::string, Fault> faults;
};
Registry& TheRegistry() {
    static Registry* registry = new Registry; // ports may close after other statics are gone
    return *registry;
}

Fault FaultOf(const std::string& key) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.faults.find(key);
    return it == r.faults.end() ? Fault::None : it->second;
}

bool Claim(const std::string& key) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.open.insert(key).second;
}

void Release(const std::string& key) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.open.erase(key);
}

// The folder of this user's lock files: the runtime folder when it is this user's alone, else
// the machine folder. Never the shared temporary folder, where another user could hold the lock
// or plant a link in its place.
std::filesystem::path LockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
            return runtime;
    }
    return MachineFolder();
}

// Another process holding the device: a lock file per device path, since root ignores a
// terminal's exclusive mode. A lock file that is a link, not a plain file, not ours or writable by
// others is refused rather than trusted.
int LockFile(std::string device) {
    std::replace(device.begin(), device.end(), '/', '_');
    const std::filesystem::path path = LockFolder() / ("tavro-serial" + device + ".lock");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                      st.st_nlink == 1 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (!ours || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Configure(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, B9600) != 0 || ::cfsetospeed(&tio, B9600) != 0) return false;
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

void SetDevicePath(const std::string& name, const std::string& path) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (path.empty())
        r.paths.erase(Key(name));
    else
        r.paths[Key(name)] = path;
}

std::string DevicePathOf(const std::string& name) {
    const std::string key = Key(name);
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        const auto it = r.paths.find(key);
        if (it != r.paths.end()) return it->second;
    }
    // A number too long for an int names no port, as 0, 257 and a leading zero ("COM01") do: each
    // port has one name.
    int n = 0;
    const char* digits = key.data() + std::min<std::size_t>(key.size(), 3);
    const char* end = key.data() + key.size();
    if (key.size() > 3 && key.compare(0, 3, "COM") == 0 && *digits != '0' &&
        std::from_chars(digits, end, n).ptr == end && n >= 1 && n <= 256)
        return "/dev/ttyS" + std::to_string(n - 1);
    return {};
}

bool IsUsablePortName(const std::string& name) {
    const std::string key = Key(name);
    return sim::ports::PathOf(key).has_value() || !DevicePathOf(key).empty();
}

bool RefuseUnusablePort(const std::string& name, int withoutText) {
    constexpr int kUnusablePortText = 6200;
    if (IsUsablePortName(name)) return false;
    const TKdMessage& texts = MessageTable();
    tavro::MessageBox(texts.Text(kUnusablePortText) + "\n\"" + name + "\"\n" + texts.Text(withoutText),
                      texts.Caption, tavro::MsgButtons::Ok);
    return true;
}

void InjectFault(const std::string& name, Fault fault) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (fault == Fault::None)
        r.faults.erase(Key(name));
    else
        r.faults[Key(name)] = fault;
}

SerialPort::~SerialPort() {
    Close();
}

OpenResult SerialPort::Open(const std::string& name) {
    Close();
    const std::string key = Key(name);
    const std::optional<std::string> simPath = sim::ports::PathOf(key);
    const std::string path = simPath ? *simPath : DevicePathOf(key);
    const Fault fault = FaultOf(key);
    if (path.empty()) return OpenResult::BadName;
    if (fault == Fault::Open) return OpenResult::NotFound;
    if (!Claim(key)) return OpenResult::InUse;
    const int lockFd = LockFile(path);
    if (lockFd < 0) {
        Release(key);
        return OpenResult::InUse;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        ::close(lockFd);
        Release(key);
        return OpenResult::NotFound;
    }
    ::ioctl(fd, TIOCEXCL);
    fd_ = fd;
    lockFd_ = lockFd;
    name_ = key;
    simulated_ = simPath.has_value();
    if (fault == Fault::Settings || !Configure(fd)) {
        Close();
        return OpenResult::SettingsFailed;
    }
    return OpenResult::Ok;
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::close(lockFd_);
    Release(name_);
    fd_ = lockFd_ = -1;
    name_.clear();
    simulated_ = false;
}

bool SerialPort::Purge() {
    return fd_ >= 0 && ::tcflush(fd_, TCIOFLUSH) == 0;
}

std::optional<std::size_t> SerialPort::BytesQueued() const {
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return std::nullopt;
    return static_cast<std::size_t>(n);
}

std::optional<std::size_t> SerialPort::Read(std::uint8_t* data, std::size_t size) {
    if (fd_ < 0) return std::nullopt;
    if (size == 0) return 0;
    const ssize_t n = ::read(fd_, data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return std::nullopt;
}

bool SerialPort::Write(const std::uint8_t* data, std::size_t size) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full output buffer: half a packet would be taken for a different command, so the
        // rest waits until the line drains, unless it stays blocked for the whole timeout.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable()) continue;
        return false;
    }
    return true;
}

bool SerialPort::WaitWritable() const {
    pollfd p{fd_, POLLOUT, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, static_cast<int>(kWriteTimeout.count()));
        if (rc < 0 && errno == EINTR) continue;
        return rc > 0 && (p.revents & POLLOUT);
    }
}

std::optional<ModemLines> SerialPort::Lines() const {
    if (fd_ < 0) return std::nullopt;
    if (simulated_) {
        const auto lines = sim::ports::Lines(name_);
        if (!lines) return std::nullopt;
        return ModemLines{lines->dsr, lines->cts};
    }
    int status = 0;
    if (::ioctl(fd_, TIOCMGET, &status) != 0) return std::nullopt;
    return ModemLines{(status & TIOCM_DSR) != 0, (status & TIOCM_CTS) != 0};
}

namespace {

// A system serial device with a UART behind it (the kernel lists an absent one as type 0).
bool HasUart(int index) {
    std::ifstream type("/sys/class/tty/ttyS" + std::to_string(index) + "/type");
    int uart = 0;
    return type >> uart && uart != 0;
}

// The number of a "COMn" name; a name of another form sorts after every numbered one.
int PortNumber(const std::string& name) {
    if (name.rfind("COM", 0) != 0) return std::numeric_limits<int>::max();
    const char* end = name.data() + name.size();
    int n = 0;
    const auto [ptr, ec] = std::from_chars(name.data() + 3, end, n);
    return ec == std::errc{} && ptr == end && n > 0 ? n : std::numeric_limits<int>::max();
}

bool PortOrder(const std::string& a, const std::string& b) {
    const int na = PortNumber(a), nb = PortNumber(b);
    return na != nb ? na < nb : a < b;
}

} // namespace

std::string SharedPort(const std::vector<PortUse>& uses) {
    for (std::size_t i = 0; i < uses.size(); ++i)
        for (std::size_t j = i + 1; j < uses.size(); ++j)
            if (Key(uses[i].Port) == Key(uses[j].Port))
                return uses[i].Port + ": " + uses[i].Device + " and " + uses[j].Device;
    return {};
}

std::vector<std::string> PortNames() {
    std::set<std::string> names;
    for (const std::string& name : sim::ports::Names())
        names.insert(name);
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        for (const auto& [name, path] : r.paths)
            names.insert(name);
    }
    for (int n = 1; n <= 256; ++n)
        if (HasUart(n - 1)) names.insert("COM" + std::to_string(n));
    std::vector<std::string> ordered(names.begin(), names.end());
    std::sort(ordered.begin(), ordered.end(), PortOrder);
    return ordered;
}

} // namespace tavro::serial
