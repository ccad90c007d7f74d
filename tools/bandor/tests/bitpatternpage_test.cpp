/*
 * Tests of the bit pattern page, TForm8, most of them with a simulated motion board. They follow
 * the page's own path: the lists of words are composed into one array per axis, Save queues them,
 * and a run has the interrupt thread push them to the board. The handlers are called in the order
 * a user would press the buttons, Set before Save before the run. Message boxes are recorded, so
 * the tests can check what the user is told.
 */
#include "bandorrig.h"

#include <bit>

using namespace bandortest;
using bandor::TForm8;

namespace {

// The count n must not exceed 100, the size of the array.
std::vector<std::int32_t> Head(const std::array<std::int32_t, 100>& a, std::size_t n) {
    return {a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n)};
}

} // namespace

// The page as it opens: two axes, X and Y, a speed the board takes, the default lists.
TEST_F(BandorTest, BitPatternDefaultsInTwoAxesQueueFourWordsARow) {
    OpenBoard();
    TForm8& page = *forms->Form8;
    tavro::MessageBoxRecorder boxes;
    const TForm8::Composed c = page.ComposePatterns();
    ASSERT_TRUE(c.patterns) << c.error;
    // Four rows with two words each make 8 entries in an axis's array; the two axes together give
    // the 16 on the panel below.
    EXPECT_EQ(c.patterns->count, 8);
    EXPECT_EQ(Head(c.patterns->arrays[0], 8),
              (std::vector<std::int32_t>{0, 11263, 63230, 0, 8155, 0, 16384, 32757}));
    EXPECT_EQ(Head(c.patterns->arrays[1], 8),
              (std::vector<std::int32_t>{65492, 0, 15, 16320, 255, 64512, 0, 2815}));
    page.Button17Click();
    page.Button14Click();
    // The tick is called by hand, as the test processes no events here.
    page.Timer1Timer();
    EXPECT_EQ(page.Panel1->text(), "16");
    EXPECT_TRUE(boxes.Calls().empty());
}

// Save checks every row before anything is queued, and names the list and row.
TEST_F(BandorTest, BitPatternSaveRefusesWhatTheArraysCannotTake) {
    OpenBoard();
    struct Case {
        const char* name;
        std::function<void(TForm8&)> prepare;
        std::string message;
    };
    // Items count from 0 but the messages count rows from 1, so item(2) is reported as row 3.
    const std::vector<Case> cases = {
        {"three axes, empty third lists", [](TForm8& p) { p.Axes->SetItemIndex(1); },
         "List \"3P\" has no row 1"},
        {"51 rows",
         [](TForm8& p) {
             // At two words a row, 50 rows fill an array of 100, so 51 is the first count that
             // does not fit. All four lists are too long here, and the message names the first.
             for (std::size_t k = 0; k < 4; ++k)
                 while (p.ListBoxes[k]->count() < 51)
                     p.ListBoxes[k]->addItem("1");
         },
         "More than 50 rows in \"1P\""},
        {"word too big", [](TForm8& p) { p.ListBoxes[3]->item(2)->setText("65536"); },
         "List \"2M\", row 3: \"65536\" is no word from 0 to 65535"},
        {"no number", [](TForm8& p) { p.ListBoxes[1]->item(0)->setText("x1"); },
         "List \"1M\", row 1: \"x1\" is no word from 0 to 65535"},
        {"short list", [](TForm8& p) { delete p.ListBoxes[2]->takeItem(3); }, "List \"2P\" has no row 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, so lists changed by one case do not reach the next.
        TForm8 page(forms->Form3.get());
        page.Axes->SetItemIndex(0);
        page.Master->SetItemIndex(0);
        page.Second->SetItemIndex(1);
        page.Edit1->setText("4000");
        page.Button17Click();
        c.prepare(page);
        // Recording starts after Set, so the one box expected is Save's.
        tavro::MessageBoxRecorder boxes;
        page.Button14Click();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, c.message);
        // The count stays 0 even where good rows come before the bad one.
        EXPECT_EQ(KestinGlobals.GV[GV_BP_COUNT], 0);
    }
}

TEST_F(BandorTest, BitPatternDeleteWithoutSelectionLeavesTheList) {
    MakeForms();
    TForm8& page = *forms->Form8;
    // No row is current in the list yet, so this click has nothing to delete.
    page.DeleteButtons[3]->click();
    EXPECT_EQ(page.ListBoxes[3]->count(), 4);
    page.ListBoxes[3]->setCurrentRow(1);
    page.DeleteButtons[3]->click();
    EXPECT_EQ(page.ListBoxes[3]->count(), 3);
}

// A run of the page's defaults, with the interrupt thread refilling the stack, ends with each axis
// at its pulse sum, after the parameter page's defaults were saved as well as before.
TEST_F(BandorTest, BitPatternRunEndsAtThePatternsPulseSums) {
    OpenBoard();
    forms->Form3->CheckBox1->setChecked(true);
    forms->Form3->Button2Click();
    // The thread has to be up before the run starts, because it refills the stack.
    ASSERT_EQ(Flag_Thread, 1);
    TForm8& page = *forms->Form8;
    page.Button17Click();
    page.Button14Click();
    page.Button14Click(); // twice: eight rows queued
    tavro::MessageBoxRecorder boxes;
    page.Button13Click();
    EXPECT_EQ(Flag_Thread, 3);
    int expected[2] = {0, 0};
    for (int n = 0; n < 2; ++n)
        for (std::size_t row = 0; row < 4; ++row)
            for (int axis = 0; axis < 2; ++axis) {
                // Each set bit is one pulse: 255 counts 8 and 16384 counts 1.
                const auto word = [&](std::size_t k) {
                    return std::popcount(static_cast<unsigned>(
                        page.ListBoxes[k]->item(static_cast<int>(row))->text().toInt()));
                };
                // Lists 0 and 1 belong to X, 2 and 3 to Y; the even list of a pair adds pulses and
                // the odd one takes them away. The outer loop counts the rows twice because they
                // were saved twice.
                expected[axis] +=
                    word(2 * static_cast<std::size_t>(axis)) - word(2 * static_cast<std::size_t>(axis) + 1);
            }
    // Each time the stack asks for a set, the thread's service gets the time to push it.
    ASSERT_TRUE(Run([&] {
        std::int32_t rr0 = 0;
        EXPECT_EQ(OrvaneMotRdReg(NUM, 15, 64, &rr0), 0);
        // Only Run advances the machine's clock, so simulated time stands still during this wait
        // and a slow thread cannot let the stack run dry. An empty queue also ends the wait, since
        // no further set would come.
        if (bandor::PatternStackWantsSet(rr0) && KestinGlobals.GV[GV_BP_COUNT] > 0) {
            EXPECT_TRUE(WaitFor([] {
                std::int32_t now = 0;
                return OrvaneMotRdReg(NUM, 15, 64, &now) == 0 &&
                       (!bandor::PatternStackWantsSet(now) || KestinGlobals.GV[GV_BP_COUNT] == 0);
            }));
        }
        // Two saves of four rows.
        return boards[0]->PatternSetsRun() == 8;
    }));
    std::int32_t p[4] = {};
    ASSERT_EQ(OrvaneMotRdMultiReg(NUM, 15, 257, &p[0], &p[1], &p[2], &p[3]), 0);
    EXPECT_EQ(p[0], expected[0]);
    EXPECT_EQ(p[1], expected[1]);
}

// "Set" hands on the chosen axes (0 for none, third 0 with two axes); the library refuses
// nothing chosen and a speed below the master's start speed, and the page says which speed.
TEST_F(BandorTest, BitPatternSetSendsTheChosenAxesAndExplainsASlowSpeed) {
    OpenBoard();
    struct Case {
        const char* name;
        int axes, master, second, third;
        const char* speed;
        std::array<std::uint8_t, 3> sent;
        const char* message; // nullptr: none
    };
    // Kept in a named string because the table stores only the pointer from c_str().
    const std::string badAxes = bandor::StatusText(6);
    // The bytes sent are 1 shifted by the chosen index: index 2 gives 4 and index 3 gives 8. The
    // middle cases choose a third axis but expect 0 for it, as index 0 in Axes means two axes. The
    // speeds 4 and 1000 lie below and exactly on the start speed.
    const Case cases[] = {
        {"nothing chosen", -1, -1, -1, -1, "4000", {0, 0, 0}, badAxes.c_str()},
        {"below the start speed",
         0,
         0,
         1,
         2,
         "4",
         {1, 2, 0},
         "Error 9\nThe drive speed 4 is below the start speed 1000 of the master axis"},
        {"the start speed", 0, 0, 1, 2, "1000", {1, 2, 0}, nullptr},
        {"three axes", 1, 2, 0, 3, "1000", {4, 1, 8}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm8 page(forms->Form3.get());
        // Read before the case writes its own speed, so this is the page's default.
        EXPECT_EQ(page.Edit1->text(), "4000");
        page.Axes->SetItemIndex(c.axes);
        page.Master->SetItemIndex(c.master);
        page.Second->SetItemIndex(c.second);
        page.Third->SetItemIndex(c.third);
        page.Edit1->setText(c.speed);
        EXPECT_EQ(page.SettingAxes(), c.sent);
        // Cleared so that the check at the end sees only what this click sent.
        boards[0]->ClearCommands();
        tavro::MessageBoxRecorder boxes;
        page.Button17Click();
        ASSERT_EQ(boxes.Calls().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes.Calls()[0].text, c.message);
        } else {
            // After an accepted Set, pBPD is the number of axes.
            EXPECT_EQ(pBPD, c.sent[2] ? 3 : 2);
        }
        if (c.sent[0] == 0) {
            EXPECT_TRUE(boards[0]->Commands().empty());
        }
    }
}
