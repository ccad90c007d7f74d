#pragma once
// Test hooks of the ADS1240 stand-in.

#include "calllog.h"

#include <cstdint>
#include <string_view>

namespace tavro::sim {
class Machine;
}

namespace tavro::vendor::ads1240 {

// Calls are logged under their library names with the arguments after the board number.
// A call that a fault rule fails answers the status set for it (5 unless said otherwise).
CallLog& Log();
void SetFaultStatus(std::string_view name, std::int32_t status);
// The machine the card drives; null restores the process's machine.
void UseMachine(sim::Machine* machine);
// The input byte of a group (1, 2, 4, 8).
void SetInput(std::uint8_t group, std::uint8_t bits);

struct AxisState {
    std::int32_t externalMode = 0, externalPulses = 0;
    std::int32_t softLimitSwitch = 0; // register 532
    std::int32_t compPlus = 0, compMinus = 0;
    std::int32_t startSpeed = 0, driveSpeed = 0, acceleration = 0;
};
AxisState Axis(int axis);
bool Open();
// Closes the board and clears the log, faults, inputs and the machine in use.
void Reset();

} // namespace tavro::vendor::ads1240
