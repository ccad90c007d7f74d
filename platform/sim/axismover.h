#pragma once
// One axis of the simulated machine as a pulse-train drive moves it: a trapezoid of start speed,
// drive speed, acceleration and deceleration that ends exactly on its target; continuous drives;
// decelerating and sudden stops; a new drive speed while moving; travel limits. Every simulated
// board drives its axes through this one mover.
//
// Positions are integers in the axis's own unit (nanometres for the stage, pulses for the zoom).
// The motion is a function of time planned when a drive starts or changes, so the state at a time
// does not depend on how the time was stepped to; limits are checked at each step.

#include <cstdint>
#include <vector>

namespace tavro::sim {

// Speeds in units per second, accelerations in units per second squared.
struct SpeedProfile {
    double startSpeed = 1000;
    double driveSpeed = 10000;
    double acceleration = 100000;
    double deceleration = 100000;
};

class AxisMover {
public:
    enum class Limit { None, Plus, Minus };

    AxisMover(std::int64_t minimum, std::int64_t maximum);

    // Brings the motion up to the time (microseconds, never going back).
    void Advance(std::int64_t nowUs);

    std::int64_t Position() const { return position_; }
    // Places the axis at once (a manual move of the stage); stops any drive. Clamped to travel.
    void SetPosition(std::int64_t position);
    bool Busy() const { return busy_; }
    // The limit the axis stands at or beyond; set when a drive ran into it.
    Limit LimitState() const;
    // The speed at the last step (units per second, not negative).
    double Speed() const { return speed_; }
    double Acceleration() const;
    int Direction() const { return direction_; }
    std::int64_t Minimum() const { return minimum_; }
    std::int64_t Maximum() const { return maximum_; }
    void SetTravel(std::int64_t minimum, std::int64_t maximum);

    // A drive to the target; a busy axis is re-planned from its current speed.
    void MoveTo(std::int64_t target, const SpeedProfile& profile, std::int64_t nowUs);
    // A continuous drive in the direction's sign (+1 or -1).
    void Drive(int direction, const SpeedProfile& profile, std::int64_t nowUs);
    // Decelerating stop (down to the start speed, then still) or sudden stop.
    void Stop(bool sudden, std::int64_t nowUs);
    // A new drive speed while moving (or for the next drive when idle).
    void ChangeDriveSpeed(double driveSpeed, std::int64_t nowUs);
    // The deceleration of the next plan or stop; the motion under way keeps its own.
    void SetDeceleration(double deceleration) { profile_.deceleration = deceleration; }
    // The time a fixed drive from rest takes (seconds), for tests and readouts.
    static double TrapezoidSeconds(double distance, const SpeedProfile& profile);
    // Whether the current drive has a fixed target.
    bool HasTarget() const { return hasTarget_; }
    std::int64_t Target() const { return target_; }

private:
    struct Phase {
        double duration; // seconds; infinite for the cruise of a continuous drive
        double v0;
        double acceleration;
        double distance;
    };
    void Plan(double v0, double distance, bool continuous);
    double DistanceAt(double t, double* speed) const;
    double PlanSeconds() const;
    void Finish();
    double Here(std::int64_t nowUs);
    double Begin(int direction, double here, const SpeedProfile& profile);

    std::int64_t minimum_;
    std::int64_t maximum_;
    std::int64_t position_ = 0;
    bool busy_ = false;
    bool hasTarget_ = false;
    bool hitLimit_ = false;
    int direction_ = 1;
    std::int64_t target_ = 0;
    double origin_ = 0; // continuous position where the plan starts
    std::int64_t startUs_ = 0;
    std::int64_t nowUs_ = 0;
    double speed_ = 0;
    SpeedProfile profile_;
    std::vector<Phase> phases_;
    bool stopping_ = false;
};

} // namespace tavro::sim
