#include "simulatedmachine.h"

#include "machine.h"

TSimulatedMachine::TSimulatedMachine(tavro::sim::Machine& machine) : MachineSimulation(machine) {
    machine.SetZoom(kStartZoomPulses);
}
