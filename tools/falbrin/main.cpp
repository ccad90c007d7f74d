// Falbrin: the joystick test and calibration tool.
#include "falbrin.h"
#include "files.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    try {
        TForm1 form(tavro::MachineFolder());
        form.show();
        return app.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Falbrin", QString::fromUtf8(error.what()));
        return 1;
    }
}
