// The simulated motion board's signals: the interrupt causes each step raises, the handed event,
// and the laser strobes on Z's outputs, timed on the machine's clock.

#include "motionboard.h"

namespace tavro::sim {

// A cause (1 to 7, the bit of the enable mask) sets its RR3 bit when WR1 enables it, and signals
// the handed event while the board is armed.
void MotionBoard::Raise(int axis, int cause) {
    MotionAxisRegisters& a = regs_.axes[axis];
    if (!(a.wr1 & (1u << (8 + cause)))) return;
    a.rr3 = static_cast<std::uint16_t>(a.rr3 | (1u << cause));
    signal_ = true;
}

// Causes raised together signal the event once.
void MotionBoard::Signal() {
    if (signal_ && armed_ && event_) event_->Set();
    signal_ = false;
}

void MotionBoard::WatchInterrupts(MachineState& s, int i) {
    const MotionAxisRegisters& a = regs_.axes[i];
    AxisMover& mover = Mover(s, i);
    const std::int64_t lp = axes_[i].lpOffset + Pulses(s, i);
    Seen now{lp >= a.compM, lp >= a.compP, mover.Busy(), mover.Busy() ? mover.Acceleration() : 0.0};
    Seen& was = seen_[i];
    if (now.geCompM && !was.geCompM) Raise(i, 1);
    if (!now.geCompM && was.geCompM) Raise(i, 2);
    if (!now.geCompP && was.geCompP) Raise(i, 3);
    if (now.geCompP && !was.geCompP) Raise(i, 4);
    if (now.busy && now.acceleration < 0 && was.acceleration >= 0) Raise(i, 5);
    if (now.busy && now.acceleration == 0 && was.acceleration > 0) Raise(i, 6);
    if (was.busy && !now.busy) Raise(i, 7);
    was = now;
}

// A WR3 write to Z: bits 10 and 11 are the laser strobes, whose widths are kept.
void MotionBoard::WatchStrobes(MachineState& s, std::uint16_t value) {
    const std::uint16_t before = regs_.axes[2].wr3;
    for (int k = 0; k < 2; ++k) {
        const auto bit = static_cast<std::uint16_t>(0x0400u << k);
        if (!(before & bit) && (value & bit)) strobeHighUs_[k] = s.nowUs;
        if ((before & bit) && !(value & bit))
            strobes_.push_back({10 + k, std::chrono::microseconds(s.nowUs - strobeHighUs_[k])});
    }
}

} // namespace tavro::sim
