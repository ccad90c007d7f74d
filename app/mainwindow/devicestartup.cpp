#include "devicestartup.h"

#include "appsettings.h"
#include "filetrouble.h"

#include "cnc.h"
#include "countercard.h"
#include "countercards.h"
#include "inifile.h"
#include "joystick.h"
#include "lampmanager.h"
#include "motioncard.h"

TStartedDevices::TStartedDevices() = default;
TStartedDevices::~TStartedDevices() = default;
TStartedDevices::TStartedDevices(TStartedDevices&&) noexcept = default;
TStartedDevices& TStartedDevices::operator=(TStartedDevices&&) noexcept = default;

namespace {

// The scale reader with its resolution, signs and compensation, handed to the stage controller.
void StartScaleReader(const tavro::TIniFile& config, const std::filesystem::path& folder, TCNC& cnc,
                      TStartedDevices& started) {
    RegisterCounterCardMakers();
    TCounterCardStart reader = CreateCounterCard(config, folder);
    started.CounterCard = std::move(reader.Card);
    started.CompensationStarted = reader.CompensationStarted;
    cnc.CounterCard = started.CounterCard.get();
}

// On a motorised machine the motion card with its axis settings and the joystick; a manual
// machine reads none of their keys.
void StartMotion(const tavro::TIniFile& config, const std::filesystem::path& folder, const TDeviceTargets& targets,
                 TStartedDevices& started) {
    TCNC& cnc = *targets.Cnc;
    cnc.Motorized = ReadMotorized(config) ? 1 : 0;
    started.MotionCard = CreateMotionCard(config, cnc);
    cnc.MotionCard = started.MotionCard.get();
    StartJoystick(config, cnc, *targets.JoyStick, folder);
    const std::uint8_t type = targets.JoyStick->Type;
    started.JoystickTimerOn = cnc.Motorized && cnc.JoystickPresent && (type == 1 || type == 2);
}

} // namespace

TStartedDevices StartDevices(const std::filesystem::path& folder, const TDeviceTargets& targets) {
    const tavro::TIniFile config(folder / kMachineConfigFileName);
    TStartedDevices started;
    TCNC& cnc = *targets.Cnc;

    StartScaleReader(config, folder, cnc, started);
    StartMotion(config, folder, targets, started);
    StartLamps(config, *targets.LampManager, cnc);
    // A motorised machine whose cards fail ends here (text 3000, status 1).
    cnc.OpenDevices();
    if (started.CounterCard) started.CounterCard->MotionCard = cnc.MotionCard;
    started.Pedal = StartPedal(config, cnc.Motorized != 0, targets.MeasureUI, started.CounterCard.get());
    started.ImageCardType = config.ReadInteger(kKernelSection, "ImageCardType", 0);
    // On a real machine a defaulted configuration changes signs, resolution and motors: said at once.
    TellFileTrouble(IniTrouble(config, kConfigurationDefaultsText, kConfigurationDefaultsText));
    return started;
}
