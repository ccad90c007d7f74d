#pragma once
// The commands of the position readout panel: local origins for X, Y, Z and X-Y together, the
// switch between the local origin and machine coordinates, its reset, and the operator-guided
// reference-mark searches. None of them moves the stage. The main window mirrors the states of
// Btn_LocalMachineSwitch and Btn_Reset kept here and calls these bodies from its slots.

#include "motionowner.h"
#include "recoorchooser.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TCounterCard;
class TCalibrate;
class TMeasure;
class TImgPoint;

struct TSpeedButtonState {
    bool Enabled = false;
    bool Down = false;
};

class TReadoutPanel {
public:
    TCounterCard* CounterCard = nullptr;
    // The home searches wait with the window's events running: a close meanwhile leaves the
    // scale reader to the search's own return.
    TDeviceUses* DeviceUses = nullptr;
    TCalibrate* Calibrate = nullptr;
    TMeasure* Engine = nullptr;
    TReCoorChooser* Chooser = nullptr;
    int Language = 0;
    // The drawing image's size, for the anchor of a search without a lens centre.
    int PlotWidth = 640;
    int PlotHeight = 480;
    // The live loop's readout-refresh flag and the page switch of the window.
    std::uint8_t* ReadoutRefresh = nullptr;
    std::function<void()> ShowImagePage;

    std::array<std::uint8_t, 3> SavedOriginSet{};
    TSpeedButtonState LocalMachineSwitch; // Btn_LocalMachineSwitch
    TSpeedButtonState Reset;              // Btn_Reset

    // The stage position under the lens centre; also hands the scales' reading to the
    // calibration as the current stage position.
    TImgPoint LensCentreStagePoint();

    void Panel_XDblClick();
    void Panel_YDblClick();
    void Panel_ZDblClick();
    void Btn_ClearXYClick();
    // The click has already toggled the button's down state (LocalMachineSwitch.Down).
    void Btn_LocalMachineSwitchClick();
    void Btn_ResetClick();
    void Btn_HomeClick();
    void C_XYHomeClick() { Btn_HomeClick(); }
    void C_ZHomeClick();

private:
    // A use of the devices while a search waits; none without DeviceUses.
    std::optional<TDeviceUses::TUse> HoldDevices();
    void SetOrigin(int axis, int item, double millimetres);
    void PressSwitch();
};
