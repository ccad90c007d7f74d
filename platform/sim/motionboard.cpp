#include "motionboard.h"

#include <cstring>

namespace tavro::sim {

using namespace deviceio;

namespace {
constexpr DWORD kWriteRegister = 0x222000;
constexpr DWORD kReadRegister = 0x222004;
constexpr DWORD kArmInterrupt = 0x222008;
constexpr DWORD kHandOverEvent = 0x22200C;
} // namespace

MotionBoard::MotionBoard(Machine& machine, int id) : machine_(machine), id_(id & 0x0F) {}

bool MotionBoard::Control(const Request& request, DWORD& returned, DWORD& error) {
    switch (request.code) {
    case kWriteRegister: {
        if (request.inSize != 4) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        std::uint16_t words[2];
        std::memcpy(words, request.in, 4);
        return Write(words[0], words[1], error);
    }
    case kReadRegister: {
        if (request.inSize < 4 || request.outSize < 4) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        std::uint16_t words[2];
        std::memcpy(words, request.in, 4);
        if (!Read(words[0], words[1], error)) return false;
        std::memcpy(request.out, words, 4);
        returned = 4;
        return true;
    }
    case kArmInterrupt: {
        std::lock_guard lock(mutex_);
        armed_ = true;
        return true;
    }
    case kHandOverEvent: {
        if (request.inSize < 4) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        HANDLE handle = 0;
        std::memcpy(&handle, request.in, 4);
        std::shared_ptr<Event> event = ReferenceEvent(handle, error);
        if (!event) return false;
        std::lock_guard lock(mutex_);
        event_ = std::move(event);
        return true;
    }
    default:
        error = ERROR_INVALID_FUNCTION;
        return false;
    }
}

int MotionBoard::SelectedAxis() const {
    for (int i = 0; i < 4; ++i)
        if (regs_.selected & (1u << i)) return i;
    return 0;
}

std::int32_t MotionBoard::Data32() const {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(regs_.wr7) << 16) | regs_.wr6);
}

bool MotionBoard::Write(std::uint16_t offset, std::uint16_t value, DWORD& error) {
    std::lock_guard lock(mutex_);
    const auto perAxis = [&](std::uint16_t MotionAxisRegisters::*field) {
        for (int i = 0; i < 4; ++i)
            if (regs_.selected & (1u << i)) regs_.axes[i].*field = value;
    };
    switch (offset) {
    case 0:
        Command(value);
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

bool MotionBoard::Read(std::uint16_t offset, std::uint16_t& value, DWORD& error) {
    std::lock_guard lock(mutex_);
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

void MotionBoard::Command(std::uint16_t word) {
    regs_.wr0 = word;
    commands_.push_back({word, regs_.wr6, regs_.wr7});
    if (word == 0x8000) {
        // Reset: the power-on state of the registers; the inputs stay as wired.
        MotionBoardRegisters fresh;
        fresh.rr4 = regs_.rr4;
        fresh.rr5 = regs_.rr5;
        regs_ = fresh;
        regs_.wr0 = word;
        return;
    }
    regs_.selected = static_cast<std::uint8_t>((word >> 8) & 0x0F);
    const std::uint8_t code = word & 0xFF;
    const std::int32_t data = Data32();
    for (int i = 0; i < 4; ++i) {
        if (!(regs_.selected & (1u << i))) continue;
        MotionAxisRegisters& a = regs_.axes[i];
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
            break;
        case 0x06:
            a.P = data;
            break;
        case 0x08:
            a.C = data;
            break;
        case 0x09:
            a.LP = data;
            break;
        case 0x0A:
            a.EP = data;
            break;
        case 0x0B:
            a.compP = data;
            break;
        case 0x0C:
            a.compM = data;
            break;
        default:
            break;
        }
    }
    // Latches take the lowest selected axis.
    const MotionAxisRegisters& a = regs_.axes[SelectedAxis()];
    const auto latch = [&](std::int32_t v) {
        regs_.rr6 = static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFF);
        regs_.rr7 = static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) >> 16);
    };
    switch (code) {
    case 0x10:
        latch(a.LP);
        break;
    case 0x11:
        latch(a.EP);
        break;
    case 0x12:
        latch(0);
        break; // still: no current speed
    case 0x13:
        latch(0);
        break;
    default:
        break;
    }
}

MotionBoardRegisters MotionBoard::Registers() const {
    std::lock_guard lock(mutex_);
    return regs_;
}

std::vector<MotionCommand> MotionBoard::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void MotionBoard::ClearCommands() {
    std::lock_guard lock(mutex_);
    commands_.clear();
}

bool MotionBoard::Armed() const {
    std::lock_guard lock(mutex_);
    return armed_;
}

std::shared_ptr<Event> MotionBoard::HandedEvent() const {
    std::lock_guard lock(mutex_);
    return event_;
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
