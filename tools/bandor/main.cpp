// Bandor: the motion board's bench program.
#include "forms.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Bandor");
    bandor::Forms forms;
    forms.Form1->show();
    return app.exec();
}
