/*
 * Serves the local socket the companion connects to, and works out which executable may be started
 * as the companion. Accept checks the peer's user and wires the socket to Read and Drop; Read
 * feeds the bytes through a TCompanionLineReader, and a connection counts as a conversation only
 * once its open line has arrived. Signal and Advise write only to such open connections. After
 * Listen succeeds, incoming work is driven by Qt signals, and connections_ is the state the
 * methods share.
 */
#include "companionlink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The kernel supplies these values for the connected process, so they don't depend on anything the
// peer writes.
std::optional<TPeerCredentials> SystemPeer(qintptr descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (descriptor < 0 || ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return TPeerCredentials{credentials.uid, credentials.pid};
}

TPeerReader& CurrentPeerReader() {
    static TPeerReader reader = SystemPeer;
    return reader;
}

} // namespace

TPeerReader SetPeerReader(TPeerReader reader) {
    // Accept calls the reader without testing it, and calling an empty std::function throws.
    if (!reader) reader = SystemPeer;
    return std::exchange(CurrentPeerReader(), std::move(reader));
}

// An unfinished tail waits in pending_ for the next call: "OPEN Dde" followed by "ServerConv1\r\n"
// gives one line. On failure, lines completed earlier in the same call are still in the output,
// and Read ignores them.
bool TCompanionLineReader::Append(std::string_view bytes, std::vector<std::string>& lines) {
    if (broken_) return false;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        // Without a newline in the rest, end is npos and the part is everything left. At most 4095
        // bytes can be pending, a CR included, and one more breaks the reader even before a
        // newline comes.
        const std::string_view part = bytes.substr(0, end);
        // The limit counts the line end, so a full line fits in kCompanionMaxLine bytes.
        if (pending_.size() + part.size() + 1 > kCompanionMaxLine) {
            broken_ = true;
            pending_.clear();
            return false;
        }
        pending_.append(part);
        if (end == std::string_view::npos) break;
        if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
        lines.push_back(std::move(pending_));
        // A moved-from string has no guaranteed content, so it is cleared before reuse.
        pending_.clear();
        bytes.remove_prefix(end + 1);
    }
    return true;
}

bool IsCompanionOpenRequest(std::string_view line) {
    return line == kCompanionOpenLine;
}

// "/opt/prog/" loses its separator, is cut back to "/opt/" and gives "/opt/Dravin/".
std::string CompanionFolderOf(const std::string& programFolder) {
    std::string folder = programFolder;
    if (!folder.empty()) folder.pop_back(); // the trailing separator
    while (!folder.empty() && folder.back() != '/')
        folder.pop_back();
    // A program in a root folder has no parent: nothing is looked for.
    if (folder.empty()) return {};
    return folder + "Dravin/";
}

std::string CompanionExecutable(const std::string& companionFolder, const std::string& programFolder) {
    if (companionFolder.empty()) return {};
    const QFileInfo file(QString::fromStdString(companionFolder + "DRAVIN.exe"));
    if (!file.isAbsolute() || !file.exists()) return {};
    // Links are resolved first, and the resolved path is the one checked and returned.
    const QString real = file.canonicalFilePath();
    const QFileInfo realFile(real);
    if (!realFile.isFile() || !realFile.isExecutable()) return {};
    // The parent of the program's real folder must hold the file, whatever links led there.
    const QString program = QFileInfo(QString::fromStdString(programFolder)).canonicalFilePath();
    QDir parent(program);
    if (program.isEmpty() || program == QStringLiteral("/") || !parent.cdUp()) return {};
    QString root = parent.canonicalPath();
    // With the closing slash, a root of "/opt/" does not match a file under "/opt2/".
    if (!root.endsWith('/')) root += '/';
    if (!real.startsWith(root)) return {};
    return real.toStdString();
}

// One accepted client. The socket is a plain pointer, deleted by Drop or by the server's
// destructor; open goes from false to true once and never back.
struct TCompanionServer::Connection {
    QLocalSocket* socket = nullptr;
    TCompanionLineReader reader;
    bool open = false;
    qint64 pid = 0;
};

TCompanionServer::TCompanionServer(QString name) : name_(std::move(name)) {}

TCompanionServer::~TCompanionServer() {
    for (auto& connection : connections_) {
        // Without this, deleting a connected socket could emit disconnected and run Drop, which
        // erases from the vector being walked and may call OnClose.
        QObject::disconnect(connection->socket, nullptr, nullptr, nullptr);
        delete connection->socket;
    }
    if (server_) server_->close();
}

QString TCompanionServer::SocketPath(const QString& baseName) {
    // Qt makes the runtime folder the user's own (0700) when it has to create it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // With no runtime folder the plain name is returned, and Qt puts the socket in its default
    // place.
    return folder.isEmpty() ? baseName : QDir(folder).filePath(baseName);
}

bool TCompanionServer::Listen() {
    server_ = std::make_unique<QLocalServer>();
    // The access option takes effect when the socket is created, so it must be set before listen.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a killed instance of this folder stands in the way.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) {
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { Accept(); });
    return true;
}

void TCompanionServer::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        const std::optional<TPeerCredentials> peer = CurrentPeerReader()(socket->socketDescriptor());
        // A peer whose credentials can't be read is refused like another user's. Its socket never
        // enters connections_, so Drop has nothing to do for it.
        if (!peer || peer->uid != ::getuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->pid = peer->pid;
        // The address stays good as connections_ grows, because the vector moves the unique_ptrs
        // and not the objects they hold.
        Connection* raw = connection.get();
        connections_.push_back(std::move(connection));
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, raw] { Read(*raw); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] { Drop(socket); });
        // Bytes that arrived before readyRead was connected may raise no further signal, so they
        // are read now.
        if (socket->bytesAvailable() > 0) Read(*raw);
    }
}

void TCompanionServer::Read(Connection& connection) {
    const QByteArray bytes = connection.socket->readAll();
    std::vector<std::string> lines;
    bool keep = connection.reader.Append(std::string_view(bytes.constData(), std::size_t(bytes.size())), lines);
    for (const std::string& line : lines) {
        // The first refused line ends the loop, while a repeated open line is accepted and changes
        // nothing.
        if (!keep) break;
        if (!IsCompanionOpenRequest(line)) {
            keep = false;
        } else if (!connection.open) {
            connection.open = true;
            // This connection is already marked open and counted, so 1 means it is the first. A
            // second client triggers only OnConversation.
            if (Conversations() == 1 && OnOpen) OnOpen();
            if (OnConversation) OnConversation(connection.pid);
        }
    }
    // abort can run Drop at once and destroy the connection, so nothing may use the reference
    // afterwards.
    if (!keep) connection.socket->abort(); // disconnected follows and drops it
}

void TCompanionServer::Drop(QLocalSocket* socket) {
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [socket](const auto& c) { return c->socket == socket; });
    if (found == connections_.end()) return;
    // Read before the erase, which destroys the Connection.
    const bool wasOpen = (*found)->open;
    connections_.erase(found);
    // Drop runs inside the socket's own signal, so the deletion has to wait for the event loop.
    socket->deleteLater();
    // A client that never sent the open line leaves without OnClose.
    if (wasOpen && Conversations() == 0 && OnClose) OnClose();
}

int TCompanionServer::Conversations() const {
    return int(std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return c->open; }));
}

void TCompanionServer::Send(Connection& connection, const std::string& line) {
    connection.socket->write(QByteArray::fromStdString(line) + '\n');
    // Pushes the line out now instead of waiting for the event loop.
    connection.socket->flush();
}

// Only the first match in order of acceptance gets the line. True means it was handed to the
// socket, not that the companion has read it.
bool TCompanionServer::Signal(qint64 pid) {
    for (auto& connection : connections_)
        if (connection->open && (pid == 0 || connection->pid == pid)) {
            Send(*connection, kCompanionSignalLine);
            return true;
        }
    return false;
}

void TCompanionServer::Advise(const std::vector<std::string>& values) {
    for (auto& connection : connections_) {
        if (!connection->open) continue;
        Send(*connection, kCompanionAdviseLine);
        for (const std::string& value : values) {
            // A value holds no line end: it would start a line of its own.
            std::string text = value;
            std::replace(text.begin(), text.end(), '\n', ' ');
            std::replace(text.begin(), text.end(), '\r', ' ');
            // "VALUE " takes 6 bytes and the newline 1, so a value cut to 4088 bytes makes a line
            // of 4095, within the limit.
            Send(*connection, "VALUE " + text.substr(0, kCompanionMaxLine - 8));
        }
    }
}
