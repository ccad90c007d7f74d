// One running instance per machine folder, across real processes: the probe claims a folder as
// the program's entry does and prints what happens.
#include "instancelock.h"

#include "kdmessage.h"
#include "readonlyfolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kDeadlineMs = 20000;

class Probe {
public:
    explicit Probe(const QString& argument, const QString& tmpdir = {}) {
        // A throw through the platform's frames keeps a few bytes; the leak check would fail the probe.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        if (!tmpdir.isEmpty()) environment.insert("TMPDIR", tmpdir);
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

ino_t Inode(const QString& file) {
    struct stat st {};
    return ::stat(file.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

// Whatever the lock file holds and whoever wrote it, only the holder of its lock runs, the file is
// never removed, and a start while the lock is held does not run beside its holder.
TEST(InstanceLock, OnlyTheHolderOfTheLockRunsAndNoStartRemovesTheFile) {
    const QByteArray live = QByteArray::number(QCoreApplication::applicationPid()) + "\n";
    struct Case {
        const char* state;
        bool exists;
        QByteArray content;
        bool locked;
    };
    const Case cases[] = {
        {"none", false, {}, false},
        {"empty (a power cut after its creation)", true, {}, false},
        {"a stale process number", true, "99999999\n", false},
        {"damaged", true, "\x01\x02garbage\n\n\n", false},
        // As a first start makes it before it locks: a live process, not yet locked.
        {"a live process number, unlocked", true, live, false},
        {"a live process number, locked", true, live, true},
        // Left by a holder long gone, while another holds the lock: that number is not named.
        {"a stale process number, locked", true, "99999999\n", true},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.filePath("TAVRO.lock");
        int held = -1;
        if (c.exists) {
            QFile lock(path);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(c.content);
            lock.close();
            if (c.locked) {
                held = ::open(path.toLocal8Bit().constData(), O_RDONLY);
                ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
            }
        }
        const ino_t before = Inode(path);
        Probe probe(folder.path());
        if (c.locked) {
            EXPECT_EQ(probe.WaitForExit(), 1) << c.state;
            EXPECT_FALSE(probe.Output().contains("99999999")) << c.state << probe.Output().toStdString();
            if (c.content == live) {
                EXPECT_TRUE(probe.Output().contains(QByteArray::fromStdString(
                    TKdMessage(0).Text(6347) + " " + std::to_string(QCoreApplication::applicationPid()))))
                    << c.state << probe.Output().toStdString();
            }
        } else {
            ASSERT_TRUE(probe.WaitForLine("running")) << c.state << probe.Output().toStdString();
            // The start that made the file first finds it taken and does not run beside it.
            TInstanceLock late(folder.path().toStdString());
            EXPECT_EQ(late.Acquire(), TInstanceLock::Claim::RunningAnswered) << c.state;
            EXPECT_TRUE(probe.WaitForLine("activate")) << c.state;
        }
        if (c.exists) {
            EXPECT_EQ(Inode(path), before) << c.state << ": the lock file was made anew";
        }
        if (held >= 0) ::close(held);
    }
}

TEST(InstanceLock, ALockPathThatIsNoFileIsNamedAndTheStartEnds) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("TAVRO.lock"));
    Probe probe(folder.path());
    EXPECT_EQ(probe.WaitForExit(), 1);
    const std::string text =
        FillText(TKdMessage(0).Text(6350), {folder.filePath("TAVRO.lock").toStdString()});
    EXPECT_TRUE(probe.Output().contains(QByteArray::fromStdString(text))) << probe.Output().toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath("TAVRO.lock")).isDir());
}

// A lock path that is not the lock's own file (a link of either kind to an operator's file) is
// refused and named, and the file behind it keeps what it held.
TEST(InstanceLock, ALockPathThatIsAnotherFilesNameIsRefusedAndNeverWritten) {
    struct Case {
        const char* kind;
        int text;
        std::function<bool(const QString& file, const QString& lock)> link;
    };
    const Case cases[] = {
        {"a hard link", 6357,
         [](const QString& file, const QString& lock) {
             return ::link(file.toLocal8Bit().constData(), lock.toLocal8Bit().constData()) == 0;
         }},
        {"a symbolic link", 6350,
         [](const QString& file, const QString& lock) { return QFile::link(file, lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QTemporaryDir folder;
        const QString mine = folder.filePath("measured.txt"), lock = folder.filePath("TAVRO.lock");
        {
            QFile file(mine);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("12.004\n");
        }
        ASSERT_TRUE(c.link(mine, lock));
        Probe probe(folder.path());
        EXPECT_EQ(probe.WaitForExit(), 1);
        const std::string text = FillText(TKdMessage(0).Text(c.text), {lock.toStdString()});
        EXPECT_TRUE(probe.Output().contains(QByteArray::fromStdString(text))) << probe.Output().toStdString();
        QFile file(mine);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "12.004\n");
    }
}

// The number in the lock file is there only while its process holds the claim.
TEST(InstanceLock, TheProcessNumberGoesWithTheClaim) {
    QTemporaryDir folder;
    const auto content = [&] {
        QFile file(folder.filePath("TAVRO.lock"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    TInstanceLock lock(folder.path().toStdString());
    ASSERT_EQ(lock.Acquire(), TInstanceLock::Claim::Acquired);
    EXPECT_EQ(content(), QByteArray::number(QCoreApplication::applicationPid()) + "\n");
    lock.Release();
    EXPECT_EQ(content(), "");
}

// The socket's place does not depend on where each start keeps its temporary files.
TEST(InstanceLock, ASecondStartWithAnotherTmpdirFindsTheFirst) {
    QTemporaryDir folder, oneTmp, otherTmp;
    Probe first(folder.path(), oneTmp.path());
    ASSERT_TRUE(first.WaitForLine("running")) << first.Output().toStdString();
    Probe second(folder.path(), otherTmp.path());
    EXPECT_EQ(second.WaitForExit(), 1);
    EXPECT_TRUE(second.Output().contains("box: TAVRO is running!!|TAVRO")) << second.Output().toStdString();
}

TEST(InstanceLock, AnOwnerThatHoldsTheLockButDoesNotAnswerEndsTheStartWithItsReason) {
    QTemporaryDir folder;
    // Held as a running instance holds it, with nobody listening.
    QLockFile held(folder.filePath("TAVRO.lock"));
    ASSERT_TRUE(held.tryLock(0));
    Probe probe(folder.path());
    EXPECT_EQ(probe.WaitForExit(), 1);
    const std::string text =
        TKdMessage(0).Text(6347) + " " + std::to_string(QCoreApplication::applicationPid());
    EXPECT_TRUE(probe.Output().contains(QByteArray::fromStdString(text))) << probe.Output().toStdString();
}

TEST(InstanceLock, NoLockPossibleIsSaidAndTheOperatorDecides) {
    QTemporaryDir folder;
    ReadOnlyFolder locked(folder.path().toStdString());
    if (!locked.Set()) GTEST_SKIP() << "the file system cannot lock the folder";
    Probe probe(folder.path());
    // The probe answers every question with OK, which is not Yes.
    EXPECT_EQ(probe.WaitForExit(), 1);
    EXPECT_TRUE(probe.Output().contains(QByteArray::fromStdString(TKdMessage(0).Text(6348))))
        << probe.Output().toStdString();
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
    socket.connectToServer(TInstanceLock::SocketPath(folder.path().toStdString()));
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
