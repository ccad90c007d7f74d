#pragma once
// The simulated machine the program runs on by default (the boards, the serial boxes and the
// machine simulator window every program of the tree shares), its zoom motor starting where the
// first-start calibration was taken.

#include "machinesimulation.h"

// The zoom motor's position at start: the first-start calibration holds there.
inline constexpr int kStartZoomPulses = 1000;

// The program's start puts the process's stage over a hole of the test part, so the first live
// picture shows a feature of it (before the windows read the scales).
void PlaceStageAtFirstSight();

class TSimulatedMachine : public tavro::vendor::MachineSimulation {
public:
    // Registers the boards and opens the serial boxes of the machine; sets its zoom.
    explicit TSimulatedMachine(tavro::sim::Machine& machine);
};
