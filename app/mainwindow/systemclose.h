#pragma once
// The system's ways of ending the program, each turned into the main window's orderly close
// without a question: the signals of a shutdown, a closed terminal, Ctrl+C and Ctrl+\ (SIGTERM,
// SIGHUP, SIGINT, SIGQUIT), the desktop's logout (its request to keep the session's data), a quit
// asked of the application, and the end of the process by exit(), which is how the loss of the
// X server ends it. The close runs on the user-interface thread; at exit() the event loop is gone.

#include <QObject>

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

class TSystemCloseRequests {
public:
    using Close = std::function<void(bool eventLoopGone)>;
    static constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

    // One at a time: a later one replaces the earlier one's close.
    explicit TSystemCloseRequests(Close close);
    // The signals' earlier actions come back; exit() calls nothing any more.
    ~TSystemCloseRequests();
    TSystemCloseRequests(const TSystemCloseRequests&) = delete;
    TSystemCloseRequests& operator=(const TSystemCloseRequests&) = delete;

private:
    // The context of the application's signals: they go with it.
    QObject context_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
