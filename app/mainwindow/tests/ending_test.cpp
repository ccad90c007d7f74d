// However the whole program ends, what the operator made is kept: the exit through the window's
// controls asks once, whatever else asks to close meanwhile; the system's signals close it without
// a question; killed, or its X server gone, it leaves what the next start offers back. Started as
// the entry starts it (here, or in a process of its own), driven through its controls and real
// signals.
#include "wholeprogram.h"

#include "filechoice.h"
#include "kdmessage.h"
#include "runningbackup.h"
#include "services.h"
#include "spcfile.h"
#include "spcform.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <fstream>
#include <locale>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace wholeprogram;
namespace fs = std::filesystem;

std::string ExitQuestion() {
    return MessageTable().Text(2541) + MessageTable().Caption + "?";
}

// The files of a kind in the backup folder.
std::vector<fs::path> Backups(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder / "TAVROTEMP", ec))
        if (entry.path().extension() == extension && entry.path().filename().string().rfind("TAVRO2", 0) == 0)
            files.push_back(entry.path());
    return files;
}

// The close box pressed, as the window system delivers it to the window.
void PressCloseBox() {
    QCloseEvent close;
    QApplication::sendEvent(MainForm->windowHandle(), &close);
}

class Ending : public Program {
protected:
    // A measured hole, checked.
    void MeasureAHole() {
        ASSERT_TRUE(PlaceStage(-3.7, -1.6));
        ASSERT_NE(MeasureHole(), nullptr);
    }
    // An SPC file opened in the SPC window through its button: two items with values.
    void OpenSpcItems() {
        std::vector<TSpcStatistic> items(2);
        for (int i = 0; i < 2; ++i) {
            TSpcStatistic& item = items[static_cast<std::size_t>(i)];
            item.ItemName = "D" + std::to_string(i + 1);
            item.QuantityName = "Circle_Radius";
            item.SubgroupSize = 3;
            item.Nominal = 0.6;
            item.UpperLimit = 0.61;
            item.LowerLimit = 0.59;
            for (double value : {0.6001, 0.5998, 0.6003, 0.6})
                item.AddValue(value + i);
        }
        const fs::path file = Folder() / "lab.spf";
        ASSERT_TRUE(SaveSpfFile(file, items));
        MainForm->W_SPC->trigger();
        tavro::FileChoiceRecorder choice;
        choice.Answer(file.string());
        SpcFm->SpcOpenFileSBtn->click();
        ASSERT_EQ(SpcFm->Items.size(), 2u);
    }
    // What the backup kept: the one part's circle count and the SPC items.
    void ExpectWorkKept() {
        const std::vector<fs::path> parts = Backups(Folder(), ".kdp");
        ASSERT_EQ(parts.size(), 1u);
        TGeometricSet loaded;
        ASSERT_TRUE(loaded.LoadFromFile(parts[0].string()));
        ASSERT_EQ(loaded.Elements.size(), 1u);
        EXPECT_EQ(loaded.Elements[0]->GetName(), "Circle");
        // The settings were written back: the window's place is in them.
        EXPECT_NE(ReadText(Folder() / "TAVRO.INI").find("[MainForm]"), std::string::npos);
    }
    void ExpectSpcKept() {
        const std::vector<fs::path> spc = Backups(Folder(), ".spf");
        ASSERT_EQ(spc.size(), 1u);
        std::vector<TSpcStatistic> read;
        ASSERT_TRUE(LoadSpfFile(spc[0], read));
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[1].ItemName, "D2");
        EXPECT_EQ(read[1].TotalCount, 4);
        EXPECT_EQ(read[1].Values[0], 1.6);
    }
};

TEST_F(Ending, CloseRequestsWhileTheExitQuestionIsOpenLeaveItToItsOneAnswer) {
    MeasureAHole();
    std::vector<std::string> asked;
    const tavro::MessageBoxHandler previous =
        tavro::SetMessageBoxHandler([&](const std::string& text, const std::string&, tavro::MsgButtons) {
            asked.push_back(text);
            // The close box, twice, while the question is open: the question stands.
            PressCloseBox();
            PressCloseBox();
            QApplication::processEvents();
            EXPECT_TRUE(MainForm->isVisible());
            EXPECT_FALSE(MainForm->Closed());
            return tavro::MsgResult::Yes;
        });
    MainForm->Exit->trigger();
    tavro::SetMessageBoxHandler(previous);
    EXPECT_EQ(asked, std::vector<std::string>{ExitQuestion()});
    EXPECT_TRUE(MainForm->Closed());
    EXPECT_FALSE(MainForm->isVisible());
    ExpectWorkKept();
}

TEST_F(Ending, NoToTheQuestionKeepsTheWindowAndTheCloseBoxAsksAgain) {
    MeasureAHole();
    {
        tavro::MessageBoxRecorder boxes;
        boxes.Answer(tavro::MsgResult::No);
        PressCloseBox();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, ExitQuestion());
        EXPECT_TRUE(MainForm->isVisible());
        EXPECT_TRUE(Backups(Folder(), ".kdp").empty());
    }
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(tavro::MsgResult::Yes);
    PressCloseBox();
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(MainForm->Closed());
    ExpectWorkKept();
}

TEST_F(Ending, ASignalWhileTheQuestionIsOpenClosesWithoutWaitingForIt) {
    MeasureAHole();
    const tavro::MessageBoxHandler previous =
        tavro::SetMessageBoxHandler([&](const std::string& text, const std::string&, tavro::MsgButtons) {
            EXPECT_EQ(text, ExitQuestion());
            ::kill(::getpid(), SIGTERM);
            EXPECT_TRUE(WaitFor([] { return MainForm->Closed(); }));
            // The operator's late answer changes nothing.
            return tavro::MsgResult::No;
        });
    MainForm->Exit->trigger();
    tavro::SetMessageBoxHandler(previous);
    EXPECT_TRUE(MainForm->Closed());
    ExpectWorkKept();
}

class EndingBySignal : public Ending, public ::testing::WithParamInterface<int> {};

TEST_P(EndingBySignal, KeepsThePartTheSpcItemsAndTheSettingsWithoutAQuestion) {
    MeasureAHole();
    OpenSpcItems();
    {
        // Nothing is asked: an unscripted box would fail the test.
        ::kill(::getpid(), GetParam());
        ASSERT_TRUE(WaitFor([] { return MainForm->Closed(); }));
    }
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_EQ(MainForm->CounterCard, nullptr) << "the devices were shut down";
    ExpectWorkKept();
    ExpectSpcKept();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingBySignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                             case SIGTERM:
                                 return std::string("Terminate");
                             case SIGHUP:
                                 return std::string("HangUp");
                             case SIGINT:
                                 return std::string("Interrupt");
                             default:
                                 return std::string("Quit");
                             }
                         });

// ---- The program in a process of its own (programprobe.cpp) ----

constexpr int kDeadlineMs = 60000;

class Process {
public:
    Process(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.start();
    }
    ~Process() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kDeadlineMs);
        }
    }
    // The first line of the output that begins with the text, once there.
    std::optional<std::string> WaitForLine(const std::string& begin) {
        const QDeadlineTimer deadline(kDeadlineMs);
        while (!deadline.hasExpired()) {
            output_ += process_.readAllStandardOutput().toStdString();
            std::istringstream lines(output_);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind(begin, 0) == 0) return line;
            if (process_.state() == QProcess::NotRunning && !process_.bytesAvailable()) return std::nullopt;
            process_.waitForReadyRead(50);
        }
        return std::nullopt;
    }
    void Signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }
    // The exit code, or -1 when a signal ended it or it did not end.
    int WaitForExit() {
        if (!process_.waitForFinished(kDeadlineMs)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    const std::string& Output() const { return output_; }

private:
    QProcess process_;
    std::string output_;
};

QProcessEnvironment ProbeEnvironment(const fs::path& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TAVRO_HOME", QString::fromStdString(folder.string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The probe ends by a kill or by exit() from the platform: nothing of it is left to check.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    return environment;
}

// What the probe measured, as it printed it: "measured <x> <y> <diameter>".
struct Measured {
    double X = 0, Y = 0, Diameter = 0;
};
Measured ParseMeasured(const std::string& line) {
    Measured m;
    std::istringstream in(line.substr(std::string("measured ").size()));
    in.imbue(std::locale::classic());
    in >> m.X >> m.Y >> m.Diameter;
    return m;
}

// The probe measured a hole and was killed once the running backup held it; the next start runs
// here, with its boxes scripted.
class EndingAfterAKill : public Program {
protected:
    void PrepareFolder(const fs::path& folder) override {
        Process probe(TAVRO_PROGRAM_PROBE, {}, ProbeEnvironment(folder));
        const auto measured = probe.WaitForLine("measured ");
        ASSERT_TRUE(measured) << probe.Output();
        measured_ = ParseMeasured(*measured);
        ASSERT_TRUE(probe.WaitForLine("kept")) << probe.Output();
        probe.Signal(SIGKILL);
        EXPECT_EQ(probe.WaitForExit(), -1);
        boxes.Answer(Restore());
    }
    virtual tavro::MsgResult Restore() const { return tavro::MsgResult::Yes; }

    Measured measured_;
    tavro::MessageBoxRecorder boxes;
};

TEST_F(EndingAfterAKill, TheNextStartOffersThePartBackExactly) {
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(6330));
    EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::YesNo);
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    const auto* circle = dynamic_cast<const TCircle*>(MainForm->GeometricSet.Elements[0].get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetCenter().GlobalX, measured_.X);
    EXPECT_EQ(circle->GetCenter().GlobalY, measured_.Y);
    EXPECT_EQ(circle->Diameter, measured_.Diameter);
    EXPECT_NEAR(circle->Diameter, 2 * kHoleRadius, 0.001);
}

class EndingAfterAKillRefused : public EndingAfterAKill {
protected:
    tavro::MsgResult Restore() const override { return tavro::MsgResult::No; }
};

TEST_F(EndingAfterAKillRefused, NoLeavesThePartInABackupOfItsOwn) {
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(MainForm->GeometricSet.Elements.empty());
    const std::vector<fs::path> parts = Backups(Folder(), ".kdp");
    ASSERT_EQ(parts.size(), 1u);
    TGeometricSet loaded;
    ASSERT_TRUE(loaded.LoadFromFile(parts[0].string()));
    ASSERT_EQ(loaded.Elements.size(), 1u);
    EXPECT_EQ(dynamic_cast<const TCircle&>(*loaded.Elements[0]).Diameter, measured_.Diameter);
}

// An empty running backup (a disk that lost its data) is not offered: it is kept under a name of
// its own, and the start says which file and why.
class StartAfterAnEmptyRunningBackup : public Program {
protected:
    void PrepareFolder(const fs::path& folder) override {
        fs::create_directories(folder / "TAVROTEMP");
        std::ofstream(folder / "TAVROTEMP" / "Running.kdp");
    }
    tavro::MessageBoxRecorder boxes;
};

TEST_F(StartAfterAnEmptyRunningBackup, KeepsItAsideAndSaysSoWithoutOffering) {
    ASSERT_TRUE(WaitFor([&] { return !boxes.Calls().empty(); }));
    const std::vector<fs::path> kept = Backups(Folder(), ".kdp");
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              FillText(MessageTable().Text(6356), {kept[0].string(), MessageTable().Text(6335)}));
    EXPECT_TRUE(MainForm->GeometricSet.Elements.empty());
    EXPECT_FALSE(fs::exists(Folder() / "TAVROTEMP" / "Running.kdp"));
}

// The desktop's logout or a crash of the X server takes the connection away: the platform ends the
// program by exit(), which keeps the work first.
TEST(EndingWithTheXServer, TheLossOfTheXServerKeepsThePartAndTheSettings) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb";
    QTemporaryDir folder;
    QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    Process server(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, plain);
    const auto display = server.WaitForLine("");
    ASSERT_TRUE(display && !display->empty()) << server.Output();

    QProcessEnvironment environment = ProbeEnvironment(folder.path().toStdString());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", QString::fromStdString(":" + *display));
    Process probe(TAVRO_PROGRAM_PROBE, {}, environment);
    ASSERT_TRUE(probe.WaitForLine("kept")) << probe.Output();
    server.Signal(SIGKILL);
    EXPECT_EQ(probe.WaitForExit(), 1) << "the platform's exit status";

    const fs::path home = folder.path().toStdString();
    const std::vector<fs::path> parts = Backups(home, ".kdp");
    ASSERT_EQ(parts.size(), 1u) << probe.Output();
    TGeometricSet loaded;
    ASSERT_TRUE(loaded.LoadFromFile(parts[0].string()));
    EXPECT_EQ(loaded.Elements.size(), 1u);
    EXPECT_NE(ReadText(home / "TAVRO.INI").find("[MainForm]"), std::string::npos);
    EXPECT_FALSE(fs::exists(TRunningBackup::PartFile(home / "TAVROTEMP"))) << "the work is kept elsewhere";
}

// The X server lost while the stick jogs a motorised stage: the stage is stopped before the
// process ends.
TEST(EndingWithTheXServer, TheLossOfTheXServerStopsAJogFirst) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb";
    QTemporaryDir folder;
    const fs::path home = folder.path().toStdString();
    std::ofstream(home / "TAVROPAR.ini") << "[KERNEL]\nMotorized=1\nMotionCardType=1\nCounterCardType=0\n"
                                            "JoyStickType=2\nJoyStickPort=COM3\nPedalType=-1\n";
    std::ofstream calibration(home / "JoyStick.sys");
    for (int axis = 0; axis < 3; ++axis)
        calibration << "1\n255\n128\n254\n127\n127\n";
    calibration.close();
    QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    Process server(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, plain);
    const auto display = server.WaitForLine("");
    ASSERT_TRUE(display && !display->empty()) << server.Output();

    QProcessEnvironment environment = ProbeEnvironment(home);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", QString::fromStdString(":" + *display));
    environment.insert("TAVRO_PROBE_JOG", "1");
    Process probe(TAVRO_PROGRAM_PROBE, {}, environment);
    ASSERT_TRUE(probe.WaitForLine("jogging")) << probe.Output();
    server.Signal(SIGKILL);
    const auto rest = probe.WaitForLine("rest ");
    ASSERT_TRUE(rest) << probe.Output();
    EXPECT_EQ(*rest, "rest 1");
    EXPECT_EQ(probe.WaitForExit(), 1) << "the platform's exit status";
}

} // namespace

namespace {

using namespace std::chrono_literals;

// The circles the running backup's part file holds.
std::size_t CirclesKept(const fs::path& folder) {
    const std::string text = ReadText(TRunningBackup::PartFile(folder / "TAVROTEMP"));
    std::size_t circles = 0;
    for (std::size_t at = text.find("Circle\n"); at != std::string::npos; at = text.find("Circle\n", at + 1))
        ++circles;
    return circles;
}

// A part of 20,000 elements opened through the Open command and 200 circles added: the probe is
// killed 5 s later, or as soon as the backup holds them ("large"; a sanitised build runs some
// four times slower, and is given 20 s), or while it saves the project after the backup held
// them ("large-save"). The next start runs here.
class EndingAfterAKillOfALargePart : public Program, public ::testing::WithParamInterface<const char*> {
protected:
    void PrepareFolder(const fs::path& folder) override {
        Process probe(TAVRO_PROGRAM_PROBE, {GetParam()}, ProbeEnvironment(folder));
        if (std::string(GetParam()) == "large") {
            ASSERT_TRUE(probe.WaitForLine("added")) << probe.Output();
#if defined(__SANITIZE_ADDRESS__)
            const auto limit = 20s;
#else
            const auto limit = 5s;
#endif
            Eventually([&] { return CirclesKept(folder) >= 200; },
                       std::chrono::duration_cast<std::chrono::milliseconds>(limit));
        } else {
            ASSERT_TRUE(probe.WaitForLine("saving")) << probe.Output();
        }
        probe.Signal(SIGKILL);
        EXPECT_EQ(probe.WaitForExit(), -1);
        boxes.Answer(tavro::MsgResult::Yes);
    }
    tavro::MessageBoxRecorder boxes;
};

TEST_P(EndingAfterAKillOfALargePart, TheNextStartOffersThePartWithTheElementsAdded) {
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(6330));
    ASSERT_TRUE(WaitFor([] { return MainForm->GeometricSet.Elements.size() == 20200u; }))
        << MainForm->GeometricSet.Elements.size();
    const auto* last = dynamic_cast<const TCircle*>(MainForm->GeometricSet.Elements.back().get());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetCenter().GlobalX, 1.0 / 3.0 + 199) << "every digit of what was added";
}

INSTANTIATE_TEST_SUITE_P(KilledOrSaving, EndingAfterAKillOfALargePart,
                         ::testing::Values("large", "large-save"));

} // namespace
