#include "instancelock.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include "appsettings.h"
#include "inifile.h"
#include "kdmessage.h"
#include "services.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <signal.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr const char* LockFileName = "TAVRO.lock";

// A request line is short; anything longer or different is not ours.
constexpr qint64 MaxRequestLength = 64;

constexpr int kSilentOwnerText = 6347;
constexpr int kNoLockText = 6348;
constexpr int kLockNotAFileText = 6350;
constexpr int kLockNotOwnFileText = 6357;

// The process number a holder wrote into the lock file (0 when it says none).
qint64 WrittenOwner(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    qint64 pid = 0;
    const auto [end, error] = std::from_chars(text, text + got, pid);
    return error == std::errc{} && pid > 0 ? pid : 0;
}

bool Alive(qint64 pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The process holding a flock on the open file, as the system's table of locks says; nothing when
// the table cannot tell (no such table, or the file not found in it).
std::optional<qint64> FlockHolder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    std::ifstream table("/proc/locks");
    // The table names a file by its device (major:minor in hex) and inode.
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    for (std::string line; std::getline(table, line);) {
        // "1: FLOCK  ADVISORY  WRITE 4711 fe:00:123456 0 EOF"; a waiter's line has "->".
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        qint64 pid = 0;
        if (!(fields >> number >> kind >> mode >> access >> pid >> device)) continue;
        if (kind == "FLOCK" && device == file && pid > 0) return pid;
    }
    return std::nullopt;
}

// The process to name as the claim's holder: one that lives and holds the lock, as far as the
// system tells; the lock file's number only where the system cannot tell, and only while it lives.
qint64 NamedOwner(int fd) {
    if (const std::optional<qint64> holder = FlockHolder(fd)) return Alive(*holder) ? *holder : 0;
    const qint64 written = WrittenOwner(fd);
    return Alive(written) ? written : 0;
}

// The user's own folder for the socket: a folder of this user that nobody else may enter.
bool OwnFolder(const std::string& folder) {
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // Ours, but open to others (a umask, an older program): closed again.
    return (st.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

} // namespace

TInstanceLock::TInstanceLock(const std::filesystem::path& machineFolder) : folder_(machineFolder) {}

TInstanceLock::~TInstanceLock() {
    Release();
}

std::filesystem::path TInstanceLock::LockPath() const {
    return folder_ / LockFileName;
}

QString TInstanceLock::ServerName(const std::filesystem::path& machineFolder) {
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(machineFolder, ignored);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(folder.string()), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QStringLiteral("TAVRO_Mutex-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

QString TInstanceLock::SocketPath(const std::filesystem::path& machineFolder) {
    // Not the temporary folder of the environment: two starts with different TMPDIRs must meet.
    const std::string folder = "/tmp/tavro-" + std::to_string(::getuid());
    const QString name = ServerName(machineFolder);
    return OwnFolder(folder) ? QString::fromStdString(folder) + '/' + name : name;
}

TInstanceLock::Claim TInstanceLock::Acquire() {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    const std::filesystem::path path = LockPath();
    // The file is fixed and kept: made when missing, never made anew over another's.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    int error = errno;
    // A folder this user may not write still locks with a file that is there.
    if (fd < 0 && (error == EACCES || error == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error == EISDIR || error == ELOOP || error == ENXIO) return ElseAsk(Claim::NotAFile);
        trouble_ = std::strerror(error);
        return ElseAsk(Claim::Impossible);
    }
    // Only a file that is the lock's alone is written: never one that is also another's (a hard
    // link to it), whatever it holds.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ElseAsk(Claim::NotAFile);
    }
    if (st.st_nlink > 1) {
        ::close(fd);
        return ElseAsk(Claim::NotOwnFile);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // For the message of a second start only; a folder that cannot take it still locks.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        }
        fd_ = fd;
        Listen(true);
        return Claim::Acquired;
    }
    error = errno;
    owner_ = NamedOwner(fd);
    ::close(fd);
    if (error == EWOULDBLOCK) return AskRunningInstance() ? Claim::RunningAnswered : Claim::RunningSilent;
    // A file system without locks.
    trouble_ = std::strerror(error);
    return ElseAsk(Claim::Impossible);
}

TInstanceLock::Claim TInstanceLock::ElseAsk(Claim claim) const {
    return AskRunningInstance() ? Claim::RunningAnswered : claim;
}

void TInstanceLock::Release() {
    if (server_) {
        server_->close();
        server_.reset();
    }
    // The number goes with the claim, so no later start names a process that is gone. Closing
    // gives the lock up; the file stays for the next start.
    if (fd_ >= 0) {
        [[maybe_unused]] const int cleared = ::ftruncate(fd_, 0);
        ::close(fd_);
    }
    fd_ = -1;
}

bool TInstanceLock::AskRunningInstance() const {
    QLocalSocket socket;
    socket.connectToServer(SocketPath(folder_));
    if (!socket.waitForConnected(AnswerWaitMs)) return false;
    socket.write(QByteArray(ActivateRequest) + '\n');
    if (!socket.waitForBytesWritten(AnswerWaitMs)) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(AnswerWaitMs)) return false;
    return socket.readLine(MaxRequestLength).trimmed() == ActivateAnswer;
}

void TInstanceLock::Listen(bool locked) {
    const QString name = SocketPath(folder_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // With the lock ours, a socket of that name is left from a killed instance; without one it may
    // be another instance's.
    if (locked) QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        server_.reset();
        return;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                switch (ReadInstanceRequest(socket->peek(MaxRequestLength + 1))) {
                case TInstanceRequest::Incomplete:
                    return;
                case TInstanceRequest::Refused:
                    socket->abort();
                    return;
                case TInstanceRequest::Activate:
                    break;
                }
                socket->readAll();
                socket->write(QByteArray(ActivateAnswer) + '\n');
                socket->flush();
                if (OnActivate) OnActivate();
            });
        }
    });
}

TInstanceRequest ReadInstanceRequest(const QByteArray& received) {
    const qsizetype end = received.indexOf('\n');
    if (end < 0)
        return received.size() > MaxRequestLength ? TInstanceRequest::Refused : TInstanceRequest::Incomplete;
    if (end >= MaxRequestLength) return TInstanceRequest::Refused;
    return received.left(end).trimmed() == TInstanceLock::ActivateRequest ? TInstanceRequest::Activate
                                                                          : TInstanceRequest::Refused;
}

bool ClaimInstance(TInstanceLock& lock) {
    const std::filesystem::path& machineFolder = lock.Folder();
    const auto claim = lock.Acquire();
    if (claim == TInstanceLock::Claim::Acquired) return true;
    if (claim == TInstanceLock::Claim::RunningAnswered) {
        tavro::MessageBox("TAVRO is running!!", "TAVRO");
        return false;
    }
    // The start's own words, in the language the settings chose.
    const tavro::TIniFile settings(machineFolder / kAppSettingsFileName);
    const int language = settings.ReadInteger("MainForm", "IniLanguage", 0);
    TKdMessage texts(static_cast<std::uint8_t>(language >= 0 && language <= 2 ? language : 0));
    const std::string folder = machineFolder.string();
    if (claim == TInstanceLock::Claim::NotAFile || claim == TInstanceLock::Claim::NotOwnFile) {
        const int text = claim == TInstanceLock::Claim::NotAFile ? kLockNotAFileText : kLockNotOwnFileText;
        tavro::MessageBox(FillText(texts.Text(text), {lock.LockPath().string()}), "TAVRO");
        return false;
    }
    if (claim == TInstanceLock::Claim::RunningSilent) {
        const qint64 owner = lock.Owner();
        tavro::MessageBox(folder + "\n" + texts.Text(kSilentOwnerText) +
                              (owner > 0 ? " " + std::to_string(owner) : std::string()),
                          "TAVRO");
        return false;
    }
    if (tavro::MessageBox(folder + "\n" + lock.LockTrouble() + "\n\n" + texts.Text(kNoLockText), "TAVRO",
                          tavro::MsgButtons::YesNo) != tavro::MsgResult::Yes)
        return false;
    lock.RunUnguarded();
    return true;
}
