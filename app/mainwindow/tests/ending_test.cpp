// However the whole program ends, what the operator made is kept: the exit through the window's
// controls asks once, whatever else asks to close meanwhile; the system's signals close it without
// a question. Started as the entry starts it, driven through its controls and real signals.
#include "wholeprogram.h"

#include "filechoice.h"
#include "kdmessage.h"
#include "services.h"
#include "spcfile.h"
#include "spcform.h"

#include <QCloseEvent>
#include <QWindow>

#include <csignal>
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

} // namespace
