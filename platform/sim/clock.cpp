/*
 * Counts microseconds on the steady clock from the moment a RealClock is made, so changes to the
 * system's wall clock never move it.
 */
#include "clock.h"

#include <chrono>

namespace tavro::sim {

namespace {
std::int64_t SteadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

RealClock::RealClock() : start_(SteadyMicroseconds()) {}

std::int64_t RealClock::NowMicroseconds() const {
    return SteadyMicroseconds() - start_;
}

} // namespace tavro::sim
