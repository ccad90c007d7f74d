// The simulated motion board's register decoding: the device requests, the register writes and
// reads, and the commands written to WR0. Drives, interpolation, bit patterns and signals live in
// files of their own.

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

// Only the low four bits of the ID are kept, so 18 answers as 2.
MotionBoard::MotionBoard(Machine& machine, int id) : machine_(machine), id_(id & 0x0F) {
    machine_.Access([&](MachineState& s) {
        u_.Advance(s.nowUs);
        PowerOn(s);
    });
    // Hooked up last, so the first Step finds a board that has been through PowerOn. The hook
    // captures this object's address, so it must be removed before the board goes.
    hook_ = machine_.AddStepHook([this](MachineState& s) { Step(s); });
}

MotionBoard::~MotionBoard() {
    // Waits for the machine's lock, so no step is inside the board when its members are destroyed.
    machine_.RemoveStepHook(hook_);
}

// On failure this returns false with error set. Only a register read sets returned; the other
// requests send nothing back.
bool MotionBoard::Control(const Request& request, DWORD& returned, DWORD& error) {
    switch (request.code) {
    case kWriteRegister: {
        if (request.inSize != 4) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        // The first word is the register's offset, the second its value. Copying the bytes puts no
        // demand on the alignment of the caller's buffer.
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
        // The reply repeats the offset in the first word and carries the value in the second. A
        // refused offset leaves the caller's buffer untouched.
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
        // The request carries four bytes; where a HANDLE is wider, the zero start fills the rest.
        HANDLE handle = 0;
        std::memcpy(&handle, request.in, 4);
        std::shared_ptr<Event> event = ReferenceEvent(handle, error);
        // A failed lookup leaves the event handed over earlier in place.
        if (!event) return false;
        machine_.Access([&](MachineState&) { event_ = std::move(event); });
        return true;
    }
    default:
        error = ERROR_INVALID_FUNCTION;
        return false;
    }
}

// ---- Registers ------------------------------------------------------------------------------

int MotionBoard::SelectedAxis() const {
    // The lowest selected axis wins: a mask of 6 gives axis 1. With nothing selected the answer is
    // axis 0, whereas register writes then reach no axis.
    for (int i = 0; i < 4; ++i)
        if (regs_.selected & (1u << i)) return i;
    return 0;
}

std::int32_t MotionBoard::Data32() const {
    // WR7 is the high half: 0xFFFF there and 0xFFFE in WR6 make -2. It is widened to unsigned
    // first, because shifting a promoted 0xFFFF by 16 would overflow an int.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(regs_.wr7) << 16) | regs_.wr6);
}

bool MotionBoard::Write(MachineState& s, std::uint16_t offset, std::uint16_t value, DWORD& error) {
    // One write reaches all selected axes; with none selected it still succeeds and changes
    // nothing.
    const auto perAxis = [&](std::uint16_t MotionAxisRegisters::*field) {
        for (int i = 0; i < 4; ++i)
            if (regs_.selected & (1u << i)) regs_.axes[i].*field = value;
    };
    // Between commands 0x36 and 0x37 these offsets fill the pattern's six staging slots, offset 20
    // going to slot 3. WR2 to WR7 keep their old values meanwhile, so a command that takes data
    // from WR6 and WR7 would use what was there before.
    if (pattern_.registers && offset >= 8 && offset <= 28 && offset % 4 == 0) {
        pattern_.staging[(offset - 8) / 4] = value;
        return true;
    }
    // Runs ahead of the store below, so the old WR3 is still in the registers while the new value
    // is passed in. It concerns axis 2 only.
    if (offset == 12 && (regs_.selected & 4)) WatchStrobes(s, value);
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
    // Refreshed before each read, so the status answers for the time Access has just brought the
    // model to.
    UpdateStatus(s);
    MotionAxisRegisters& axis = regs_.axes[SelectedAxis()];
    if (offset == 76) {
        // Reading RR3 clears the causes it shows.
        value = axis.rr3;
        // Only the lowest selected axis is cleared; the others keep their causes until they are
        // selected and read.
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
    // Logged before the command runs, with the data words as they stood when it was given.
    commands_.push_back({word, regs_.wr6, regs_.wr7});
    // Must be tested on the whole word before decoding, which would take it for code 0 with no
    // axis selected.
    if (word == 0x8000) {
        PowerOn(s);
        // Stored again so that WR0 holds the reset word whatever PowerOn leaves there.
        regs_.wr0 = word;
        return;
    }
    // The word 0x0302 gives code 0x02 to axes 0 and 1. The selection stays after the command and
    // decides where later writes to WR1 to WR3 go and which axis is read; board commands change it
    // too.
    regs_.selected = static_cast<std::uint8_t>((word >> 8) & 0x0F);
    const auto code = static_cast<std::uint8_t>(word & 0xFF);
    if (!BoardCommand(s, code)) {
        for (int i = 0; i < 4; ++i)
            if (regs_.selected & (1u << i)) AxisCommand(s, i, code);
        // Outside the loop, because RR6 and RR7 are shared by all axes and can hold just one
        // latched value.
        Latch(s, code);
    }
    UpdateStatus(s);
}

// The commands that concern the board as a whole; false for the per-axis ones.
bool MotionBoard::BoardCommand(MachineState& s, std::uint8_t code) {
    switch (code) {
    case 0x24:
        // From here on, drive commands are parked in pending, one per axis, until 0x25 releases
        // them.
        hold_ = true;
        return true;
    case 0x25:
        // Held drives start together.
        hold_ = false;
        for (int i = 0; i < 4; ++i)
            if (axes_[i].pending) {
                StartDrive(s, i, axes_[i].pending);
                // Zero can mean nothing parked because the drive codes are 0x20 to 0x23.
                axes_[i].pending = 0;
            }
        return true;
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x33:
        StartInterpolation(s, code);
        return true;
    case 0x34:
    case 0x35:
        StartPattern(s, code);
        return true;
    case 0x36:
        pattern_.registers = true;
        return true;
    case 0x37:
        pattern_.registers = false;
        return true;
    case 0x38:
        // The stack takes at most three staged sets; a further one is dropped and the command
        // still counts as handled.
        if (pattern_.stack.size() < 3) pattern_.stack.push_back(pattern_.staging);
        return true;
    case 0x39:
        pattern_.stack.clear();
        pattern_.running = false;
        return true;
    case 0x3D:
        pattern_.interrupt = false;
        return true;
    case 0x3B:
        autoDecelerate_ = true;
        return true;
    case 0x3C:
        autoDecelerate_ = false;
        return true;
    default:
        return false;
    }
}

// Latches take the lowest selected axis.
void MotionBoard::Latch(MachineState& s, std::uint8_t code) {
    const int i = SelectedAxis();
    const auto latch = [&](std::int64_t v) {
        // Keeps the low 32 bits, so a negative value reads back as two's complement: -2 gives
        // 0xFFFE in RR6 and 0xFFFF in RR7.
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
        regs_.rr6 = static_cast<std::uint16_t>(bits & 0xFFFF);
        regs_.rr7 = static_cast<std::uint16_t>(bits >> 16);
    };
    // The mover units per second in one count of latched speed. With a multiplier of 10 and 500
    // units per pulse this is 5000, so a speed of 20000000 latches as 4000.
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
        // Acceleration is counted in steps of 125 such rates: with the same numbers, 200000000
        // latches as 320. The magnitude is taken, so slowing down reads as positive.
        latch(std::llround(std::abs(Mover(s, i).Acceleration()) / (125.0 * unitRate)));
        break;
    default:
        break;
    }
}

void MotionBoard::AxisCommand(MachineState& s, int i, std::uint8_t code) {
    MotionAxisRegisters& a = regs_.axes[i];
    // The data must be in WR6 and WR7 before the command word is written. The 16-bit parameters
    // take WR6 alone and ignore WR7.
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
        // A drive under way takes the new speed at once; the other parameter codes only store
        // their value here.
        if (mover.Busy()) mover.ChangeDriveSpeed(Profile(i).driveSpeed, s.nowUs);
        break;
    case 0x06:
        a.P = data;
        break;
    case 0x08:
        a.C = data;
        break;
    case 0x09:
        // Setting a counter moves no axis, it only shifts the offset: at 1500 pulses, data 0 gives
        // -1500, and at 1700 the counter then reads 200. The machine's own position is left alone.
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
        // While held, a second drive command for the same axis replaces the first.
        if (hold_)
            axes_[i].pending = code;
        else
            StartDrive(s, i, code);
        break;
    case 0x26:
    case 0x27:
        StopAxis(s, i, code == 0x27);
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
            // Worked out into the copy from the mover's present position; this call leaves regs_
            // as it is.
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
    // Returned as a copy, so the caller can go through it after the lock is released while steps
    // go on.
    return machine_.Access([&](MachineState&) { return strobes_; });
}

int MotionBoard::PatternSetsRun() const {
    return machine_.Access([&](MachineState&) { return pattern_.setsRun; });
}

// Closing a handle ends the arming and lets go of the handed event: nothing is signalled after.
void MotionBoard::Closed(HANDLE) {
    // The handle is not looked at: whichever one closes, the arming and the event go.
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
    // The mask keeps the index within the four axes, so 5 means axis 1.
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

// Each board keeps a reference to the machine and unhooks itself from it when destroyed, so the
// machine must outlive the boards. They are hooked up, and so stepped, in the order of the
// settings' list.
std::vector<std::shared_ptr<MotionBoard>> InstallMotionBoards(Machine& machine) {
    std::vector<std::shared_ptr<MotionBoard>> boards;
    for (int id : machine.Settings().motionBoardIds) {
        boards.push_back(std::make_shared<MotionBoard>(machine, id));
        InstallMotionBoard(boards.back());
    }
    return boards;
}

} // namespace tavro::sim
