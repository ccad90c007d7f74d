/*
 * Answers the device requests of two simulated counter boards, a USB box and a PCI card, from
 * counters fed with the machine's state. A counter request is checked for size and then handled
 * inside machine_.Access, where Watch runs before the request is carried out; a step hook makes
 * the same call as the machine runs. The USB box takes one control code carrying a request number
 * and a 32-bit argument, while the PCI card is worked through word registers and two block
 * requests. On both, a latch is armed by one request and its counts are read by another.
 */
#include "counterboards.h"

#include <cstring>

namespace tavro::vendor {

using deviceio::DWORD;
using Input = ScaleCounters::Input;
using MarkMode = ScaleCounters::MarkMode;

namespace {

constexpr DWORD kVendorRequest = 0x222059;
constexpr DWORD kGetDescriptor = 0x222004;
constexpr std::int32_t kAddress[3] = {775, 779, 783};

// The USB box sends its counts high byte first. The unsigned copy keeps the bit pattern of a
// negative count, so -2 goes out as FF FF FF FE.
void PutBigEndian(std::uint8_t* out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(v >> 24);
    out[1] = static_cast<std::uint8_t>(v >> 16);
    out[2] = static_cast<std::uint8_t>(v >> 8);
    out[3] = static_cast<std::uint8_t>(v);
}

// Words of the PCI card go low byte first, the opposite of the USB box's counts.
void PutWord(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t WordAt(const std::uint8_t* in) {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

// The index in kAddress is the axis, so 779 gives 1. An unknown address gives -1, which callers
// must test before they touch a counter.
int AxisOfAddress(std::int32_t address) {
    for (int i = 0; i < 3; ++i)
        if (kAddress[i] == address) return i;
    return -1;
}

// The standard 18-byte device descriptor of the box.
constexpr std::uint8_t kDescriptor[18] = {18,   1,    0x10, 0x01, 0xFF, 0xFF, 0xFF, 64, 0x47,
                                          0x05, 0x31, 0x21, 0x01, 0x00, 1,    2,    0,  1};

} // namespace

// ---- USB scale box ------------------------------------------------------------------------

UsbScaleBox::UsbScaleBox(sim::Machine& machine, char version)
    : machine_(machine), version_(version), counters_(machine) {
    // The hook captures this, so the destructor has to remove it before the object goes away.
    hook_ = machine_.AddStepHook([this](sim::MachineState& s) { counters_.Watch(s); });
}

UsbScaleBox::~UsbScaleBox() {
    machine_.RemoveStepHook(hook_);
}

bool UsbScaleBox::Control(const deviceio::Request& request, DWORD& returned, DWORD& error) {
    if (request.code == kGetDescriptor) {
        if (!request.out || request.outSize < sizeof kDescriptor) {
            error = deviceio::ERROR_INSUFFICIENT_BUFFER;
            return false;
        }
        std::memcpy(request.out, kDescriptor, sizeof kDescriptor);
        returned = sizeof kDescriptor;
        return true;
    }
    // Ten bytes are the least that hold the request number in byte 4 and the argument in bytes 6
    // to 9.
    if (request.code != kVendorRequest || !request.in || request.inSize < 10) {
        error = deviceio::ERROR_INVALID_PARAMETER;
        return false;
    }
    const std::uint8_t* b = request.in;
    // High byte first: bytes 0, 0, 3, 11 make 3 * 256 + 11 = 779. Each byte is widened to unsigned
    // before its shift, so a high bit can't run into a sign.
    const std::uint32_t argument =
        (std::uint32_t(b[6]) << 24) | (std::uint32_t(b[7]) << 16) | (std::uint32_t(b[8]) << 8) | b[9];
    std::uint8_t reply[18] = {};
    DWORD size = 0;
    const bool ok = machine_.Access([&](sim::MachineState& s) {
        counters_.Watch(s);
        return Vendor(s, b[4], argument, reply, size);
    });
    if (!ok) {
        error = deviceio::ERROR_INVALID_FUNCTION;
        return false;
    }
    // The size of the reply is known only once Vendor has run, so a request refused here has
    // already had its effect on the counters.
    if (request.outSize < size || (!request.out && size)) {
        error = deviceio::ERROR_INSUFFICIENT_BUFFER;
        return false;
    }
    if (size) std::memcpy(request.out, reply, size);
    returned = size;
    return true;
}

bool UsbScaleBox::Vendor(sim::MachineState& s, std::uint8_t request, std::uint32_t argument,
                         std::uint8_t* reply, DWORD& size) {
    const auto value = static_cast<std::int32_t>(argument);
    switch (request) {
    case 143:
        reply[0] = static_cast<std::uint8_t>(version_);
        size = 1;
        return true;
    case 63:
        for (int i = 0; i < 3; ++i)
            PutBigEndian(reply + 4 * i, counters_.Count(s, i));
        size = 12;
        return true;
    case 62: {
        // The axis comes from the address stored by an earlier request 61, as the argument here is
        // the count to load. With no known address nothing is loaded and the reply is 0.
        const int axis = AxisOfAddress(address_);
        if (axis >= 0) counters_.Load(s, axis, value);
        reply[0] = axis >= 0 ? 1 : 0;
        size = 1;
        return true;
    }
    case 61:
        address_ = value;
        reply[0] = 1;
        size = 1;
        return true;
    case 60: {
        const int axis = AxisOfAddress(value);
        if (axis >= 0) counters_.ArmMark(s, axis, MarkMode::HoldAtZero);
        // The argument is echoed even when it names no axis and nothing was armed.
        PutBigEndian(reply, value);
        size = 4;
        return true;
    }
    case 59:
        counters_.ArmLatch(s, 0, Input::Either);
        reply[0] = 1;
        size = 1;
        return true;
    case 58:
        counters_.DisarmLatch(0);
        reply[0] = 1;
        size = 1;
        return true;
    case 57: {
        // Requests 59, 58 and 57 share latch 0: 59 arms it for either input, 58 disarms it and 57
        // reads what it holds.
        const auto counts = counters_.LatchedCounts(0);
        for (int i = 0; i < 3; ++i)
            PutBigEndian(reply + 4 * i, counts[i]);
        size = 12;
        return true;
    }
    case 56:
        // The level is inverted: 0 while the probe or the pedal is down, 1 while both are up.
        reply[0] = ScaleCounters::InputDown(s, Input::Either) ? 0 : 1;
        size = 1;
        return true;
    default:
        return false;
    }
}

deviceio::DeviceId InstallUsbScaleBox(const std::shared_ptr<UsbScaleBox>& box, int number) {
    return deviceio::RegisterNamed("ezusb-" + std::to_string(number), box);
}

// ---- PCI counter card ---------------------------------------------------------------------

PciCounterBoard::PciCounterBoard(sim::Machine& machine) : machine_(machine), counters_(machine) {
    hook_ = machine_.AddStepHook([this](sim::MachineState& s) { counters_.Watch(s); });
}

PciCounterBoard::~PciCounterBoard() {
    machine_.RemoveStepHook(hook_);
}

std::uint16_t PciCounterBoard::InputEnable() {
    // Read through Access because requests change the mask inside Access too.
    return machine_.Access([&](sim::MachineState&) { return inputEnable_; });
}

bool PciCounterBoard::MarkArmed(int axis) {
    return machine_.Access(
        [&](sim::MachineState&) { return axis >= 0 && axis < 3 && counters_.MarkArmed(axis); });
}

// The latch takes the counts at the next press of an enabled input.
void PciCounterBoard::ArmLatches(sim::MachineState& s) {
    if (inputEnable_ & 1)
        counters_.ArmLatch(s, 0, Input::Probe);
    else
        counters_.DisarmLatch(0);
    if (inputEnable_ & 2)
        counters_.ArmLatch(s, 1, Input::Pedal);
    else
        counters_.DisarmLatch(1);
}

void PciCounterBoard::Write(sim::MachineState& s, std::uint16_t offset, std::uint16_t value) {
    switch (offset) {
    case 0:
        // The whole word must equal 0x8000 for a reset; with other bits set as well it falls
        // through to the axis bits below.
        if (value == 0x8000) {
            counters_.Reset();
            inputEnable_ = 0;
            taken_ = {};
            return;
        }
        // Bits 0 to 3 zero an axis and bits 4 to 7 arm its mark. The value 0x21 zeroes axis 0 and
        // arms axis 1.
        for (int i = 0; i < 4; ++i) {
            if (value & (1u << i)) counters_.Load(s, i, 0);
            if (value & (16u << i)) counters_.ArmMark(s, i, MarkMode::HoldAtZero);
        }
        return;
    case 4:
        // Copies the chosen counts into taken_, so the two halves read later belong to one moment
        // even if the axis moves between the reads.
        for (int i = 0; i < 4; ++i)
            if (value & (1u << i)) taken_[i] = counters_.Count(s, i);
        return;
    case 8:
        // Only stores the mask; the latches follow it when request 0x222010 calls ArmLatches.
        inputEnable_ = value & 3;
        return;
    default:
        return;
    }
}

std::uint16_t PciCounterBoard::Read(sim::MachineState& s, std::uint16_t offset) {
    // Each axis takes eight bytes of offsets, high word first. Offset 20 gives axis 20 / 8 = 2
    // and, as 20 % 8 is 4, its low word.
    if (offset < 32 && offset % 4 == 0) {
        const auto count = static_cast<std::uint32_t>(taken_[offset / 8]);
        return static_cast<std::uint16_t>(offset % 8 == 0 ? count >> 16 : count & 0xFFFF);
    }
    if (offset == 32) return static_cast<std::uint16_t>((s.probe.down ? 1 : 0) | (s.pedal.down ? 2 : 0));
    if (offset == 36) return kVersion;
    return 0;
}

bool PciCounterBoard::Control(const deviceio::Request& request, DWORD& returned, DWORD& error) {
    returned = 0;
    // Four bytes hold the offset word and the value word of a register request. Codes not handled
    // below need four as well, so a shorter one fails as a bad parameter before its code is looked
    // at.
    const bool sized = request.in && request.inSize >= (request.code == 0x222008   ? 16u
                                                        : request.code == 0x222010 ? 512u
                                                                                   : 4u);
    if (!sized) {
        error = deviceio::ERROR_INVALID_PARAMETER;
        return false;
    }
    return machine_.Access([&](sim::MachineState& s) {
        counters_.Watch(s);
        switch (request.code) {
        case 0x222000:
            Write(s, WordAt(request.in), WordAt(request.in + 2));
            return true;
        case 0x22200C:
            // A break leaves the switch for the insufficient-buffer error after it; the handled
            // cases return directly.
            if (!request.out || request.outSize < 4) break;
            PutWord(request.out, WordAt(request.in));
            PutWord(request.out + 2, Read(s, WordAt(request.in)));
            returned = 4;
            return true;
        case 0x222008: {
            if (!request.out || request.outSize < 16) break;
            // The latch of whichever enabled input pressed last.
            const int latch = counters_.Latched(1) && !counters_.Latched(0) ? 1 : 0;
            const auto counts = counters_.LatchedCounts(latch);
            for (int i = 0; i < 4; ++i) {
                // The high word goes first but each word is low byte first, so a count of
                // 0x00012345 is sent as 01 00 45 23.
                const auto c = static_cast<std::uint32_t>(counts[i]);
                PutWord(request.out + 4 * i, static_cast<std::uint16_t>(c >> 16));
                PutWord(request.out + 4 * i + 2, static_cast<std::uint16_t>(c & 0xFFFF));
            }
            returned = 16;
            return true;
        }
        case 0x222010:
            ArmLatches(s);
            // The output buffer is optional here: the latches are armed either way, and without
            // room for 512 bytes the returned size stays 0.
            if (request.out && request.outSize >= 512) returned = 512;
            return true;
        default:
            error = deviceio::ERROR_INVALID_FUNCTION;
            return false;
        }
        error = deviceio::ERROR_INSUFFICIENT_BUFFER;
        return false;
    });
}

deviceio::DeviceId InstallPciCounterBoard(const std::shared_ptr<PciCounterBoard>& board) {
    return deviceio::RegisterInterface(kPciCounterClass, board);
}

SimulatedScaleBoards::SimulatedScaleBoards(sim::Machine& machine)
    : box_(std::make_shared<UsbScaleBox>(machine)), pci_(std::make_shared<PciCounterBoard>(machine)) {
    // Both boards are fully built by now, so a request can reach them as soon as they are
    // registered. Number 0 registers the box as "ezusb-0".
    boxId_ = InstallUsbScaleBox(box_, 0);
    pciId_ = InstallPciCounterBoard(pci_);
}

SimulatedScaleBoards::~SimulatedScaleBoards() {
    // Both registrations end before the members holding the boards are destroyed.
    deviceio::Unregister(boxId_);
    deviceio::Unregister(pciId_);
}

} // namespace tavro::vendor
