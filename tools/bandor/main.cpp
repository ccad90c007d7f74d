// Bandor: the motion board's bench program.
#include "forms.h"
#include "machine.h"
#include "machinesimulation.h"
#include "simulatorwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Bandor");
    // Without boards of its own the program works on the simulated machine's motion boards, whose
    // limit and input signals the simulator beside it sets.
    tavro::vendor::MachineSimulation simulation(tavro::sim::TheMachine());
    bandor::Forms forms;
    simulation.ShowBesideWhenShown(*forms.Form1);
    forms.Form1->KeepPagesClearOf(&simulation.Window());
    forms.Form1->show();
    return app.exec();
}
