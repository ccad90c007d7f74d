#include "instancelock.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include "services.h"
#include <unistd.h>

namespace {

constexpr const char* LockFileName = "TAVRO.lock";

QString LockPath(const std::filesystem::path& folder) {
    return QString::fromStdString((folder / LockFileName).string());
}

// A request line is short; anything longer or different is not ours.
constexpr qint64 MaxRequestLength = 64;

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
    if (!file_.tryLock(0)) {
        if (file_.error() == QLockFile::LockFailedError)
            return AskRunningInstance() ? Claim::RunningAnswered : Claim::RunningSilent;
        // The folder cannot hold a lock (read-only, say): run without one, as without a mutex.
        return Claim::Acquired;
    }
    Listen();
    return Claim::Acquired;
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

void TInstanceLock::Listen() {
    const QString name = ServerName(folder_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket of that name is left from a killed instance.
    QLocalServer::removeServer(name);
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
    switch (lock.Acquire()) {
    case TInstanceLock::Claim::Acquired:
        return true;
    case TInstanceLock::Claim::RunningAnswered:
        tavro::MessageBox("TAVRO is running!!", "TAVRO");
        return false;
    case TInstanceLock::Claim::RunningSilent:
        return false;
    }
    return false;
}
