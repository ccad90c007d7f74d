/*
 * Drives the operation page as an operator would: tick axes, choose a drive mode, fill in the
 * fields and press a button, then compare the simulated board's counters, registers and command
 * list with what the page should have caused. The fixture opens the board and empties the command
 * list, so a test can prove that a refused start sent nothing. Moves run on the test's clock, so a
 * test waits with Idle before it reads final positions.
 */
#include "bandorrig.h"

using namespace bandortest;
using bandor::TForm4;

namespace {

// Shared setup and helpers for the tests of this page. Axes are counted from 0 in Tick and
// Positions, while the library calls take a bit mask in which 15 means all four.
class Operation : public BandorTest {
protected:
    void SetUp() override {
        BandorTest::SetUp();
        OpenBoard();
        page = forms->Form4.get();
        // Opening the board may leave commands behind, and the tests that expect an empty list
        // must see just their own.
        boards[0]->ClearCommands();
    }
    // Sets all four boxes, clearing those not listed, so a second call replaces the earlier choice
    // instead of adding to it.
    void Tick(std::initializer_list<int> axes) {
        for (int i = 0; i < 4; ++i)
            page->CheckBoxes[static_cast<std::size_t>(i)]->setChecked(std::find(axes.begin(), axes.end(), i) != axes.end());
    }
    // True once the library reports no busy axis. A failed call does not count as idle, because
    // both the return code and the mask must be 0.
    bool Idle() {
        return Run([&] {
            std::uint8_t busy = 0xFF;
            return OrvaneMotBusy(NUM, 15, &busy) == 0 && busy == 0;
        });
    }
    // Reads register 257, the logical counter, of all four axes in one call.
    std::array<std::int32_t, 4> Positions() {
        std::array<std::int32_t, 4> p{};
        EXPECT_EQ(OrvaneMotRdMultiReg(NUM, 15, 257, &p[0], &p[1], &p[2], &p[3]), 0);
        return p;
    }
    TForm4* page = nullptr;
};

} // namespace

TEST_F(Operation, ContinuousDriveTakesEachAxisDirection) {
    Tick({0, 2});
    page->Dir[2]->setCurrentText("CCW");
    // Axis 2 turns CCW and axis 0 keeps its default, so bit 2 alone is set, which is 4.
    EXPECT_EQ(page->DirectionMask(), 4);
    page->Button_StartClick();
    clock->Advance(50);
    const auto p = Positions();
    EXPECT_GT(p[0], 0);
    EXPECT_LT(p[2], 0);
    EXPECT_EQ(p[1], 0);

    tavro::MessageBoxRecorder boxes;
    page->Button_StartClick();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, " The axis assigned is busy now ");
    // The buttons follow the drive state when the timer ticks, so the tick has to come before they
    // are checked, here and after the stop.
    page->Timer1Timer();
    EXPECT_FALSE(page->Button_Start->isEnabled());
    EXPECT_TRUE(page->Button_Stop->isEnabled());
    page->RadioGroup3->SetItemIndex(1);
    page->Button_StopClick();
    ASSERT_TRUE(Idle());
    page->Timer1Timer();
    EXPECT_TRUE(page->Button_Start->isEnabled());
}

TEST_F(Operation, PointToPointRelativeMovesTheTickedAxesBy) {
    Tick({0, 1});
    page->Drive_Mode->SetItemIndex(TForm4::PtPDrive);
    const auto start = Positions();
    page->PST[0]->setText("100");
    page->PST[1]->setText("-200");
    // Z has an end point but no tick, so it must stay where it is.
    page->PST[2]->setText("300");
    // X and Y are relative, which leaves bits 2 and 3 of the mask: 4 + 8 = 12.
    EXPECT_EQ(page->AbsoluteMask(), 12);
    // A second run tells relative from absolute: X must reach 200 and Y -400, where absolute ends
    // would leave them at 100 and -200.
    for (int run = 1; run <= 2; ++run) {
        page->Button_StartClick();
        ASSERT_TRUE(Idle());
        const auto p = Positions();
        EXPECT_EQ(p[0] - start[0], 100 * run);
        EXPECT_EQ(p[1] - start[1], -200 * run);
        EXPECT_EQ(p[2], start[2]);
    }
    // Absolute: the ends themselves.
    page->RadioGroup2->SetItemIndex(0);
    page->Button_StartClick();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Positions(), (std::array<std::int32_t, 4>{100, -200, 0, 0}));
}

TEST_F(Operation, LineTakesTheTickedAxesInOrder) {
    Tick({1, 2, 3});
    page->Drive_Mode->SetItemIndex(TForm4::LineDrive);
    page->LA_SV->setText("500");
    page->LineEnd[1]->setText("300");
    page->LineEnd[2]->setText("-400");
    page->LineEnd[3]->setText("500");
    page->Button_StartClick();
    // The line drive loads its own speed into the axes, and RecPara at 1 remembers that the page's
    // axis parameters have to be put back later.
    EXPECT_EQ(RecPara, 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Positions(), (std::array<std::int32_t, 4>{0, 300, -400, 500}));

    // The next continuous start puts back the axis parameters once.
    const std::uint16_t lineSV = Axis(1).SV;
    Tick({0});
    page->Drive_Mode->SetItemIndex(TForm4::ContinueDrive);
    page->Button_StartClick();
    EXPECT_EQ(RecPara, 0);
    EXPECT_EQ(lineSV, 500);
    EXPECT_EQ(Axis(1).SV, SD.SV[1]);
    page->Button_StopClick();
    ASSERT_TRUE(Idle());
}

// Starts that are refused send nothing to the board.
TEST_F(Operation, RefusedInterpolationStartsSendNothing) {
    struct Case {
        const char* name;
        int mode;
        std::initializer_list<int> axes;
        const char* text;
        // RecPara after the refusal. The line of four leaves it at 1 although nothing was sent,
        // while the other three cases leave it at 0.
        std::int32_t recPara;
    };
    const Case cases[] = {
        {"line of four", TForm4::LineDrive, {0, 1, 2, 3},
         " The number of axes for interpolation should not be larger than 3 ", 1},
        {"line of one", TForm4::LineDrive, {2}, " Line drive needs two or three axes ", 0},
        {"arc of three", TForm4::ArcDrive, {0, 1, 2}, " Arc drive needs exactly two axes ", 0},
        {"arc of one", TForm4::ArcDrive, {0}, " Arc drive needs exactly two axes ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case can leave the value at 1, which would spoil the check of the next one.
        RecPara = 0;
        Tick(c.axes);
        page->Drive_Mode->SetItemIndex(c.mode);
        tavro::MessageBoxRecorder boxes;
        page->Button_StartClick();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, c.text);
        EXPECT_EQ(RecPara, c.recPara);
        EXPECT_TRUE(boards[0]->Commands().empty());
    }
}

// A negative drive speed is told as negative, for the start and for Change DV alike.
TEST_F(Operation, ANegativeDriveSpeedIsToldAndSendsNothing) {
    Tick({0, 1});
    page->DV[1]->setText("-300");
    // Takes the click handler as a member pointer, so both buttons go through the same checks: one
    // message and an empty command list.
    const auto refused = [&](TForm4* form, void (TForm4::*click)()) {
        tavro::MessageBoxRecorder boxes;
        (form->*click)();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text,
                  "Y DV -300 is negative: the board takes speeds, accelerations and their rates from 0 up.");
        EXPECT_TRUE(boards[0]->Commands().empty());
    };
    refused(page, &TForm4::Button_StartClick);
    refused(page, &TForm4::Button2Click);
}

TEST_F(Operation, ArcByAngleTurnsClockwiseForANegativeAngle) {
    Tick({0, 1});
    page->Drive_Mode->SetItemIndex(TForm4::ArcDrive);
    page->A_DIR->SetItemIndex(2);
    page->A_E1->setText("-90");
    page->Button_StartClick();
    ASSERT_TRUE(Idle());
    const auto byPage = Positions();
    // The same arc called directly from where the first one ended.
    ASSERT_EQ(OrvaneMotArcTheta(NUM, 1, 2, 0, 0, 3000, 3000, -90.0), 0);
    ASSERT_TRUE(Idle());
    const auto direct = Positions();
    // The first arc began at zero, so its end position is also its displacement, and the direct
    // call must add the same distance again.
    EXPECT_EQ(direct[0] - byPage[0], byPage[0]);
    EXPECT_EQ(direct[1] - byPage[1], byPage[1]);
    // Without this the test would also pass if neither arc moved at all.
    EXPECT_NE(byPage, (std::array<std::int32_t, 4>{}));
}

TEST_F(Operation, StartsThatOnlyStartTheInterruptThreadAndChangeDVThatDoesNothing) {
    forms->Form3->Drive_End->setChecked(true);
    forms->Form3->Button2Click();
    // Saving the parameters programs the board, so the list is emptied again before the starts
    // under test.
    boards[0]->ClearCommands();
    Tick({0});
    page->Drive_Mode->SetItemIndex(TForm4::Home);
    page->Button_StartClick();
    // The save alone leaves the flag at 1, and the start raises it to 3 and gets the thread
    // running.
    EXPECT_EQ(Flag_Thread, 3);
    ASSERT_TRUE(WaitFor([&] { return forms->Form3->InterruptThread()->isRunning(); }));
    page->Drive_Mode->SetItemIndex(TForm4::ExternalDrive);
    page->Button_StartClick();
    page->Drive_Mode->SetItemIndex(TForm4::PtPDrive);
    page->Button2Click();
    EXPECT_TRUE(boards[0]->Commands().empty());
}

// "Disable" 0, the hand-pulser items 1 to 7, the jog items 9 to 15; the board keeps the kind in
// WR3 bits 3 and 4.
TEST_F(Operation, ExternalModeCodes) {
    for (int item = 0; item < 15; ++item) {
        const int code = TForm4::ExternalModeCode(item);
        EXPECT_EQ(code, item <= 7 ? item : item + 1) << item;
    }
    Tick({0});
    page->Drive_Mode->SetItemIndex(TForm4::ExternalDrive);
    // The items on both sides of each border are tried. "Disable" shares 0x10 with the hand-pulser
    // items, and the jog items from 8 on give 0x08.
    const std::pair<int, std::uint16_t> kinds[] = {{0, 0x10}, {1, 0x10}, {7, 0x10}, {8, 0x08}, {14, 0x08}};
    for (const auto& [item, kind] : kinds) {
        SCOPED_TRACE(item);
        page->Mode_Select->setCurrentIndex(item);
        page->EX_Mode_SetClick();
        EXPECT_EQ(Axis(0).wr3 & 0x18, kind);
        // The low four bits of the board's extension register hold X's code, so item 8 must show
        // up there as 9.
        EXPECT_EQ(boards[0]->Registers().ext & 0x0F, TForm4::ExternalModeCode(item));
    }
}

