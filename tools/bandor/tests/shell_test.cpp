#include "bandorrig.h"

using namespace bandortest;

namespace {

std::vector<bool> Enabled(const bandor::TForm1& f) {
    std::vector<bool> out;
    for (QPushButton* b : {f.Button2, f.Button3, f.Button4, f.Button9, f.Button7})
        out.push_back(b->isEnabled());
    return out;
}

const std::vector<bool> kNone(5, false), kAll(5, true);

} // namespace

TEST_F(BandorTest, NoBoardShowsError3AndThePagesStayDisabled) {
    MakeForms();
    tavro::MessageBoxRecorder boxes;
    forms->Form1->Button1Click();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Error 3");
    EXPECT_FALSE(forms->Form2->isVisible());
    EXPECT_EQ(Enabled(*forms->Form1), kNone);
}

TEST_F(BandorTest, SelectionEnablesFoundBoardsAndOpensTheLastWhenNoneIsChecked) {
    MakeBoards({2, 5});
    MakeForms();
    forms->Form1->Button1Click();
    ASSERT_TRUE(forms->Form2->isVisible());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(forms->Form2->RadioButtons[static_cast<std::size_t>(i)]->isEnabled(), i == 2 || i == 5) << i;
    forms->Form2->Button1Click();
    EXPECT_EQ(NUM, 5);
    EXPECT_FALSE(forms->Form2->isVisible());
    EXPECT_EQ(Enabled(*forms->Form1), kAll);
    EXPECT_TRUE(std::filesystem::exists(folder / "Bandor.sys"));
}

TEST_F(BandorTest, RemovedBoardStaysSelectableAndItsFailingOpenKeepsTheWindow) {
    MakeBoards({2, 5});
    MakeForms();
    forms->Form1->Button1Click();
    deviceio::SetPresent(ids[1], false);
    forms->Form1->Button1Click();
    EXPECT_TRUE(forms->Form2->RadioButtons[5]->isEnabled());

    tavro::MessageBoxRecorder boxes;
    forms->Form2->RadioButtons[5]->setChecked(true);
    forms->Form2->Button1Click();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Error 2");
    EXPECT_TRUE(forms->Form2->isVisible());
    EXPECT_EQ(Enabled(*forms->Form1), kNone);
}

TEST_F(BandorTest, ExitWithAFailingCloseKeepsTheProgramOpen) {
    OpenBoard();
    forms->Form1->show();
    deviceio::CloseHandle(h314[0]); // the board's handle no longer answers
    h314[0] = KESTIN_NO_HANDLE;
    tavro::MessageBoxRecorder boxes;
    forms->Form1->Button6Click();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Error 40");
    EXPECT_TRUE(forms->Form1->isVisible());
}

// The interrupt thread is ended and joined before its event is closed, whether it waits or was
// never started.
class BandorExit : public BandorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BandorExit, EndsTheInterruptThreadWaitingOrNeverStarted) {
    OpenBoard();
    forms->Form1->show();
    forms->Form3->Drive_End->setChecked(true);
    forms->Form3->Button2Click();
    ASSERT_EQ(Flag_Thread, 1);
    bandor::TInterruptThread* thread = forms->Form3->InterruptThread();
    ASSERT_NE(thread, nullptr);
    if (GetParam()) {
        forms->Form3->ResumeInterruptThread();
        EXPECT_EQ(Flag_Thread, 3);
        ASSERT_TRUE(WaitFor([&] { return thread->isRunning(); }));
    }
    forms->Form1->Button6Click();
    EXPECT_EQ(forms->Form3->InterruptThread(), nullptr);
    EXPECT_FALSE(forms->Form1->isVisible());
    // Exit closed the board and the event, leaving their values in place.
    h314[0] = KESTIN_NO_HANDLE;
    hEvent_T = KESTIN_NO_HANDLE;
}

INSTANTIATE_TEST_SUITE_P(Thread, BandorExit, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Waiting" : "NeverStarted"; });
