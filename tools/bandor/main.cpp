// Bandor: the motion board's bench program.
#include "forms.h"
#include "machine.h"
#include "motionboard.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Bandor");
    // Without boards of its own the program works on the simulated machine's motion boards.
    const auto boards = tavro::sim::InstallMotionBoards(tavro::sim::TheMachine());
    bandor::Forms forms;
    forms.Form1->show();
    return app.exec();
}
