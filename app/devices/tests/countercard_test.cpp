/*
 * Checks how a counter card turns raw counts into positions, how one is built from TAVROPAR.ini
 * and XY.ocf, and how the search for reference marks behaves. A raw count is negated where the
 * axis sign is set and then corrected by the axis table; with the plane frame enabled and fitted,
 * GetPosition answers in that frame from all three axes. The creation tests work in a temporary
 * folder with the test reader installed as type 0. The search tests start with sign, table and
 * plane frame on, and check that the search waits without them and puts back the state it found.
 */
#include "countercard.h"

#include "inifile.h"
#include "kdmessage.h"
#include "services.h"
#include "stagepoint.h"
#include "testcounter.h"
#include "wait.h"

#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// X corrected by the table of a step gauge: 150 reads 149.995.
void GiveXTable(TCounterCard& card) {
    // Between two readings the true value is interpolated: 150 lies halfway from 100 to 200, so it
    // becomes 100.01 + 0.5 × (199.98 - 100.01) = 149.995. This only supplies the table; the
    // correction starts when the caller runs EnableCompensation(true).
    card.Compensation.Table.Readings[0] = {0, 100, 200};
    card.Compensation.Table.TrueValues[0] = {0, 100.01f, 199.98f};
    card.Compensation.TablePresent[0] = true;
}

std::vector<std::string> Texts(const tavro::MessageBoxRecorder& boxes) {
    std::vector<std::string> texts;
    for (const auto& call : boxes.Calls())
        texts.push_back(call.text);
    return texts;
}

// Looks the expected texts up by message number, so a test compares which messages came, and in
// what order, without repeating their wording.
std::vector<std::string> TextsOf(std::initializer_list<int> indices) {
    std::vector<std::string> texts;
    for (int i : indices)
        texts.push_back(MessageTable().Text(i));
    return texts;
}

TEST(CounterCardReading, NegatesThenCompensatesTheAxisAsConfigured) {
    TTestCounter card;
    GiveXTable(card);
    // The signs are on by default, so -150 reads as 150 and the 7 on Z reads as -7.
    card.Raw = {-150, 150, 7};
    EXPECT_FLOAT_EQ(card.GetPosition(0), 150); // signed, not compensated
    card.Compensation.EnableCompensation(true);
    EXPECT_NEAR(card.GetPosition(0), 149.995, 2e-5); // the sign comes before the table
    card.RulerSign[1] = false;
    EXPECT_FLOAT_EQ(card.GetPosition(1), 150);
    EXPECT_FLOAT_EQ(card.GetPosition(2), -7);
    EXPECT_NEAR(card.LastReading[0], 149.995, 2e-5);
    // An axis outside 0 to 2 gives 0.0 and touches no counter. X was asked twice, Y and Z once
    // each, and the calls for 3 and -1 add nothing to RawReads.
    EXPECT_EQ(card.GetPosition(3), 0.0);
    EXPECT_EQ(card.GetPosition(-1), 0.0);
    EXPECT_EQ(card.RawReads, (std::array<int, 3>{2, 1, 1}));
}

TEST(CounterCardReading, ReadingsCarryFloatPrecision) {
    TTestCounter card;
    card.RulerSign = {false, false, false};
    card.Raw = {123.4567891f, 0, 0};
    // The value is returned as a double but carries only float precision, so it equals the rounded
    // literal exactly.
    EXPECT_EQ(card.GetPosition(0), static_cast<double>(123.4567891f));

    card.PlaneTransform.Points = {At(0, 0, 0), At(10, 0, 0), At(0, 10, 0)};
    ASSERT_TRUE(card.PlaneTransform.Fit());
    card.PlaneTransform.Enabled = true;
    const double x = card.GetPosition(0);
    // A trip through float and back must change nothing, which shows that the result of the plane
    // step is rounded too. The expected value is 103.4567891 × 0.70711, about 73.155.
    EXPECT_EQ(x, static_cast<double>(static_cast<float>(x)));
    EXPECT_NEAR(x, (123.4567891 - 10 - 10) * std::sqrt(0.5), 1e-4);
}

TEST(CounterCardReading, ThePlaneFrameReadsAllThreeAxesWhateverAxisIsAsked) {
    tavro::MessageBoxRecorder boxes;
    TTestCounter card;
    card.RulerSign = {false, false, false};
    card.PlaneTransform.Points = {At(0, 0, 5), At(10, 0, 5), At(0, 10, 5)};
    ASSERT_TRUE(card.PlaneTransform.Fit());
    card.Raw = {20, 10, 5};

    card.PlaneTransform.Enabled = true;
    // The frame mixes X and Y, so asking for Y alone costs one read of each counter. LastReading
    // keeps the readings from before the frame, 20, 10 and 5. The frame itself gives 10 × 0.70711
    // = 7.071 on X, the same with a minus on Y, and 0 on Z because the point lies in the fitted
    // plane z = 5.
    EXPECT_NEAR(card.GetPosition(1), -7.0710678, 1e-5);
    EXPECT_EQ(card.RawReads, (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(card.LastReading, (std::array<float, 3>{20, 10, 5}));
    EXPECT_NEAR(card.GetPosition(0), 7.0710678, 1e-5);
    EXPECT_NEAR(card.GetPosition(2), 0, 1e-6);

    // Switched on but no longer fitted (a later fit failed): the plain reading.
    card.PlaneTransform.Fitted = false;
    EXPECT_FLOAT_EQ(card.GetPosition(1), 10);
}

TEST(CounterCardReading, ALatchedReadingKeepsAllThreeAndProcessesOnlyTheAskedAxis) {
    TTestCounter card;
    GiveXTable(card);
    card.Compensation.EnableCompensation(true);
    card.PlaneTransform.Points = {At(0, 0, 5), At(10, 0, 5), At(0, 10, 5)};
    ASSERT_TRUE(card.PlaneTransform.Fit());
    card.PlaneTransform.Enabled = true;
    card.Latched = {-150, 2, 3};

    // Only Y was asked, so only Y is negated in LastReading while X and Z keep their latched raw
    // values. The next call, for X, stores all three afresh, and Y is back to a raw 2.
    EXPECT_FLOAT_EQ(card.ReadLatched(1), -2);
    EXPECT_EQ(card.LastReading, (std::array<float, 3>{-150, -2, 3}));
    EXPECT_NEAR(card.ReadLatched(0), 149.995, 2e-5); // sign and table, never the plane
    EXPECT_EQ(card.LastReading[1], 2);
}

TEST(CounterCardReading, InchesAreMillimetresOverTwentyFivePointFour) {
    TTestCounter card;
    card.Raw = {-25.4f, 0, 0};
    // The sign acts before the division: -25.4 becomes 25.4 mm, which is 1 inch.
    EXPECT_NEAR(card.GetPositionInch(0), 1.0, 1e-6);
}

// The reader makers of the test: type 0 is the test reader, every other type has none.
class CreationTest : public ::testing::Test {
protected:
    CreationTest() {
        // mkdtemp replaces the XXXXXX in place and so needs a writable buffer, which is why the
        // path is copied into a string first.
        std::string name = (fs::temp_directory_path() / "tavro-kernel-XXXXXX").string();
        folder = ::mkdtemp(name.data());
        previous = SetCounterCardMaker(0, [] { return std::make_unique<TTestCounter>(); });
    }
    ~CreationTest() override {
        // The maker table outlives the fixture, so the maker that was there before goes back in
        // for later tests.
        SetCounterCardMaker(0, previous);
        fs::remove_all(folder);
    }
    TCounterCardStart Create(const std::string& kernel) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before TIniFile reads it. A second call in one test replaces the earlier text.
        std::ofstream(folder / "TAVROPAR.ini", std::ios::binary) << kernel;
        const tavro::TIniFile config(folder / "TAVROPAR.ini");
        return CreateCounterCard(config, folder);
    }
    void WriteTables(const std::string& text) { std::ofstream(folder / "XY.ocf", std::ios::binary) << text; }

    fs::path folder;
    TCounterCardMaker previous;
};

TEST_F(CreationTest, TheConfigurationSetsTypeResolutionSignsAndCompensation) {
    // The file lists X, Y and Z in turn: a presence flag, a count, the true values, then the
    // readings. X has true values 0 and 100.5 for readings 0 and 100, Y is absent with 0 and 0,
    // and Z has two points again.
    WriteTables("1\n2\n0\n100.5\n0\n100\n0\n0\n1\n2\n0\n10.01\n0\n10\n");
    tavro::MessageBoxRecorder boxes;
    // Section and key names match in any case. Type 256 comes out as 0, its low eight bits, and so
    // finds the test reader. RulerSignY is left out and stays on, and the 2 for RulerSignZ counts
    // as on.
    const TCounterCardStart start =
        Create("[kernel]\ncountercardtype=256\nRulerResolution=0.0005\nRulerSignX=0\nRulerSignZ=2\n"
               "OpticalComp=1\n");
    ASSERT_TRUE(start.Card);
    const TCounterCard& card = *start.Card;
    EXPECT_EQ(card.CounterType, 0);
    EXPECT_EQ(card.DisplayResolution, 0.0005f);
    EXPECT_EQ(card.RulerSign, (std::array<bool, 3>{false, true, true}));
    EXPECT_TRUE(card.Compensation.Configured);
    EXPECT_EQ(card.Compensation.Active, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(card.Compensation.Table.TrueValues[0], (std::vector<float>{0, 100.5f}));
    EXPECT_TRUE(start.CompensationStarted);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(CreationTest, NoConfigurationGivesTheDefaultReader) {
    // A good table file lies ready, yet it is not used, because without OpticalComp the
    // compensation is not configured.
    WriteTables("1\n2\n0\n100.5\n0\n100\n0\n0\n0\n0\n");
    const TCounterCardStart start = Create("");
    ASSERT_TRUE(start.Card);
    EXPECT_EQ(start.Card->DisplayResolution, 0.001f);
    EXPECT_EQ(start.Card->RulerSign, (std::array<bool, 3>{true, true, true}));
    EXPECT_FALSE(start.Card->Compensation.Configured);
    EXPECT_EQ(start.Card->Compensation.Active, (std::array<bool, 3>{}));
    EXPECT_FALSE(start.CompensationStarted);
}

TEST_F(CreationTest, TheCompensationKeyIsReadWithOrWithoutItsTrailingBlank) {
    WriteTables("1\n2\n0\n100.5\n0\n100\n0\n0\n0\n0\n");
    for (const char* kernel : {"[KERNEL]\nOpticalComp =1\n", "[KERNEL]\nOpticalComp=1\n"}) {
        const TCounterCardStart start = Create(kernel);
        ASSERT_TRUE(start.Card);
        EXPECT_TRUE(start.Card->Compensation.Configured) << kernel;
        EXPECT_TRUE(start.CompensationStarted) << kernel;
    }
}

TEST_F(CreationTest, CompensationWithoutAGoodTableFileStaysOff) {
    {
        // Configured but missing: said, by the file's name.
        tavro::MessageBoxRecorder boxes;
        const TCounterCardStart missing = Create("[KERNEL]\nOpticalComp=1\n");
        ASSERT_TRUE(missing.Card);
        EXPECT_FALSE(missing.CompensationStarted);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_NE(boxes.Calls()[0].text.find("XY.ocf\n" + MessageTable().Text(6346)), std::string::npos);
    }

    // A true value that is not a number spoils the table. Configured still reports what the
    // configuration asked for, while no axis becomes active and one message names the file.
    WriteTables("1\n2\n0\nnan\n0\n100\n0\n0\n0\n0\n");
    tavro::MessageBoxRecorder boxes;
    const TCounterCardStart damaged = Create("[KERNEL]\nOpticalComp=1\n");
    ASSERT_TRUE(damaged.Card);
    EXPECT_TRUE(damaged.Card->Compensation.Configured);
    EXPECT_EQ(damaged.Card->Compensation.Active, (std::array<bool, 3>{}));
    EXPECT_FALSE(damaged.CompensationStarted);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find("XY.ocf"), std::string::npos);
}

TEST_F(CreationTest, ATypeWithoutAReaderCreatesNoneAndSaysSoOnce) {
    tavro::MessageBoxRecorder boxes;
    // Compensation is asked for and no XY.ocf exists, so a second message would show up here if
    // creation went on to the table after finding no reader.
    const TCounterCardStart start = Create("[KERNEL]\nCounterCardType=9\nOpticalComp=1\n");
    EXPECT_FALSE(start.Card);
    EXPECT_FALSE(start.CompensationStarted);
    EXPECT_EQ(Texts(boxes), TextsOf({3004}));
}

// A reader with signs set, X corrected and the plane frame on, as the search must leave it.
class RefMarkTest : public ::testing::Test {
protected:
    RefMarkTest() {
        GiveXTable(card);
        // The table must be in place before compensation is enabled, since only an axis with a
        // table becomes active. Here that is X alone, as ExpectRestored checks.
        card.Compensation.Configured = true;
        card.Compensation.EnableCompensation(true);
        card.PlaneTransform.Points = {At(0, 0, 5), At(10, 0, 5), At(0, 10, 5)};
        EXPECT_TRUE(card.PlaneTransform.Fit());
        card.PlaneTransform.Enabled = true;
    }
    void ExpectRestored() {
        EXPECT_TRUE(card.PlaneTransform.Enabled);
        EXPECT_EQ(card.RulerSign, (std::array<bool, 3>{true, true, true}));
        EXPECT_EQ(card.Compensation.Active, (std::array<bool, 3>{true, false, false}));
    }
    TTestCounter card;
    tavro::MessageBoxRecorder boxes;
};

TEST_F(RefMarkTest, EachAxisWaitsUntilItsBareCounterTurnsPositive) {
    // Each value is one poll. Zero does not end the wait, so X needs four polls to reach 2 and Y
    // needs two to reach 4. With the sign still on, -5 would read as 5 and end the wait at once.
    card.Script[0] = {-5, -1, 0, 2};
    card.Script[1] = {-3, 4};
    tavro::WaitScript waits;
    int pollsNotOnTheBareCounter = 0;
    // Looks at the card during every poll, because the state after the search cannot show what was
    // switched on in the middle of it.
    waits.OnPoll = [&](const tavro::WaitScript::Call&) {
        for (int axis = 0; axis < 3; ++axis)
            if (card.RulerSign[axis] || card.Compensation.Active[axis] || card.PlaneTransform.Enabled)
                ++pollsNotOnTheBareCounter;
    };
    EXPECT_TRUE(card.SearchRefMarkXY());
    EXPECT_EQ(card.ArmedMarks, (std::vector<int>{0, 1}));
    ASSERT_EQ(waits.Calls().size(), 2u);
    EXPECT_EQ(waits.Calls()[0].polls, 4);
    EXPECT_EQ(waits.Calls()[1].polls, 2);
    EXPECT_EQ(waits.Calls()[0].text, MessageTable().Text(2548));
    EXPECT_EQ(pollsNotOnTheBareCounter, 0);
    EXPECT_EQ(Texts(boxes), TextsOf({2548, 2549, 2550, 2551}));
    ExpectRestored();

    card.Script[2] = {-1, 1};
    EXPECT_TRUE(card.SearchRefMarkZ());
    EXPECT_EQ(card.ArmedMarks.back(), 2);
    // The recorder lives as long as the fixture, so the two Z messages follow the four of the XY
    // search.
    EXPECT_EQ(Texts(boxes), TextsOf({2548, 2549, 2550, 2551, 2598, 2599}));
}

TEST_F(RefMarkTest, CancellingEndsTheSearchWithSignsCompensationAndPlaneRestored) {
    card.Raw = {-1, -1, -1}; // the mark never comes
    tavro::WaitScript waits;
    waits.CancelAfter(3);
    EXPECT_FALSE(card.SearchRefMarkXY());
    // Cancelling on X ends the whole search: the mark of Y is never armed and its messages never
    // appear.
    EXPECT_EQ(card.ArmedMarks, (std::vector<int>{0}));
    EXPECT_EQ(Texts(boxes), TextsOf({2548}));
    ExpectRestored();

    waits.CancelAfter(1);
    EXPECT_FALSE(card.SearchRefMarkZ());
    ExpectRestored();

    // Switched on by hand on a machine not configured for it: the table is off during the search
    // and the operator's choice comes back.
    card.Compensation.Configured = false;
    // Active is set directly, without Configured, so a search that restored from the configuration
    // instead of from the state it found would lose this choice.
    card.Compensation.TablePresent[2] = true;
    card.Compensation.Active = {false, false, true};
    bool tableDuringWait = false;
    // Collects over all polls, so the table being on in a single one is enough to fail.
    waits.OnPoll = [&](const tavro::WaitScript::Call&) { tableDuringWait |= card.Compensation.Active[2]; };
    waits.CancelAfter(1);
    EXPECT_FALSE(card.SearchRefMarkZ());
    EXPECT_FALSE(tableDuringWait);
    EXPECT_EQ(card.Compensation.Active, (std::array<bool, 3>{false, false, true}));
}

TEST_F(RefMarkTest, TheWindowsTimersRunDuringTheWait) {
    // No script: the real box waits while a timer of the window moves the table past the marks.
    card.Raw = {-1, 1, -1};
    // X turns positive only when this timer fires, so the wait has to keep the event loop running
    // or it would never end. Y starts at 1 and needs no timer.
    QTimer::singleShot(30, [&] { card.Raw[0] = 1; });
    EXPECT_TRUE(card.SearchRefMarkXY());
    EXPECT_EQ(Texts(boxes), TextsOf({2548, 2549, 2550, 2551}));
    ExpectRestored();
}

} // namespace
