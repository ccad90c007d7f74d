// Falbrin: the joystick test and calibration tool, on the simulated machine's joystick box, with
// the machine simulator beside it to move the stick.
#include "falbrin.h"
#include "files.h"
#include "machine.h"
#include "machinesimulation.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    try {
        tavro::vendor::MachineSimulation simulation(tavro::sim::TheMachine());
        TForm1 form(tavro::MachineFolder(), simulation.Machine().Settings().joystickPort);
        simulation.ShowBesideWhenShown(form);
        form.show();
        return app.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Falbrin", QString::fromUtf8(error.what()));
        return 1;
    }
}
