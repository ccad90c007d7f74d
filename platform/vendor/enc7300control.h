#pragma once
// Test hooks of the Enc7300 stand-in.

#include "calllog.h"

namespace tavro::sim {
class Machine;
}

namespace tavro::vendor::enc7300 {

// Calls logged by name with their arguments.
CallLog& Log();
// The machine the card counts on; null restores the process's machine. Takes effect at the
// next Board_Init.
void UseMachine(sim::Machine* machine);
// Whether Board_Init finds the card (true by default).
void SetPresent(bool present);
bool Open();
// Closes the card and clears the log, faults and settings.
void Reset();

} // namespace tavro::vendor::enc7300
