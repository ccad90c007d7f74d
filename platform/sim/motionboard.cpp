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

void MotionBoard::StartDrive(MachineState& s, int i, int code) {
    AxisMover& mover = Mover(s, i);
    const SpeedProfile profile = Profile(i);
    const int direction = code == 0x20 || code == 0x22 ? 1 : -1;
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
    UpdateStatus(s);
}

void MotionBoard::UpdateStatus(MachineState& s) {
    std::uint16_t driving = 0;
    for (int i = 0; i < 4; ++i)
        if (Mover(s, i).Busy()) driving |= static_cast<std::uint16_t>(1u << i);
    regs_.rr0 = static_cast<std::uint16_t>((regs_.rr0 & ~0x000Fu) | driving);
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
    const MotionAxisRegisters& axis = regs_.axes[SelectedAxis()];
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
        // A stop also drops a drive still held.
        axes_[i].pending = 0;
        mover.Stop(code == 0x27, s.nowUs);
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
