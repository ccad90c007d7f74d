/*
 * Drives the small dialogs through their real widgets: a test sets texts or clicks buttons, then
 * checks the boxes, the caller's data and the messages that a recorder collected. Where a Run or
 * Ask function makes the dialog itself, the test passes a callback that receives it and plays the
 * operator inside the call. The checks after the call then read what was handed back, such as a
 * coordinate record, a flag or a smoothing degree. The caption test covers all five dialogs at
 * once.
 */
#include "anglesetupfm.h"
#include "bssmoothfm.h"
#include "captionapply.h"
#include "captions.h"
#include "coorsetupfm.h"
#include "geometricset.h"
#include "geometry.h"
#include "kdmessage.h"
#include "manualinput.h"
#include "recoorsetupform.h"
#include "services.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.141592653589793;

// Two presses of Button1 and one each of Button2 and Button3 give the four elements that every
// refused case below must leave at four.
TEST(ManualInput, EachPressAddsOneElementAndRefusedInputAddsNone) {
    TGeometricSet set;
    TManualInput dialog;
    dialog.Prepare(0, &set);
    tavro::MessageBoxRecorder boxes;
    dialog.Button1->click();
    dialog.Button1->click();
    dialog.Button2->click();
    dialog.Button3->click();
    EXPECT_EQ(set.Elements.size(), 4u);
    EXPECT_TRUE(boxes.Calls().empty());

    struct Case {
        int box;
        const char* text;
        QPushButton* button;
        std::string message;
    };
    const std::string invalid = "is not a valid floating point value";
    // Each case pairs a box with the button that reads it. The last text, -1, is a valid number,
    // so it is refused for its value and brings a table message instead of the parse error.
    const Case cases[] = {
        {1, "1.2.3", dialog.Button1, "'1.2.3' " + invalid},
        {8, "", dialog.Button2, "'' " + invalid},
        {11, "nan", dialog.Button3, "'nan' " + invalid},
        {13, "-1", dialog.Button3, MessageTable().Text(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The old text goes back at the end of the pass. Otherwise "nan" would stay in box 11 and
        // Button3 could report it again when the case for box 13 presses the same button.
        const QString before = dialog.Edit[static_cast<std::size_t>(c.box)]->text();
        dialog.Edit[static_cast<std::size_t>(c.box)]->setText(c.text);
        // Counted after the text is set, so exactly one new message must come from the click
        // itself.
        const std::size_t calls = boxes.Calls().size();
        c.button->click();
        EXPECT_EQ(set.Elements.size(), 4u);
        ASSERT_EQ(boxes.Calls().size(), calls + 1);
        EXPECT_NE(boxes.Calls().back().text.find(c.message), std::string::npos) << boxes.Calls().back().text;
        dialog.Edit[static_cast<std::size_t>(c.box)]->setText(before);
    }
    // Emptying a box while typing is told once, naming the empty text.
    const std::size_t calls = boxes.Calls().size();
    // QLineEdit sends textEdited for typing but not for setText, so the test emits the signal
    // itself to reach the typing path.
    emit dialog.Edit[1]->textEdited("");
    EXPECT_EQ(boxes.Calls().size(), calls + 1);
}

TEST(CoordinateSetup, AngleTexts) {
    struct Case {
        const char* text;
        TAngleText result;
        double degrees;
    };
    // With a minute or second mark the dot separates degrees from the rest: 12.30'15" is 12 +
    // 30/60 + 15/3600 = 12.5041667, and 12.30" is 12 + 30/3600 = 12.0083333. Without a mark it is
    // a decimal point. A leading minus applies to the whole angle, and seconds before minutes are
    // a format error.
    const Case cases[] = {
        {"12.30'15\"", TAngleText::Degrees, 12.5041667},
        {"12.5", TAngleText::Degrees, 12.5},
        {"30'", TAngleText::Degrees, 0.5},
        {"12.30\"", TAngleText::Degrees, 12.0083333},
        {"-12.30'15\"", TAngleText::Degrees, -12.5041667},
        {"-30'", TAngleText::Degrees, -0.5},
        {"15\"30'", TAngleText::BadFormat, 0},
        {"10.5'3\"x", TAngleText::BadFormat, 0},
        {"12.a'", TAngleText::BadNumber, 0},
        {"abc", TAngleText::BadNumber, 0},
        {"", TAngleText::Empty, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 99 is a marker no case can yield: a text that does not parse must leave the caller's
        // value untouched.
        double degrees = 99.0;
        EXPECT_EQ(ParseAngleText(QString::fromUtf8(c.text), degrees), c.result);
        EXPECT_NEAR(degrees, c.result == TAngleText::Degrees ? c.degrees : 99.0, 1e-7);
    }
}

TEST(CoordinateSetup, TranslationBoxesFilterTheirKeys) {
    struct Case {
        const char* before;
        char key;
        const char* after;
    };
    // The outcome depends on what the box already holds. An empty box lets even a letter through,
    // a lone 0 or -0 turns the next digit into a dot, and a second dot or minus is dropped.
    const Case cases[] = {{"", 'a', "a"}, {"0", '5', "0."}, {"-0", '7', "-0."}, {"1", 'a', "1"},
                          {"1.5", '.', "1.5"}, {"12", '3', "123"}, {"-", '-', "-"}};
    TCoorSetupFm dialog;
    tavro::MessageBoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        dialog.Edit1->setText(c.before);
        // The key code is 0, so only the event's text tells the dialog which character was typed.
        // setText left the cursor at the end, which is why 3 after "12" gives "123".
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c.key)));
        QCoreApplication::sendEvent(dialog.Edit1, &press);
        EXPECT_EQ(dialog.Edit1->text(), c.after);
    }
}

class CoordinateSetupTest : public ::testing::Test {
protected:
    // The angle is held in radians, while the dialog shows and reads degrees.
    TCoordinateSetup record{1.0, 2.0, 0.5};
    tavro::MessageBoxRecorder boxes;
};

// With the flag off, the record is zeroed before the operator sees the dialog. Two refused OK
// presses, first for Y and then for the angle, must leave it at zero; the third stores all three
// values and closes.
TEST_F(CoordinateSetupTest, OkStoresTheThreeOnlyWhenAllRead) {
    bool flag = false;
    const bool confirmed = RunCoordinateSetup(flag, 0, &record, [&](TCoorSetupFm& dialog, int) {
        dialog.show();
        EXPECT_EQ(record.X, 0.0); // a fresh set-up from zero
        EXPECT_EQ(dialog.Edit1->text(), "0.0");
        dialog.Edit1->setText("3");
        dialog.Edit2->setText("x");
        dialog.Edit3->setText("12.30'15\"");
        dialog.Btn_OK->click();
        EXPECT_TRUE(dialog.isVisible());
        // X already reads as a good 3 here, yet it is not stored because Y failed: the record
        // changes as a whole or not at all.
        EXPECT_EQ(record.X, 0.0);
        dialog.Edit2->setText("-4");
        dialog.Edit3->setText("10.5'3\"x");
        dialog.Btn_OK->click();
        EXPECT_EQ(record.X, 0.0);
        EXPECT_EQ(boxes.Calls().back().text, "not correct format!");
        dialog.Edit3->setText("12.30'15\"");
        dialog.Btn_OK->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(confirmed);
    // The angle is converted on storing: 12.5041667 degrees is about 0.21824 radians.
    EXPECT_EQ(record.X, 3.0);
    EXPECT_EQ(record.Y, -4.0);
    EXPECT_NEAR(record.Angle, 12.5041667 * kPi / 180.0, 1e-9);
    EXPECT_EQ(boxes.Calls().size(), 2u);
}

TEST_F(CoordinateSetupTest, DefaultShowsTheStoredRecordAndTheFlagFollowsTheBox) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        bool flag = true;
        // The record lives through both passes, so each compares against a copy taken just before
        // its own run.
        const TCoordinateSetup stored = record;
        RunCoordinateSetup(flag, 0, &record, [&](TCoorSetupFm& dialog, int) {
            dialog.show();
            EXPECT_FALSE(dialog.Edit1->isEnabled() || dialog.Edit2->isEnabled() || dialog.Edit3->isEnabled());
            EXPECT_EQ(dialog.Edit1->text(), "1");
            EXPECT_EQ(dialog.Edit2->text(), "2");
            // The stored 0.5 radians must appear as about 28.6479 degrees.
            EXPECT_NEAR(dialog.Edit3->text().toDouble(), 0.5 * 180.0 / kPi, 1e-9);
            (ok ? dialog.Btn_OK : dialog.Btn_Cancel)->click();
        });
        EXPECT_TRUE(flag);
        EXPECT_EQ(record.X, stored.X);
        EXPECT_EQ(record.Y, stored.Y);
        EXPECT_NEAR(record.Angle, stored.Angle, 1e-12);
    }
    // Unticked in the command turns the flag off however the dialog closes.
    bool flag = true;
    // reject() closes the dialog without OK, and the cleared flag must still reach the caller.
    RunCoordinateSetup(flag, 0, &record, [](TCoorSetupFm& dialog, int) {
        dialog.cbDefault->setChecked(false);
        EXPECT_TRUE(dialog.Edit1->isEnabled());
        dialog.reject();
    });
    EXPECT_FALSE(flag);
}

TEST_F(CoordinateSetupTest, ToolsAskOnlyWithoutTheDefault) {
    int shown = 0;
    const TCoorSetupShow cancel = [&](TCoorSetupFm& dialog, int) {
        ++shown;
        dialog.show();
        dialog.Btn_Cancel->click();
    };
    // With the default on, the answer is true at once, the callback does not run and the record
    // keeps its values.
    EXPECT_TRUE(AskCoordinateSetup(true, 0, &record, cancel));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(record.X, 1.0);
    EXPECT_FALSE(AskCoordinateSetup(false, 0, &record, cancel));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(record.X, 0.0); // zeroed at showing; the tool does not start
    EXPECT_EQ(record.Angle, 0.0);
}

// One chooser is shown twice. The first showing ends with Item1 checked and OK pressed, so the
// second would fail the checks inside the callback if either the choice or the confirmation were
// carried over.
TEST(RelativeCoordinates, EveryShowingStartsAtItemZeroUnconfirmed) {
    TReCoorSetupForm chooser;
    int showings = 0;
    chooser.Show = [&](TReCoorSetupForm& dialog, int) {
        dialog.show();
        EXPECT_TRUE(dialog.Item0->isChecked());
        EXPECT_FALSE(dialog.Confirmed);
        dialog.Item1->setChecked(true);
        (++showings == 1 ? dialog.Btn_OK : dialog.Btn_Cancel)->click();
    };
    int item = -1;
    EXPECT_TRUE(chooser.Choose(0, &item));
    EXPECT_EQ(item, 1);
    EXPECT_FALSE(chooser.Choose(0, &item));
}

TEST(Smoothing, TheLabelFollowsTheBarAndOnlyOkStores) {
    struct Case {
        int start, moveTo;
        bool ok;
        int end;
    };
    // The first case moves the bar and cancels, so 40 survives the move to 70. The last sets the
    // value the bar already has; QSlider then sends no valueChanged, so the label has to be right
    // from the start.
    const Case cases[] = {{40, 70, false, 40}, {100, 0, true, 0}, {40, 40, true, 40}};
    for (const Case& c : cases) {
        int degree = c.start;
        RunSmoothDialog(degree, 0, [&](TBSSmoothFm& dialog, int) {
            EXPECT_EQ(dialog.lblDegree->text(), QString::number(c.start));
            dialog.tbSmooth->setValue(c.moveTo);
            EXPECT_EQ(dialog.lblDegree->text(), QString::number(c.moveTo));
            (c.ok ? dialog.OK : dialog.Cancel)->click();
        });
        EXPECT_EQ(degree, c.end);
    }
}

TEST(SmallDialogs, CaptionsInThreeLanguages) {
    TManualInput manual;
    TCoorSetupFm setup;
    TReCoorSetupForm relative;
    TBSSmoothFm smooth;
    TAngleSetupFm angle;
    struct Case {
        QWidget* window;
        const char* name;
        // Reads the caption afresh on each call, so one case can be checked again after every
        // language change.
        std::function<QString()> read;
        const char* texts[4]; // design, English, Traditional, Simplified
    };
    const Case cases[] = {
        {&manual, "TManualInput", [&] { return manual.windowTitle(); }, {"Manual Input", "Manual Input", "手動輸入", "手动输入"}},
        {&manual, "TManualInput", [&] { return manual.Button4->text(); }, {"Close", "Close", "結束", "结束"}},
        {&setup, "TCoorSetupFm", [&] { return setup.cbDefault->text(); }, {"Default", "Default", "預設值", "预设值"}},
        {&relative, "TReCoorSetupForm", [&] { return relative.Item1->text(); },
         {"將座標顯示設為1/2", "Set current coordinate to 1/2", "將座標顯示設為1/2", "将座标显示设为1/2"}},
        {&relative, "TReCoorSetupForm", [&] { return relative.RadioGroup1->title(); }, {"設定", "Setup", "設定", "设定"}},
        {&smooth, "TBSSmoothFm", [&] { return smooth.windowTitle(); }, {"平滑度設定", "Smooth Setup", "平滑度設定", "平滑度设定"}},
        {&smooth, "TBSSmoothFm", [&] { return smooth.OK->text(); }, {"確定", "OK", "確定", "确定"}},
        {&angle, "TAngleSetupFm", [&] { return angle.windowTitle(); }, {"角度設定", "Angle Setup", "角度設定", "角度设定"}},
    };
    // All design texts are checked before any captions are applied, because several cases share a
    // window and the first translation would change the texts of the others.
    for (const Case& c : cases) EXPECT_EQ(c.read(), QString::fromUtf8(c.texts[0])) << c.texts[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts[1]);
        for (int language : {0, 1, 2}) {
            ApplyCaptions(c.window, c.name, language);
            // Entry 0 is the design text, so language n is found at n + 1.
            EXPECT_EQ(c.read(), QString::fromUtf8(c.texts[language + 1]));
        }
        // 9 is no known language; the Simplified caption must be the one showing afterwards.
        ApplyCaptions(c.window, c.name, 9);
        EXPECT_EQ(c.read(), QString::fromUtf8(c.texts[3]));
    }
}

} // namespace
