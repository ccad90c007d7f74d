#include "systemclose.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t kSignalCount = std::size(TSystemCloseRequests::Signals);

// The handler only writes the signal's number into this pair; the notifier on its other end reads
// it on the user-interface thread.
int gWake[2] = {-1, -1};
std::array<struct sigaction, kSignalCount> gEarlier{};

TSystemCloseRequests::Close& CurrentClose() {
    static TSystemCloseRequests::Close close;
    return close;
}

void OnSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(gWake[1], &byte, 1);
    errno = saved;
}

// Taken once: a close that runs clears itself, so exit() after an orderly close calls nothing.
void CloseOnce(bool eventLoopGone) {
    TSystemCloseRequests::Close close = std::exchange(CurrentClose(), nullptr);
    if (close) close(eventLoopGone);
}

// exit() with the program still open (the X server's loss ends it so): the work is kept, then the
// process ends at once with the status it was given. The destructors of the program's statics
// would otherwise run under threads that still use them.
void AtExit(int status, void*) {
    if (!CurrentClose()) return;
    CloseOnce(true);
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

TSystemCloseRequests::TSystemCloseRequests(Close close) {
    CurrentClose() = std::move(close);
    static const bool registered = ::on_exit(AtExit, nullptr) == 0;
    (void)registered;

    if (gWake[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gWake) == 0)
        ::fcntl(gWake[1], F_SETFL, ::fcntl(gWake[1], F_GETFL) | O_NONBLOCK);
    if (gWake[0] >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(gWake[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, &context_, [] {
            char bytes[16];
            [[maybe_unused]] const ssize_t got = ::read(gWake[0], bytes, sizeof bytes);
            CloseOnce(false);
        });
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < kSignalCount; ++i)
            ::sigaction(Signals[i], &action, &gEarlier[i]);
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session's data is the operator's work: kept before the desktop ends the session.
        QObject::connect(app, &QGuiApplication::commitDataRequest, &context_,
                         [](QSessionManager&) { CloseOnce(false); });
        QObject::connect(app, &QCoreApplication::aboutToQuit, &context_, [] { CloseOnce(false); });
    }
}

TSystemCloseRequests::~TSystemCloseRequests() {
    if (notifier_)
        for (std::size_t i = 0; i < kSignalCount; ++i)
            ::sigaction(Signals[i], &gEarlier[i], nullptr);
    CurrentClose() = nullptr;
}
