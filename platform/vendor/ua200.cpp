/*
 * Answers the joystick box's C calls from the simulated machine's joystick. Opening succeeds while
 * the box is set as present and hands out one fixed handle; reading then turns the deflection into
 * integer samples. One mutex guards the machine choice and the present and open flags, which the
 * test hooks and the C calls share.
 */
#include "ua200.h"

#include "machine.h"
#include "ua200control.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr std::uint32_t kHandle = 0x200;

std::mutex boxMutex;
tavro::sim::Machine* chosen = nullptr;
bool present = true;
bool open = false;

// Deflection beyond ±1 is clamped and a value that is not finite counts as centred; 0.5 gives
// 1023.5, rounded to 1024.
std::int16_t Sample(double deflection) {
    const double d = std::isfinite(deflection) ? std::clamp(deflection, -1.0, 1.0) : 0.0;
    return static_cast<std::int16_t>(std::lround(d * kUa200FullScale));
}

} // namespace

namespace tavro::vendor::ua200 {

void UseMachine(sim::Machine* machine) {
    std::lock_guard lock(boxMutex);
    chosen = machine;
}

void SetPresent(bool on) {
    std::lock_guard lock(boxMutex);
    present = on;
}

} // namespace tavro::vendor::ua200

extern "C" {

std::uint32_t UA200_Open() {
    std::lock_guard lock(boxMutex);
    // A failed open also clears the flag, so a handle from an earlier open stops working.
    open = present;
    return open ? kHandle : 0;
}

void UA200_Close(std::uint32_t handle) {
    std::lock_guard lock(boxMutex);
    if (handle == kHandle) open = false;
}

std::int32_t UA200_Read(std::uint32_t handle, std::int16_t* samples, std::int32_t, std::int32_t, std::int32_t,
                        std::uint32_t count, std::int32_t, std::int32_t) {
    std::lock_guard lock(boxMutex);
    if (handle != kHandle || !open || !samples) return 0;
    tavro::sim::Machine& machine = chosen ? *chosen : tavro::sim::TheMachine();
    // The joystick is read once a call, so all triples of one block are alike; a count of 5 gives
    // X, Y, Z, X, Y.
    const std::array<double, 3> deflection = machine.Joystick();
    for (std::uint32_t i = 0; i < count; ++i)
        samples[i] = Sample(deflection[i % 3]);
    return static_cast<std::int32_t>(count);
}

} // extern "C"
