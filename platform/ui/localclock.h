#pragma once
// The local date and time for what the program writes down (report names, dates in reports).
// Tests replace it with a set clock, so a date is never taken from a running clock there.

#include <cstdint>
#include <functional>

namespace tavro {

struct LocalTime {
    int Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

// The desktop's local time by default.
LocalTime LocalNow();
using ClockHandler = std::function<LocalTime()>;
// Installs a handler; returns the previous one. An empty handler restores the default.
ClockHandler SetClockHandler(ClockHandler handler);

// The local time of a universal instant (seconds since 1970) in a zone utcOffsetSeconds ahead.
LocalTime LocalTimeOf(std::int64_t utcSeconds, int utcOffsetSeconds);

// A stopped clock while alive: the local time of a universal instant in a given zone.
class SetClock {
public:
    SetClock(std::int64_t utcSeconds, int utcOffsetSeconds);
    explicit SetClock(LocalTime local);
    ~SetClock();
    SetClock(const SetClock&) = delete;
    SetClock& operator=(const SetClock&) = delete;
    void Set(LocalTime local) { now_ = local; }

private:
    LocalTime now_;
    ClockHandler previous_;
};

} // namespace tavro
