#pragma once
// The pauses and waits of the measurement program reach the platform through these services, so
// tests record them instead of sleeping or spinning the event loop.

#include <cstdint>
#include <functional>
#include <vector>

namespace tavro {

using PauseHandler = std::function<void(int milliseconds)>;
// Blocks the calling thread for the time given, handling no events.
void ProgramPause(int milliseconds);
PauseHandler SetProgramPauseHandler(PauseHandler handler);

using EventPassHandler = std::function<void()>;
// Lets the application handle pending events, waiting a little for one when there is none.
void HandleEvents();
EventPassHandler SetEventPassHandler(EventPassHandler handler);

using ClockHandler = std::function<std::int64_t()>;
// A monotonic clock in milliseconds.
std::int64_t MonotonicMs();
ClockHandler SetClockHandler(ClockHandler handler);

// While alive: pauses are recorded, not slept; each event pass runs OnEventPass and advances a
// fake clock by PassMs.
class WaitRecorder {
public:
    WaitRecorder();
    ~WaitRecorder();
    WaitRecorder(const WaitRecorder&) = delete;
    WaitRecorder& operator=(const WaitRecorder&) = delete;

    const std::vector<int>& Pauses() const { return pauses_; }
    int EventPasses() const { return passes_; }
    std::function<void()> OnEventPass;
    std::int64_t PassMs = 100;

private:
    std::vector<int> pauses_;
    int passes_ = 0;
    std::int64_t now_ = 0;
    PauseHandler previousPause_;
    EventPassHandler previousPass_;
    ClockHandler previousClock_;
};

} // namespace tavro
