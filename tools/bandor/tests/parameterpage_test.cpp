/*
 * Tests the parameter page in both directions: Save turns the fields into axis registers, the
 * interrupt service and Bandor.sys, and Load turns a block of that file back into fields. Expected
 * register values follow from the multiplier M and the scaling of each field. Other tests type
 * into the speed fields key by key to show when values are put in order. Tests that need no board
 * call MakeForms alone, and the rest open the simulated board first.
 */
#include "bandorrig.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <fstream>
#include <functional>
#include <sstream>

using namespace bandortest;
using bandor::TForm3;

namespace {

// The page's speed profile as the board took it: SV, V, A, D, K, R.
std::vector<std::int64_t> Profile(const sim::MotionAxisRegisters& a) {
    return {a.SV, a.V, a.A, a.D, a.K, a.R};
}

} // namespace

TEST_F(BandorTest, SaveOfTheDefaultsProgramsEveryAxisAndRewritesTheFile) {
    OpenBoard();
    // Removed first, so that finding it afterwards proves that this Save wrote it.
    std::filesystem::remove(folder / "Bandor.sys");
    forms->Form3->Button2Click();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const sim::MotionAxisRegisters& a = Axis(i);
        // SV 3000, DV 6000, AC and DC 10000 (÷125), AK 1000000 (62500000 ÷ AK), M 1.
        EXPECT_EQ(Profile(a), (std::vector<std::int64_t>{3000, 6000, 80, 80, 62, 8000000}));
        EXPECT_EQ(a.wr1, 0);
        EXPECT_EQ(a.wr2, 0);
        EXPECT_EQ(a.wr3, 0);
        EXPECT_EQ(a.compP, 2000000000);
        EXPECT_EQ(a.compM, -2000000000);
    }
    // With no interrupt box checked, Save must not start the service.
    EXPECT_EQ(Flag_Thread, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "Bandor.sys"));
}

TEST_F(BandorTest, AccEqualsDecSendsTheAccelerationTwice) {
    OpenBoard();
    TForm3& f = *forms->Form3;
    f.DC_Edit->setText("5000");
    f.Button2Click();
    // DC holds 5000, but the default choice uses the acceleration for both, so D is 10000 / 125 =
    // 80. With item 1 the field counts and D becomes 5000 / 125 = 40.
    EXPECT_EQ(Axis(0).D, 80);
    f.Acc_Dec->SetItemIndex(1);
    f.Button2Click();
    EXPECT_EQ(Axis(0).D, 40);
    EXPECT_EQ(Axis(0).wr3, 0x0002);
}

// Each control sets its own bit and nothing else; only the chosen axes are written.
TEST_F(BandorTest, EachControlReachesItsRegisterBit) {
    OpenBoard();
    struct Case {
        const char* name;
        std::function<void(TForm3&)> set;
        int reg; // 1, 2, 3: WR1..WR3
        std::uint16_t value;
    };
    // Builds a setter for one radio group from a member pointer, so the same case can be applied
    // to any page. The pointer and index are captured by value because the setter outlives this
    // call.
    const auto radio = [](bandor::RadioGroup* TForm3::*g, int index) {
        return [g, index](TForm3& f) { (f.*g)->SetItemIndex(index); };
    };
    const auto box = [](QCheckBox* TForm3::*b) { return [b](TForm3& f) { (f.*b)->setChecked(true); }; };
    // ECD_IN is the one group set to item 0: its bit belongs to the first item, and a default page
    // gives WR2 as 0, so its default is another item.
    const std::vector<Case> cases = {
        {"IN0 level", [](TForm3& f) { f.IN_Level[0]->SetItemIndex(1); }, 1, 0x0001},
        {"IN0 enable", [](TForm3& f) { f.IN_EN[0]->setChecked(true); }, 1, 0x0002},
        {"IN1 level", [](TForm3& f) { f.IN_Level[1]->SetItemIndex(1); }, 1, 0x0004},
        {"IN2 enable", [](TForm3& f) { f.IN_EN[2]->setChecked(true); }, 1, 0x0020},
        {"IN3 level", [](TForm3& f) { f.IN_Level[3]->SetItemIndex(1); }, 1, 0x0040},
        {"IN3 enable", [](TForm3& f) { f.IN_EN[3]->setChecked(true); }, 1, 0x0080},
        {"CP_EN", box(&TForm3::CP_EN), 2, 0x0001},
        {"CM_EN", box(&TForm3::CM_EN), 2, 0x0002},
        {"LMT_Mode", radio(&TForm3::LMT_Mode, 1), 2, 0x0004},
        {"LMTP_Level", radio(&TForm3::LMTP_Level, 1), 2, 0x0008},
        {"LMTM_Level", radio(&TForm3::LMTM_Level, 1), 2, 0x0010},
        {"CPM_CMP_Mode", radio(&TForm3::CPM_CMP_Mode, 1), 2, 0x0020},
        {"Pulse_Out_Mode", radio(&TForm3::Pulse_Out_Mode, 1), 2, 0x0040},
        {"Pulse_Out_Type", radio(&TForm3::Pulse_Out_Type, 1), 2, 0x0080},
        {"Dir_Out_Level", radio(&TForm3::Dir_Out_Level, 1), 2, 0x0100},
        {"ECD_IN CW/CCW", radio(&TForm3::ECD_IN, 0), 2, 0x0200},
        {"ECD_M X2", radio(&TForm3::ECD_M, 1), 2, 0x0400},
        {"ECD_M X4", radio(&TForm3::ECD_M, 2), 2, 0x0800},
        {"ALARM_Level", radio(&TForm3::ALARM_Level, 1), 2, 0x1000},
        {"ALARM_EN", box(&TForm3::ALARM_EN), 2, 0x2000},
        {"INPOS_Level", radio(&TForm3::INPOS_Level, 1), 2, 0x4000},
        {"INPOS_EN", box(&TForm3::INPOS_EN), 2, 0x8000},
        {"Acc_Dec", radio(&TForm3::Acc_Dec, 1), 3, 0x0002},
        {"Acc_Mode", radio(&TForm3::Acc_Mode, 1), 3, 0x0004},
        {"OUT4_7", radio(&TForm3::OUT4_7, 1), 3, 0x0080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm3 page; // a default page each time
        // U is left out of the save, so its registers must keep the 0 from the defaults.
        page.U_Save->setChecked(false);
        c.set(page);
        page.Button2Click();
        const sim::MotionAxisRegisters& x = Axis(0);
        const std::uint16_t got[] = {x.wr1, x.wr2, x.wr3};
        // All three registers are compared, so a control that also touched a neighbouring register
        // would be noticed.
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(got[r - 1], r == c.reg ? c.value : 0) << "WR" << r;
        const std::uint16_t u[] = {Axis(3).wr1, Axis(3).wr2, Axis(3).wr3};
        EXPECT_EQ(u[c.reg - 1], 0) << "U not chosen";
        // Back to the defaults for the next case.
        TForm3().Button2Click();
    }
}

TEST_F(BandorTest, InterruptBoxesMakeTheMaskThatWR1CarriesEightBitsUp) {
    OpenBoard();
    const std::vector<std::pair<QCheckBox * TForm3::*, int>> boxes = {
        {&TForm3::PC_L_Than_CM, 1}, {&TForm3::PC_S_Than_CM, 2}, {&TForm3::PC_S_Than_CP, 3},
        {&TForm3::PC_L_Than_CP, 4}, {&TForm3::Start_Dec, 5},    {&TForm3::End_Acc, 6},
        {&TForm3::Drive_End, 7}};
    for (const auto& [box, bit] : boxes) {
        SCOPED_TRACE(bit);
        TForm3 page;
        (page.*box)->setChecked(true);
        EXPECT_EQ(page.ComposeInterruptMask(), 1 << bit);
        page.Button2Click();
        // The mask sits in the high byte of WR1: Drive_End gives 1 << 7 = 0x80 in the mask and
        // 0x8000 in the register.
        EXPECT_EQ(Axis(2).wr1, 1 << (bit + 8));
        // Each round makes a new page, so the service that this one started is ended and the flag
        // cleared before the next page saves.
        page.EndInterruptThread();
        Flag_Thread = 0;
    }
}

// One thread for a mask; no interrupt wanted ends it and closes the event; wanting them again
// starts a new service.
TEST_F(BandorTest, InterruptServiceStartsOnceEndsWithTheEventAndStartsAgain) {
    OpenBoard();
    TForm3& f = *forms->Form3;
    f.Drive_End->setChecked(true);
    f.Button2Click();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Axis(i).wr1, 0x8000) << i;
    EXPECT_EQ(Flag_Thread, 1);
    EXPECT_TRUE(boards[0]->Armed());
    EXPECT_TRUE(boards[0]->HandedEvent());
    bandor::TInterruptThread* first = f.InterruptThread();
    ASSERT_NE(first, nullptr);
    // Kept to show that a second save with the same mask reuses both the thread and the event.
    const KestinHandle event = hEvent_T;
    f.Button2Click();
    EXPECT_EQ(f.InterruptThread(), first);
    EXPECT_EQ(hEvent_T, event);

    // Resumed so that the next save has to end a thread that is really running, not one that never
    // began.
    f.ResumeInterruptThread();
    ASSERT_TRUE(WaitFor([&] { return first->isRunning(); }));
    f.Drive_End->setChecked(false);
    f.Button2Click();
    EXPECT_EQ(f.InterruptThread(), nullptr);
    EXPECT_EQ(hEvent_T, KESTIN_NO_HANDLE);
    EXPECT_EQ(Flag_Thread, 0);

    f.Drive_End->setChecked(true);
    f.Button2Click();
    EXPECT_EQ(Flag_Thread, 1);
    EXPECT_NE(f.InterruptThread(), nullptr);
    EXPECT_NE(hEvent_T, KESTIN_NO_HANDLE);
}

TEST_F(BandorTest, TimerShowsTheRangesForTheMultiplier) {
    MakeForms();
    TForm3& f = *forms->Form3;
    f.Timer1Timer();
    EXPECT_EQ(f.AK_Range->text(), "954~62500000 ");
    EXPECT_EQ(f.AC_Range->text(), "125~1000000");
    EXPECT_EQ(f.DV_Range->text(), "1~8000");
    // Both ends of each range scale with M: 954 * 500 = 477000 and 62500000 * 500 = 31250000000,
    // which no longer fits in 32 bits.
    f.M_Edit->setText("500");
    f.Timer1Timer();
    EXPECT_EQ(f.AK_Range->text(), "477000~31250000000 ");
    EXPECT_EQ(f.AC_Range->text(), "62500~500000000");
    EXPECT_EQ(f.DV_Range->text(), "500~4000000");
    // By default the deceleration equals the acceleration, so its own field is locked.
    EXPECT_FALSE(f.DC_Edit->isEnabled());
}

namespace {

// The operator selects the field's text and types the new one key by key, the page's timer
// ticking after every key.
void TypeInto(TForm3& f, QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : text) {
        // Qt's key codes for letters and digits are the upper-case characters, while the text
        // argument carries the character as typed.
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        for (int tick = 0; tick < 3; ++tick)
            f.Timer1Timer();
    }
}

// Commits the field the way the Return key does, sending the event straight to the widget without
// an event loop.
void PressEnter(QLineEdit* edit) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}

} // namespace

// A value half typed is left alone; the speeds are put in order when it is committed.
TEST_F(BandorTest, SpeedsKeepTheirOrderWhenAValueIsCommitted) {
    MakeForms();
    TForm3& f = *forms->Form3;
    // A hidden widget cannot hold the keyboard focus that TypeInto asks for.
    f.show();
    struct Case {
        const char* name;
        QLineEdit* TForm3::*field;
        const char* typed;
        const char *sv, *dv, *mdv; // after the commit
    };
    // The rule behind the table is SV <= DV <= MDV <= 8000 * M, with M at 1 here. A low drive
    // speed pulls the start speed down with it, but a start speed that is too high is cut to the
    // drive speed instead of raising it.
    const Case cases[] = {
        {"a new drive speed above the start speed", &TForm3::DV_Edit, "6000", "3000", "6000", "8000"},
        {"a drive speed below the start speed lowers it", &TForm3::DV_Edit, "2000", "2000", "2000", "8000"},
        {"a drive speed above the maximum", &TForm3::DV_Edit, "9000", "3000", "8000", "8000"},
        {"a maximum above 8000 x M", &TForm3::MDV_Edit, "9999", "3000", "6000", "8000"},
        {"a start speed above the drive speed", &TForm3::SV_Edit, "8500", "6000", "6000", "8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case begins from the same three speeds, since the one before may have changed any
        // of them.
        f.SV_Edit->setText("3000");
        f.DV_Edit->setText("6000");
        f.MDV_Edit->setText("8000");
        QLineEdit* edit = f.*c.field;
        TypeInto(f, edit, c.typed);
        // Typing 6000 passes through 6, 60 and 600, all below the start speed. If a timer tick put
        // the speeds in order, SV would already have dropped to 6.
        EXPECT_EQ(edit->text(), c.typed);
        EXPECT_EQ(f.SV_Edit->text(), c.field == &TForm3::SV_Edit ? c.typed : "3000"); // unchanged while typed
        PressEnter(edit);
        EXPECT_EQ(f.SV_Edit->text(), c.sv);
        EXPECT_EQ(f.DV_Edit->text(), c.dv);
        EXPECT_EQ(f.MDV_Edit->text(), c.mdv);
    }
    // Leaving the field commits too; text that is no number is left for Save to name.
    TypeInto(f, f.DV_Edit, "1500");
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(f.DV_Edit, &leave);
    // The last case left SV at 6000, so the 1500 shows that losing the focus committed the new
    // drive speed.
    EXPECT_EQ(f.SV_Edit->text(), "1500");
    TypeInto(f, f.DV_Edit, "abc");
    PressEnter(f.DV_Edit);
    EXPECT_EQ(f.DV_Edit->text(), "abc");
}

// Save programs the committed speeds, whatever was typed last.
TEST_F(BandorTest, SaveCommitsTheSpeedsItSends) {
    OpenBoard();
    TForm3& f = *forms->Form3;
    f.show();
    // Neither Enter nor a change of focus follows, so the commit has to come from Save itself,
    // which cuts 9000 to 8000 before programming V.
    TypeInto(f, f.DV_Edit, "9000");
    f.Button2Click();
    EXPECT_EQ(f.DV_Edit->text(), "8000");
    EXPECT_EQ(Axis(0).V, 8000);
}

namespace {

// Writes four blocks of 18 numbers, one per line, in axis order. The given values fill the start
// of X's block, and the rest of it and the other three blocks are zeros.
void WriteParameterFile(const std::filesystem::path& folder, const std::vector<std::int64_t>& xBlock) {
    std::ofstream out(folder / "Bandor.sys");
    for (int axis = 0; axis < 4; ++axis)
        for (std::size_t i = 0; i < 18; ++i)
            out << (axis == 0 && i < xBlock.size() ? xBlock[i] : 0) << "\n";
}

} // namespace

TEST_F(BandorTest, LoadBringsBackASavedBlock) {
    OpenBoard();
    TForm3& f = *forms->Form3;
    f.M_Edit->setText("2");
    f.SV_Edit->setText("400");
    f.DV_Edit->setText("2000");
    f.MDV_Edit->setText("6000");
    f.AC_Edit->setText("25000");
    // This rate divides evenly, 62500000 * 2 / 2500000 = 50, so the stored jerk leads back to
    // exactly the same number.
    f.AK_Edit->setText("2500000");
    f.IN_EN[1]->setChecked(true);
    f.ECD_M->SetItemIndex(2);
    f.ECD_IN->SetItemIndex(0);
    f.Acc_Mode->SetItemIndex(1);
    f.Drive_End->setChecked(true);
    f.CW_End->setText("123456");
    f.CCW_End->setText("-654321");
    f.Button2Click();

    TForm3 loaded;
    // Save wrote the same settings for all the axes, so Y's block must bring back what was
    // entered.
    loaded.Y_Load->setChecked(true);
    loaded.Button1Click();
    const std::vector<QString> got = {
        loaded.M_Edit->text(),   loaded.SV_Edit->text(), loaded.DV_Edit->text(),
        loaded.MDV_Edit->text(), loaded.AC_Edit->text(), loaded.DC_Edit->text(),
        loaded.AK_Edit->text(),  loaded.CW_End->text(),  loaded.CCW_End->text()};
    // DC was never entered. It comes back as 25000 because the save used the acceleration for
    // both.
    EXPECT_EQ(got, (std::vector<QString>{"2", "400", "2000", "6000", "25000", "25000", "2500000", "123456",
                                         "-654321"}));
    EXPECT_TRUE(loaded.IN_EN[1]->isChecked());
    EXPECT_EQ(loaded.ECD_M->ItemIndex(), 2);
    EXPECT_EQ(loaded.ECD_IN->ItemIndex(), 0);
    EXPECT_EQ(loaded.Acc_Mode->ItemIndex(), 1);
    EXPECT_TRUE(loaded.Drive_End->isChecked());
    // Compares the whole register, which also covers the WR2 controls that are not checked one by
    // one above.
    EXPECT_EQ(loaded.ComposeWR2(), f.ComposeWR2());
}

// The file's edge values: no jerk, a rate beyond 32 bits, and a multiple the page has no item for.
TEST_F(BandorTest, LoadTableOfEdgeBlocks) {
    MakeForms();
    struct Case {
        const char* name;
        std::vector<std::int64_t> block;
        bool chooseX;
        QString ak;
        int ecdM;
    };
    // AK is 62500000 * M / K: K 62 gives 1008064, and M 500 with K 14 gives about 2232142857,
    // which is held at 2147483647. A K of 0 shows 0 instead of dividing. In the last block entry
    // 11 is WR2 with both multiple bits set.
    const std::vector<Case> cases = {
        {"no axis chosen", {1, 0, 62}, false, "0", 0},
        {"jerk entry 0", {1, 0, 0}, true, "0", 0},
        {"M 500 with K 14", {500, 0, 14}, true, "2147483647", 0},
        {"multiple bits both set", {1, 0, 62, 0, 0, 0, 0, 0, 0, 0, 0x0C00}, true, "1008064", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteParameterFile(folder, c.block);
        TForm3& f = *forms->Form3;
        // Item 1 is set beforehand, so the result tells a group that was loaded, which goes to 0,
        // from one left alone, which stays at 1.
        f.ECD_M->SetItemIndex(1);
        f.LoadFrom->SetItemIndex(c.chooseX ? 0 : -1);
        f.Button1Click();
        EXPECT_EQ(f.AK_Edit->text(), c.ak);
        EXPECT_EQ(f.ECD_M->ItemIndex(), c.ecdM);
    }
}

TEST_F(BandorTest, ClampedRateSavesBackToTheSameJerk) {
    OpenBoard();
    WriteParameterFile(folder, {500, 0, 14, 0, 1, 1, 1, 2, 8000});
    TForm3& f = *forms->Form3;
    f.X_Load->setChecked(true);
    f.Button1Click();
    ASSERT_EQ(f.AK_Edit->text(), "2147483647");
    // The clamped rate is smaller than the true one, yet 31250000000 / 2147483647 is about 14.55
    // and is cut to 14, so the jerk survives a load followed by a save.
    f.Button2Click();
    EXPECT_EQ(Axis(0).K, 14);
}

// A field that holds no integer, or a negative speed or acceleration (which the board would read
// as far above its fastest), is named as it is and nothing is sent.
TEST_F(BandorTest, SaveWithTextThatIsNoNumberOrANegativeSpeedSendsNothing) {
    OpenBoard();
    // The third text has a leading blank: it still reads as a number, and the message shows it
    // without the blank.
    const struct {
        QLineEdit* edit;
        const char* text;
        const char* told;
    } cases[] = {
        {forms->Form3->AC_Edit, "12a", "'12a' is not a valid integer value"},
        {forms->Form3->SV_Edit, "-5",
         "SV -5 is negative: the board takes speeds, accelerations and their rates from 0 up."},
        {forms->Form3->AK_Edit, " -1000",
         "AK -1000 is negative: the board takes speeds, accelerations and their rates from 0 up."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString before = c.edit->text();
        c.edit->setText(c.text);
        boards[0]->ClearCommands();
        tavro::MessageBoxRecorder boxes;
        forms->Form3->Button2Click();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, c.told);
        EXPECT_TRUE(boards[0]->Commands().empty());
        // Put back so that the next case has a single bad field and its message can name no other.
        c.edit->setText(before);
    }
}
