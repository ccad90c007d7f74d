// Utility: the hardware set-up wizard over the machine folder's "TAVROPAR.ini".
#include "files.h"
#include "utility.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <exception>

namespace {

void Centre(QWidget& window) {
    window.adjustSize();
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    try {
        const std::filesystem::path folder = tavro::MachineFolder();
        TManualFm manual(folder);
        TAutoFm automatic(folder);
        TSeletcFm select(&manual, &automatic);
        manual.setModal(true);
        automatic.setModal(true);
        Centre(select);
        select.show();
        return app.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Utility", QString::fromUtf8(error.what()));
        return 1;
    }
}
