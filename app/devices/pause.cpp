/*
 * Routes each wait through one shared handler, or sleeps on the calling thread when that handler
 * is empty.
 */
#include "pause.h"

#include <chrono>
#include <thread>

namespace tavro {

namespace {

PauseHandler& Handler() {
    static PauseHandler handler;
    return handler;
}

} // namespace

void DevicePause(int milliseconds) {
    if (Handler()) {
        Handler()(milliseconds);
        return;
    }
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

PauseHandler SetPauseHandler(PauseHandler handler) {
    // After the swap the parameter holds the old handler, so returning it lets the caller put it
    // back later.
    std::swap(Handler(), handler);
    return handler;
}

PauseRecorder::PauseRecorder() {
    previous_ = SetPauseHandler([this](int milliseconds) { pauses_.push_back(milliseconds); });
}

PauseRecorder::~PauseRecorder() {
    SetPauseHandler(std::move(previous_));
}

} // namespace tavro
