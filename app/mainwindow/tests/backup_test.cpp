// The exit question and the automatic backup in "TAVROTEMP".

#include "backup.h"

#include "files.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "point2d.h"
#include "services.h"
#include "spcfile.h"

#include <chrono>
#include <fstream>
#include <set>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using tavro::MsgResult;

// A fixed time makes the file names predictable, and using it again makes several backups fall in
// the same second.
const tavro::LocalTime kClock{2026, 12, 16, 14, 5, 42};

class BackupTest : public ::testing::Test {
protected:
    // The folder lies under the machine folder and is not private to one test, so it is cleared
    // both before and after. A leftover backup would shift the _2 and _3 endings and break the
    // check for an empty folder.
    BackupTest() {
        fs::remove_all(tavro::MachineFolder() / "TAVROTEMP");
        set.ProgramFolder = tavro::MachineFolder().string() + "/";
    }
    ~BackupTest() override { fs::remove_all(tavro::MachineFolder() / "TAVROTEMP"); }

    // The set takes over the point, so clearing Elements also destroys it.
    void AddPoint(double x, double y) {
        auto point = std::make_unique<TPoint2D>();
        point->GlobalX = x;
        point->GlobalY = y;
        set.Elements.push_back(std::move(point));
    }
    // An item with a single value in it; the callers' 5.02 and 5 both lie within the limits 4.9 to
    // 5.1.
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
    // The stem carries no extension, because the part and the SPC file of one backup share it and
    // differ only in .kdp and .spf.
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
    // A cast to a reference throws when the type is wrong, so an element loaded as something else
    // fails the test here.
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
    // With the elements gone, only the SPC file is written, yet it gets _3: the numbering runs
    // over whole backups, not separately for each kind of file.
    const TBackupResult third = WriteBackup(set, items, kClock);
    EXPECT_EQ(second.Part.filename(), "TAVRO2026_12_16_14_5_42_2.kdp");
    EXPECT_EQ(third.Spc.filename(), "TAVRO2026_12_16_14_5_42_3.spf");
    EXPECT_TRUE(third.Part.empty());
    ASSERT_TRUE(loaded.LoadFromFile(first.Part.string()));
    EXPECT_EQ(loaded.Elements.size(), 1u) << "the first backup is as it was";
    // Loading replaces what the set held: two points now, not three added up over the loads.
    ASSERT_TRUE(loaded.LoadFromFile(second.Part.string()));
    EXPECT_EQ(loaded.Elements.size(), 2u);
}

TEST_F(BackupTest, NothingToKeepMakesTheFolderOnly) {
    const TBackupResult result = WriteBackup(set, items, kClock);
    // Written means that nothing failed, not that a file exists; with nothing to keep, both paths
    // stay empty.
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
    // The part's path is filled in even though the file could not be made, so the question can
    // name it.
    EXPECT_EQ(result.FailedFile, result.Part);
    EXPECT_NE(result.Reason.find("Not a directory"), std::string::npos) << result.Reason;
    // Only Yes lets the program close without a backup. Each answer gets its own recorder, so the
    // count of one box holds for each round.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        tavro::MessageBoxRecorder boxes;
        boxes.Answer(answer);
        EXPECT_EQ(CloseWithoutBackup(result), answer == MsgResult::Yes);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_NE(boxes.Calls()[0].text.find(result.Part.string()), std::string::npos);
        EXPECT_NE(boxes.Calls()[0].text.find(result.Reason), std::string::npos);
        EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::YesNo);
    }
    // The file in the way is left alone by the failed backup; the fixture's remove_all deletes it
    // afterwards, as it also handles plain files.
    EXPECT_TRUE(fs::is_regular_file(Folder()));
}

TEST_F(BackupTest, TheExitQuestionIsExitWithTheCaption) {
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(MsgResult::No);
    EXPECT_FALSE(ConfirmExit());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // The question is put together from message 2541, the caption and a question mark, so the
    // expected text is built from the same table.
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(2541) + MessageTable().Caption + "?");
    EXPECT_EQ(boxes.Calls()[0].caption, MessageTable().Caption);
}

// Every start keeps the newest backups and those of the last days, never the newest nor one
// offered for restore, and touches nothing it did not name.
TEST_F(BackupTest, TheStartKeepsTheStatedBackupsAndOnlyItsOwn) {
    fs::create_directories(Folder());
    // Taken once and also handed to PruneBackups, so every age below is exact however long the
    // test runs.
    const auto now = fs::file_time_type::clock::now();
    // The time is set after the write, because writing stamps the file with the current time.
    const auto made = [&](const std::string& name, std::chrono::hours age) {
        std::ofstream(Folder() / name) << "0\n";
        fs::last_write_time(Folder() / name, now - age);
    };
    // 60 backups a year old and more, one a day, the oldest with its SPC items; two of last week.
    for (int day = 0; day < 60; ++day)
        made("TAVRO2025_1_" + std::to_string(day + 1) + "_8_0_0.kdp", std::chrono::hours(24 * (400 + day)));
    // Same stem and age as the oldest part, so the two must go together as one backup.
    made("TAVRO2025_1_60_8_0_0.spf", std::chrono::hours(24 * 459));
    made("TAVRO2026_12_10_8_0_0.kdp", std::chrono::hours(24 * 7));
    made("TAVRO2026_12_11_8_0_0_2.kdp", std::chrono::hours(24 * 6));
    // Offered for restore, older than all; the old form of the name (no seconds); others' files.
    made("TAVRO2024_1_1_8_0_0.kdp", std::chrono::hours(24 * 800));
    // Counts as the program's own despite the missing seconds, and is a day younger than the
    // offered one; it goes while that one stays, which only the offer explains.
    made("TAVRO2024_1_2_8_0.kdp", std::chrono::hours(24 * 799));
    for (const char* foreign : {"TAVRO_mine.kdp", "notes.txt", "TAVRO2024_1_3_8_0_0.kdp.old", "Running.kdp"})
        made(foreign, std::chrono::hours(24 * 900));

    // The third argument lists the backups offered for restore, which are kept whatever their age.
    PruneBackups(Folder(), now, {Folder() / "TAVRO2024_1_1_8_0_0.kdp"});
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(Folder()))
        left.insert(entry.path().filename().string());
    // The two recent ones, the newest 50 of the rest, the offered one and the four foreign files.
    EXPECT_EQ(left.size(), 2u + 48u + 1u + 4u);
    for (const char* kept : {"TAVRO2026_12_10_8_0_0.kdp", "TAVRO2026_12_11_8_0_0_2.kdp", "TAVRO2024_1_1_8_0_0.kdp",
                             "TAVRO_mine.kdp", "notes.txt", "TAVRO2024_1_3_8_0_0.kdp.old", "Running.kdp",
                             "TAVRO2025_1_1_8_0_0.kdp", "TAVRO2025_1_48_8_0_0.kdp"})
        EXPECT_TRUE(left.count(kept)) << kept;
    // Number 49, at 448 days, is the first past the limit, right after the kept 48 at 447.
    for (const char* gone : {"TAVRO2025_1_49_8_0_0.kdp", "TAVRO2025_1_60_8_0_0.kdp", "TAVRO2025_1_60_8_0_0.spf",
                             "TAVRO2024_1_2_8_0.kdp"})
        EXPECT_FALSE(left.count(gone)) << gone;

    // However old, the newest backup stays.
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    made("TAVRO2020_1_1_8_0_0.kdp", std::chrono::hours(24 * 2000));
    // Nothing is offered and the file is 2000 days old, so being the newest is the only reason
    // left to keep it.
    PruneBackups(Folder(), now, {});
    EXPECT_TRUE(fs::exists(Folder() / "TAVRO2020_1_1_8_0_0.kdp"));
}

} // namespace
