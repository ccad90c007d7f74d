#pragma once
// What the measuring interaction needs of the stage controller: the three scale readings and
// the zoom motor's position. The stage controller implements it; tests give a fake.

#include <cstdint>

class TStageReader {
public:
    virtual ~TStageReader() = default;
    // The compensated position of axis 0 (X), 1 (Y) or 2 (Z), in millimetres.
    virtual double ReadAxis(int axis) = 0;
    // The zoom axis position in motor pulses that the last zoom move reached.
    virtual std::int32_t ReadZoomPosition() const = 0;
};
