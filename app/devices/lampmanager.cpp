/*
 * Carries brightness commands to up to two LED controllers and opens and closes them. StartLamps
 * reads the configuration, sets the enable flags and gives the stage controller a pointer to the
 * lamps; the sending, darkening and closing methods then act only on controllers whose flag is
 * set.
 */
#include "lampmanager.h"

#include "cnc.h"
#include "inifile.h"
#include "services.h"

#include <algorithm>
#include <string>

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

// Positions of 49 and less reach 255, 50 gives 254, 240 gives 64, and 241 drops straight to 0.
std::uint8_t LedLevelOf(int position) {
    if (position > 240) return 0;
    return static_cast<std::uint8_t>(std::clamp(304 - position, 0, 255));
}

namespace {

// A configured controller that does not open is named to the operator; it stays configured, and
// what is sent to it goes nowhere.
bool OpenConfigured(const tavro::TIniFile& config, TLedController& controller, const char* enable, const char* port,
                    const char* fallback) {
    // A missing key counts as disabled, and the controller is then not opened.
    if (!config.ReadBool("KERNEL", enable, false)) return false;
    const std::string name = config.ReadString("KERNEL", port, fallback);
    if (!controller.OpenLedController(name.c_str()))
        tavro::MessageBox("The LED controller on " + name + " cannot be opened", "Lights");
    return true;
}

} // namespace

void StartLamps(const tavro::TIniFile& config, TLampManager& lamps, TCNC& cnc) {
    lamps.LedEnabled1 = OpenConfigured(config, lamps.Controller1, "QLEnable1", "QLPort1", "COM1");
    lamps.LedEnabled2 = OpenConfigured(config, lamps.Controller2, "QLEnable2", "QLPort2", "COM2");
    // Only the address is stored, so lamps must outlive its use by cnc.
    cnc.Lamps = &lamps;
}
