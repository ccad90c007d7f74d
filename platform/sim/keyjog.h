#pragma once
// The simulator's stage keys, scaled to what the camera sees. Held, a key moves the stage about
// one field of view a second, so a hole the size of the field is not overshot; a tap moves it a
// small fraction of the field, whatever the key's time down; Shift travels fast (the machine's own
// jog speed, at least five fields a second) and taps a whole field.

#include "axismover.h"
#include "machine.h"

namespace tavro::sim {

struct KeyJog {
    SpeedProfile profile; // nanometres per second
    double tapMm = 0;     // the least a press moves
};

// The camera's field along the axis at the zoom, in millimetres (Z takes the width).
double FieldOfViewMm(const MachineSettings& settings, int zoom, Axis axis);

KeyJog KeyJogFor(const MachineSettings& settings, int zoom, Axis axis, bool fast);

} // namespace tavro::sim
