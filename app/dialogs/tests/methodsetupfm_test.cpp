/*
 * Drives the digit dialog through a table of cases. Each case hands RunDigitDialog its starting
 * counts and a callback that plays the operator: it picks list entries, then presses OK or Cancel.
 * Afterwards the returned flag, both counts and the number format in the shared message table must
 * match the case.
 */
#include "kdmessage.h"
#include "methodsetupfm.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(DisplayDigits, TheCommandsFlow) {
    enum Action { Cancel, Ok };
    struct Case {
        const char* name;
        TDroDigits start;
        bool inch;
        int setMm, setInch; // -2: leave the list alone
        Action action;
        TDroDigits end;
        const char* format;
    };
    const Case cases[] = {
        {"cancel", {3, 4}, false, 1, 1, Cancel, {3, 4}, "0.0"},
        {"two mm digits", {3, 4}, false, 2, -2, Ok, {2, 4}, "0.00"},
        {"no digits", {3, 4}, false, 0, -2, Ok, {0, 4}, "0."},
        {"inch while mm shows", {3, 4}, false, -2, 5, Ok, {3, 5}, "0.000"},
        {"inch shown", {3, 4}, true, -2, 5, Ok, {3, 5}, "0.00000"},
        {"five mm from the settings", {5, 4}, false, -2, 2, Ok, {5, 2}, "0.00000"},
        {"negative count from the settings", {-1, 9}, true, -2, -2, Ok, {-1, 9}, "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No OK case expects this format, so a format left unwritten shows up, while Cancel must
        // keep it.
        MessageTable().NumberFormat = "0.0";
        TDroDigits digits = c.start;
        const bool confirmed = RunDigitDialog(digits, 0, c.inch, [&](TMethodSetUpFm& dialog, int) {
            // A stored count of 5 selects no entry (index -1), and OK then keeps the 5 rather than
            // storing -1.
            EXPECT_EQ(dialog.cbmmNoDRO->currentIndex(), c.start.Millimetre <= 4 ? c.start.Millimetre : -1);
            if (c.setMm != -2) dialog.cbmmNoDRO->setCurrentIndex(c.setMm);
            if (c.setInch != -2) dialog.cbInNoDRO->setCurrentIndex(c.setInch);
            (c.action == Ok ? dialog.btnOK : dialog.btnCancel)->click();
        });
        EXPECT_EQ(confirmed, c.action == Ok);
        EXPECT_EQ(digits.Millimetre, c.end.Millimetre);
        EXPECT_EQ(digits.Inch, c.end.Inch);
        EXPECT_EQ(MessageTable().NumberFormat, c.format);
    }
    MessageTable().NumberFormat = "0.000";
}

} // namespace
