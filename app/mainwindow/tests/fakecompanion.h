#pragma once
// A stand-in for the companion program: connects to the window's socket, opens the conversation
// and keeps every line it receives.

#include "startuptest.h"

#include <QLocalSocket>

#include <string>
#include <vector>

class FakeCompanion {
public:
    bool Connect(const QString& name, bool open = true) {
        socket.connectToServer(name);
        if (!socket.waitForConnected(5000)) return false;
        if (open) Send("OPEN DdeServerConv1\n");
        return true;
    }
    void Send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    void Close() {
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(5000);
    }
    // The lines received so far (waits for at least count of them).
    const std::vector<std::string>& Lines(std::size_t count = 0) {
        WaitFor([&] {
            while (socket.canReadLine())
                lines.push_back(socket.readLine().trimmed().toStdString());
            return lines.size() >= count;
        });
        return lines;
    }
    bool Dropped() {
        return WaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; });
    }

    QLocalSocket socket;
    std::vector<std::string> lines;
};
