// Utility: the hardware set-up wizard over the machine folder's "TAVROPAR.ini".
#include "files.h"
#include "utility.h"
#include "windowplacement.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The try block starts after QApplication is made, because the message box in the handler
    // needs a living application.
    try {
        const std::filesystem::path folder = tavro::MachineFolder();
        TManualFm manual(folder);
        TAutoFm automatic(folder);
        // Takes pointers to both pages, so they are declared before it and are destroyed after it.
        TSeletcFm select(&manual, &automatic);
        manual.setModal(true);
        automatic.setModal(true);
        select.adjustSize();
        tavro::CentreOnScreen(select);
        select.show();
        return app.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Utility", QString::fromUtf8(error.what()));
        return 1;
    }
}
