// The simulated motion board's drives: the axes' movers and speed profiles, fixed and continuous
// drives, stops, the software limits and the status bits of every step.

#include "motionboard.h"

#include <algorithm>
#include <cmath>

namespace tavro::sim {

AxisMover& MotionBoard::Mover(MachineState& s, int i) const {
    return i < 3 ? s.stage[i] : u_;
}

double MotionBoard::UnitsPerPulse(int i) const {
    if (i >= 3) return 1.0;
    const double perMm = machine_.Settings().pulsesPerMm[i];
    return perMm > 0 ? 1e6 / perMm : 500.0;
}

std::int64_t MotionBoard::Pulses(MachineState& s, int i) const {
    return static_cast<std::int64_t>(std::floor(Mover(s, i).Position() / UnitsPerPulse(i) + 1e-9));
}

double MotionBoard::Multiplier(int i) const {
    const std::int32_t r = regs_.axes[i].R;
    return r > 0 ? 8000000.0 / r : 1.0;
}

SpeedProfile MotionBoard::Profile(int i) const {
    const MotionAxisRegisters& a = regs_.axes[i];
    const double m = Multiplier(i), unit = UnitsPerPulse(i);
    const double acceleration = a.A * 125.0 * m * unit;
    const double deceleration = (a.D ? a.D : a.A) * 125.0 * m * unit;
    return {a.SV * m * unit, a.V * m * unit, acceleration, deceleration};
}

// A drive toward a software limit that is switched on and reached does not start.
bool MotionBoard::Blocked(MachineState& s, int i, int direction) {
    const MotionAxisRegisters& a = regs_.axes[i];
    const std::int64_t lp = axes_[i].lpOffset + Pulses(s, i);
    return (direction > 0 && (a.wr2 & 1) && lp >= a.compP) || (direction < 0 && (a.wr2 & 2) && lp <= a.compM);
}

void MotionBoard::StartDrive(MachineState& s, int i, int code) {
    AxisMover& mover = Mover(s, i);
    const SpeedProfile profile = Profile(i);
    const int direction = code == 0x20 || code == 0x22 ? 1 : -1;
    ClearStopCauses(i);
    if (Blocked(s, i, direction)) {
        WatchLimits(s, i);
        return;
    }
    if (code == 0x20 || code == 0x21) {
        const std::int64_t pulses = std::llabs(static_cast<std::int64_t>(regs_.axes[i].P));
        const auto distance = static_cast<std::int64_t>(std::llround(pulses * UnitsPerPulse(i)));
        mover.MoveTo(mover.Position() + direction * distance, profile, s.nowUs);
    } else {
        mover.Drive(direction, profile, s.nowUs);
    }
}

// A stop also drops a drive still held, and stops an interpolation the axis takes part in.
void MotionBoard::StopAxis(MachineState& s, int i, bool sudden) {
    axes_[i].pending = 0;
    Mover(s, i).Stop(sudden, s.nowUs);
    if (Interpolates(i)) StopInterpolation(s, sudden);
}

void MotionBoard::PowerOn(MachineState& s) {
    const std::uint16_t rr4 = regs_.rr4, rr5 = regs_.rr5;
    regs_ = MotionBoardRegisters{};
    regs_.rr4 = rr4;
    regs_.rr5 = rr5;
    hold_ = false;
    armed_ = false;
    interpolation_.active = false;
    autoDecelerate_ = true;
    const int setsRun = pattern_.setsRun;
    pattern_ = PatternRun{};
    pattern_.setsRun = setsRun;
    for (int i = 0; i < 4; ++i) {
        Mover(s, i).Stop(true, s.nowUs);
        axes_[i].pending = 0;
        // The counters start at 0 wherever the axis stands.
        axes_[i].lpOffset = axes_[i].epOffset = -Pulses(s, i);
    }
    UpdateStatus(s);
}

void MotionBoard::Step(MachineState& s) {
    u_.Advance(s.nowUs);
    StepInterpolation(s);
    if (pattern_.running) RunPattern(s);
    for (int i = 0; i < 4; ++i) {
        WatchInputs(s, i);
        WatchLimits(s, i);
        WatchInterrupts(s, i);
    }
    UpdateStatus(s);
    Signal();
}

// A drive that reaches a switched-on software limit stops at once, on it, and shows it in RR2
// bit 0 or 1; the machine's travel ends show in bits 2 and 3. RR1 shows the axis at or beyond
// COMP+ (bits 0 and 12) or COMP- (bits 1 and 13) and driving accelerating (bit 2), at constant
// speed (bit 3) or decelerating (bit 4). Bits clear back inside.
void MotionBoard::WatchLimits(MachineState& s, int i) {
    MotionAxisRegisters& a = regs_.axes[i];
    AxisMover& mover = Mover(s, i);
    std::int64_t lp = axes_[i].lpOffset + Pulses(s, i);
    const auto stopAt = [&](std::int64_t limit) {
        const std::int64_t pulses = limit - axes_[i].lpOffset;
        mover.SetPosition(static_cast<std::int64_t>(std::llround(pulses * UnitsPerPulse(i))));
        lp = limit;
    };
    if (mover.Busy() && mover.Direction() > 0 && (a.wr2 & 1) && lp >= a.compP) stopAt(a.compP);
    if (mover.Busy() && mover.Direction() < 0 && (a.wr2 & 2) && lp <= a.compM) stopAt(a.compM);
    std::uint16_t rr2 = a.rr2 & ~0x000Fu;
    if ((a.wr2 & 1) && lp >= a.compP) rr2 |= 0x0001;
    if ((a.wr2 & 2) && lp <= a.compM) rr2 |= 0x0002;
    if (i < 3 && mover.LimitState() == AxisMover::Limit::Plus) rr2 |= 0x0004;
    if (i < 3 && mover.LimitState() == AxisMover::Limit::Minus) rr2 |= 0x0008;
    a.rr2 = rr2;
    std::uint16_t rr1 = a.rr1 & ~0x301Fu;
    if (lp >= a.compP) rr1 |= 0x1001;
    if (lp <= a.compM) rr1 |= 0x2002;
    if (mover.Busy()) {
        const double acceleration = mover.Acceleration();
        rr1 |= acceleration > 0 ? 0x0004 : acceleration < 0 ? 0x0010 : 0x0008;
    }
    a.rr1 = rr1;
}

std::uint8_t MotionBoard::InputPins(int i) const {
    const std::uint16_t word = i < 2 ? regs_.rr4 : regs_.rr5;
    return static_cast<std::uint8_t>(i % 2 == 0 ? word & 0xFF : word >> 8);
}

// An input WR1 enables (IN0 to IN3) or WR2 enables (the alarm) at its active level stops a
// driving axis at once; RR1 bits 8 to 11 and 14 keep the cause until the next drive starts.
void MotionBoard::WatchInputs(MachineState& s, int i) {
    if (!Mover(s, i).Busy() && !Interpolates(i)) return;
    MotionAxisRegisters& a = regs_.axes[i];
    const std::uint8_t pins = InputPins(i);
    const auto active = [&](int pin, bool high) { return ((pins >> pin) & 1) == (high ? 1 : 0); };
    std::uint16_t causes = 0;
    for (int k = 0; k < 4; ++k)
        if (((a.wr1 >> (2 * k + 1)) & 1) && active(k, (a.wr1 >> (2 * k)) & 1))
            causes = static_cast<std::uint16_t>(causes | (0x0100u << k));
    if ((a.wr2 & 0x2000) && active(7, a.wr2 & 0x1000)) causes |= 0x4000;
    if (!causes) return;
    StopAxis(s, i, true);
    a.rr1 = static_cast<std::uint16_t>(a.rr1 | causes);
}

void MotionBoard::ClearStopCauses(int i) {
    regs_.axes[i].rr1 &= static_cast<std::uint16_t>(~0x4F00u);
}

void MotionBoard::UpdateStatus(MachineState& s) {
    std::uint16_t driving = 0;
    for (int i = 0; i < 4; ++i)
        if (Mover(s, i).Busy() || Interpolates(i)) driving |= static_cast<std::uint16_t>(1u << i);
    if (pattern_.running)
        for (int k = 0; k < pattern_.axisCount; ++k)
            driving |= static_cast<std::uint16_t>(1u << pattern_.axes[k]);
    // Bits 13 and 14 count the pattern sets on the stack.
    const auto sets = static_cast<std::uint16_t>(std::min<std::size_t>(pattern_.stack.size(), 3) << 13);
    regs_.rr0 = static_cast<std::uint16_t>((regs_.rr0 & ~0x600Fu) | driving | sets);
}

} // namespace tavro::sim
