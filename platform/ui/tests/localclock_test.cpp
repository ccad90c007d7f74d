/*
 * Checks the conversion of UTC seconds plus an offset in seconds to calendar fields, and a clock
 * object that replaces the current time until it is destroyed.
 */
#include "localclock.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(Clock, LocalTimeOfAUniversalInstantCrossesDaysMonthsAndLeapYears) {
    struct Case {
        std::int64_t utc;
        int offset;
        LocalTime local;
    } cases[] = {
        {0, 0, {1970, 1, 1, 0, 0, 0}},
        {1772321400, 3600, {2026, 3, 1, 0, 30, 0}}, // 23:30 UTC the day before
        {1772321400, 0, {2026, 2, 28, 23, 30, 0}},
        {1709251199, 8 * 3600, {2024, 3, 1, 7, 59, 59}}, // leap year: 29 Feb 23:59:59 UTC
        {1709164800, -3600, {2024, 2, 28, 23, 0, 0}},
        {-1, 0, {1969, 12, 31, 23, 59, 59}},
    };
    // The offset can move the date either way: 1709164800 is midnight starting 29 February, and an
    // hour less gives 23:00 on the 28th. Instants before 1970 must round down to the previous day.
    for (const Case& c : cases) {
        const LocalTime t = LocalTimeOf(c.utc, c.offset);
        EXPECT_EQ(
            std::tie(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second),
            std::tie(c.local.Year, c.local.Month, c.local.Day, c.local.Hour, c.local.Minute, c.local.Second))
            << c.utc;
    }
}

TEST(Clock, ASetClockStandsInWhileAlive) {
    {
        SetClock clock(LocalTime{2030, 5, 6, 7, 8, 9});
        EXPECT_EQ(LocalNow().Year, 2030);
    }
    EXPECT_NE(LocalNow().Year, 2030);
}

} // namespace
} // namespace tavro
