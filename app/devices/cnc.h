#pragma once
// The stage controller: opens the scale reader and the motion card, moves the stage to a
// position with closed-loop passes on the scales, waits for motion and for the readings to
// settle, jogs from a mouse drag or the joystick, drives the zoom motor and parks the stage at
// the gate. It owns neither device.
//
// The waits run on the window's thread: each pass lets pending events run (a Stop command among
// them) and waits at most one poll for the next. A card that cannot report its state
// (StatusFailed), a stop, a missing card or the time limit end a wait with false. A stop is a
// latch: every wait in progress gives up, and the outermost, the last to see it, clears it; a stop
// with no wait in progress latches nothing, so the next move is not refused for it. The waits and
// moves hold a use of the devices (DeviceUses), so a shutdown asked for meanwhile waits for them.
// The settling wait is a time on the machine's clock, not a count of passes.

#include "motionowner.h"
#include "stagereader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TCounterCard;
class TMotionCard;
class TLampManager;

namespace tavro {
class TIniFile;
}

// A drag on the live image: offsets in -1..1 (Z unclamped) and the Z-mode flag.
struct TMouseDeflection {
    float dx = 0.0f;
    float dy = 0.0f;
    std::uint8_t ZMode = 0;
};

class TCNC : public TStageReader {
public:
    TCNC() = default;
    ~TCNC() override = default;
    TCNC(const TCNC&) = delete;
    TCNC& operator=(const TCNC&) = delete;

    std::uint8_t MotionCardType = 1;
    TCounterCard* CounterCard = nullptr;
    TLampManager* Lamps = nullptr;
    std::array<double, 3> Pitch{5.0, 5.0, 5.0};
    TMotionCard* MotionCard = nullptr;
    std::uint16_t MachineType = 0;
    std::array<float, 3> GatePosition{};
    std::uint8_t StopRequested = 0;
    std::uint8_t Motorized = 0;
    std::uint8_t JoystickPresent = 0;
    // Where the zoom axis stands, in pulses: where it arrived, or where a stopped move left it.
    std::int32_t ZoomPosition = 0;
    std::int32_t SettleCount = 10;
    double SettleResolution = 0.001;
    // The readings of the settling wait are this far apart on the machine's clock: the stage is
    // settled once it held still for SettleCount of them.
    static constexpr int kSettleSampleMs = 10;
    // The joystick jog's fixed dead zone.
    static constexpr float kStickDeadZone = 0.05f;
    // The machine's clock in microseconds (the simulated machine's on the simulated machine); the
    // steady clock when unset.
    std::function<std::int64_t()> ClockMicroseconds;
    // Whoever uses the devices in a wait; their shutdown waits for the last use.
    TDeviceUses DeviceUses;

    // The jog state shared by every caller: X, Y, Z jogging and direction (-1 none, 0 for a
    // positive deflection, 1 for a negative one).
    struct JogState {
        std::array<std::uint8_t, 3> Jogging{};
        std::array<std::int32_t, 3> Direction{-1, -1, -1};
    };
    static JogState MouseJog;
    static JogState StickJog;

    // Longest a motion wait or the settling wait may take.
    int MotionWaitLimitMs = 120000;
    int SettleWaitLimitMs = 30000;
    // One pass of a wait loop; by default the window's events for at most one poll.
    std::function<void()> WaitPass;
    static constexpr int kLiveTickMs = 150;
    // How long a motion wait sleeps for events before it asks the card again.
    static constexpr int kMotionPollMs = 5;

    bool OpenDevices();
    void ApplyAxisParameters();
    void ApplyAxisParameters(int axis);
    bool WaitAxisStopped(int axis);
    bool WaitAllStopped();
    // False when a stop, a shutdown or a missing reader ended it.
    bool WaitPositionSettled();
    // True when the zoom arrived at the target; ZoomPosition is where the zoom axis stopped, read
    // back from the card, also after a stop or a failed wait. A move asked for inside another
    // move's wait, or a target above 2600, moves nothing and answers false.
    bool MoveZoom(std::int32_t target);
    float DistanceToTarget(int axis, float target);
    // True only when the stage came to rest within tolerance of the target on every axis. A target
    // that is not finite or lies beyond the card's software limits is refused before any axis is
    // commanded.
    bool MoveTo(float x, float y, float z, std::int32_t passes, double tolerance);
    // The decelerating stop of every axis, latched for the waits in progress. The one caller is
    // TMotionOwner::StopEveryMotion, which also ends the jogs.
    void Stop();
    // Both jogs do nothing while a move (MoveTo, MoveZoom) waits: it owns the axes.
    void JogFromMouse(const TMouseDeflection& deflection, double deadZone);
    void JoystickJog(float x, float y, float z);
    static std::uint32_t JogSpeed(float deflection, std::uint32_t low, std::uint32_t high);
    bool OpenGate();
    bool CloseGate();

    // The stage reader of the measuring interaction.
    double StagePosition(int axis) override;
    std::int32_t ZoomPulses() const override { return ZoomPosition; }

private:
    bool IsGalil() const { return MotionCardType == 2; }
    template <class Ask> bool WaitStopped(Ask ask);
    void Pass(int maxMs);
    std::int64_t NowMs() const;
    // True once a stop or a shutdown asks the wait to give up; the outermost wait clears the stop.
    bool GiveUp();
    // Waits, past a stop already honoured, until the axis stands; false on a shutdown, a card
    // that cannot tell or the limit.
    bool WaitAxisAtRest(int axis);
    // The zoom axis's pulse count in the zoom's own sense; none when the card cannot tell.
    std::optional<std::int32_t> ReadZoomPulses();
    bool WithinTravel(int axis, float target) const;
    bool WithinTolerance(float x, float y, float z, double tolerance);

    // A wait in progress: counted for the stop latch, holding a use of the devices.
    class TWaitScope {
    public:
        explicit TWaitScope(TCNC& cnc) : cnc_(cnc), use_(cnc.DeviceUses.Use()) { ++cnc_.waits_; }
        ~TWaitScope() { --cnc_.waits_; }
        TWaitScope(const TWaitScope&) = delete;
        TWaitScope& operator=(const TWaitScope&) = delete;

    private:
        TCNC& cnc_;
        TDeviceUses::TUse use_;
    };
    void JogAxis(JogState& state, int axis, float d, double deadZone, double speed, bool reapply);
    void StopJogAxis(JogState& state, int axis, bool reapply);

    bool moving_ = false;
    int waits_ = 0;
};

// How the program ends when the devices do not open (status not 0); tests record it.
using ExitHandler = std::function<void(int status)>;
ExitHandler SetExitHandler(ExitHandler handler);
void ExitProgram(int status);

// Whether the machine has motors: "Motorized" in section "KERNEL" (0, a manual machine, when
// missing).
bool ReadMotorized(const tavro::TIniFile& config);

// The motion step of the device start-up: sets the controller's Motorized flag from the
// configuration and, on a motorised machine, makes the card of "MotionCardType" (0 PCI-1240,
// 1 Orvane, 2 Galil; another value none) with its settings, the controller's pitches and card
// type, and hands the card to the controller. Null on a manual machine.
std::unique_ptr<TMotionCard> CreateMotionCard(const tavro::TIniFile& config, TCNC& cnc);
