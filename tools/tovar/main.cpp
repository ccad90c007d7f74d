// Tovar: the counter card test tool, on the simulated machine's PCI counter card.
#include "counterboards.h"
#include "machine.h"
#include "tovar.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    try {
        tavro::vendor::SimulatedScaleBoards boards(tavro::sim::TheMachine());
        TForm1 form;
        if (!form.FormCreate()) return 1;
        form.show();
        return app.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Tovar", QString::fromUtf8(error.what()));
        return 1;
    }
}
