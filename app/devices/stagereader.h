#pragma once
// What the measuring interaction reads of the stage: the scale position of X, Y, Z in
// millimetres and the zoom motor's last commanded position in pulses.

#include <cstdint>

class TStageReader {
public:
    virtual ~TStageReader() = default;
    // Axis 0..2 in millimetres; 0.0 for another axis or without a reader.
    virtual double StagePosition(int axis) = 0;
    virtual std::int32_t ZoomPulses() const = 0;
};
