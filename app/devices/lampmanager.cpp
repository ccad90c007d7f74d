#include "lampmanager.h"

#include "cnc.h"
#include "inifile.h"

#include <algorithm>

void TLampManager::SendSegments(std::uint8_t mask, const std::array<std::uint8_t, 5>& levels) {
    if (LedEnabled1) Controller1.LedSegmentControl(mask, levels.data());
    if (LedEnabled2) Controller2.LedSegmentControl(mask, levels.data());
}

void TLampManager::DarkenAll() {
    if (LedEnabled1) Controller1.CloseControllerAllLedSegment();
    if (LedEnabled2) Controller2.CloseControllerAllLedSegment();
}

void TLampManager::Shutdown() {
    if (LedEnabled1) {
        Controller1.CloseControllerAllLedSegment();
        Controller1.CloseLedController();
    }
    if (LedEnabled2) {
        Controller2.CloseControllerAllLedSegment();
        Controller2.CloseLedController();
    }
}

std::uint8_t LedLevelOf(int position) {
    if (position > 240) return 0;
    return static_cast<std::uint8_t>(std::clamp(304 - position, 0, 255));
}

void StartLamps(const tavro::TIniFile& config, TLampManager& lamps, TCNC& cnc) {
    lamps.LedEnabled1 = config.ReadBool("KERNEL", "QLEnable1", false);
    if (lamps.LedEnabled1) lamps.Controller1.OpenLedController(config.ReadString("KERNEL", "QLPort1", "COM1").c_str());
    lamps.LedEnabled2 = config.ReadBool("KERNEL", "QLEnable2", false);
    if (lamps.LedEnabled2) lamps.Controller2.OpenLedController(config.ReadString("KERNEL", "QLPort2", "COM2").c_str());
    cnc.Lamps = &lamps;
}
