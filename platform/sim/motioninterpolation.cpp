// The simulated motion board's linear and circular interpolation: one path parameter, driven by a
// mover at the first axis's profile, places the two or three axes at every step.

#include "motionboard.h"

#include <cmath>

namespace tavro::sim {

void MotionBoard::PlacePulses(MachineState& s, int k, std::int64_t pulses) {
    Interpolation& in = interpolation_;
    const int i = in.axes[k];
    const std::int64_t units =
        in.startUnits[k] +
        static_cast<std::int64_t>(std::llround((pulses - in.startPulses[k]) * UnitsPerPulse(i)));
    AxisMover& mover = Mover(s, i);
    if (mover.Position() != units) mover.SetPosition(units);
}

bool MotionBoard::Interpolates(int axis) const {
    const Interpolation& in = interpolation_;
    if (!in.active) return false;
    for (int k = 0; k < in.count; ++k)
        if (in.axes[k] == axis) return true;
    return false;
}

void MotionBoard::StartInterpolation(MachineState& s, std::uint8_t code) {
    Interpolation& in = interpolation_;
    in = Interpolation{};
    in.circle = code == 0x32 || code == 0x33;
    in.count = code == 0x31 ? 3 : 2;
    for (int k = 0; k < in.count; ++k) {
        in.axes[k] = (regs_.wr5 >> (2 * k)) & 3;
        in.startPulses[k] = Pulses(s, in.axes[k]);
        in.startUnits[k] = Mover(s, in.axes[k]).Position();
        Mover(s, in.axes[k]).Stop(true, s.nowUs);
        ClearStopCauses(in.axes[k]);
    }
    if (in.count == 3 && (in.axes[2] == in.axes[0] || in.axes[2] == in.axes[1])) return;
    if (in.axes[0] == in.axes[1]) return;
    const MotionAxisRegisters& a1 = regs_.axes[in.axes[0]];
    const MotionAxisRegisters& a2 = regs_.axes[in.axes[1]];
    if (!in.circle) {
        double sum = 0;
        for (int k = 0; k < in.count; ++k) {
            in.finish[k] = regs_.axes[in.axes[k]].P;
            sum += double(in.finish[k]) * double(in.finish[k]);
        }
        in.length = std::sqrt(sum);
    } else {
        // The circle through the start about C, clockwise or counter-clockwise to P's angle; a full
        // circle when P is the start.
        in.centreU = a1.C;
        in.centreV = a2.C;
        in.radius = std::hypot(in.centreU, in.centreV);
        in.finish[0] = a1.P;
        in.finish[1] = a2.P;
        in.startAngle = std::atan2(-in.centreV, -in.centreU);
        const double endAngle = std::atan2(a2.P - in.centreV, a1.P - in.centreU);
        const double turn = 2 * 3.14159265358979323846;
        double ccw = std::fmod(endAngle - in.startAngle, turn);
        if (ccw <= 1e-12) ccw += turn;
        in.sweep = code == 0x33 ? ccw : -(turn - ccw < 1e-12 ? turn : turn - ccw);
        in.length = in.radius * std::abs(in.sweep);
    }
    if (!(in.length > 0)) return;
    SpeedProfile profile = Profile(in.axes[0]);
    const double unit = UnitsPerPulse(in.axes[0]);
    for (double* v : {&profile.startSpeed, &profile.driveSpeed, &profile.acceleration, &profile.deceleration})
        *v = *v / unit * 1000.0; // the path runs in thousandths of a pulse
    in.deceleration = profile.deceleration;
    if (!autoDecelerate_) profile.deceleration = 1e18;
    in.path.SetPosition(0);
    in.path.Advance(s.nowUs);
    in.path.MoveTo(static_cast<std::int64_t>(std::llround(in.length * 1000.0)), profile, s.nowUs);
    in.active = true;
    PlaceInterpolation(s, false);
}

void MotionBoard::StepInterpolation(MachineState& s) {
    Interpolation& in = interpolation_;
    if (!in.active) return;
    in.path.Advance(s.nowUs);
    if (!in.stopping) return PlaceInterpolation(s, !in.path.Busy());
    // Stopped short: the axes stay where the path came to rest.
    PlaceInterpolation(s, false);
    if (!in.path.Busy()) in.active = false;
}

// A sudden stop leaves the axes where they stand; a decelerating one slows the path down at the
// deceleration even when the automatic deceleration is off, as the board does.
void MotionBoard::StopInterpolation(MachineState& s, bool sudden) {
    Interpolation& in = interpolation_;
    if (!in.active) return;
    in.path.Advance(s.nowUs);
    if (!sudden) {
        in.stopping = true;
        in.path.SetDeceleration(in.deceleration);
        in.path.Stop(false, s.nowUs);
        PlaceInterpolation(s, false);
        if (in.path.Busy()) return;
    }
    in.active = false;
}

void MotionBoard::PlaceInterpolation(MachineState& s, bool finished) {
    Interpolation& in = interpolation_;
    const double along = finished ? in.length : in.path.Position() / 1000.0;
    if (!in.circle) {
        for (int k = 0; k < in.count; ++k) {
            const double share = in.length > 0 ? along / in.length : 1.0;
            const std::int64_t move = finished ? in.finish[k] : std::llround(double(in.finish[k]) * share);
            PlacePulses(s, k, in.startPulses[k] + move);
        }
    } else {
        double u = 0, v = 0;
        if (finished) {
            // On P when it lies within a pulse of the circle, else on the circle in P's direction.
            const double du = in.finish[0] - in.centreU, dv = in.finish[1] - in.centreV;
            const double r = std::hypot(du, dv);
            if (std::abs(r - in.radius) <= 1.0 || r == 0) {
                u = double(in.finish[0]);
                v = double(in.finish[1]);
            } else {
                u = in.centreU + du / r * in.radius;
                v = in.centreV + dv / r * in.radius;
            }
        } else {
            const double angle = in.startAngle + (in.sweep < 0 ? -1 : 1) * along / in.radius;
            u = in.centreU + in.radius * std::cos(angle);
            v = in.centreV + in.radius * std::sin(angle);
        }
        PlacePulses(s, 0, in.startPulses[0] + std::llround(u));
        PlacePulses(s, 1, in.startPulses[1] + std::llround(v));
    }
    if (finished) in.active = false;
}

} // namespace tavro::sim
