/*
 * Checks a wait that polls a condition until it holds or the wait is cancelled. Without a
 * WaitScript a modal message box stands while polling, and the event loop keeps running. With a
 * WaitScript alive in the test, the waits follow its limits and are recorded in Calls(), in order,
 * without its being passed to them.
 */
#include "wait.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(Wait, TheBoxLetsTimersRunUntilTheConditionHolds) {
    // The condition is met only by the window's own timer, so the wait ends only if timers run
    // during it, however loaded the machine is.
    int timerTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++timerTicks; });
    ticker.start(5);
    EXPECT_TRUE(WaitUntil("Move the table", "TAVRO", 10, [&] { return timerTicks >= 3; }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // the box is gone
}

TEST(Wait, CancelInTheBoxEndsTheWaitUnreached) {
    QString shown;
    // Has to be set up before the wait, which blocks: the timer fires inside the wait's own event
    // loop, when the box is the active modal widget.
    QTimer::singleShot(30, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(WaitUntil("Move the table", "TAVRO", 10, [] { return false; }));
    EXPECT_EQ(shown, "Move the table");
}

TEST(Wait, AConditionAlreadyMetShowsNoBox) {
    EXPECT_TRUE(WaitUntil("Move the table", "TAVRO", 10, [] { return true; }));
}

TEST(Wait, TheScriptPollsOrCancelsAsToldAndGivesUpOnAConditionThatNeverHolds) {
    WaitScript script;
    script.MaxPolls = 50;
    int n = 0;
    EXPECT_TRUE(WaitUntil("a", "TAVRO", 10, [&] { return ++n == 3; }));
    // Holds for the next wait only: "b" is cancelled after 2 polls, while "c" runs on to the 50 of
    // MaxPolls.
    script.CancelAfter(2);
    EXPECT_FALSE(WaitUntil("b", "TAVRO", 10, [] { return false; }));
    EXPECT_FALSE(WaitUntil("c", "TAVRO", 10, [] { return false; }));
    ASSERT_EQ(script.Calls().size(), 3u);
    EXPECT_EQ(script.Calls()[0].polls, 3);
    EXPECT_FALSE(script.Calls()[0].cancelled);
    EXPECT_EQ(script.Calls()[1].polls, 2);
    EXPECT_TRUE(script.Calls()[1].cancelled);
    EXPECT_EQ(script.Calls()[2].polls, 50);
    EXPECT_EQ(script.Calls()[2].text, "c");
}

TEST(Wait, TheTextChangesWhileWaitingInTheBoxAndInTheScript) {
    int n = 0;
    QString last;
    EXPECT_TRUE(WaitUntil("0 / 3", "SPC", 1, [&] {
        // The text is read before it is replaced, so the third poll sees "2 / 3" and its own "3 /
        // 3" is never read.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) last = box->text();
        SetWaitText(std::to_string(++n) + " / 3");
        return n == 3;
    }));
    EXPECT_EQ(last, "2 / 3"); // the box showed the count of the poll before
    SetWaitText("no wait under way"); // goes nowhere

    WaitScript script;
    n = 0;
    EXPECT_TRUE(WaitUntil("0 / 2", "SPC", 1, [&] {
        SetWaitText(std::to_string(++n) + " / 2");
        return n == 2;
    }));
    ASSERT_EQ(script.Calls().size(), 1u);
    // Only texts set during the wait are listed, not the opening "0 / 2".
    EXPECT_EQ(script.Calls()[0].texts, (std::vector<std::string>{"1 / 2", "2 / 2"}));
}

} // namespace
} // namespace tavro
