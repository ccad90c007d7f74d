// The program's entry in small, for the tests that need processes of their own. With a folder it
// claims the folder as the entry does and, when it may run, waits for requests to come to the
// front, printing each. With "--throw" it runs the program's application object over a handler
// that throws once and reports whether the loop went on. Boxes are printed, not shown.
#include "eventguard.h"
#include "instancelock.h"
#include "services.h"

#include <QTimer>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

int ThrowInAHandler() {
    QTimer::singleShot(0, [] { throw std::runtime_error("The probe's handler failed"); });
    QTimer::singleShot(100, [] {
        std::printf("still running\n");
        std::fflush(stdout);
        QApplication::quit();
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    TTavroApplication app(argc, argv);
    if (argc < 2) return 2;
    tavro::SetMessageBoxHandler([](const std::string& text, const std::string& caption, tavro::MsgButtons) {
        std::printf("box: %s|%s\n", text.c_str(), caption.c_str());
        std::fflush(stdout);
        return tavro::MsgResult::Ok;
    });
    if (std::strcmp(argv[1], "--throw") == 0) return ThrowInAHandler();
    TInstanceLock lock(argv[1]);
    lock.OnActivate = [] {
        std::printf("activate\n");
        std::fflush(stdout);
    };
    if (!ClaimInstance(lock)) return 1;
    std::printf("running\n");
    std::fflush(stdout);
    return QApplication::exec();
}
