#include "bandorrig.h"

#include "machinesimulation.h"
#include "screens.h"
#include "simulatorwindow.h"
#include "windowplacement.h"

#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <array>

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
    EXPECT_EQ(boxes.Calls()[0].text,
              "Error 3\nA request to the board failed (looking for boards: none was found).");
    EXPECT_FALSE(forms->Form2->isVisible());
    EXPECT_EQ(Enabled(*forms->Form1), kNone);
}

TEST_F(BandorTest, SelectionEnablesFoundBoardsAndOpensTheLastWhenNoneIsChecked) {
    MakeBoards({2, 5});
    MakeForms();
    forms->Form1->Button1Click();
    ASSERT_TRUE(forms->Form2->isVisible());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(forms->Form2->RadioButtons[static_cast<std::size_t>(i)]->isEnabled(), i == 2 || i == 5)
            << i;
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
    EXPECT_EQ(boxes.Calls()[0].text, "Error 2\nThe board is not present.");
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
    EXPECT_EQ(boxes.Calls()[0].text, "Error 40\nThe board is not open.");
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

// Exit after every page was opened and left polling: every page's timer stops (no tick reaches the
// closed board), every window goes, and the program's event loop ends, with no message.
TEST_F(BandorTest, ExitAfterEveryPageEndsTheProgramWithoutAMessage) {
    OpenBoard();
    bandor::TForm1& main = *forms->Form1;
    main.show();
    for (QPushButton* page :
         {main.Button2, main.Button3, main.Button4, main.Button9, main.Button7, main.Button8})
        page->click();
    forms->Form10->Button1->click(); // the laser ramp runs
    forms->Form4->Button9->click();  // the bit interpolation page
    const std::vector<QWidget*> pages{forms->Form3.get(), forms->Form4.get(), forms->Form5.get(),
                                      forms->Form6.get(), forms->Form8.get(), forms->Form9.get(),
                                      forms->Form10.get()};
    for (QWidget* page : pages)
        ASSERT_TRUE(page->isVisible());
    const std::vector<QTimer*> timers{forms->Form3->Timer1, forms->Form4->Timer1, forms->Form5->Timer1,
                                      forms->Form6->Timer1, forms->Form8->Timer1, forms->Form9->Timer2,
                                      forms->Form10->Timer1};
    for (QTimer* timer : timers)
        ASSERT_TRUE(timer->isActive());

    // The program's own event loop, as the entry runs it; a generous deadline ends it otherwise.
    QTimer::singleShot(0, &main, [&] { main.Button6->click(); });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(main.isVisible());
    for (QWidget* page : pages)
        EXPECT_FALSE(page->isVisible());
    for (QTimer* timer : timers)
        EXPECT_FALSE(timer->isActive());
    h314[0] = KESTIN_NO_HANDLE; // closed by Exit
    hEvent_T = KESTIN_NO_HANDLE;
}

// Every page opens beside the main window and on the screen, even with the main window at the
// screen's bottom right; the parameter page's tab row shows its five tabs.
TEST_F(BandorTest, EveryPageOpensOnTheScreenWithItsTabsShown) {
    OpenBoard();
    bandor::TForm1& main = *forms->Form1;
    const QRect room = main.screen()->availableGeometry();
    main.show();
    main.move(room.bottomRight() - QPoint(main.width(), main.height()) / 2);
    for (QPushButton* page :
         {main.Button1, main.Button2, main.Button3, main.Button4, main.Button9, main.Button7, main.Button8})
        page->click();
    forms->Form4->Button9->click();
    for (QWidget* page : std::initializer_list<QWidget*>{
             forms->Form2.get(), forms->Form3.get(), forms->Form4.get(), forms->Form5.get(),
             forms->Form6.get(), forms->Form8.get(), forms->Form9.get(), forms->Form10.get()}) {
        SCOPED_TRACE(page->windowTitle().toStdString());
        EXPECT_TRUE(page->isVisible());
        // A page wider than this test screen (800 pixels) starts at its left edge.
        const QRect frame = page->frameGeometry();
        if (page->minimumSizeHint().width() <= room.width())
            EXPECT_TRUE(room.contains(frame));
        else
            EXPECT_EQ(frame.left(), room.left());
        EXPECT_TRUE(room.contains(frame.topLeft()));
        EXPECT_LE(frame.bottom(), room.bottom());
    }
    const QTabWidget& tabs = *forms->Form3->Tabs;
    ASSERT_EQ(tabs.count(), 5);
    for (int tab = 0; tab < tabs.count(); ++tab)
        EXPECT_LE(tabs.tabBar()->tabRect(tab).right(), tabs.tabBar()->width() - 1) << tab;
    EXPECT_GE(tabs.tabBar()->width(), tabs.tabBar()->sizeHint().width());
}

// The machine simulator stands beside Bandor's window: the pages that have room on the screen open
// clear of both windows, so the simulator stays in sight.
TEST_F(BandorTest, PagesOpenClearOfTheSimulatorWhereThereIsRoom) {
    OpenBoard();
    bandor::TForm1& main = *forms->Form1;
    const QRect room = main.screen()->availableGeometry();
    main.show();
    main.move(room.topLeft());
    QWidget simulator; // the simulator's window, as it stands beside the main window
    simulator.resize(200, 150);
    simulator.show();
    simulator.move(main.frameGeometry().topRight() + QPoint(1, 0));
    main.KeepPagesClearOf(&simulator);
    for (QPushButton* page :
         {main.Button1, main.Button2, main.Button3, main.Button4, main.Button9, main.Button7, main.Button8})
        page->click();
    // The pages small enough for this test screen (800 x 600) beside or below the two windows.
    for (QWidget* page : std::initializer_list<QWidget*>{forms->Form2.get(), forms->Form6.get(),
                                                         forms->Form9.get(), forms->Form10.get()}) {
        SCOPED_TRACE(page->windowTitle().toStdString());
        ASSERT_TRUE(page->isVisible());
        const QRect frame = page->frameGeometry();
        EXPECT_TRUE(room.contains(frame));
        EXPECT_FALSE(frame.intersects(simulator.frameGeometry()));
        EXPECT_FALSE(frame.intersects(main.frameGeometry()));
    }
}

// Bandor as its entry opens it, the simulator beside it: the main window, the simulator and every
// page whole on the screen, and each page that has room clear of the simulator.
TEST_F(BandorTest, OpensBesideTheSimulatorOnTheScreens) {
    TAVRO_SKIP_UNLESS_ON_A_SCREEN_SIZE();
    sim::MachineSettings settings;
    settings.motionBoardIds.clear(); // the rig's board stands for the simulated machine's
    sim::Machine hands{settings, clock};
    tavro::vendor::MachineSimulation simulation(hands);
    MakeBoards({0});
    MakeForms();
    bandor::TForm1& main = *forms->Form1;
    simulation.ShowBesideWhenShown(main);
    main.KeepPagesClearOf(&simulation.Window());
    main.show();
    ASSERT_TRUE(ShownWholeOnTheScreen(main));
    ASSERT_TRUE(ShownWholeOnTheScreen(simulation.Window()));
    EXPECT_TRUE(Apart(main, simulation.Window()));
    main.Button1Click(); // the board chosen as the operator chooses it
    forms->Form2->Button1Click();
    const QRect room = main.screen()->availableGeometry();
    for (QPushButton* button :
         {main.Button1, main.Button2, main.Button3, main.Button4, main.Button9, main.Button7, main.Button8})
        button->click();
    forms->Form4->Button9->click(); // the bit patterns, from the operation page
    for (QWidget* page : std::initializer_list<QWidget*>{
             forms->Form2.get(), forms->Form3.get(), forms->Form4.get(), forms->Form5.get(),
             forms->Form6.get(), forms->Form8.get(), forms->Form9.get(), forms->Form10.get()}) {
        SCOPED_TRACE(page->windowTitle().toStdString());
        EXPECT_TRUE(ShownWholeOnTheScreen(*page));
        const std::array<QRect, 2> others{main.frameGeometry(), simulation.Window().frameGeometry()};
        if (tavro::ClearPlace(room, page->frameGeometry().size(), room.topLeft(), others)) {
            EXPECT_TRUE(Apart(*page, simulation.Window()));
        }
    }
}

// Every status the motion library returns comes with the sentence that says what it means.
TEST(BandorStatus, EveryLibraryStatusHasItsSentence) {
    const std::uint16_t statuses[] = {
        1,      2,      3,      5,      6,      7,      8,      9,      10,     11,     12,     13,
        14,     15,     16,     17,     18,     19,     20,     21,     22,     23,     24,     25,
        31,     32,     36,     37,     38,     39,     40,     41,     0x2001, 0x2002, 0x2003, 0x2004,
        0x2005, 0x2008, 0x2009, 0x2010, 0x2011, 0x2013, 0x2014, 0x2015, 0x2016, 0x2017, 0x2018, 0x2019};
    for (const std::uint16_t status : statuses) {
        const std::string text = bandor::StatusText(status);
        const std::string head = "Error " + std::to_string(status) + "\n";
        ASSERT_EQ(text.rfind(head, 0), 0u) << text;
        EXPECT_GT(text.size(), head.size() + 10) << text;
    }
    EXPECT_EQ(bandor::StatusText(7),
              "Error 7\nThe speed multiplier is above 500 (for the range register: the range "
              "is below 16000).");
    EXPECT_EQ(bandor::StatusText(38),
              "Error 38\nA command or register access of the move, check or bit-pattern run "
              "failed.");
    EXPECT_EQ(bandor::StatusText(4), "Error 4"); // never returned
}
