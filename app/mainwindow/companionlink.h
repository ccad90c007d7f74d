#pragma once
// The link to the companion program Dravin: a per-user local socket in the user's runtime folder
// carrying newline-framed UTF-8 lines. The companion opens the conversation with
// "OPEN DdeServerConv1" (its closed socket closes it); the window signals it with
// "SIGNAL 0x8750 1 0" and publishes values as "ADVISE DdeServerItem1 LoadData" followed by one
// "VALUE" line per value. Only the same user gets in, and a client can do nothing but open the
// conversation: any other line, or a line over 4 KiB, closes its connection.

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class QLocalServer;
class QLocalSocket;

// The longest line either side sends, newline included.
inline constexpr std::size_t kCompanionMaxLine = 4096;
inline constexpr const char* kCompanionOpenLine = "OPEN DdeServerConv1";
inline constexpr const char* kCompanionSignalLine = "SIGNAL 0x8750 1 0";
inline constexpr const char* kCompanionAdviseLine = "ADVISE DdeServerItem1 LoadData";
// The environment variable that tells a started companion where the socket is.
inline constexpr const char* kCompanionSocketVariable = "TAVRO_COMPANION_SOCKET";

// Splits the bytes of one connection into lines. Once a line runs over kCompanionMaxLine the
// reader is broken for good and gives no further lines.
class TCompanionLineReader {
public:
    // Complete lines of the new bytes (without their line end, a CR before it dropped); false
    // once the connection must close.
    bool Append(std::string_view bytes, std::vector<std::string>& lines);
    bool Broken() const { return broken_; }

private:
    std::string pending_;
    bool broken_ = false;
};

// Whether a client's line is the one request a client may make.
bool IsCompanionOpenRequest(std::string_view line);

// The companion's folder for a program folder (with its trailing separator): the parent folder
// with "Dravin/" appended; empty for a program in a root folder or with no parent.
std::string CompanionFolderOf(const std::string& programFolder);

// The companion's executable when it may be started: an absolute path, inside the program's real
// parent folder, to a regular executable file. Empty otherwise.
std::string CompanionExecutable(const std::string& companionFolder, const std::string& programFolder);

// Who is at the other end of a connected local socket.
struct TPeerCredentials {
    uid_t uid = 0;
    qint64 pid = 0;
};
// None when it cannot be told.
using TPeerReader = std::function<std::optional<TPeerCredentials>(qintptr descriptor)>;
// Tests put a reader in place; an empty one restores the system's. Returns the one it replaces.
TPeerReader SetPeerReader(TPeerReader reader);

class TCompanionServer {
public:
    // name: a full socket path (see CompanionSocketPath) or a plain name.
    explicit TCompanionServer(QString name);
    ~TCompanionServer();
    TCompanionServer(const TCompanionServer&) = delete;
    TCompanionServer& operator=(const TCompanionServer&) = delete;

    // The socket in the user's runtime folder: the folder's owner alone reaches it.
    static QString SocketPath(const QString& baseName);

    bool Listen();
    const QString& Name() const { return name_; }

    // The conversation opened (the count went from 0 to 1 or more) and closed (back to 0); each
    // open also reports the peer's process id to OnConversation.
    std::function<void()> OnOpen;
    std::function<void()> OnClose;
    std::function<void(qint64 peerPid)> OnConversation;

    int Conversations() const;
    // Sends the signal to the conversation of the process pid (any open one when pid is 0);
    // false when there is none.
    bool Signal(qint64 pid = 0);
    // The publication: the advise line and one VALUE line per value to every conversation.
    void Advise(const std::vector<std::string>& values);

private:
    struct Connection;
    void Accept();
    void Read(Connection& connection);
    void Drop(QLocalSocket* socket);
    void Send(Connection& connection, const std::string& line);

    QString name_;
    std::unique_ptr<QLocalServer> server_;
    std::vector<std::unique_ptr<Connection>> connections_;
};
