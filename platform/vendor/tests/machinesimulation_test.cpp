#include "machinesimulation.h"

#include "clock.h"
#include "machine.h"
#include "screens.h"
#include "simulatorwindow.h"

#include <QLabel>

namespace sim = tavro::sim;

// The simulator beside TAVRO's main window (its designed place and size): both whole on the
// screen and apart; on the small screen with a smaller picture and its hand controls under it.
TEST(MachineSimulation, StandsBesideTheProgramOnTheScreens) {
    TAVRO_SKIP_UNLESS_ON_A_SCREEN_SIZE();
    sim::Machine machine{{}, std::make_shared<sim::ManualClock>()};
    tavro::vendor::MachineSimulation simulation(machine);
    QWidget program;
    program.setGeometry(-4, -4, 1036, 780);
    simulation.ShowBesideWhenShown(program);
    program.show();
    sim::SimulatorWindow& window = simulation.Window();
    EXPECT_TRUE(ShownWholeOnTheScreen(program));
    EXPECT_TRUE(ShownWholeOnTheScreen(window));
    EXPECT_TRUE(Apart(program, window));
    const QLabel* picture = window.findChild<QLabel*>("thumbnail");
    ASSERT_TRUE(picture);
    if (window.screen()->availableGeometry().width() >= 1920)
        EXPECT_EQ(picture->width(), 384);
    else
        EXPECT_LT(picture->width(), 384);
}
