#pragma once
// Device start-up: the machine configuration "TAVROPAR.ini" (section "KERNEL") turned into the
// scale reader, on a motorised machine the motion card and the joystick, the LED controllers, the
// foot pedal with its thread, and the frame grabber code the camera window uses later.
//
// A configured reader type without a reader leaves no card (text 3004 once): the machine then runs
// without positions rather than reaching through a missing card.

#include "triggermanager.h"

#include <filesystem>
#include <memory>

class TCNC;
class TCounterCard;
class TJoyStick;
class TLampManager;
class TMeasureUI;
class TMotionCard;

inline constexpr const char* kMachineConfigFileName = "TAVROPAR.ini";

// What start-up made; the main window keeps it for the program's lifetime. Destroying it stops
// the pedal thread before its port and the reader go.
struct TStartedDevices {
    std::unique_ptr<TCounterCard> CounterCard;
    std::unique_ptr<TMotionCard> MotionCard;
    TPedalStart Pedal;
    int ImageCardType = 0;
    bool CompensationStarted = false; // tick StartOpticalCompFunMIt
    bool JoystickTimerOn = false;     // a joystick the 200 ms timer polls opened

    TStartedDevices();
    ~TStartedDevices();
    TStartedDevices(TStartedDevices&&) noexcept;
    TStartedDevices& operator=(TStartedDevices&&) noexcept;
};

// The objects start-up fills; none is owned. owner is the pedal's measuring interaction.
struct TDeviceTargets {
    TCNC* Cnc = nullptr;
    TJoyStick* JoyStick = nullptr;
    TLampManager* LampManager = nullptr;
    TMeasureUI* MeasureUI = nullptr;
};

// Runs the start-up on the folder's configuration, in the order the devices depend on each other.
// A motorised machine whose cards do not open ends the program (text 3000, status 1).
TStartedDevices StartDevices(const std::filesystem::path& folder, const TDeviceTargets& targets);
