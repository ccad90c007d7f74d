// A companion program in small, for the test that starts a real one: it connects to the socket
// the window names in its environment, opens the conversation, writes every line it receives to
// "lines.txt" beside itself and ends after the signal.
#include "companionlink.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile out(QCoreApplication::applicationDirPath() + "/lines.txt");
    if (!out.open(QIODevice::WriteOnly)) return 2;
    QLocalSocket socket;
    socket.connectToServer(qEnvironmentVariable(kCompanionSocketVariable));
    if (!socket.waitForConnected(10000)) return 3;
    socket.write(QByteArray(kCompanionOpenLine) + '\n');
    socket.flush();
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] {
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine();
            out.write(line);
            out.flush();
            if (line.trimmed() == kCompanionSignalLine) QCoreApplication::quit();
        }
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
