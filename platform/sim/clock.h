#pragma once
// The time the simulated machine runs on: the real steady clock, or a manual clock that tests
// advance by hand so every move is reproducible to the microsecond.

#include <atomic>
#include <cstdint>

namespace tavro::sim {

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since some fixed start; never goes back.
    virtual std::int64_t NowMicroseconds() const = 0;
    virtual bool IsReal() const { return false; }
};

class RealClock : public Clock {
public:
    RealClock();
    std::int64_t NowMicroseconds() const override;
    bool IsReal() const override { return true; }

private:
    std::int64_t start_;
};

class ManualClock : public Clock {
public:
    std::int64_t NowMicroseconds() const override { return now_.load(); }
    void Advance(std::int64_t milliseconds) { now_ += milliseconds * 1000; }
    void AdvanceMicroseconds(std::int64_t microseconds) { now_ += microseconds; }

private:
    std::atomic<std::int64_t> now_{0};
};

} // namespace tavro::sim
