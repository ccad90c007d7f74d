/*
 * Routes pausing, event handling and clock reading through three replaceable handlers, held in
 * process-wide slots. An empty slot means the real platform: a thread sleep, Qt's event loop or
 * the steady clock. Each setter returns the handler it displaced, which lets WaitRecorder install
 * its own and put the old ones back. The slots have no locking.
 */
#include "waitservices.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace tavro {
namespace {

// A function-local static is built on first use, so the slot is ready even for a call made during
// static initialisation.
PauseHandler& PauseSlot() {
    static PauseHandler handler;
    return handler;
}
EventPassHandler& PassSlot() {
    static EventPassHandler handler;
    return handler;
}
ClockHandler& ClockSlot() {
    static ClockHandler handler;
    return handler;
}

template <class T> T Exchange(T& slot, T handler) {
    T previous = std::move(slot);
    slot = std::move(handler);
    return previous;
}

} // namespace

void ProgramPause(int milliseconds) {
    if (PauseSlot()) return PauseSlot()(milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
PauseHandler SetProgramPauseHandler(PauseHandler handler) {
    return Exchange(PauseSlot(), std::move(handler));
}

void HandleEvents() {
    if (PassSlot()) return PassSlot()();
    // Without an application object there are no events to process; the sleep keeps a polling loop
    // from spinning.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
EventPassHandler SetEventPassHandler(EventPassHandler handler) {
    return Exchange(PassSlot(), std::move(handler));
}

std::int64_t MonotonicMs() {
    if (ClockSlot()) return ClockSlot()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
ClockHandler SetClockHandler(ClockHandler handler) {
    return Exchange(ClockSlot(), std::move(handler));
}

// The handlers capture this, so the recorder must stay at its address. Nested recorders must end
// in reverse order, or a handler of a dead one is put back.
WaitRecorder::WaitRecorder() {
    previousPause_ = SetProgramPauseHandler([this](int ms) { pauses_.push_back(ms); });
    previousPass_ = SetEventPassHandler([this] {
        ++passes_;
        // Time advances before the callback runs, so OnEventPass already sees the new clock value.
        now_ += PassMs;
        if (OnEventPass) OnEventPass();
    });
    previousClock_ = SetClockHandler([this] { return now_; });
}

WaitRecorder::~WaitRecorder() {
    SetProgramPauseHandler(std::move(previousPause_));
    SetEventPassHandler(std::move(previousPass_));
    SetClockHandler(std::move(previousClock_));
}

} // namespace tavro
