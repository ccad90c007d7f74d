// The simulated motion board's bit-pattern drive: stacked sets of 16 periods, each bit one pulse.

#include "motionboard.h"

#include <cmath>

namespace tavro::sim {

void MotionBoard::StartPattern(MachineState& s, std::uint8_t code) {
    PatternRun& p = pattern_;
    p.axisCount = code == 0x35 ? 3 : 2;
    for (int k = 0; k < p.axisCount; ++k)
        p.axes[k] = (regs_.wr5 >> (2 * k)) & 3;
    p.periodRate = regs_.axes[p.axes[0]].V * Multiplier(p.axes[0]);
    p.startUs = s.nowUs;
    p.periodsRun = 0;
    p.running = !p.stack.empty() && p.periodRate > 0;
}

void MotionBoard::MovePulse(MachineState& s, int i, int direction) {
    AxisMover& mover = Mover(s, i);
    mover.SetPosition(mover.Position() +
                      direction * static_cast<std::int64_t>(std::llround(UnitsPerPulse(i))));
}

// Sets of 16 periods at axis 1's V·M periods a second; bit p of an axis's plus word moves it one
// pulse on in period p, of its minus word one pulse back. When a set is done the stack drops it:
// from 2 to 1 the interpolation interrupt is raised, at 0 the drive has finished.
void MotionBoard::RunPattern(MachineState& s) {
    PatternRun& p = pattern_;
    const auto due = static_cast<std::int64_t>((s.nowUs - p.startUs) * p.periodRate / 1e6);
    while (p.periodsRun < due && !p.stack.empty()) {
        const int period = static_cast<int>(p.periodsRun % 16);
        const std::array<std::uint16_t, 6>& set = p.stack.front();
        for (int k = 0; k < p.axisCount; ++k) {
            const int i = p.axes[k];
            if (set[2 * k] & (1u << period)) MovePulse(s, i, 1);
            if (set[2 * k + 1] & (1u << period)) MovePulse(s, i, -1);
        }
        ++p.periodsRun;
        if (period != 15) continue;
        p.stack.pop_front();
        ++p.setsRun;
        if (p.stack.size() == 1 && (regs_.wr5 & 0x8000)) {
            p.interrupt = true;
            signal_ = true;
        }
    }
    if (p.stack.empty()) {
        p.running = false;
        for (int k = 0; k < p.axisCount; ++k)
            Raise(p.axes[k], 7);
        for (int k = 0; k < p.axisCount; ++k)
            seen_[p.axes[k]].busy = false;
    }
}

} // namespace tavro::sim
