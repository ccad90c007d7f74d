// The PCI counter card: four device I/O controls on the first instance of its interface class,
// little-endian 16-bit words in every buffer.

#include "ostrel.h"

#include "devinterface.h"

#include <cstring>

namespace dio = tavro::deviceio;

namespace {

// {E2590648-4494-44AE-8EB4-8CD2AAEA40B8}: the interface class the card's driver publishes.
constexpr dio::GUID kCounterCardClass{
    0xE2590648, 0x4494, 0x44AE, {0x8E, 0xB4, 0x8C, 0xD2, 0xAA, 0xEA, 0x40, 0xB8}};

constexpr dio::DWORD kWriteRegister = 0x222000;
constexpr dio::DWORD kReadLatched = 0x222008;
constexpr dio::DWORD kReadRegister = 0x22200C;
constexpr dio::DWORD kArmLatch = 0x222010;

// The same offset names different things by direction: 0, 4 and 8 are written here as command,
// latch mask and input enable, while ReadCount reads the two words of axis 0 at 0 and 4 and the
// high word of axis 1 at 8.
constexpr std::uint16_t kCommand = 0;
constexpr std::uint16_t kLatchAxes = 4;
constexpr std::uint16_t kInputEnable = 8;
constexpr std::uint16_t kPins = 32;
constexpr std::uint16_t kVersion = 36;

constexpr float kDefaultResolution = 0.001f;
constexpr float kDefaultFactor = 1.0f;

// The two unopened values of handle differ in effect: with 0 the resolution and factor setters
// keep what they are given, with -1 they refuse it and restore the defaults.
struct State {
    dio::HANDLE handle = 0; // 0 before the first open, -1 after a failed open or a close
    float resolution = kDefaultResolution;
    float factor = kDefaultFactor;
    bool input0 = false;
    bool input1 = false;
};

State state;

// Tests for -1 alone, so a library that was never opened passes as not closed. Register calls then
// go on to DeviceIoControl with handle 0 and fail there.
bool Closed() {
    return state.handle == dio::INVALID_HANDLE_VALUE;
}

// Must come before any shift or offset made from the axis: a negative shift count would be
// undefined, and axis 4 would address registers beyond the four counters.
bool ValidAxis(std::int32_t axis) {
    return axis >= 0 && axis <= 3;
}

// Two words through a little-endian 32-bit value, so the layout never depends on the host.
std::uint32_t Words(std::uint16_t first, std::uint16_t second) {
    // The first word ends up in bytes 0 and 1, the second in bytes 2 and 3: offset 8 with value 3
    // becomes 0x00030008 and travels as 08 00 03 00.
    return std::uint32_t(first) | (std::uint32_t(second) << 16);
}

void PutLittleEndian(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint16_t Word(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool WriteRegister(std::uint16_t offset, std::uint16_t value) {
    std::uint8_t in[4];
    PutLittleEndian(in, Words(offset, value));
    dio::DWORD returned = 0;
    return dio::DeviceIoControl(state.handle, kWriteRegister, in, sizeof in, nullptr, 0, &returned, nullptr);
}

// One buffer is both request and reply: the offset goes out in the first word and the value comes
// back in the second. A reply shorter than four bytes counts as a failure, and *value is then left
// as it was.
bool ReadRegister(std::uint16_t offset, std::uint16_t* value) {
    std::uint8_t buffer[4];
    PutLittleEndian(buffer, Words(offset, 0));
    dio::DWORD returned = 0;
    if (!dio::DeviceIoControl(state.handle, kReadRegister, buffer, sizeof buffer, buffer, sizeof buffer,
                              &returned, nullptr) ||
        returned < 4)
        return false;
    *value = Word(buffer + 2);
    return true;
}

// The high word is widened to unsigned before the shift, so its top bit becomes the sign without a
// signed overflow: 0xFFFF and 0xFFFE give 0xFFFFFFFE, which is -2.
std::int32_t Count(std::uint16_t high, std::uint16_t low) {
    return static_cast<std::int32_t>((std::uint32_t(high) << 16) | low);
}

// The latch write has to precede the reads, because the two halves come from separate requests. On
// a running count, 0x0000FFFF stepping to 0x00010000 between them would read as 0. Axis 2 writes
// mask 4, then reads offsets 16 and 20.
bool ReadCount(std::int32_t axis, std::int32_t* count) {
    std::uint16_t high = 0, low = 0;
    if (!WriteRegister(kLatchAxes, static_cast<std::uint16_t>(1u << axis))) return false;
    const auto at = static_cast<std::uint16_t>(8 * axis);
    if (!ReadRegister(at, &high) || !ReadRegister(static_cast<std::uint16_t>(at + 4), &low)) return false;
    *count = Count(high, low);
    return true;
}

// A single write of mask 15 latches the four axes together, where four ReadCount calls would latch
// them one after another. A failure can leave counts partly filled, so callers copy from it only
// after true.
bool ReadFour(std::int32_t counts[4]) {
    if (!WriteRegister(kLatchAxes, 15)) return false;
    for (int i = 0; i < 4; ++i) {
        std::uint16_t high = 0, low = 0;
        if (!ReadRegister(static_cast<std::uint16_t>(8 * i), &high) ||
            !ReadRegister(static_cast<std::uint16_t>(8 * i + 4), &low))
            return false;
        counts[i] = Count(high, low);
    }
    return true;
}

// Multiplies in long double and narrows to float once at the end: 70000 counts at resolution
// 0.0005 and factor 2 give 70.
float Scaled(std::int32_t count) {
    return static_cast<float>(static_cast<long double>(count) * state.resolution * state.factor);
}

// The static buffers start zeroed and in is never written, so each call sends 512 zero bytes. The
// reply is not examined; only the success of the request counts.
bool ArmLatch() {
    static std::uint8_t in[512], out[512];
    dio::DWORD returned = 0;
    return dio::DeviceIoControl(state.handle, kArmLatch, in, sizeof in, out, sizeof out, &returned, nullptr);
}

std::uint16_t InputMask() {
    return static_cast<std::uint16_t>((state.input0 ? 1 : 0) | (state.input1 ? 2 : 0));
}

// The flags change first, so the register always encodes both inputs, also after a call that
// found no card.
bool SetInput(bool& flag, bool on) {
    flag = on;
    if (Closed()) return false;
    if (!WriteRegister(kInputEnable, InputMask())) return false;
    // Arming follows a successful register write and happens only when an input is switched on;
    // switching off ends with the write.
    return on ? ArmLatch() : true;
}

} // namespace

extern "C" {

bool Pci_OpenSession_SCALE(void) {
    state.handle = dio::INVALID_HANDLE_VALUE;
    dio::DWORD error = 0;
    state.handle = tavro::devinterface::OpenDevice(&kCounterCardClass, 0, &error);
    return !Closed();
}

// The handle is given up only once CloseHandle has succeeded, and a second close returns false.
// Resolution, factor and the input flags outlive the session.
bool Pci_CloseSession_SCALE(void) {
    if (Closed() || !dio::CloseHandle(state.handle)) return false;
    state.handle = dio::INVALID_HANDLE_VALUE;
    return true;
}

// A constant answer: no request is made and no open card is needed.
int32_t Pci_Get_PID_VID(void) {
    return 0;
}

// After a close or a failed open the call returns false and still changes the state, since it puts
// the default back. Before the first open the value is stored.
bool Pci_Set_Display_Resolution(float resolution) {
    if (Closed()) {
        state.resolution = kDefaultResolution;
        return false;
    }
    state.resolution = resolution;
    return true;
}

// Follows the rule of the resolution setter: a factor of 3 offered after a close leaves 1 in
// place.
bool Pci_Set_Resolution_Mul_Factor(float factor) {
    if (Closed()) {
        state.factor = kDefaultFactor;
        return false;
    }
    state.factor = factor;
    return true;
}

// Reads the stored value alone, so it works with or without an open card.
bool Pci_Get_Display_Resolution(float* resolution) {
    if (!resolution) return false;
    *resolution = state.resolution;
    return true;
}

bool Pci_Get_Resolution_Mul_Factor(float* factor) {
    if (!factor) return false;
    *factor = state.factor;
    return true;
}

// Gives the raw count without resolution or factor. A float holds whole numbers exactly up to
// 16777216, so larger counts may be rounded. *counts changes only on success.
bool Pci_Read_Position(int32_t axis, float* counts) {
    std::int32_t count = 0;
    if (!ValidAxis(axis) || !counts || Closed() || !ReadCount(axis, &count)) return false;
    *counts = static_cast<float>(count);
    return true;
}

bool Pci_Read_XYZU_Position(float* x, float* y, float* z, float* u) {
    std::int32_t counts[4];
    if (!x || !y || !z || !u || Closed() || !ReadFour(counts)) return false;
    *x = static_cast<float>(counts[0]);
    *y = static_cast<float>(counts[1]);
    *z = static_cast<float>(counts[2]);
    *u = static_cast<float>(counts[3]);
    return true;
}

bool Pci_Readout(int32_t axis, float* units) {
    std::int32_t count = 0;
    if (!ValidAxis(axis) || !units || Closed() || !ReadCount(axis, &count)) return false;
    *units = Scaled(count);
    return true;
}

bool Pci_Read_XYZU_Readout(float* x, float* y, float* z, float* u) {
    std::int32_t counts[4];
    if (!x || !y || !z || !u || Closed() || !ReadFour(counts)) return false;
    *x = Scaled(counts[0]);
    *y = Scaled(counts[1]);
    *z = Scaled(counts[2]);
    *u = Scaled(counts[3]);
    return true;
}

// Bits 4 to 7 of the command word select the axes, so axis 1 writes 0x20; Pci_XYZU_Ref_Zero sets
// the four bits in one write.
bool Pci_Ref_Zero(int32_t axis) {
    return ValidAxis(axis) && !Closed() && WriteRegister(kCommand, static_cast<std::uint16_t>(16u << axis));
}

bool Pci_XYZU_Ref_Zero(void) {
    return !Closed() && WriteRegister(kCommand, 0xF0);
}

// Uses bits 0 to 3 of the same command word: axis 2 writes 4, and Pci_XYZU_Reset writes 15 for the
// four together.
bool Pci_Axis_Reset(int32_t axis) {
    return ValidAxis(axis) && !Closed() && WriteRegister(kCommand, static_cast<std::uint16_t>(1u << axis));
}

bool Pci_XYZU_Reset(void) {
    return !Closed() && WriteRegister(kCommand, 15);
}

bool Pci_GLOBAL_Reset(void) {
    return !Closed() && WriteRegister(kCommand, 0x8000);
}

bool Pci_Version_SCALE(uint16_t* version) {
    return version && ReadRegister(kVersion, version);
}

bool Pci_EXTERNAL_READ_ENABLE0(void) {
    return SetInput(state.input0, true);
}

bool Pci_EXTERNAL_READ_DISABLE0(void) {
    return SetInput(state.input0, false);
}

bool Pci_EXTERNAL_READ_ENABLE1(void) {
    return SetInput(state.input1, true);
}

bool Pci_EXTERNAL_READ_DISABLE1(void) {
    return SetInput(state.input1, false);
}

bool Pci_EXTERNAL_PIN_VALUE_SCALE(uint8_t* input0, uint8_t* input1) {
    std::uint16_t v = 0;
    if (!input0 || !input1 || Closed() || !ReadRegister(kPins, &v)) return false;
    *input0 = (v & 1) ? 1 : 0;
    *input1 = (v & 2) ? 1 : 0;
    return true;
}

// Fetches the four externally latched counts in one request, without writing the latch register as
// ReadFour does. Each axis takes four bytes, high word first, so axis 2 is in bytes 8 to 11. A
// reply under 16 bytes fails before any output is written.
bool Pci_EXTERNAL_READ_VALUE(float* x, float* y, float* z, float* u) {
    if (!x || !y || !z || !u || Closed()) return false;
    std::uint8_t in[16] = {}, out[16] = {};
    dio::DWORD returned = 0;
    if (!dio::DeviceIoControl(state.handle, kReadLatched, in, sizeof in, out, sizeof out, &returned,
                              nullptr) ||
        returned < 16)
        return false;
    float* outs[4] = {x, y, z, u};
    for (int i = 0; i < 4; ++i)
        *outs[i] = Scaled(Count(Word(out + 4 * i), Word(out + 4 * i + 2)));
    return true;
}

} // extern "C"

namespace tavro::ostrel {

void ResetStateForTests() {
    // Neither 0 nor -1 is a handle to close. The fresh State then brings back handle 0, under
    // which the setters store values again.
    if (state.handle != 0 && !Closed()) dio::CloseHandle(state.handle);
    state = State{};
}

} // namespace tavro::ostrel
