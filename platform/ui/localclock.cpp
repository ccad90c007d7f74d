/*
 * Gives the local date and time through one replaceable handler, and turns a universal instant
 * into date fields by arithmetic alone. SetClock installs a handler that returns its stored time
 * and puts the previous one back when it ends, so nested clocks must end in reverse order.
 */
#include "localclock.h"

#include <QDateTime>
#include <utility>

namespace tavro {
namespace {

LocalTime DesktopNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

ClockHandler& CurrentClock() {
    static ClockHandler handler = DesktopNow;
    return handler;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // Counting from 0000-03-01 puts the leap day last in its year. Day 0 becomes 719468: era 4,
    // year 369 of it, day 306, hence 1970-01-01.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

} // namespace

LocalTime LocalNow() {
    return CurrentClock()();
}

ClockHandler SetClockHandler(ClockHandler handler) {
    if (!handler) handler = DesktopNow;
    return std::exchange(CurrentClock(), std::move(handler));
}

LocalTime LocalTimeOf(std::int64_t utcSeconds, int utcOffsetSeconds) {
    const std::int64_t s = utcSeconds + utcOffsetSeconds;
    std::int64_t days = s / 86400, rest = s % 86400;
    // Division truncates toward zero, so times before 1970 can leave a negative rest: -1 becomes
    // day -1 and 86399 seconds, 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    LocalTime t;
    CivilFromDays(days, t.Year, t.Month, t.Day);
    t.Hour = static_cast<int>(rest / 3600);
    t.Minute = static_cast<int>(rest / 60 % 60);
    t.Second = static_cast<int>(rest % 60);
    return t;
}

SetClock::SetClock(std::int64_t utcSeconds, int utcOffsetSeconds)
    : SetClock(LocalTimeOf(utcSeconds, utcOffsetSeconds)) {}

SetClock::SetClock(LocalTime local) : now_(local) {
    previous_ = SetClockHandler([this] { return now_; });
}

SetClock::~SetClock() {
    SetClockHandler(std::move(previous_));
}

} // namespace tavro
