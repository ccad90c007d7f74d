#pragma once
// The boards' settling waits (a camera switch, a video standard taking hold) block the calling
// thread as the boards need; tests replace the wait with a recorder so they neither wait nor miss
// one.

#include <functional>
#include <vector>

namespace tavro {

using PauseHandler = std::function<void(int milliseconds)>;

// Waits the given time (by default on the calling thread, blocking it).
void DevicePause(int milliseconds);
// Installs a handler; returns the previous one. An empty handler restores the default.
PauseHandler SetPauseHandler(PauseHandler handler);

// Records the waits asked for while alive, without waiting.
class PauseRecorder {
public:
    PauseRecorder();
    ~PauseRecorder();
    PauseRecorder(const PauseRecorder&) = delete;
    PauseRecorder& operator=(const PauseRecorder&) = delete;
    const std::vector<int>& Pauses() const { return pauses_; }
    void Clear() { pauses_.clear(); }

private:
    std::vector<int> pauses_;
    PauseHandler previous_;
};

} // namespace tavro
