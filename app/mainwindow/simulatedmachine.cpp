#include "simulatedmachine.h"

#include "machine.h"
#include "scenes.h"

TSimulatedMachine::TSimulatedMachine(tavro::sim::Machine& machine) : MachineSimulation(machine) {
    machine.SetZoom(kStartZoomPulses);
}

// The bare plate fills the whole field at the table origin, a uniform dark picture that tells a new
// user nothing: the stage starts over the small hole, which the live image then shows whole.
void PlaceStageAtFirstSight() {
    using tavro::sim::Axis;
    tavro::sim::Machine& machine = tavro::sim::TheMachine();
    machine.PlaceAt(Axis::X, tavro::sim::TestPartLayout::smallHole.x);
    machine.PlaceAt(Axis::Y, tavro::sim::TestPartLayout::smallHole.y);
}
