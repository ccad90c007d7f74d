// The companion link's line reader, folders and server.

#include "companionlink.h"
#include "fakecompanion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

TEST(CompanionLineReader, FramesLinesAndBreaksOnOverlongOnes) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        // True when Append accepted every chunk of the row.
        bool keeps;
    };
    // One byte short of the limit, so with its newline the line takes exactly kCompanionMaxLine
    // bytes and still fits. One more character breaks the reader.
    const std::string full(kCompanionMaxLine - 1, 'a');
    const std::vector<Case> cases{
        {"two lines in one chunk, CR dropped", {"OPEN x\r\nB\n"}, {"OPEN x", "B"}, true},
        {"a line split over chunks", {"OP", "EN", " y\n"}, {"OPEN y"}, true},
        {"a partial line waits", {"abc"}, {}, true},
        {"empty lines", {"\n\n"}, {"", ""}, true},
        {"the longest line fits", {full + "\n"}, {full}, true},
        {"one byte more breaks", {full + "b\n"}, {}, false},
        {"a long line without its end breaks", {full, "bb"}, {}, false},
        {"nothing after the break", {full + "bb\n", "OPEN\n"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCompanionLineReader reader;
        std::vector<std::string> lines;
        // Append stands before the && below, so the chunks after a break are still fed in, and a
        // single refusal keeps the result false.
        bool keeps = true;
        for (const std::string& chunk : c.chunks)
            keeps = reader.Append(chunk, lines) && keeps;
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(keeps, c.keeps);
    }
    EXPECT_TRUE(IsCompanionOpenRequest("OPEN DdeServerConv1"));
    // The request must match exactly: another number, lower case or a trailing space is enough to
    // refuse it.
    for (const char* other : {"OPEN DdeServerConv2", "open DdeServerConv1", "OPEN DdeServerConv1 ", "SIGNAL 0x8750 1 0"})
        EXPECT_FALSE(IsCompanionOpenRequest(other)) << other;
}

TEST(CompanionFolder, IsBesideTheProgramsFolder) {
    // The last folder of the path is replaced by its sibling, so "sys/main/" gives "sys/Dravin/".
    // The root and the empty path have no parent to look in and give an empty result.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"sys/main/", "sys/Dravin/"},
        {"/opt/tavro/bin/", "/opt/tavro/Dravin/"},
        {"/tavro/", "/Dravin/"},
        {"/", ""},
        {"", ""},
    };
    for (const auto& [program, companion] : cases)
        EXPECT_EQ(CompanionFolderOf(program), companion) << program;
}

TEST(CompanionFolder, OnlyARegularExecutableInsideTheParentStarts) {
    QTemporaryDir dir;
    // The canonical path is used because the results are compared as text, and the temporary
    // folder may itself be reached through a link.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QDir(root).mkpath("sys/main");
    QDir(root).mkpath("sys/Dravin");
    QDir(root).mkpath("elsewhere");
    const std::string program = (root + "/sys/main/").toStdString();
    const std::string companion = (root + "/sys/Dravin/").toStdString();
    const QString exe = root + "/sys/Dravin/DRAVIN.exe";
    EXPECT_EQ(CompanionExecutable(companion, program), "") << "missing";
    std::ofstream(exe.toStdString()) << "#!/bin/sh\n";
    EXPECT_EQ(CompanionExecutable(companion, program), "") << "not executable";
    QFile(exe).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(CompanionExecutable(companion, program), exe.toStdString());
    EXPECT_EQ(CompanionExecutable("sys/Dravin/", "sys/main/"), "") << "relative";
    EXPECT_EQ(CompanionExecutable(companion, (root + "/sys/gone/").toStdString()), "") << "no program folder";
    // A link that leads out of the parent folder is refused.
    QFile::remove(exe);
    std::ofstream((root + "/elsewhere/x").toStdString()) << "x";
    QFile(root + "/elsewhere/x").setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    QFile::link(root + "/elsewhere/x", exe);
    EXPECT_EQ(CompanionExecutable(companion, program), "");
    QFile::remove(exe);
    // A folder normally carries execute permission too, so the permission alone must not be enough
    // to accept it.
    QDir(root).mkpath("sys/Dravin/DRAVIN.exe");
    EXPECT_EQ(CompanionExecutable(companion, program), "") << "a folder";
}

class Server : public ::testing::Test {
protected:
    void SetUp() override {
        server.OnOpen = [this] { events.push_back("open"); };
        server.OnClose = [this] { events.push_back("close"); };
        ASSERT_TRUE(server.Listen());
    }
    // The process id in the socket name keeps test runs at the same time from meeting on one
    // socket.
    TCompanionServer server{TCompanionServer::SocketPath(
        QStringLiteral("tavro-companion-test-%1").arg(QCoreApplication::applicationPid()))};
    std::vector<std::string> events;
};

TEST_F(Server, OpensOnlyTheConversationAndClosesWithTheSocket) {
    {
        FakeCompanion first, second;
        ASSERT_TRUE(first.Connect(server.Name()));
        ASSERT_TRUE(second.Connect(server.Name()));
        // Connections are accepted through the event loop, so the count has to be waited for
        // before the events are checked.
        ASSERT_TRUE(WaitFor([&] { return server.Conversations() == 2; }));
        // Two conversations give a single "open". The matching "close" comes once both are gone,
        // not when the first leaves.
        EXPECT_EQ(events, std::vector<std::string>{"open"});
        EXPECT_TRUE(server.Signal());
        server.Advise({"name", "item", "1.00000"});
        // The signal is one line and the advice four: its header and three values. The first
        // client receives all five, the second just the four of the advice.
        EXPECT_EQ(first.Lines(5), (std::vector<std::string>{"SIGNAL 0x8750 1 0", "ADVISE DdeServerItem1 LoadData",
                                                            "VALUE name", "VALUE item", "VALUE 1.00000"}));
        EXPECT_EQ(second.Lines(4).size(), 4u) << "the signal went to one conversation";
        first.Close();
    }
    ASSERT_TRUE(WaitFor([&] { return server.Conversations() == 0; }));
    EXPECT_EQ(events, (std::vector<std::string>{"open", "close"}));
    EXPECT_FALSE(server.Signal());

    const std::vector<std::pair<const char*, QByteArray>> refused{
        {"another request", "SIGNAL 0x8750 1 0\n"},
        {"an overlong line", QByteArray(int(kCompanionMaxLine) + 1, 'x')},
    };
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        FakeCompanion client;
        // The client is told not to open the conversation itself, so the bytes sent next are the
        // first the server reads.
        ASSERT_TRUE(client.Connect(server.Name(), false));
        client.Send(bytes);
        EXPECT_TRUE(client.Dropped());
    }
    EXPECT_EQ(server.Conversations(), 0);
}

TEST_F(Server, RefusesAnotherUser) {
    // The replaced reader reports a user id one above our own, so the server takes the client for
    // another user. The earlier reader is put back below because the replacement outlasts this
    // test.
    const TPeerReader previous = SetPeerReader([](qintptr) { return TPeerCredentials{::getuid() + 1, 1}; });
    FakeCompanion stranger;
    ASSERT_TRUE(stranger.Connect(server.Name()));
    EXPECT_TRUE(stranger.Dropped());
    SetPeerReader(previous);
    EXPECT_EQ(server.Conversations(), 0);
    EXPECT_TRUE(events.empty());
}

} // namespace
