/*
 * Checks that a measured series survives being saved as a text file and loaded again, and that
 * damaged files are refused. PartExample and ExampleItem are the same item, once as expected bytes
 * and once as an object; many cases append lines to the text or change the object. Each test gets
 * a fresh SpcFileTest, which supplies the folder its files go to. Loaded items are compared with
 * the figures AddValue computes, so a change in that arithmetic can fail here too.
 */
#include "readonlyfolder.h"
#include "spcfile.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, so a stray carriage return fails a comparison. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

const char* const PartExample = "1\nD1\nQ1\n3\n2\n10\n0.05\n-0.05\n10.05\n9.95\n4\n1\n1\n10.01\n9.98\n10.07\n10\n";

// The limits come before the values because AddValue counts each value against them. 10.07 is the
// one beyond 10.05; the first three values fill a subgroup and 10.0 stays open.
TSpcStatistic ExampleItem() {
    TSpcStatistic item;
    item.ItemName = "D1";
    item.QuantityName = "Q1";
    item.SubgroupSize = 3;
    item.ElementNumber = 2;
    item.Nominal = 10;
    item.UpperLimit = 10.05;
    item.LowerLimit = 9.95;
    for (double v : {10.01, 9.98, 10.07, 10.0})
        item.AddValue(v);
    return item;
}

class SpcFileTest : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time out of each other's folder.
    SpcFileTest() : folder(fs::temp_directory_path() / ("tavro_spf_" + std::to_string(::getpid()))) {
        fs::create_directories(folder);
    }
    ~SpcFileTest() override {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
    }
    fs::path File(const std::string& name) const { return folder / name; }

    fs::path folder;
};

TEST_F(SpcFileTest, TheExampleItemIsWrittenLineForLineAndReadBack) {
    ASSERT_TRUE(SaveSpfFile(File("a.spf"), {ExampleItem()}));
    EXPECT_EQ(ReadAll(File("a.spf")), PartExample);

    std::vector<TSpcStatistic> items;
    ASSERT_TRUE(LoadSpfFile(File("a.spf"), items));
    ASSERT_EQ(items.size(), 1u);
    const TSpcStatistic& item = items[0];
    EXPECT_EQ(item.ItemName, "D1");
    EXPECT_EQ(item.QuantityName, "Q1");
    EXPECT_EQ(item.ElementNumber, 2);
    EXPECT_DOUBLE_EQ(item.OutRatio, 0.25);
    ASSERT_EQ(item.Subgroups.size(), 1u);
    EXPECT_NEAR(item.Subgroups[0].Mean, 10.02, 1e-12);
    EXPECT_NEAR(item.Subgroups[0].Range, 0.09, 1e-12);
    EXPECT_EQ(item.OpenCount, 1);
    EXPECT_EQ(item.Values[0], 10.0);
    // The moving range runs on from the last value of the full subgroup to the open one: |10 -
    // 10.07| = 0.07.
    EXPECT_NEAR(item.MovingRange[0], 0.07, 1e-12);

    // Loading rebuilds the same item that adding the values gives.
    const TSpcStatistic added = ExampleItem();
    const auto& a = added.Subgroups[0];
    const auto& b = item.Subgroups[0];
    // Compared exactly: the digits in the file must parse to the same doubles and pass through the
    // same arithmetic in the same order.
    EXPECT_EQ(a.XRLimits.UpperX, b.XRLimits.UpperX);
    EXPECT_EQ(a.PointLimits[2].UpperX, b.PointLimits[2].UpperX);
    EXPECT_EQ(a.Capability[3], b.Capability[3]);
    EXPECT_EQ(added.PointLimits[0].CentreX, item.PointLimits[0].CentreX);
}

TEST_F(SpcFileTest, SavingAndLoadingAgainKeepsEveryFigure) {
    TSpcStatistic fine;
    fine.ItemName = "hole 3 diameter";
    fine.QuantityName = "Circle_Diameter";
    fine.SubgroupSize = 5;
    fine.Nominal = 150;
    fine.UpperLimit = 150.0004;
    fine.LowerLimit = 149.9997;
    for (double v : {150.0, 150.0001, 150.0002, 150.0003, 150.0004, 150.0003, 150.00031})
        fine.AddValue(v);
    TSpcStatistic unused;
    // A line break written as it stands would push every later line of the file down by one, so
    // the name comes back with a blank in its place.
    unused.ItemName = "two\nlines";
    unused.QuantityName = "Line_Length";
    unused.Nominal = 25.4;
    unused.UpperLimit = 25.43;
    unused.LowerLimit = 25.37;
    const std::vector<TSpcStatistic> original = {ExampleItem(), fine, unused};

    std::vector<TSpcStatistic> items = original;
    std::string previous;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(SaveSpfFile(File("a.spf"), items));
        const std::string text = ReadAll(File("a.spf"));
        // The third save must equal the second. The loop ends before a third load, so items and
        // previous, used below, both stem from the second round.
        if (round == 2) {
            EXPECT_EQ(text, previous);
            break;
        }
        previous = text;
        ASSERT_TRUE(LoadSpfFile(File("a.spf"), items));
        ASSERT_EQ(items.size(), original.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].UpperLimit, original[i].UpperLimit);
            EXPECT_EQ(items[i].LowerLimit, original[i].LowerLimit);
            EXPECT_NEAR(items[i].UpperTolerance, original[i].UpperLimit - original[i].Nominal, 1e-12);
            EXPECT_NEAR(items[i].LowerTolerance, original[i].LowerLimit - original[i].Nominal, 1e-12);
            EXPECT_EQ(items[i].TotalCount, original[i].TotalCount);
        }
    }
    EXPECT_EQ(items[1].ItemName, "hole 3 diameter");
    EXPECT_EQ(items[2].ItemName, "two lines");
    EXPECT_NEAR(items[1].Subgroups[0].Range, 0.0004, 1e-9);
    EXPECT_NEAR(items[1].Values[1], 150.00031, 1e-9);
    EXPECT_EQ(items[1].Subgroups[0].XSLimits.UpperX, original[1].Subgroups[0].XSLimits.UpperX);

    // A copy with CRLF line ends reads alike.
    std::string crlf;
    for (char ch : previous)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    WriteAll(File("crlf.spf"), crlf);
    std::vector<TSpcStatistic> again;
    ASSERT_TRUE(LoadSpfFile(File("crlf.spf"), again));
    ASSERT_TRUE(SaveSpfFile(File("b.spf"), again));
    EXPECT_EQ(ReadAll(File("b.spf")), previous);
}

// Whatever an item took, its file gives back: the item and its reader share one range.
TEST_F(SpcFileTest, AnItemAtTheEdgeOfItsRangeIsSavedAndReadBack) {
    TSpcStatistic edge;
    edge.ItemName = "edge";
    edge.SubgroupSize = 2;
    edge.UpperLimit = 1;
    // 1e200 is refused, which leaves a full subgroup of 1e150 and -1e150 and the open value 5. The
    // mean is 0, so the deviation is sqrt(1e300 + 1e300) = sqrt(2) * 1e150.
    for (double v : {1e150, -1e150, 1e200, 5.0})
        edge.AddValue(v);
    ASSERT_EQ(edge.TotalCount, 3);
    ASSERT_TRUE(SaveSpfFile(File("edge.spf"), {edge}));
    std::vector<TSpcStatistic> read;
    ASSERT_TRUE(LoadSpfFile(File("edge.spf"), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].TotalCount, 3);
    EXPECT_EQ(read[0].Subgroups[0].Values[1], -1e150);
    EXPECT_NEAR(read[0].Subgroups[0].StdDev / 1e150, std::sqrt(2.0), 1e-12);
}

TEST_F(SpcFileTest, BlankLinesAfterTheLastItemAreRead) {
    for (const char* tail : {"", "\n", "\n \r\n\t\n"}) {
        SCOPED_TRACE(testing::PrintToString(tail));
        WriteAll(File("a.spf"), std::string(PartExample) + tail);
        std::vector<TSpcStatistic> items;
        ASSERT_TRUE(LoadSpfFile(File("a.spf"), items));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].TotalCount, 4);
    }
}

// An item keeps the unit it was made in: the units follow the last item when one is in inch, and
// a file of items in millimetres, as every file written before, has no such lines.
TEST_F(SpcFileTest, TheItemsUnitsFollowTheLastItemWhenOneIsInInch) {
    TSpcStatistic inch = ExampleItem();
    inch.ItemName = "D2";
    inch.InchUnits = true;
    ASSERT_TRUE(SaveSpfFile(File("a.spf"), {ExampleItem(), inch}));
    const std::string text = ReadAll(File("a.spf"));
    // Fifteen characters: the newline ending the last value, then the Units line and one line per
    // item, in item order.
    EXPECT_EQ(text.substr(text.size() - 15), "\nUnits\nmm\ninch\n");
    std::vector<TSpcStatistic> items;
    ASSERT_TRUE(LoadSpfFile(File("a.spf"), items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0].InchUnits);
    EXPECT_TRUE(items[1].InchUnits);
    EXPECT_EQ(items[1].TotalCount, 4);

    ASSERT_TRUE(SaveSpfFile(File("b.spf"), {ExampleItem()}));
    EXPECT_EQ(ReadAll(File("b.spf")), PartExample);
    WriteAll(File("c.spf"), std::string(PartExample) + "Units\ninch\n\n");
    ASSERT_TRUE(LoadSpfFile(File("c.spf"), items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].InchUnits);
    // items still holds the inch item from c.spf, so a unit carried over from the earlier load
    // would show.
    ASSERT_TRUE(LoadSpfFile(File("b.spf"), items));
    EXPECT_FALSE(items[0].InchUnits) << "a file without units is in millimetres";
}

TEST_F(SpcFileTest, AnEmptyListIsTheSingleLineZero) {
    ASSERT_TRUE(SaveSpfFile(File("a.spf"), {}));
    EXPECT_EQ(ReadAll(File("a.spf")), "0\n");
    std::vector<TSpcStatistic> items = {ExampleItem()};
    ASSERT_TRUE(LoadSpfFile(File("a.spf"), items));
    EXPECT_TRUE(items.empty());
}

TEST_F(SpcFileTest, MalformedFilesAreRefusedWithTheListUntouched) {
    const std::string item = "D1\nQ1\n3\n2\n10\n0.05\n-0.05\n10.05\n9.95\n";
    struct Bad {
        const char* name;
        std::string text;
        int line;
    };
    const std::vector<Bad> cases = {
        {"too many items", "2049\n", 1},
        {"negative count", "-1\n", 1},
        {"count that does not parse", "one\n", 1},
        {"size 7", "1\nD1\nQ1\n7\n", 4},
        {"size 1", "1\nD1\nQ1\n1\n", 4},
        {"not a number", "1\nD1\nQ1\n3\n2\nnan\n", 6},
        {"a limit beyond what an item keeps", "1\nD1\nQ1\n3\n2\n10\n0.05\n-0.05\n1e200\n9.95\n", 10},
        {"values missing", "1\n" + item + "4\n1\n1\n10.01\n9.98\n10.07\n", 17},
        {"records inconsistent", "1\n" + item + "4\n1\n2\n10.01\n9.98\n10.07\n10\n", 13},
        {"more outside than values", "1\n" + item + "4\n5\n1\n10.01\n9.98\n10.07\n10\n", 12},
        {"huge count", "1\n" + item + "2000000000\n0\n666666666\n1\n", 13},
        {"missing name line", "2\n" + item + "1\n0\n0\n1\nQ1\n3\n", 17},
        {"second item cut short", std::string(PartExample).replace(0, 1, "2") + "D2\n", 19},
        {"count one short", std::string(PartExample) + (PartExample + 2), 18},
        {"a word after the last item", std::string(PartExample) + "\n \r\nx\n", 20},
        {"a unit no item is in", std::string(PartExample) + "Units\nfeet\n", 19},
        {"units without their lines", std::string(PartExample) + "Units\n", 19},
        {"a unit line more than items", std::string(PartExample) + "Units\ninch\nmm\n", 20},
        {"a square that overflows", "1\n" + item + "2\n0\n0\n10\n1.7e308\n", 15},
        {"a negative square that overflows", "1\n" + item + "2\n0\n0\n-1e155\n10\n", 14},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.name);
        WriteAll(File("bad.spf"), bad.text);
        // The list starts with an item, so a failed load that clears or changes it is noticed.
        std::vector<TSpcStatistic> items = {ExampleItem()};
        int line = -1;
        EXPECT_FALSE(LoadSpfFile(File("bad.spf"), items, &line));
        EXPECT_EQ(line, bad.line);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].ItemName, "D1");
        EXPECT_EQ(items[0].TotalCount, 4);
    }
    int line = -1;
    std::vector<TSpcStatistic> items;
    EXPECT_FALSE(LoadSpfFile(File("missing.spf"), items, &line));
    EXPECT_EQ(line, 0);
}

// A limit written with more digits than the file keeps: the tolerance saved from it must be the one
// the saved limits give, so that a second save writes the same file.
TEST_F(SpcFileTest, LimitsWithMoreDigitsThanTheFileKeepsSaveTheSameFileTwice) {
    WriteAll(File("long.spf"), "1\nD1\nQ1\n2\n2\n10\n0.05\n-0.05\n10.111111111111111111105\n9.95\n2\n0\n1\n10\n10.02\n");
    std::vector<TSpcStatistic> items;
    ASSERT_TRUE(LoadSpfFile(File("long.spf"), items));
    ASSERT_TRUE(SaveSpfFile(File("a.spf"), items));
    ASSERT_TRUE(LoadSpfFile(File("a.spf"), items));
    ASSERT_TRUE(SaveSpfFile(File("b.spf"), items));
    EXPECT_EQ(ReadAll(File("a.spf")), ReadAll(File("b.spf")));
    EXPECT_NE(ReadAll(File("a.spf")).find("\n10.1111111111\n"), std::string::npos);
}

TEST_F(SpcFileTest, ASaveIntoAReadOnlyFolderLeavesTheOldFile) {
    const fs::path locked = folder / "locked";
    fs::create_directories(locked);
    WriteAll(locked / "old.spf", "0\n");
    // Read and exec stay so that old.spf can still be opened. A folder without write permission
    // bars new entries and renames but not writing into an existing file, so this also demands
    // that a save does not overwrite the old file in place.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    ReadOnlyFolder immutable(locked);
    // Permission bits do not hold back a user such as root, for whom access still reports the
    // folder writable. Set is tried only then, and the test is skipped if that fails too.
    if (::access(locked.c_str(), W_OK) == 0 && !immutable.Set())
        GTEST_SKIP() << "no folder is read-only for this user";
    std::string error;
    EXPECT_FALSE(SaveSpfFile(locked / "old.spf", {ExampleItem()}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadAll(locked / "old.spf"), "0\n");
}

} // namespace
