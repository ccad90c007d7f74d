/*
 * Runs the counter card tool's form against a simulated PCI counter card, calling its click and
 * timer handlers directly and reading its labels, message boxes and exit codes. Process exit is
 * replaced by a handler that only records or ignores the status, so code after a fatal error still
 * runs and can be checked. A form needs a successful FormCreate before its handlers are used, and
 * a moved stage reaches the labels only through Timer1Timer. Exit handler, faults and device
 * registration outlive a single form, so each test puts back what it changed once its forms are
 * gone.
 */
#include "tovar.h"

#include "cnc.h"
#include "counterboards.h"
#include "countercard.h"
#include "countercards.h"
#include "deviceio.h"
#include "inifile.h"
#include "machine.h"
#include "machinesimulation.h"
#include "ostrel.h"
#include "screens.h"
#include "services.h"
#include "simulatorwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

namespace sim = tavro::sim;
namespace dio = tavro::deviceio;
using sim::Axis;

namespace {

// The card on a manual-clock machine; exits and message boxes recorded.
struct Bench {
    // Declaration order matters from here on: the machine takes the clock, the board takes the
    // machine, the registration takes the board, and the exit handler appends to the vector
    // declared before it.
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Machine machine{{}, clock};
    std::shared_ptr<tavro::vendor::PciCounterBoard> board =
        std::make_shared<tavro::vendor::PciCounterBoard>(machine);
    dio::DeviceId id = tavro::vendor::InstallPciCounterBoard(board);
    std::vector<int> exits;
    ExitHandler previous = SetExitHandler([this](int status) { exits.push_back(status); });
    tavro::MessageBoxRecorder boxes;
    // The body runs before the members are destroyed, so the handler holding this and the
    // registered board are detached while exits and machine still exist. Forms declared after the
    // Bench are destroyed earlier still, with the card in place.
    ~Bench() {
        SetExitHandler(previous);
        dio::ClearFaults();
        dio::Unregister(id);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls())
            texts.push_back(call.text + "|" + call.caption);
        return texts;
    }
    // Every register write of the card fails.
    void FailWrites() const {
        // Only the control code is compared, so requests with other codes do not match. The fault
        // stays until ClearFaults.
        dio::AddFault(
            [](dio::DeviceId, dio::DWORD code, const std::uint8_t*, dio::DWORD) { return code == 0x222000; });
    }
};

std::string Shown(const QLabel* panel) {
    return panel->text().toStdString();
}

} // namespace

TEST(Tovar, CountersFollowTheStageAndClearingWaitsForTheNextTick) {
    Bench b;
    // Placed before FormCreate, and no tick is called before the first label check: FormCreate
    // itself must show the count, -2.5 / 0.001 = -2500.
    b.machine.PlaceAt(Axis::Y, -2.5);
    TForm1 form;
    ASSERT_TRUE(form.FormCreate());
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 100);
    EXPECT_EQ(Shown(form.Panels[1]), "-2500");

    b.machine.PlaceAt(Axis::X, 12.345);
    b.machine.PlaceAt(Axis::Z, 2);
    // The test runs no event loop, so the active timer does not fire by itself and each tick is
    // called by hand.
    form.Timer1Timer();
    EXPECT_EQ(Shown(form.Panels[0]), "12345");
    EXPECT_EQ(Shown(form.Panels[2]), "2000");

    form.Button7Click(); // Z
    EXPECT_EQ(Shown(form.Panels[2]), "2000");
    form.Timer1Timer();
    EXPECT_EQ(Shown(form.Panels[2]), "0");
    EXPECT_EQ(Shown(form.Panels[0]), "12345");

    // Resolution and factor are the library's: the raw counts shown stay.
    form.Edit1->setText("0.0005");
    form.Button9Click();
    form.Edit2->setText("2.5");
    form.Button10Click();
    form.Timer1Timer();
    EXPECT_EQ(Shown(form.Panels[0]), "12345");
    EXPECT_EQ(form.Edit1->text(), "0.0005");
    EXPECT_EQ(form.Edit2->text(), "2.5");

    // Find centre arms the mark and tells the operator to move the scale.
    form.Button2Click();
    EXPECT_TRUE(b.board->MarkArmed(1));
    EXPECT_TRUE(b.exits.empty());
    EXPECT_EQ(b.Texts(), std::vector<std::string>{"move ruler for finding rulecenter|Count Deivce"});
}

TEST(Tovar, ResolutionIsSetAndReadBack) {
    Bench b;
    TForm1 form;
    ASSERT_TRUE(form.FormCreate());
    form.Edit1->setText("0.002");
    form.Button9Click();
    // Two different values are set in turn, so reading back 0.001 cannot be a leftover of the
    // value the library started with.
    form.Edit1->setText("0.001");
    form.Button9Click();
    float resolution = 0;
    ASSERT_TRUE(Pci_Get_Display_Resolution(&resolution));
    EXPECT_EQ(resolution, 0.001f);
    EXPECT_EQ(form.Edit1->text(), "0.001");

    // Text that is no number sets nothing.
    form.Edit1->setText("0,5");
    form.Button9Click();
    ASSERT_TRUE(Pci_Get_Display_Resolution(&resolution));
    EXPECT_EQ(resolution, 0.001f);
    // The list holds exactly one message, which also shows that the two valid entries before it
    // raised none.
    EXPECT_EQ(b.Texts(), std::vector<std::string>{"'0,5' is not a valid floating point value|Count Device"});
    EXPECT_TRUE(b.exits.empty());
}

// Tovar on the simulated machine the program runs on: the simulator window moves the stage, and
// the counters follow it with its direction, restarting from 0 where the armed mark passes.
TEST(Tovar, CountersFollowTheStageTheSimulatorMoves) {
    const auto clock = std::make_shared<sim::ManualClock>();
    sim::Machine machine{{}, clock};
    tavro::vendor::MachineSimulation simulation(machine);
    std::vector<int> exits;
    const ExitHandler previous = SetExitHandler([&](int status) { exits.push_back(status); });
    tavro::MessageBoxRecorder boxes;
    {
        TForm1 form;
        ASSERT_TRUE(form.FormCreate());
        sim::SimulatorWindow& hands = simulation.Window();
        hands.show();
        // Holds a key for ms of machine time, lets the stage stop, ticks the form and returns the
        // X label. sendEvent delivers at once, and the manual clock makes the held time exact.
        const auto hold = [&](int key, int ms) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&hands, &press);
            clock->Advance(ms);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(&hands, &release);
            clock->Advance(1000); // the stage comes to rest
            form.Timer1Timer();
            return std::stod(form.Panels[0]->text().toStdString());
        };
        // The expected X label from the true position: 0.3 mm gives 300. The checks allow one
        // count for rounding.
        const auto counts = [&] { return std::round(machine.Position(Axis::X) / 0.001); };

        const double right = hold(Qt::Key_Right, 300);
        EXPECT_GT(right, 100);
        EXPECT_NEAR(right, counts(), 1);
        const double back = hold(Qt::Key_Left, 100);
        EXPECT_LT(back, right);
        EXPECT_NEAR(back, counts(), 1);

        // The mark at 0.5 mm: armed from below, passed moving right.
        machine.PlaceAt(Axis::X, 0.2);
        form.Button1Click();
        EXPECT_EQ(boxes.Calls().back().text, "move ruler for finding rulecenter");
        hold(Qt::Key_Right, 400);
        // Makes sure the stage really went past the mark by more than 100 counts. From there the
        // label counts from the mark: at 1.1 mm it reads 600, not 1100.
        ASSERT_GT(machine.Position(Axis::X), 0.6);
        EXPECT_NEAR(std::stod(form.Panels[0]->text().toStdString()),
                    std::round((machine.Position(Axis::X) - 0.5) / 0.001), 1);
        form.Button11Click();
    }
    // Checked after the form is destroyed: closing the card asks for one exit, and the destructor
    // must not add a second.
    EXPECT_EQ(exits, std::vector<int>{1});
    SetExitHandler(previous);
}

// Each failure of the card: its message (or none), the card closed, exit code 1.
TEST(Tovar, CardFailuresEndTheProgram) {
    struct Case {
        const char* name;
        std::function<void(TForm1&, Bench&)> act;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases{
        {"clear Z",
         [](TForm1& f, Bench& b) {
             b.FailWrites();
             f.Button7Click();
         },
         {"Could not reset Z axis - retry?|Count Deivce error"}},
        {"find the U centre",
         [](TForm1& f, Bench& b) {
             b.FailWrites();
             f.Button4Click();
         },
         {"Could not find U-axis rulercenter.|Count Deivce error"}},
        {"a tick without the card",
         [](TForm1& f, Bench&) {
             // Matches every request, reads included, unlike FailWrites; a tick that fails this
             // way ends the program without a message.
             dio::AddFault([](dio::DeviceId, dio::DWORD, const std::uint8_t*, dio::DWORD) { return true; });
             f.Timer1Timer();
         },
         {}},
        {"close the card", [](TForm1& f, Bench&) { f.Button11Click(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        // Retry is the answer given to the clear's question, yet the case expects one message and
        // one exit: the answer does not start another attempt.
        b.boxes.Answer(tavro::MsgResult::Retry);
        TForm1 form;
        ASSERT_TRUE(form.FormCreate());
        c.act(form, b);
        EXPECT_EQ(b.Texts(), c.texts);
        EXPECT_EQ(b.exits, std::vector<int>{1});
        EXPECT_TRUE(form.Ended());
        EXPECT_FALSE(form.Timer1->isActive());
        // Faults go first, so that the false below comes from the session being closed already and
        // not from an injected failure.
        dio::ClearFaults();
        EXPECT_FALSE(Pci_CloseSession_SCALE()); // closed already
    }
}

// The resolution Tovar sets is the one the main program hands the library from "RulerResolution":
// Tovar takes exactly what the main program takes, and a refusal sets nothing.
TEST(Tovar, ResolutionAndFactorWithinTheMainProgramsRange) {
    RegisterCounterCardMakers();
    struct Case {
        const char* text;
        bool taken;
    };
    // Both ends of the range are taken, 9e-8 and 1.5 lie just outside, and 1e40 fits a double but
    // not a float.
    const Case cases[] = {{"0.001", true}, {"1e-7", true}, {"1", true},    {"1e40", false},
                          {"-1", false},   {"0", false},   {"1.5", false}, {"9e-8", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bench b;
        TForm1 form;
        ASSERT_TRUE(form.FormCreate());
        float before = 0, resolution = 0;
        ASSERT_TRUE(Pci_Get_Display_Resolution(&before));
        form.Edit1->setText(c.text);
        form.Button9Click();
        ASSERT_TRUE(Pci_Get_Display_Resolution(&resolution));
        // Only the chosen branch is evaluated, so 1e40 is never narrowed to float.
        EXPECT_EQ(resolution, c.taken ? static_cast<float>(std::stod(c.text)) : before);
        EXPECT_EQ(b.boxes.Calls().empty(), c.taken);
        if (!c.taken) {
            EXPECT_EQ(b.Texts(),
                      std::vector<std::string>{"'" + std::string(c.text) +
                                               "' is not a resolution from 1e-07 to 1|Count Device"});
        }

        QTemporaryDir dir;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // TIniFile reads it.
        std::ofstream(dir.path().toStdString() + "/TAVROPAR.ini")
            << "[KERNEL]\nRulerResolution=" << c.text << "\n";
        // A second recorder, so the messages of the main program's start are counted apart from
        // the form's.
        tavro::MessageBoxRecorder startBoxes;
        const TCounterCardStart reader = CreateCounterCard(
            tavro::TIniFile(dir.path().toStdString() + "/TAVROPAR.ini"), dir.path().toStdString());
        EXPECT_EQ(startBoxes.Calls().empty(), c.taken);
        EXPECT_TRUE(b.exits.empty());
    }

    Bench b;
    TForm1 form;
    ASSERT_TRUE(form.FormCreate());
    float before = 0, factor = 0;
    ASSERT_TRUE(Pci_Get_Resolution_Mul_Factor(&before));
    form.Edit2->setText("-1");
    form.Button10Click();
    ASSERT_TRUE(Pci_Get_Resolution_Mul_Factor(&factor));
    EXPECT_EQ(factor, before);
    EXPECT_EQ(b.Texts(),
              std::vector<std::string>{"'-1' is not a factor from 0.001 to 1000|Count Device Error"});
}

TEST(Tovar, NoCardEndsWithoutAWindow) {
    std::vector<int> exits;
    const ExitHandler previous = SetExitHandler([&](int status) { exits.push_back(status); });
    {
        // No Bench here, so no card is registered. The inner block destroys the form while the
        // recording handler is still set.
        TForm1 form;
        EXPECT_FALSE(form.FormCreate());
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(exits, std::vector<int>{1});
    SetExitHandler(previous);
}

TEST(Tovar, WindowAsTheEngineerSeesIt) {
    Bench b;
    TForm1 form;
    ASSERT_TRUE(form.FormCreate());
    // The window is never shown, so it is given its layout's size before being drawn into the
    // picture.
    form.adjustSize();
    const QImage picture = form.grab().toImage();
    EXPECT_GT(picture.width(), 300);
    if (const char* out = std::getenv("TAVRO_SHOT_DIR")) picture.save(QString(out) + "/tovar.png");
}

// Tovar opens as its entry opens it: whole on the screen, the simulator beside it, apart.
TEST(Tovar, OpensBesideTheSimulatorOnTheScreens) {
    TAVRO_SKIP_UNLESS_ON_A_SCREEN_SIZE();
    sim::Machine machine{{}, std::make_shared<sim::ManualClock>()};
    tavro::vendor::MachineSimulation simulation(machine);
    const ExitHandler previous = SetExitHandler([](int) {});
    tavro::MessageBoxRecorder boxes;
    {
        TForm1 form;
        ASSERT_TRUE(form.FormCreate());
        // Set up before show(), in the same order as the program's entry.
        simulation.ShowBesideWhenShown(form);
        form.show();
        EXPECT_TRUE(ShownWholeOnTheScreen(form));
        EXPECT_TRUE(ShownWholeOnTheScreen(simulation.Window()));
        EXPECT_TRUE(Apart(form, simulation.Window()));
    }
    SetExitHandler(previous);
}
