#pragma once
// The LED ring light: five segments on up to two controllers. TLampManager holds what was last
// sent; the stage controller and the recorded measuring steps read it.

#include "brisko.h"

#include <array>
#include <cstdint>

class TCNC;

namespace tavro {
class TIniFile;
}

class TLampManager {
public:
    TLedController Controller1;
    TLedController Controller2;
    std::array<std::int32_t, 5> SegmentLevel{65, 65, 65, 65, 65};
    std::uint8_t SegmentMask = 0;
    bool LedEnabled1 = false;
    bool LedEnabled2 = false;

    // The mask and five levels to each enabled controller.
    void SendSegments(std::uint8_t mask, const std::array<std::uint8_t, 5>& levels);
    // Every segment of each enabled controller dark.
    void DarkenAll();
    // Shutdown: dark, then closed, each enabled controller.
    void Shutdown();
};

// The brightness sent for a track bar position: 304 - position up to 240, else 0.
std::uint8_t LedLevelOf(int position);

// Device start-up: "QLEnable1"/"QLPort1" (default "COM1") and "QLEnable2"/"QLPort2" (default
// "COM2") open the configured controllers; the stage controller gets the lamps.
void StartLamps(const tavro::TIniFile& config, TLampManager& lamps, TCNC& cnc);
