#include "instancelock.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include "appsettings.h"
#include "inifile.h"
#include "kdmessage.h"
#include "services.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr const char* LockFileName = "TAVRO.lock";

QString LockPath(const std::filesystem::path& folder) {
    return QString::fromStdString((folder / LockFileName).string());
}

// A request line is short; anything longer or different is not ours.
constexpr qint64 MaxRequestLength = 64;

constexpr int kSilentOwnerText = 6347;
constexpr int kNoLockText = 6348;

} // namespace

TInstanceLock::TInstanceLock(const std::filesystem::path& machineFolder)
    : folder_(machineFolder), file_(LockPath(machineFolder)) {
    // Only a dead owner makes the lock stale, never its age: a measuring session runs for days.
    file_.setStaleLockTime(0);
}

TInstanceLock::~TInstanceLock() {
    Release();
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

TInstanceLock::Claim TInstanceLock::Acquire() {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    if (file_.tryLock(0)) {
        Listen(true);
        return Claim::Acquired;
    }
    if (file_.error() == QLockFile::LockFailedError) {
        if (AskRunningInstance()) return Claim::RunningAnswered;
        // A killed owner's lock Qt takes over itself; one it cannot read (empty, damaged) no process
        // holds either, and is taken over here.
        if (!OwnerGone()) return Claim::RunningSilent;
        file_.removeStaleLockFile();
        if (file_.tryLock(0)) {
            Listen(true);
            return Claim::Acquired;
        }
        if (file_.error() == QLockFile::LockFailedError)
            return AskRunningInstance() ? Claim::RunningAnswered : Claim::RunningSilent;
    }
    // No lock in this folder: another instance may still answer on the socket.
    if (AskRunningInstance()) return Claim::RunningAnswered;
    trouble_ = WhyNoLock();
    return Claim::Impossible;
}

qint64 TInstanceLock::Owner() const {
    qint64 pid = 0;
    QString host, application;
    return file_.getLockInfo(&pid, &host, &application) ? pid : 0;
}

bool TInstanceLock::OwnerGone() const {
    const std::filesystem::path path = folder_ / LockFileName;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    // A running owner holds its lock file locked from the moment it made it.
    const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return gone;
}

// The system's words for what keeps a lock file out of the folder: a trial file made and written.
std::string TInstanceLock::WhyNoLock() const {
    const std::filesystem::path trial = folder_ / "TAVRO.lock.trial";
    const int fd = ::open(trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    const char byte = '1';
    const bool written = ::write(fd, &byte, 1) == 1 && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    ::unlink(trial.c_str());
    return written ? "the lock file could not be written" : std::strerror(error);
}

void TInstanceLock::Release() {
    if (server_) {
        server_->close();
        server_.reset();
    }
    if (file_.isLocked()) file_.unlock();
}

bool TInstanceLock::AskRunningInstance() const {
    QLocalSocket socket;
    socket.connectToServer(ServerName(folder_));
    if (!socket.waitForConnected(AnswerWaitMs)) return false;
    socket.write(QByteArray(ActivateRequest) + '\n');
    if (!socket.waitForBytesWritten(AnswerWaitMs)) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(AnswerWaitMs)) return false;
    return socket.readLine(MaxRequestLength).trimmed() == ActivateAnswer;
}

void TInstanceLock::Listen(bool locked) {
    const QString name = ServerName(folder_);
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
