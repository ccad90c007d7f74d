// Claims a machine folder as the program's entry does and, when it may run, waits for requests
// to come to the front, printing each. Boxes are printed, not shown.
#include "instancelock.h"
#include "services.h"

#include <QCoreApplication>
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    tavro::SetMessageBoxHandler([](const std::string& text, const std::string& caption, tavro::MsgButtons) {
        std::printf("box: %s|%s\n", text.c_str(), caption.c_str());
        std::fflush(stdout);
        return tavro::MsgResult::Ok;
    });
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
