// Tovar: the counter card test tool, on the simulated machine's PCI counter card, with the machine
// simulator beside it to move the stage the scales count.
#include "machine.h"
#include "machinesimulation.h"
#include "tovar.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    try {
        tavro::vendor::MachineSimulation simulation(tavro::sim::TheMachine());
        TForm1 form;
        if (!form.FormCreate()) return 1;
        simulation.ShowBesideWhenShown(form);
        form.show();
        return app.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Tovar", QString::fromUtf8(error.what()));
        return 1;
    }
}
