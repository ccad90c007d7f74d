// One running instance per machine folder, across real processes: the probe claims a folder as
// the program's entry does and prints what happens.
#include "instancelock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

constexpr int kDeadlineMs = 20000;

class Probe {
public:
    explicit Probe(const QString& argument) {
        // A throw through the platform's frames keeps a few bytes; the leak check would fail the probe.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        process_.setProcessEnvironment(environment);
        process_.setProgram(TAVRO_INSTANCE_PROBE);
        process_.setArguments({argument});
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
    }
    ~Probe() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kDeadlineMs);
        }
    }

    // Reads the probe's lines until one is the given line, keeping this process's events going.
    bool WaitForLine(const QByteArray& line) {
        const QDeadlineTimer deadline(kDeadlineMs);
        while (!deadline.hasExpired()) {
            output_ += process_.readAllStandardOutput();
            if (output_.split('\n').contains(line)) return true;
            if (process_.state() == QProcess::NotRunning && !process_.bytesAvailable()) return false;
            process_.waitForReadyRead(50);
            QCoreApplication::processEvents();
        }
        return false;
    }
    int WaitForExit() {
        const QDeadlineTimer deadline(kDeadlineMs);
        while (process_.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            process_.waitForFinished(50);
            QCoreApplication::processEvents();
        }
        output_ += process_.readAllStandardOutput();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void KillHard() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(kDeadlineMs);
    }
    const QByteArray& Output() const { return output_; }

private:
    QProcess process_;
    QByteArray output_;
};

TEST(InstanceLock, ASecondStartAsksTheFirstToTheFrontAndEndsWithOne) {
    QTemporaryDir folder;
    Probe first(folder.path());
    ASSERT_TRUE(first.WaitForLine("running")) << first.Output().toStdString();
    Probe second(folder.path());
    EXPECT_EQ(second.WaitForExit(), 1);
    EXPECT_TRUE(second.Output().contains("box: TAVRO is running!!|TAVRO")) << second.Output().toStdString();
    EXPECT_TRUE(first.WaitForLine("activate"));
}

TEST(InstanceLock, AClaimLeftByAKilledInstanceIsTakenOver) {
    QTemporaryDir folder;
    {
        Probe killed(folder.path());
        ASSERT_TRUE(killed.WaitForLine("running"));
        killed.KillHard();
    }
    Probe next(folder.path());
    EXPECT_TRUE(next.WaitForLine("running")) << next.Output().toStdString();
}

TEST(InstanceLock, SeparateMachineFoldersRunSideBySide) {
    QTemporaryDir one;
    QTemporaryDir other;
    Probe first(one.path());
    Probe second(other.path());
    EXPECT_TRUE(first.WaitForLine("running"));
    EXPECT_TRUE(second.WaitForLine("running"));
    EXPECT_NE(TInstanceLock::ServerName(one.path().toStdString()),
              TInstanceLock::ServerName(other.path().toStdString()));
}

TEST(InstanceLock, TheSocketAnswersNothingButTheRequestToComeToTheFront) {
    QTemporaryDir folder;
    TInstanceLock lock(folder.path().toStdString());
    int activations = 0;
    lock.OnActivate = [&] { ++activations; };
    ASSERT_EQ(lock.Acquire(), TInstanceLock::Claim::Acquired);

    QLocalSocket socket;
    socket.connectToServer(TInstanceLock::ServerName(folder.path().toStdString()));
    ASSERT_TRUE(socket.waitForConnected(kDeadlineMs));
    socket.write("open /etc/passwd\n");
    socket.flush();
    const QDeadlineTimer deadline(kDeadlineMs);
    while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        socket.waitForReadyRead(20);
    }
    EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState) << "a stranger's request closes the line";
    EXPECT_TRUE(socket.readAll().isEmpty());
    EXPECT_EQ(activations, 0);

    lock.Release();
    TInstanceLock again(folder.path().toStdString());
    EXPECT_EQ(again.Acquire(), TInstanceLock::Claim::Acquired) << "a released claim is free";
}

TEST(ProgramLoop, AnErrorLeavingAHandlerIsShownOnceAndTheLoopGoesOn) {
    Probe probe("--throw");
    EXPECT_EQ(probe.WaitForExit(), 0);
    EXPECT_EQ(probe.Output().count("box: The probe's handler failed|"), 1) << probe.Output().toStdString();
    EXPECT_TRUE(probe.Output().contains("still running"));
}

} // namespace
