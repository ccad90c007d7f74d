// The program TAVRO: one instance per machine folder, the splash window, the program's windows in
// their fixed order, then the message loop. An error that escapes start-up is shown and the
// program ends with 1; the instance lock is given up on every way out.
#include "appwindows.h"
#include "eventguard.h"
#include "files.h"
#include "instancelock.h"
#include "mainform.h"
#include "startform.h"

int main(int argc, char** argv) {
    TTavroApplication app(argc, argv);
    TInstanceLock lock(tavro::MachineFolder());
    if (!ClaimInstance(lock)) return 1;
    try {
        {
            TStartForm splash;
            splash.exec();
        }
        QApplication::setApplicationDisplayName("TAVRO Zezi 2.0");
        TApplicationWindows windows;
        lock.OnActivate = [] {
            if (!MainForm) return;
            MainForm->showNormal();
            MainForm->raise();
            MainForm->activateWindow();
        };
        MainForm->show();
        return QApplication::exec();
    } catch (...) {
        ShowError(std::current_exception());
        return 1;
    }
}
