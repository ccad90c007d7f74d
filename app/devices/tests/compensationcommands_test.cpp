// The compensation menu over a scripted operator.

#include "compensationcommands.h"
#include "filechoice.h"
#include "kdmessage.h"
#include "opticalsetup.h"
#include "services.h"
#include "testcounter.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Axis 0 is the one axis given a table, two points with the second 0.01 off, so a test can tell an
// axis with data from one without.
class CompensationMenu : public ::testing::Test {
protected:
    CompensationMenu() {
        commands.CounterCard = &reader;
        reader.Compensation.Table.Readings[0] = {0, 100};
        reader.Compensation.Table.TrueValues[0] = {0, 100.01f};
        reader.Compensation.TablePresent[0] = true;
    }
    // The path lies in the temporary directory, which is deleted with the fixture, so no test sees
    // another's files.
    std::string Name(const char* file) const { return dir.filePath(file).toStdString(); }

    QTemporaryDir dir;
    TTestCounter reader;
    TCompensationCommands commands;
    tavro::MessageBoxRecorder boxes;
    tavro::FileChoiceRecorder files;
};

TEST_F(CompensationMenu, SavesByExtensionAndOpensOnlyTableFiles) {
    // The name has no extension, so the save adds .ocf; with .txt in the next step nothing appears
    // under the chosen name.
    files.Answer(Name("xy"));
    commands.SaveOpticalFile();
    EXPECT_TRUE(std::filesystem::exists(Name("xy.ocf")));
    files.Answer(Name("xy.txt"));
    commands.SaveOpticalFile();
    EXPECT_FALSE(std::filesystem::exists(Name("xy.txt")));
    EXPECT_EQ(files.Calls().at(0).filter, "Project File(*.ocf)|*.ocf|All Files(*.*)|*.*");

    // A second reader starts without this table, so the values found in it must come from the
    // file. Loading leaves its correction switched off.
    TTestCounter other;
    commands.CounterCard = &other;
    files.Answer(Name("xy.ocf"));
    commands.OpenOpticalFile();
    EXPECT_EQ(other.Compensation.Table.TrueValues[0], (std::vector<float>{0, 100.01f}));
    EXPECT_FALSE(other.Compensation.Active[0]);

    // A missing file and a malformed one each raise one box, the latter naming the line where
    // reading failed. Neither may disturb the table loaded just before.
    files.Answer(Name("none.ocf"));
    commands.OpenOpticalFile();
    std::ofstream(Name("bad.ocf")) << "1\n2\n";
    files.Answer(Name("bad.ocf"));
    commands.OpenOpticalFile();
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, Name("none.ocf") + MessageTable().Text(1501));
    EXPECT_EQ(boxes.Calls()[1].text, Name("bad.ocf") + " (line 2)\n" + MessageTable().Text(3));
    EXPECT_EQ(other.Compensation.Table.TrueValues[0], (std::vector<float>{0, 100.01f}));
}

TEST_F(CompensationMenu, ReplacingAskedAndAFailedSaveKeepsTheOldFile) {
    const std::string name = Name("old.dat");
    std::ofstream(name) << "old";
    // The No is meant for the first save; the second goes ahead and the file grows past its 3
    // bytes.
    boxes.Answer(tavro::MsgResult::No);
    files.Answer(name);
    commands.SaveOpticalFile();
    files.Answer(name);
    commands.SaveOpticalFile();
    EXPECT_GT(std::filesystem::file_size(name), 3u);

    std::ofstream(name, std::ios::trunc) << "old";
    // A NaN makes the save fail. The size staying at 3 bytes shows that the old file was not
    // emptied first.
    reader.Compensation.Table.TrueValues[0][1] = std::numeric_limits<float>::quiet_NaN();
    files.Answer(name);
    commands.SaveOpticalFile();
    EXPECT_EQ(std::filesystem::file_size(name), 3u);
    EXPECT_EQ(boxes.Calls().back().text, name + "\n" + MessageTable().Text(3));
}

TEST_F(CompensationMenu, TickSwitchesTheCorrection) {
    commands.StartOpticalCompFun();
    EXPECT_TRUE(commands.CompensationTicked);
    EXPECT_TRUE(reader.Compensation.Active[0]);
    EXPECT_FALSE(reader.Compensation.Active[1]);
    commands.StartOpticalCompFun();
    EXPECT_FALSE(reader.Compensation.Active[0]);
}

TEST_F(CompensationMenu, SectionCountsAndTheStartOfASetUp) {
    // Counts below 1 are raised to 1, and an unticked axis gives -1 whatever its text. A fraction
    // such as 2.5 gives no count and raises the single box.
    EXPECT_EQ(SectionCountOf(true, "0"), 1);
    EXPECT_EQ(SectionCountOf(true, "-3"), 1);
    EXPECT_EQ(SectionCountOf(true, "4"), 4);
    EXPECT_EQ(SectionCountOf(false, "4"), -1);
    EXPECT_EQ(SectionCountOf(true, "2.5"), std::nullopt);
    EXPECT_EQ(boxes.Calls().size(), 1u);

    // The correction is on beforehand, so that BeginSetUp has something to switch off and
    // remember, and Cancel something to restore.
    commands.StartOpticalCompFun();
    TOpticalSetUp setUp;
    commands.BeginSetUp(setUp, {3, 5, -1}, false, 0);
    EXPECT_FALSE(reader.Compensation.Active[0]);
    EXPECT_TRUE(setUp.CompensationWasOn);
    // The largest section count, 5, plus one column for the row labels.
    EXPECT_EQ(setUp.Grid.ColCount(), 6);
    setUp.Cancel();
    EXPECT_TRUE(reader.Compensation.Active[0]);
}

} // namespace
