/*
 * Waits for a condition while the program's events keep running. WaitUntil passes the wait to a
 * replaceable handler: by default a message box driven by a timer and a local event loop, under a
 * WaitScript a loop that polls without pausing. A second replaceable handler carries text from
 * SetWaitText to the wait under way. Both are process-wide and swapped by exchange, so whoever
 * installs one puts the previous one back, innermost first.
 */
#include "wait.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace tavro {
namespace {

// Without a window system there is no box to cancel: keep the events running between polls.
bool PollWithoutWindow(int pollMs, const std::function<bool()>& done) {
    while (!done()) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, pollMs);
        // processEvents returns early once no events are left, so this sleep keeps the loop from
        // spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

WaitTextHandler& CurrentWaitText() {
    static WaitTextHandler handler;
    return handler;
}

// Routes text changes to one wait while it lasts, and back to the outer one after.
class WaitTextScope {
public:
    explicit WaitTextScope(WaitTextHandler handler) : previous_(SetWaitTextHandler(std::move(handler))) {}
    ~WaitTextScope() { SetWaitTextHandler(std::move(previous_)); }
    WaitTextScope(const WaitTextScope&) = delete;
    WaitTextScope& operator=(const WaitTextScope&) = delete;

private:
    WaitTextHandler previous_;
};

bool WaitInBox(const std::string& text, const std::string& caption, int pollMs,
               const std::function<bool()>& done) {
    std::string shown = text; // a change before the box exists is what the box starts with
    WaitTextScope beforeBox([&shown](const std::string& changed) { shown = changed; });
    if (done()) return true;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return PollWithoutWindow(pollMs, done);

    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(shown),
                    QMessageBox::Cancel, QApplication::activeWindow());
    // Declared after the box, so it is destroyed first and no text change can reach a dead box.
    WaitTextScope inBox([&box](const std::string& changed) { box.setText(QString::fromStdString(changed)); });
    box.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // A cancel between two ticks leaves this false, and the condition is not asked again.
    bool reached = false;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!done()) return;
        reached = true;
        loop.quit();
    });
    // Cancel, Escape and closing the box all end the wait unreached.
    QObject::connect(&box, &QMessageBox::finished, &loop, [&] { loop.quit(); });
    box.open();
    poll.start();
    loop.exec();
    poll.stop();
    QObject::disconnect(&box, nullptr, &loop, nullptr);
    box.hide();
    return reached;
}

WaitHandler& CurrentWait() {
    static WaitHandler handler = WaitInBox;
    return handler;
}

} // namespace

bool WaitUntil(const std::string& text, const std::string& caption, int pollMs,
               const std::function<bool()>& done) {
    // A pollMs of 0 or less becomes 1; a zero-interval timer would fire on every pass of the event
    // loop.
    return CurrentWait()(text, caption, std::max(pollMs, 1), done);
}

void SetWaitText(const std::string& text) {
    if (const WaitTextHandler& handler = CurrentWaitText()) handler(text);
}

WaitTextHandler SetWaitTextHandler(WaitTextHandler handler) {
    return std::exchange(CurrentWaitText(), std::move(handler));
}

WaitHandler SetWaitHandler(WaitHandler handler) {
    // The stored handler is thus never empty, and WaitUntil can call it unchecked.
    if (!handler) handler = WaitInBox;
    return std::exchange(CurrentWait(), std::move(handler));
}

WaitScript::WaitScript() {
    previous_ = SetWaitHandler(
        [this](const std::string& text, const std::string& caption, int, const std::function<bool()>& done) {
            // An index rather than a reference, since a wait started from done would append to
            // calls_ and may move its elements.
            const std::size_t index = calls_.size();
            calls_.push_back({text, caption, 0, false, {}});
            WaitTextScope texts([this, index](const std::string& changed) { calls_[index].texts.push_back(changed); });
            int cancelAfter = MaxPolls;
            if (!cancelAfter_.empty()) {
                cancelAfter = cancelAfter_.front();
                cancelAfter_.erase(cancelAfter_.begin());
            }
            // After CancelAfter(2) the condition is asked at unmet 0 and 1, and the wait cancels
            // at 2 with polls at 2; CancelAfter(0) cancels without asking.
            for (int unmet = 0;; ++unmet) {
                if (unmet >= cancelAfter) {
                    calls_[index].cancelled = true;
                    return false;
                }
                if (OnPoll) OnPoll(calls_[index]);
                ++calls_[index].polls;
                if (done()) return true;
            }
        });
}

WaitScript::~WaitScript() {
    SetWaitHandler(std::move(previous_));
}

} // namespace tavro
