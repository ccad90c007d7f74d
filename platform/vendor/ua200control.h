#pragma once
// Test hooks of the UA200 stand-in.

namespace tavro::sim {
class Machine;
}

namespace tavro::vendor::ua200 {

// The machine the box reads; null restores the process's machine.
void UseMachine(sim::Machine* machine);
// Whether UA200_Open finds the box (true by default).
void SetPresent(bool present);

} // namespace tavro::vendor::ua200
