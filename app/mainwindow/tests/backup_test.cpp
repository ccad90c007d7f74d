// The exit question and the automatic backup in "TAVROTEMP".

#include "backup.h"

#include "files.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "point2d.h"
#include "services.h"
#include "spcfile.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using tavro::MsgResult;

const tavro::LocalTime kClock{2026, 12, 16, 14, 5, 42};

class BackupTest : public ::testing::Test {
protected:
    BackupTest() {
        fs::remove_all(tavro::MachineFolder() / "TAVROTEMP");
        set.ProgramFolder = tavro::MachineFolder().string() + "/";
    }
    ~BackupTest() override { fs::remove_all(tavro::MachineFolder() / "TAVROTEMP"); }

    void AddPoint(double x, double y) {
        auto point = std::make_unique<TPoint2D>();
        point->GlobalX = x;
        point->GlobalY = y;
        set.Elements.push_back(std::move(point));
    }
    static TSpcStatistic Item(const std::string& name, double value) {
        TSpcStatistic item;
        item.ItemName = name;
        item.QuantityName = "Circle_Radius";
        item.SubgroupSize = 3;
        item.Nominal = 5;
        item.UpperLimit = 5.1;
        item.LowerLimit = 4.9;
        item.AddValue(value);
        return item;
    }
    fs::path Folder() const { return BackupFolder(set.ProgramFolder); }

    TGeometricSet set;
    std::vector<TSpcStatistic> items;
};

TEST_F(BackupTest, TheStampTakesTheLocalSecondWithoutLeadingZeros) {
    EXPECT_EQ(BackupStamp(kClock), "2026_12_16_14_5_42");
    EXPECT_EQ(BackupStamp({2027, 1, 2, 0, 0, 9}), "2027_1_2_0_0_9");
    EXPECT_EQ(NewBackupStem("/m/TAVROTEMP", kClock), fs::path("/m/TAVROTEMP/TAVRO2026_12_16_14_5_42"));
}

TEST_F(BackupTest, ThePartAndTheSpcItemsLoadBackAndNoBackupReplacesAnother) {
    AddPoint(10, 20);
    items.push_back(Item("D1", 5.02));
    const TBackupResult first = WriteBackup(set, items, kClock);
    ASSERT_TRUE(first.Written()) << first.Reason;
    EXPECT_EQ(first.Part.filename(), "TAVRO2026_12_16_14_5_42.kdp");
    EXPECT_EQ(first.Spc.filename(), "TAVRO2026_12_16_14_5_42.spf");

    TGeometricSet loaded;
    ASSERT_TRUE(loaded.LoadFromFile(first.Part.string()));
    ASSERT_EQ(loaded.Elements.size(), 1u);
    EXPECT_EQ(dynamic_cast<TPoint2D&>(*loaded.Elements[0]).GlobalY, 20.0);
    std::vector<TSpcStatistic> read;
    ASSERT_TRUE(LoadSpfFile(first.Spc, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].ItemName, "D1");
    EXPECT_EQ(read[0].Values[0], 5.02);

    // The same second twice more, once with the SPC items alone: three backups of their own.
    AddPoint(1, 2);
    const TBackupResult second = WriteBackup(set, items, kClock);
    set.Elements.clear();
    const TBackupResult third = WriteBackup(set, items, kClock);
    EXPECT_EQ(second.Part.filename(), "TAVRO2026_12_16_14_5_42_2.kdp");
    EXPECT_EQ(third.Spc.filename(), "TAVRO2026_12_16_14_5_42_3.spf");
    EXPECT_TRUE(third.Part.empty());
    ASSERT_TRUE(loaded.LoadFromFile(first.Part.string()));
    EXPECT_EQ(loaded.Elements.size(), 1u) << "the first backup is as it was";
    ASSERT_TRUE(loaded.LoadFromFile(second.Part.string()));
    EXPECT_EQ(loaded.Elements.size(), 2u);
}

TEST_F(BackupTest, NothingToKeepMakesTheFolderOnly) {
    const TBackupResult result = WriteBackup(set, items, kClock);
    EXPECT_TRUE(result.Written());
    EXPECT_TRUE(result.Part.empty() && result.Spc.empty());
    EXPECT_TRUE(fs::is_directory(Folder()));
    EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(BackupTest, AFailedBackupNamesItsFileAndReasonAndAsks) {
    // A file where the folder belongs: neither the folder nor the backup can be made.
    std::ofstream(Folder()) << "in the way";
    AddPoint(1, 1);
    items.push_back(Item("D1", 5));
    const TBackupResult result = WriteBackup(set, items, kClock);
    ASSERT_FALSE(result.Written());
    EXPECT_EQ(result.FailedFile, result.Part);
    EXPECT_NE(result.Reason.find("Not a directory"), std::string::npos) << result.Reason;
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        tavro::MessageBoxRecorder boxes;
        boxes.Answer(answer);
        EXPECT_EQ(CloseWithoutBackup(result), answer == MsgResult::Yes);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_NE(boxes.Calls()[0].text.find(result.Part.string()), std::string::npos);
        EXPECT_NE(boxes.Calls()[0].text.find(result.Reason), std::string::npos);
        EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::YesNo);
    }
    EXPECT_TRUE(fs::is_regular_file(Folder()));
}

TEST_F(BackupTest, TheExitQuestionIsExitWithTheCaption) {
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(MsgResult::No);
    EXPECT_FALSE(ConfirmExit());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(2541) + MessageTable().Caption + "?");
    EXPECT_EQ(boxes.Calls()[0].caption, MessageTable().Caption);
}

} // namespace
