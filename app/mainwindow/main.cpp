// The program TAVRO: one instance per machine folder, the splash window, the program's windows in
// their fixed order, then the message loop. An error that escapes start-up is shown and the
// program ends with 1; the instance lock is given up on every way out.
#include "eventguard.h"
#include "programentry.h"

int main(int argc, char** argv) {
    TTavroApplication app(argc, argv);
    TProgram program;
    try {
        if (!program.Start()) return 1;
        return QApplication::exec();
    } catch (...) {
        ShowError(std::current_exception());
        return 1;
    }
}
