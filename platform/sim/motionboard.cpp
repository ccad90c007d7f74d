#include "motionboard.h"

#include <cmath>
#include <cstring>

namespace tavro::sim {

using namespace deviceio;

namespace {
constexpr DWORD kWriteRegister = 0x222000;
constexpr DWORD kReadRegister = 0x222004;
constexpr DWORD kArmInterrupt = 0x222008;
constexpr DWORD kHandOverEvent = 0x22200C;
} // namespace

MotionBoard::MotionBoard(Machine& machine, int id) : machine_(machine), id_(id & 0x0F) {
    machine_.Access([&](MachineState& s) {
        u_.Advance(s.nowUs);
        PowerOn(s);
    });
    hook_ = machine_.AddStepHook([this](MachineState& s) { Step(s); });
}

MotionBoard::~MotionBoard() {
    machine_.RemoveStepHook(hook_);
}

bool MotionBoard::Control(const Request& request, DWORD& returned, DWORD& error) {
    switch (request.code) {
    case kWriteRegister: {
        if (request.inSize != 4) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        std::uint16_t words[2];
        std::memcpy(words, request.in, 4);
        return machine_.Access([&](MachineState& s) { return Write(s, words[0], words[1], error); });
    }
    case kReadRegister: {
        if (request.inSize < 4 || request.outSize < 4) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        std::uint16_t words[2];
        std::memcpy(words, request.in, 4);
        if (!machine_.Access([&](MachineState& s) { return Read(s, words[0], words[1], error); }))
            return false;
        std::memcpy(request.out, words, 4);
        returned = 4;
        return true;
    }
    case kArmInterrupt:
        machine_.Access([&](MachineState&) { armed_ = true; });
        return true;
    case kHandOverEvent: {
        if (request.inSize < 4) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        HANDLE handle = 0;
        std::memcpy(&handle, request.in, 4);
        std::shared_ptr<Event> event = ReferenceEvent(handle, error);
        if (!event) return false;
        machine_.Access([&](MachineState&) { event_ = std::move(event); });
        return true;
    }
    default:
        error = ERROR_INVALID_FUNCTION;
        return false;
    }
}

// ---- Axes -----------------------------------------------------------------------------------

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

void MotionBoard::PowerOn(MachineState& s) {
    const std::uint16_t rr4 = regs_.rr4, rr5 = regs_.rr5;
    regs_ = MotionBoardRegisters{};
    regs_.rr4 = rr4;
    regs_.rr5 = rr5;
    hold_ = false;
    armed_ = false;
    interpolation_.active = false;
    autoDecelerate_ = true;
    patternRegisters_ = patternRunning_ = patternInterrupt_ = false;
    stack_.clear();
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
    if (interpolation_.active) {
        interpolation_.path.Advance(s.nowUs);
        PlaceInterpolation(s, !interpolation_.path.Busy());
    }
    if (patternRunning_) RunPattern(s);
    for (int i = 0; i < 4; ++i) {
        WatchLimits(s, i);
        WatchInterrupts(s, i);
    }
    UpdateStatus(s);
    Signal();
}

// ---- Interrupts -----------------------------------------------------------------------------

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

// ---- Bit patterns ---------------------------------------------------------------------------

void MotionBoard::MovePulse(MachineState& s, int i, int direction) {
    AxisMover& mover = Mover(s, i);
    mover.SetPosition(mover.Position() +
                      direction * static_cast<std::int64_t>(std::llround(UnitsPerPulse(i))));
}

// Sets of 16 periods at axis 1's V·M periods a second; bit p of an axis's plus word moves it one
// pulse on in period p, of its minus word one pulse back. When a set is done the stack drops it:
// from 2 to 1 the interpolation interrupt is raised, at 0 the drive has finished.
void MotionBoard::RunPattern(MachineState& s) {
    const auto due = static_cast<std::int64_t>((s.nowUs - patternStartUs_) * periodRate_ / 1e6);
    while (periodsRun_ < due && !stack_.empty()) {
        const int period = static_cast<int>(periodsRun_ % 16);
        const std::array<std::uint16_t, 6>& set = stack_.front();
        for (int k = 0; k < patternAxes_; ++k) {
            const int i = patternAxisIndex_[k];
            if (set[2 * k] & (1u << period)) MovePulse(s, i, 1);
            if (set[2 * k + 1] & (1u << period)) MovePulse(s, i, -1);
        }
        ++periodsRun_;
        if (period != 15) continue;
        stack_.pop_front();
        ++setsRun_;
        if (stack_.size() == 1 && (regs_.wr5 & 0x8000)) {
            patternInterrupt_ = true;
            signal_ = true;
        }
    }
    if (stack_.empty()) {
        patternRunning_ = false;
        for (int k = 0; k < patternAxes_; ++k)
            Raise(patternAxisIndex_[k], 7);
        for (int k = 0; k < patternAxes_; ++k)
            seen_[patternAxisIndex_[k]].busy = false;
    }
}

// A drive that reaches a switched-on software limit stops at once, on it, and shows it in RR2
// bit 0 or 1; the machine's travel ends show in bits 2 and 3. RR1 shows the axis at or beyond
// COMP+ (bit 12) or COMP- (bit 13) and driving at constant speed (bit 3). Bits clear back inside.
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
    std::uint16_t rr1 = a.rr1 & ~0x3008u;
    if (lp >= a.compP) rr1 |= 0x1000;
    if (lp <= a.compM) rr1 |= 0x2000;
    if (mover.Busy() && mover.Acceleration() == 0) rr1 |= 0x0008;
    a.rr1 = rr1;
}

void MotionBoard::UpdateStatus(MachineState& s) {
    std::uint16_t driving = 0;
    for (int i = 0; i < 4; ++i)
        if (Mover(s, i).Busy()) driving |= static_cast<std::uint16_t>(1u << i);
    if (interpolation_.active)
        for (int k = 0; k < interpolation_.count; ++k)
            driving |= static_cast<std::uint16_t>(1u << interpolation_.axes[k]);
    if (patternRunning_)
        for (int k = 0; k < patternAxes_; ++k)
            driving |= static_cast<std::uint16_t>(1u << patternAxisIndex_[k]);
    // Bits 13 and 14 count the pattern sets on the stack.
    const auto sets = static_cast<std::uint16_t>(std::min<std::size_t>(stack_.size(), 3) << 13);
    regs_.rr0 = static_cast<std::uint16_t>((regs_.rr0 & ~0x600Fu) | driving | sets);
}

// ---- Interpolation --------------------------------------------------------------------------

void MotionBoard::PlacePulses(MachineState& s, int k, std::int64_t pulses) {
    Interpolation& in = interpolation_;
    const int i = in.axes[k];
    const std::int64_t units =
        in.startUnits[k] +
        static_cast<std::int64_t>(std::llround((pulses - in.startPulses[k]) * UnitsPerPulse(i)));
    AxisMover& mover = Mover(s, i);
    if (mover.Position() != units) mover.SetPosition(units);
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
    if (!autoDecelerate_) profile.deceleration = 1e18;
    in.path.SetPosition(0);
    in.path.Advance(s.nowUs);
    in.path.MoveTo(static_cast<std::int64_t>(std::llround(in.length * 1000.0)), profile, s.nowUs);
    in.active = true;
    PlaceInterpolation(s, false);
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

// ---- Registers ------------------------------------------------------------------------------

int MotionBoard::SelectedAxis() const {
    for (int i = 0; i < 4; ++i)
        if (regs_.selected & (1u << i)) return i;
    return 0;
}

std::int32_t MotionBoard::Data32() const {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(regs_.wr7) << 16) | regs_.wr6);
}

bool MotionBoard::Write(MachineState& s, std::uint16_t offset, std::uint16_t value, DWORD& error) {
    const auto perAxis = [&](std::uint16_t MotionAxisRegisters::*field) {
        for (int i = 0; i < 4; ++i)
            if (regs_.selected & (1u << i)) regs_.axes[i].*field = value;
    };
    if (patternRegisters_ && offset >= 8 && offset <= 28 && offset % 4 == 0) {
        staging_[(offset - 8) / 4] = value;
        return true;
    }
    if (offset == 12 && (regs_.selected & 4)) {
        // The laser strobes on Z's outputs: their widths are measured on the steady clock.
        const std::uint16_t before = regs_.axes[2].wr3;
        for (int k = 0; k < 2; ++k) {
            const auto bit = static_cast<std::uint16_t>(0x0400u << k);
            if (!(before & bit) && (value & bit)) strobeHigh_[k] = std::chrono::steady_clock::now();
            if ((before & bit) && !(value & bit))
                strobes_.push_back({10 + k, std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - strobeHigh_[k])});
        }
    }
    switch (offset) {
    case 0:
        Command(s, value);
        return true;
    case 4:
        perAxis(&MotionAxisRegisters::wr1);
        return true;
    case 8:
        perAxis(&MotionAxisRegisters::wr2);
        return true;
    case 12:
        perAxis(&MotionAxisRegisters::wr3);
        return true;
    case 16:
        regs_.wr4 = value;
        return true;
    case 20:
        regs_.wr5 = value;
        return true;
    case 24:
        regs_.wr6 = value;
        return true;
    case 28:
        regs_.wr7 = value;
        return true;
    case 104:
        regs_.ext = value;
        return true;
    default:
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
}

bool MotionBoard::Read(MachineState& s, std::uint16_t offset, std::uint16_t& value, DWORD& error) {
    UpdateStatus(s);
    MotionAxisRegisters& axis = regs_.axes[SelectedAxis()];
    if (offset == 76) {
        // Reading RR3 clears the causes it shows.
        value = axis.rr3;
        axis.rr3 = 0;
        return true;
    }
    switch (offset) {
    case 32:
        value = static_cast<std::uint16_t>(id_);
        return true;
    case 64:
        value = regs_.rr0;
        return true;
    case 68:
        value = axis.rr1;
        return true;
    case 72:
        value = axis.rr2;
        return true;
    case 76:
        value = axis.rr3;
        return true;
    case 80:
        value = regs_.rr4;
        return true;
    case 84:
        value = regs_.rr5;
        return true;
    case 88:
        value = regs_.rr6;
        return true;
    case 92:
        value = regs_.rr7;
        return true;
    case 104:
        value = regs_.ext;
        return true;
    default:
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
}

void MotionBoard::Command(MachineState& s, std::uint16_t word) {
    regs_.wr0 = word;
    commands_.push_back({word, regs_.wr6, regs_.wr7});
    if (word == 0x8000) {
        PowerOn(s);
        regs_.wr0 = word;
        return;
    }
    regs_.selected = static_cast<std::uint8_t>((word >> 8) & 0x0F);
    const auto code = static_cast<std::uint8_t>(word & 0xFF);
    if (code == 0x24) {
        hold_ = true;
        return;
    }
    if (code == 0x25) {
        // Held drives start together.
        hold_ = false;
        for (int i = 0; i < 4; ++i)
            if (axes_[i].pending) {
                StartDrive(s, i, axes_[i].pending);
                axes_[i].pending = 0;
            }
        UpdateStatus(s);
        return;
    }
    switch (code) {
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x33:
        StartInterpolation(s, code);
        UpdateStatus(s);
        return;
    case 0x34:
    case 0x35:
        patternAxes_ = code == 0x35 ? 3 : 2;
        for (int k = 0; k < patternAxes_; ++k)
            patternAxisIndex_[k] = (regs_.wr5 >> (2 * k)) & 3;
        periodRate_ = regs_.axes[patternAxisIndex_[0]].V * Multiplier(patternAxisIndex_[0]);
        patternStartUs_ = s.nowUs;
        periodsRun_ = 0;
        patternRunning_ = !stack_.empty() && periodRate_ > 0;
        UpdateStatus(s);
        return;
    case 0x36:
        patternRegisters_ = true;
        return;
    case 0x37:
        patternRegisters_ = false;
        return;
    case 0x38:
        if (stack_.size() < 3) stack_.push_back(staging_);
        UpdateStatus(s);
        return;
    case 0x39:
        stack_.clear();
        patternRunning_ = false;
        UpdateStatus(s);
        return;
    case 0x3D:
        patternInterrupt_ = false;
        return;
    case 0x3B:
        autoDecelerate_ = true;
        return;
    case 0x3C:
        autoDecelerate_ = false;
        return;
    default:
        break;
    }
    for (int i = 0; i < 4; ++i)
        if (regs_.selected & (1u << i)) AxisCommand(s, i, code);
    // Latches take the lowest selected axis.
    const int i = SelectedAxis();
    const auto latch = [&](std::int64_t v) {
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
        regs_.rr6 = static_cast<std::uint16_t>(bits & 0xFFFF);
        regs_.rr7 = static_cast<std::uint16_t>(bits >> 16);
    };
    const double unitRate = Multiplier(i) * UnitsPerPulse(i);
    switch (code) {
    case 0x10:
        latch(axes_[i].lpOffset + Pulses(s, i));
        break;
    case 0x11:
        latch(axes_[i].epOffset + Pulses(s, i));
        break;
    case 0x12:
        latch(std::llround(Mover(s, i).Speed() / unitRate));
        break;
    case 0x13:
        latch(std::llround(std::abs(Mover(s, i).Acceleration()) / (125.0 * unitRate)));
        break;
    default:
        break;
    }
    UpdateStatus(s);
}

void MotionBoard::AxisCommand(MachineState& s, int i, std::uint8_t code) {
    MotionAxisRegisters& a = regs_.axes[i];
    const std::int32_t data = Data32();
    AxisMover& mover = Mover(s, i);
    switch (code) {
    case 0x00:
        a.R = data;
        break;
    case 0x01:
        a.K = regs_.wr6;
        break;
    case 0x02:
        a.A = regs_.wr6;
        break;
    case 0x03:
        a.D = regs_.wr6;
        break;
    case 0x04:
        a.SV = regs_.wr6;
        break;
    case 0x05:
        a.V = regs_.wr6;
        if (mover.Busy()) mover.ChangeDriveSpeed(Profile(i).driveSpeed, s.nowUs);
        break;
    case 0x06:
        a.P = data;
        break;
    case 0x08:
        a.C = data;
        break;
    case 0x09:
        axes_[i].lpOffset = data - Pulses(s, i);
        break;
    case 0x0A:
        axes_[i].epOffset = data - Pulses(s, i);
        break;
    case 0x0B:
        a.compP = data;
        break;
    case 0x0C:
        a.compM = data;
        break;
    case 0x20:
    case 0x21:
    case 0x22:
    case 0x23:
        if (hold_)
            axes_[i].pending = code;
        else
            StartDrive(s, i, code);
        break;
    case 0x26:
    case 0x27:
        // A stop also drops a drive still held, and ends an interpolation of the axis.
        axes_[i].pending = 0;
        mover.Stop(code == 0x27, s.nowUs);
        if (interpolation_.active)
            for (int k = 0; k < interpolation_.count; ++k)
                if (interpolation_.axes[k] == i) interpolation_.active = false;
        break;
    default:
        break;
    }
}

// ---- For tests ------------------------------------------------------------------------------

MotionBoardRegisters MotionBoard::Registers() const {
    return machine_.Access([&](MachineState& s) {
        MotionBoardRegisters r = regs_;
        for (int i = 0; i < 4; ++i) {
            r.axes[i].LP = static_cast<std::int32_t>(axes_[i].lpOffset + Pulses(s, i));
            r.axes[i].EP = static_cast<std::int32_t>(axes_[i].epOffset + Pulses(s, i));
        }
        return r;
    });
}

void MotionBoard::SetInputs(std::uint16_t rr4, std::uint16_t rr5) {
    machine_.Access([&](MachineState&) {
        regs_.rr4 = rr4;
        regs_.rr5 = rr5;
    });
}

std::vector<MotionBoard::Strobe> MotionBoard::Strobes() const {
    return machine_.Access([&](MachineState&) { return strobes_; });
}

int MotionBoard::PatternSetsRun() const {
    return machine_.Access([&](MachineState&) { return setsRun_; });
}

// Closing a handle ends the arming and lets go of the handed event: nothing is signalled after.
void MotionBoard::Closed(HANDLE) {
    machine_.Access([&](MachineState&) {
        armed_ = false;
        event_.reset();
    });
}

std::vector<MotionCommand> MotionBoard::Commands() const {
    return machine_.Access([&](MachineState&) { return commands_; });
}

void MotionBoard::ClearCommands() {
    machine_.Access([&](MachineState&) { commands_.clear(); });
}

bool MotionBoard::Armed() const {
    return machine_.Access([&](MachineState&) { return armed_; });
}

std::shared_ptr<Event> MotionBoard::HandedEvent() const {
    return machine_.Access([&](MachineState&) { return event_; });
}

std::int32_t MotionBoard::LogicalPosition(int axis) const {
    return Registers().axes[axis & 3].LP;
}

std::int32_t MotionBoard::RealPosition(int axis) const {
    return Registers().axes[axis & 3].EP;
}

bool MotionBoard::Driving(int axis) const {
    return machine_.Access([&](MachineState& s) { return Mover(s, axis & 3).Busy(); });
}

DeviceId InstallMotionBoard(const std::shared_ptr<MotionBoard>& board) {
    return RegisterInterface(kMotionBoardClass, board);
}

std::vector<std::shared_ptr<MotionBoard>> InstallMotionBoards(Machine& machine) {
    std::vector<std::shared_ptr<MotionBoard>> boards;
    for (int id : machine.Settings().motionBoardIds) {
        boards.push_back(std::make_shared<MotionBoard>(machine, id));
        InstallMotionBoard(boards.back());
    }
    return boards;
}

} // namespace tavro::sim
