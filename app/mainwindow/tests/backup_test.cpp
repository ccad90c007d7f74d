// The exit question and the automatic backup in "TAVROTEMP".

#include "backup.h"

#include "files.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "point2d.h"
#include "services.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using tavro::MsgResult;

const tavro::LocalTime kClock{2026, 12, 16, 14, 5, 42};

TEST(Backup, TheNameTakesTheLocalMinuteWithoutLeadingZeros) {
    EXPECT_EQ(BackupFileName("/m/", kClock), fs::path("/m/TAVROTEMP/TAVRO2026_12_16_14_5.kdp"));
    EXPECT_EQ(BackupStamp({2027, 1, 2, 0, 0, 59}), "2027_1_2_0_0");
}

class ExitTest : public ::testing::Test {
protected:
    ExitTest() {
        fs::remove_all(tavro::MachineFolder() / "TAVROTEMP");
        set.ProgramFolder = tavro::MachineFolder().string() + "/";
    }
    ~ExitTest() override { fs::remove_all(tavro::MachineFolder() / "TAVROTEMP"); }

    void AddPoint(double x, double y) {
        auto point = std::make_unique<TPoint2D>();
        point->GlobalX = x;
        point->GlobalY = y;
        set.Elements.push_back(std::move(point));
    }
    fs::path Folder() const { return BackupFolder(set.ProgramFolder); }
    fs::path File() const { return BackupFileName(set.ProgramFolder, kClock); }

    tavro::SetClock clock{kClock};
    tavro::MessageBoxRecorder boxes;
    TGeometricSet set;
};

TEST_F(ExitTest, YesWritesThePartThatLoadsBack) {
    AddPoint(10, 20);
    boxes.Answer(MsgResult::Yes);
    EXPECT_TRUE(ConfirmExitWithBackup(set));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(2541) + MessageTable().Caption + "?");
    EXPECT_EQ(boxes.Calls()[0].caption, MessageTable().Caption);
    EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::YesNo);
    EXPECT_EQ(File().filename(), "TAVRO2026_12_16_14_5.kdp");

    TGeometricSet loaded;
    ASSERT_TRUE(loaded.LoadFromFile(File().string()));
    ASSERT_EQ(loaded.Elements.size(), 1u);
    EXPECT_EQ(dynamic_cast<TPoint2D&>(*loaded.Elements[0]).GlobalY, 20.0);

    // A second exit in the same minute replaces the file.
    AddPoint(1, 2);
    boxes.Answer(MsgResult::Yes);
    EXPECT_TRUE(ConfirmExitWithBackup(set));
    ASSERT_TRUE(loaded.LoadFromFile(File().string()));
    EXPECT_EQ(loaded.Elements.size(), 2u);
}

TEST_F(ExitTest, AnEmptyPartLeavesTheFolderOnlyAndNoWritesNothing) {
    boxes.Answer(MsgResult::No);
    AddPoint(1, 1);
    EXPECT_FALSE(ConfirmExitWithBackup(set));
    EXPECT_FALSE(fs::exists(Folder()));

    set.Elements.clear();
    boxes.Answer(MsgResult::Yes);
    EXPECT_TRUE(ConfirmExitWithBackup(set));
    EXPECT_TRUE(fs::is_directory(Folder()));
    EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(ExitTest, ABackupThatCannotBeWrittenAsksBeforeClosing) {
    // A file where the folder belongs: neither the folder nor the backup can be made.
    std::ofstream(Folder()) << "in the way";
    AddPoint(1, 1);
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        tavro::MessageBoxRecorder local;
        local.Answer(MsgResult::Yes);
        local.Answer(MsgResult::Ok);
        local.Answer(answer);
        EXPECT_EQ(ConfirmExitWithBackup(set), answer == MsgResult::Yes);
        ASSERT_EQ(local.Calls().size(), 3u);
        EXPECT_NE(local.Calls()[1].text.find(File().string()), std::string::npos);
        EXPECT_EQ(local.Calls()[2].buttons, tavro::MsgButtons::YesNo);
    }
    EXPECT_TRUE(fs::is_regular_file(Folder()));
}

} // namespace
