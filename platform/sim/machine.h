#pragma once
// The simulated measuring machine: one model of the stage (X, Y, Z in nanometres), the zoom motor
// (pulses), the scales, the probe and pedal, the joystick box and the lights. The simulated
// boards, the camera and the simulator window all read and drive this one model, so readouts,
// moves and pictures agree.
//
// The model advances with its clock in steps of at most 1 ms, on every access and, with the real
// clock, on a ticker thread of its own. One mutex guards it all. `TheMachine()` is the process's
// machine (this is a shared library); tests make their own with a manual clock.

#include "axismover.h"
#include "clock.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavro::sim {

enum class Axis { X = 0, Y = 1, Z = 2 };
enum class SceneKind { TestPart, CalibrationPlate };

// Where the test part lies on the table, as an operator lays it down: turned by angle (radians,
// counter-clockwise) about its own origin, which lies at (x, y) on the table (mm).
struct PartPose {
    double x = 0;
    double y = 0;
    double angle = 0;
    // The table position of a point of the part.
    void ToTable(double px, double py, double& tx, double& ty) const;
    bool operator==(const PartPose&) const = default;
};

struct MachineSettings {
    // Travel of X, Y, Z in millimetres.
    std::array<double, 3> minimum{-100, -75, -40};
    std::array<double, 3> maximum{100, 75, 40};
    std::array<double, 3> start{0, 0, 0};
    // Scale resolution (mm per count) and reference mark position (mm) of X, Y, Z.
    std::array<double, 3> resolution{0.001, 0.001, 0.001};
    std::array<double, 3> referenceMark{0.5, 0.5, 0.5};
    // Pulses per millimetre of the motion boards' axes X, Y, Z.
    std::array<double, 3> pulsesPerMm{2000, 2000, 2000};
    // Manual moves (window, keys): mm/s and mm/s².
    double jogStartSpeed = 1;
    double jogSpeed = 20;
    double jogAcceleration = 200;
    // The zoom motor: pulses and pulses per second.
    int zoomMaximum = 2000;
    double zoomSpeed = 4000;
    // The simulator's zoom slider and keys stop every zoomStep pulses (0 to zoomMaximum): the
    // positions an operator calibrates once each.
    int zoomStep = 100;

    // The camera.
    int width = 768;
    int height = 576;
    double mmPerPixel = 0.03; // at zoom 0 (1x); 11x at zoomMaximum
    // The lens centre, off the picture's centre, on a whole pixel of the live frame (the grabber
    // shows the picture less 64 and 48 pixels), as the engine takes it.
    double lensU = 390;       // pixel column
    double lensV = 283;       // pixel row
    double rotation = 0.0035; // of the picture's axes against the stage's, radians
    double focusZ = 0;        // mm
    double sharpBlur = 0.6;   // px, in focus
    double blurPerMm = 6;     // px of blur per mm out of focus
    double noise = 1.5;       // levels
    std::uint64_t seed = 1;
    double ambient = 200;   // light without the ring, 0..255
    double ringShare = 0.3; // share of the light at full ring level

    // The serial boxes.
    std::string ledPort = "COM1";
    std::string pedalPort = "COM2";
    std::string joystickPort = "COM3";

    // The motion boards: one per entry, with its ID switch.
    std::vector<int> motionBoardIds{0};
};

struct InputEdge {
    bool down = false;
    std::int64_t timeUs = -1; // model time of the last edge, -1 when none
    int presses = 0;
};

// What the step hooks and Access callers see, under the model's lock.
struct MachineState {
    std::array<AxisMover, 3> stage{AxisMover(0, 0), AxisMover(0, 0), AxisMover(0, 0)};
    AxisMover zoom{0, 2000};
    std::array<bool, 3> referenceSeen{false, false, false};
    InputEdge pedal;
    InputEdge probe;
    std::array<double, 3> joystick{0, 0, 0}; // deflection -1..1
    bool joystickPowered = true;
    std::array<double, 5> led{0, 0, 0, 0, 0}; // segment levels 0..255
    double ambient = 200;
    SceneKind scene = SceneKind::TestPart;
    PartPose part;
    std::int64_t nowUs = 0;
};

class Machine {
public:
    explicit Machine(MachineSettings settings = {},
                     std::shared_ptr<Clock> clock = std::make_shared<RealClock>());
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineSettings& Settings() const { return settings_; }
    Clock& TheClock() const { return *clock_; }

    // Runs f on the state, brought up to the clock's time, under the model's lock.
    template <class F> auto Access(F&& f) {
        std::lock_guard lock(mutex_);
        SyncLocked();
        return f(state_);
    }
    // Hooks called after every step (≤ 1 ms) with the state, under the lock: boards raise their
    // interrupts here. Returns an id for RemoveStepHook.
    int AddStepHook(std::function<void(MachineState&)> hook);
    void RemoveStepHook(int id);
    // Brings the model up to the clock's time.
    void Sync();

    // Stage, in millimetres (held in whole nanometres).
    double Position(Axis axis);
    std::int64_t PositionNm(Axis axis);
    // The scale count: ⌊position / resolution⌋.
    std::int64_t Count(Axis axis);
    bool ReferenceSeen(Axis axis);
    void MoveTo(Axis axis, double mm);
    void MoveBy(Axis axis, double mm);
    void Jog(Axis axis, int direction); // a continuous manual move until StopJog
    void Jog(Axis axis, int direction, const SpeedProfile& profile);
    void MoveTo(Axis axis, double mm, const SpeedProfile& profile);
    void StopJog(Axis axis);
    void PlaceAt(Axis axis, double mm); // at once, no motion
    bool Busy(Axis axis);
    AxisMover::Limit LimitState(Axis axis);
    SpeedProfile JogProfile() const;

    int Zoom();
    void SetZoom(int pulses);

    void SetPedal(bool down);
    InputEdge Pedal();
    void SetProbe(bool down);
    InputEdge Probe();
    void SetJoystick(double x, double y, double z);
    std::array<double, 3> Joystick();
    void SetJoystickPower(bool on);
    bool JoystickPowered();
    void SetLed(int segment, double level);
    double Led(int segment);
    void SetAmbient(double level);
    double Ambient();
    void SetScene(SceneKind scene);
    SceneKind Scene();
    // Lays the test part down at another place and angle; values that are not finite change
    // nothing.
    void LayPart(PartPose pose);
    PartPose Part();

    std::int64_t NowMicroseconds();

private:
    void SyncLocked();
    void StepLocked(std::int64_t toUs);
    void TickerLoop();

    MachineSettings settings_;
    std::shared_ptr<Clock> clock_;
    std::mutex mutex_;
    MachineState state_;
    std::vector<std::pair<int, std::function<void(MachineState&)>>> hooks_;
    int nextHook_ = 1;
    struct Ticker;
    std::unique_ptr<Ticker> ticker_;
};

// Conversions between the model's nanometres and millimetres.
std::int64_t ToNanometres(double mm);
double ToMillimetres(std::int64_t nm);

// The process's machine, made with the default settings and the real clock on first use.
Machine& TheMachine();

} // namespace tavro::sim
