#include "devicestartup.h"

#include "appsettings.h"
#include "filetrouble.h"

#include "cnc.h"
#include "countercard.h"
#include "countercards.h"
#include "inifile.h"
#include "joystick.h"
#include "kdmessage.h"
#include "lampmanager.h"
#include "motioncard.h"
#include "serialport.h"
#include "services.h"

#include <vector>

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
void StartMotion(const tavro::TIniFile& config, const std::filesystem::path& folder,
                 const TDeviceTargets& targets, TStartedDevices& started) {
    TCNC& cnc = *targets.Cnc;
    cnc.Motorized = ReadMotorized(config) ? 1 : 0;
    started.MotionCard = CreateMotionCard(config, cnc);
    cnc.MotionCard = started.MotionCard.get();
    StartJoystick(config, cnc, *targets.JoyStick, folder);
    const std::uint8_t type = targets.JoyStick->Type;
    started.JoystickTimerOn = cnc.Motorized && cnc.JoystickPresent && (type == 1 || type == 2);
}

// Two of the devices this start opens on one port: the second open fails, or reads the other
// box. Said before any of them opens, with the port and the devices.
void TellSharedPort(const tavro::TIniFile& config) {
    const char* k = kKernelSection;
    const bool motorised = ReadMotorized(config);
    std::vector<tavro::serial::PortUse> uses;
    if (config.ReadBool(k, "QLEnable1", false))
        uses.push_back({"the first light", config.ReadString(k, "QLPort1", "COM1")});
    if (config.ReadBool(k, "QLEnable2", false))
        uses.push_back({"the second light", config.ReadString(k, "QLPort2", "COM2")});
    if (!motorised && config.ReadInteger(k, "PedalType", 0) == 0)
        uses.push_back({"the foot pedal", config.ReadString(k, "PedalPort", "COM2")});
    if (motorised && config.ReadInteger(k, "JoyStickType", 0) == 2)
        uses.push_back({"the joystick", config.ReadString(k, "JoyStickPort", "COM2")});
    constexpr int kSharedPortText = 6413;
    if (const std::string shared = tavro::serial::SharedPort(uses); !shared.empty())
        tavro::MessageBox(MessageTable().Text(kSharedPortText) + "\n" + shared, MessageTable().Caption);
}

} // namespace

TStartedDevices StartDevices(const std::filesystem::path& folder, const TDeviceTargets& targets) {
    const tavro::TIniFile config(folder / kMachineConfigFileName);
    TStartedDevices started;
    TCNC& cnc = *targets.Cnc;

    TellSharedPort(config);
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
