// The USB scale box: vendor control requests through the USB driver's request I/O control, the
// counts and the operator's offsets kept in one process-wide state.

#include "merrow.h"

#include "deviceio.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace dio = tavro::deviceio;

namespace {

constexpr dio::DWORD kVendorRequest = 0x222059;
constexpr dio::DWORD kGetDescriptor = 0x222004;

// The request codes the box understands; Send puts them in byte 4 of the block.
enum Request : std::uint8_t {
    kInputPin = 56,
    kExternalValue = 57,
    kExternalDisable = 58,
    kExternalEnable = 59,
    kSData = 60,
    kWriteAddress = 61,
    kWriteData = 62,
    kReadData = 63,
    kVersion = 143,
};

// One axis: after UpdatePositions, position is raw + offset + reference in wrapping 32-bit
// arithmetic. Raw is the last count read from the box; offset carries zeroing and presets,
// reference carries what PositionRecall saved before clearing the counter.
struct AxisState {
    std::int32_t raw = 0;
    std::int32_t offset = 0;
    std::int32_t position = 0;
    std::int32_t reference = 0;
};

// Shared by every export. Handle 0 stands for no session. Resolution and factor start at 0, so
// readouts are 0 until both have been set, while count positions work without them.
struct State {
    dio::HANDLE handle = 0;
    float resolution = 0.0f;
    float factor = 0.0f;
    std::array<AxisState, 3> axes{};
};

State state;

// Per-axis address in the order X, Y, Z. It serves as the argument when a reference mark is armed
// and as the write address when PositionRecall clears a counter.
constexpr std::int32_t kMarkAddress[3] = {775, 779, 783};

// Wraps like the box's own 32-bit arithmetic, without overflowing in C++.
std::int32_t Add(std::int64_t a, std::int64_t b) {
    // The sum is formed in 64 bits and cut to the low 32, so 2147483647 + 1 gives -2147483648.
    // Unsigned conversion makes the cut well defined.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a + b));
}

// One vendor request: the 10-byte block, the argument most significant byte first in bytes 6
// to 9; the number of reply bytes, or -1 when the request failed.
int Send(std::uint8_t request, std::uint32_t argument, std::uint8_t* reply, dio::DWORD replySize) {
    // Byte 5 is never assigned and goes out as 0. The argument 775, which is 0x307, ends up as 0,
    // 0, 3, 7 in bytes 6 to 9.
    std::uint8_t block[10] = {};
    block[0] = 1; // device to host
    block[1] = 2; // vendor
    block[2] = 0; // device
    block[3] = 0;
    block[4] = request;
    block[6] = static_cast<std::uint8_t>(argument >> 24);
    block[7] = static_cast<std::uint8_t>(argument >> 16);
    block[8] = static_cast<std::uint8_t>(argument >> 8);
    block[9] = static_cast<std::uint8_t>(argument);
    dio::DWORD returned = 0;
    if (!dio::DeviceIoControl(state.handle, kVendorRequest, block, sizeof block, reply, replySize, &returned,
                              nullptr))
        return -1;
    // A successful request may answer 0 bytes, which is different from -1. Callers compare with
    // the exact length they expect, and that covers both cases.
    return static_cast<int>(returned);
}

std::int32_t BigEndian32(const std::uint8_t* bytes) {
    // Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    const std::uint32_t v = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                            (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
    return static_cast<std::int32_t>(v);
}

// Reads three counts; false (counts untouched) unless exactly 12 bytes came back.
bool ReadThree(std::uint8_t request, std::array<std::int32_t, 3>& counts) {
    // Larger than the 12 bytes wanted, so that a reply of a wrong, longer length can be told apart
    // by its count.
    std::uint8_t reply[16] = {};
    if (Send(request, 0, reply, sizeof reply) != 12) return false;
    for (int i = 0; i < 3; ++i)
        counts[i] = BigEndian32(reply + 4 * i);
    return true;
}

// A request accepted when it answers one non-zero byte.
bool Accepted(std::uint8_t request, std::uint32_t argument) {
    std::uint8_t reply[4] = {};
    // The length is tested first, so a failed or longer reply is refused whatever its first byte
    // holds.
    return Send(request, argument, reply, sizeof reply) == 1 && reply[0] != 0;
}

// Refreshes the raw counts of all three axes and then recomputes every position. When the read
// fails the old counts stay and the positions are still rebuilt from them, so a changed offset or
// reference takes effect. Nothing is reported, which is why callers return 1 even with the last
// known counts.
void UpdatePositions() {
    std::array<std::int32_t, 3> counts{};
    if (ReadThree(kReadData, counts))
        for (int i = 0; i < 3; ++i)
            state.axes[i].raw = counts[i];
    for (AxisState& a : state.axes)
        a.position = Add(std::int64_t(a.raw) + a.offset, a.reference);
}

// A count in display units, single precision as the box's readouts always were.
float Scaled(std::int32_t n) {
    // At factor 1 the count is already whole, so the rounding below is skipped.
    if (state.factor == 1.0f) return static_cast<float>(n) * state.resolution;
    float t = state.factor * static_cast<float>(n);
    // Rounds half away from zero before the resolution is applied: 3 counts at factor 1.5 give
    // 4.5, then 5, and -3 gives -5. Readouts therefore move in whole steps of the resolution.
    t = t > 0 ? t + 0.5f : t - 0.5f;
    return std::trunc(t) * state.resolution;
}

// Counts per display unit for the presets.
float CountsPerUnit() {
    float p = state.resolution * state.factor;
    // With resolution or factor still 0 there is nothing to divide by, and one count per unit is
    // used.
    if (p == 0.0f) p = 1.0f;
    // Works in tenths with a half added, then scales back. For resolution 0.001 and factor 1 that
    // is 10000.5 * 0.1, about 1000.05; the small surplus keeps Preset's truncation from landing on
    // 999.
    float c = (1.0f / p) * 10.0f;
    c = c >= 0 ? c + 0.5f : c - 0.5f;
    return c * 0.1f;
}

// Compares in double, where both 32-bit limits are exact; a float would round the upper one to
// 2147483648. NaN and infinity are refused as well.
bool FitsInt32(double v) {
    return std::isfinite(v) && v >= std::numeric_limits<std::int32_t>::min() &&
           v <= std::numeric_limits<std::int32_t>::max();
}

// Makes the current place read as the given count. The offset becomes counts - raw, so with raw
// 2700 and counts -7 it is -2707. The reference is cleared because the sum would otherwise include
// it on the next update.
int Present(int axis, std::int32_t counts) {
    AxisState& a = state.axes[axis];
    a.reference = 0;
    UpdatePositions();
    // Widened before the negation, since the lowest 32-bit value has no positive counterpart.
    a.offset = Add(counts, -std::int64_t(a.raw));
    a.position = counts;
    return 1;
}

// The box's counter is left running; only the software offset changes, so the next update gives
// raw - raw = 0 if the stage has not moved.
int Zero(int axis) {
    UpdatePositions();
    AxisState& a = state.axes[axis];
    a.offset = Add(0, -std::int64_t(a.raw));
    a.reference = 0;
    a.position = 0;
    return 1;
}

int Centre(int axis) {
    UpdatePositions();
    // Division truncates towards zero, so -7 becomes -3. The position has to be refreshed first,
    // because it is what gets halved.
    return Present(axis, state.axes[axis].position / 2);
}

// Arms the mark and drops the offset and reference, so that later positions are the box's own
// count. The last raw value is kept until the next read. The reply to the request is not examined.
int RefZero(int axis) {
    std::uint8_t reply[4];
    Send(kSData, kMarkAddress[axis], reply, sizeof reply);
    state.axes[axis] = {state.axes[axis].raw, 0, 0, 0};
    return 1;
}

// The wait is bounded: a box without a mark on the way must not hang the caller.
int RefRecall(int axis) {
    // Unlike RefZero this keeps the offset: once the mark has been passed, the position is the new
    // count plus the offset already in force.
    AxisState& a = state.axes[axis];
    a.reference = 0;
    std::uint8_t reply[4];
    Send(kSData, kMarkAddress[axis], reply, sizeof reply);
    // A steady clock, so that setting the system time cannot stretch or cut the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(MERROW_REF_RECALL_MS);
    for (;;) {
        UpdatePositions();
        // A raw count of 0 is taken as still waiting. The test comes before the deadline check, so
        // a count that has just arrived wins over an expired wait.
        if (a.raw != 0) break;
        if (std::chrono::steady_clock::now() >= end) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(MERROW_REF_RECALL_PAUSE_MS));
    }
    a.position = Add(std::int64_t(a.raw) + a.offset, a.reference);
    return 1;
}

// Clears the axis counter in the box while the shown position stays. With offset 0 and position
// 1000, the reference becomes 1000; once the counter reads 0 the sum is 1000 again, and later
// movement adds to it.
int PositionRecall(int axis) {
    AxisState& a = state.axes[axis];
    std::uint8_t reply[4];
    // The address has to go first: the data request carries only the value and goes to the address
    // set before it.
    Send(kWriteAddress, kMarkAddress[axis], reply, sizeof reply);
    Send(kWriteData, 0, reply, sizeof reply);
    // Must run before UpdatePositions, which recomputes the position from the cleared counter and
    // would lose the value being saved.
    a.reference = Add(a.position, -std::int64_t(a.offset));
    UpdatePositions();
    a.reference = Add(a.reference, a.raw);
    UpdatePositions();
    return 1;
}

int Preset(int axis, float units) {
    // Whole counts per unit times the units, cut to a whole count: 1.25 at resolution 0.001 gives
    // 1000 * 1.25 = 1250.
    const double counts = std::trunc(std::trunc(CountsPerUnit()) * units);
    // Refuses before Present runs, so the axis keeps its position. It also keeps the cast below
    // within range, outside of which it would be undefined.
    if (!FitsInt32(counts)) return 0;
    return Present(axis, static_cast<std::int32_t>(counts));
}

int ReadPosition(int axis, std::int32_t* counts) {
    if (!counts) return 0;
    UpdatePositions();
    *counts = state.axes[axis].position;
    return 1;
}

int Readout(int axis, float* units) {
    if (!units) return 0;
    UpdatePositions();
    *units = Scaled(state.axes[axis].position);
    return 1;
}

// Builds the text from right to left over a template such as "    0.000". For 1.5 with 3 decimals
// the point sits at index 5, the scaled value is 1500, its last three digits fill 8 to 6 and the 1
// goes to index 4.
const char* Display(float value, std::int32_t decimals, char* text) {
    if (!text) return text;
    // The stars and the NUL are written first, so every early return already leaves the finished
    // refusal text.
    std::memset(text, '*', 9);
    text[9] = '\0';
    // At 7 decimals the point is at index 1, which leaves room for one integer digit; with more
    // there would be none.
    if (decimals < 0 || decimals > 7) return text;
    const int q = 8 - decimals;
    char s[9];
    std::memset(s, ' ', 9);
    s[q - 1] = '0';
    s[q] = '.';
    for (int i = q + 1; i < 9; ++i)
        s[i] = '0';
    float m = value * std::pow(10.0f, static_cast<float>(decimals));
    bool negative = false;
    if (m > 0) m += 0.5f;
    // The negative case is rounded on its magnitude: -5 becomes 5.5 and then 5. The sign is
    // remembered separately, so -0.4 with no decimals still shows as "-0.".
    if (m < 0) {
        m = -(m - 0.5f);
        negative = true;
    }
    // Eight digit places at most, and one more for a sign: what does not fit shows as stars.
    if (!(m < 1e8f)) return text;
    auto n = static_cast<std::int64_t>(m);
    int digits = 0;
    for (std::int64_t k = n; k > 0; k /= 10)
        ++digits;
    const int integerDigits = std::max(1, digits - decimals);
    // The q places before the point must hold the integer digits and the sign. With one decimal q
    // is 7: -123456.7 needs 6 + 1 and fits, -1234567 needs 7 + 1 and does not.
    if (integerDigits + (negative ? 1 : 0) > q) return text;
    int pos = 8;
    for (; n > 0; n /= 10) {
        // Steps over the point. A value of 0 never enters the loop and keeps the template's zeros.
        if (pos == q) --pos;
        s[pos--] = static_cast<char>('0' + n % 10);
    }
    if (negative) {
        // The sign goes directly before the first character that is not blank, not at the left
        // edge.
        int first = 0;
        while (first < 9 && s[first] == ' ')
            ++first;
        if (first > 0) s[first - 1] = '-';
    }
    std::memcpy(text, s, 9);
    return text;
}

} // namespace

extern "C" {

// Tries the device names in order and keeps the first one that answers the version request with a
// single 'F'. A device that opens but answers otherwise is closed again before the next name.
int32_t qmzOpenSession_SCALE(void) {
    for (const char* name : {"\\\\.\\ezusb-0", "\\\\.\\ezusb-1", "\\\\.\\ezusb-2"}) {
        const dio::HANDLE handle = dio::CreateFileA(name, dio::GENERIC_WRITE, dio::FILE_SHARE_WRITE, nullptr,
                                                    dio::OPEN_EXISTING, 0, 0);
        // An invalid handle is turned into 0, the one value that means no session. It has to be
        // stored before the version check, because Send uses the shared handle.
        state.handle = handle == dio::INVALID_HANDLE_VALUE ? 0 : handle;
        if (!state.handle) continue;
        std::uint8_t version[4] = {};
        if (Send(kVersion, 0, version, sizeof version) == 1 && version[0] == 'F') return 1;
        dio::CloseHandle(state.handle);
        state.handle = 0;
    }
    return 0;
}

int32_t qmzCloseSession_SCALE(void) {
    // On failure the handle is kept. A successful close clears only the handle; resolution, factor
    // and offsets carry over to the next session.
    if (!dio::CloseHandle(state.handle)) return 0;
    state.handle = 0;
    return 1;
}

int32_t qmzVersion_SCALE(char* version) {
    if (!version) return 0;
    std::uint8_t reply[4] = {};
    if (Send(kVersion, 0, reply, sizeof reply) != 1) return 0;
    *version = static_cast<char>(reply[0]);
    return 1;
}

int32_t qmzGetUSB_DEVICE_DESCRIPTOR(uint8_t* descriptor) {
    if (!descriptor) return 0;
    // Collected locally, so the caller's 18 bytes are touched only on success; a shorter reply
    // leaves zeros at the end.
    std::uint8_t reply[18] = {};
    dio::DWORD returned = 0;
    if (!dio::DeviceIoControl(state.handle, kGetDescriptor, nullptr, 0, reply, sizeof reply, &returned,
                              nullptr))
        return 0;
    std::memcpy(descriptor, reply, sizeof reply);
    return 1;
}

int32_t qmz_Set_Display_Resolution(float resolution) {
    state.resolution = resolution;
    return 1;
}

int32_t qmz_Set_Resolution_Mul_Factor(float factor) {
    state.factor = factor;
    return 1;
}

int32_t qmz_Get_Display_Resolution(float* resolution) {
    if (!resolution) return 0;
    *resolution = state.resolution;
    return 1;
}

int32_t qmz_Get_Resolution_Mul_Factor(float* factor) {
    if (!factor) return 0;
    *factor = state.factor;
    return 1;
}

// Delivers the box's raw counts, without offsets and without changing the shared state. Unlike the
// position calls it returns 0 when the read fails.
int32_t qmz_READ_ORBEK_DATA(int32_t* x, int32_t* y, int32_t* z) {
    if (!x || !y || !z) return 0;
    std::array<std::int32_t, 3> counts{};
    if (!ReadThree(kReadData, counts)) return 0;
    *x = counts[0];
    *y = counts[1];
    *z = counts[2];
    return 1;
}

int32_t qmz_READ_ORBEK_SDATA(int32_t value, int32_t* reply) {
    std::uint8_t bytes[8] = {};
    if (Send(kSData, static_cast<std::uint32_t>(value), bytes, sizeof bytes) != 4) return 0;
    // The reply pointer is optional here: the request is sent either way.
    if (reply) *reply = BigEndian32(bytes);
    return 1;
}

int32_t qmz_WRITE_ORBEK_DATA(int32_t value) {
    return Accepted(kWriteData, static_cast<std::uint32_t>(value)) ? 1 : 0;
}

int32_t qmz_WRITE_ORBEK_ADDR(int32_t address) {
    return Accepted(kWriteAddress, static_cast<std::uint32_t>(address)) ? 1 : 0;
}

int32_t qmz_Read_XYZ_Position(int32_t* x, int32_t* y, int32_t* z) {
    if (!x || !y || !z) return 0;
    UpdatePositions();
    *x = state.axes[0].position;
    *y = state.axes[1].position;
    *z = state.axes[2].position;
    return 1;
}

int32_t qmz_Read_X_Position(int32_t* counts) {
    return ReadPosition(0, counts);
}
int32_t qmz_Read_Y_Position(int32_t* counts) {
    return ReadPosition(1, counts);
}
int32_t qmz_Read_Z_Position(int32_t* counts) {
    return ReadPosition(2, counts);
}
int32_t qmz_X_Zero(void) {
    return Zero(0);
}
int32_t qmz_Y_Zero(void) {
    return Zero(1);
}
int32_t qmz_Z_Zero(void) {
    return Zero(2);
}
int32_t qmz_X_MachineE_Present_Fun(int32_t counts) {
    return Present(0, counts);
}
int32_t qmz_Y_MachineE_Present_Fun(int32_t counts) {
    return Present(1, counts);
}
int32_t qmz_Z_MachineE_Present_Fun(int32_t counts) {
    return Present(2, counts);
}
int32_t qmz_X_Centre(void) {
    return Centre(0);
}
int32_t qmz_Y_Centre(void) {
    return Centre(1);
}
int32_t qmz_Z_Centre(void) {
    return Centre(2);
}
int32_t qmz_X_Ref_Zero(void) {
    return RefZero(0);
}
int32_t qmz_Y_Ref_Zero(void) {
    return RefZero(1);
}
int32_t qmz_Z_Ref_Zero(void) {
    return RefZero(2);
}
int32_t qmz_X_Ref_Recall(void) {
    return RefRecall(0);
}
int32_t qmz_Y_Ref_Recall(void) {
    return RefRecall(1);
}
int32_t qmz_Z_Ref_Recall(void) {
    return RefRecall(2);
}
int32_t qmz_X_Position_Recall(void) {
    return PositionRecall(0);
}
int32_t qmz_Y_Position_Recall(void) {
    return PositionRecall(1);
}
int32_t qmz_Z_Position_Recall(void) {
    return PositionRecall(2);
}
int32_t qmz_X_Preset(float units) {
    return Preset(0, units);
}
int32_t qmz_Y_Preset(float units) {
    return Preset(1, units);
}
int32_t qmz_Z_Preset(float units) {
    return Preset(2, units);
}
int32_t qmz_X_Readout(float* units) {
    return Readout(0, units);
}
int32_t qmz_Y_Readout(float* units) {
    return Readout(1, units);
}
int32_t qmz_Z_Readout(float* units) {
    return Readout(2, units);
}

int32_t qmz_EXTERNAL_READ_ENABLE(void) {
    return Accepted(kExternalEnable, 0) ? 1 : 0;
}

int32_t qmz_EXTERNAL_READ_DISABLE(void) {
    return Accepted(kExternalDisable, 0) ? 1 : 0;
}

// Shows the latched counts through the same offset and reference as live ones. The raw count is
// left alone, so the next UpdatePositions replaces these positions with live values. When the
// reply is not complete the outputs still receive the last known positions, and the result is 0.
int32_t qmz_EXTERNAL_READ_VALUE(float* x, float* y, float* z) {
    if (!x || !y || !z) return 0;
    std::array<std::int32_t, 3> latched{};
    const bool complete = ReadThree(kExternalValue, latched);
    if (complete)
        for (int i = 0; i < 3; ++i) {
            AxisState& a = state.axes[i];
            a.position = Add(std::int64_t(latched[i]) + a.offset, a.reference);
        }
    *x = Scaled(state.axes[0].position);
    *y = Scaled(state.axes[1].position);
    *z = Scaled(state.axes[2].position);
    return complete ? 1 : 0;
}

int32_t qmzEXTERNAL_PIN_VALUE_SCALE(uint8_t* pin) {
    if (!pin) return 0;
    std::uint8_t reply[4] = {};
    if (Send(kInputPin, 0, reply, sizeof reply) != 1) return 0;
    *pin = reply[0];
    return 1;
}

const char* qmz_Display_X(float value, int32_t decimals, char* text) {
    return Display(value, decimals, text);
}
const char* qmz_Display_Y(float value, int32_t decimals, char* text) {
    return Display(value, decimals, text);
}
const char* qmz_Display_Z(float value, int32_t decimals, char* text) {
    return Display(value, decimals, text);
}

} // extern "C"

namespace tavro::merrow {

// Besides closing the handle this forgets resolution, factor and all offsets, which a normal close
// keeps.
void ResetStateForTests() {
    if (state.handle != 0) dio::CloseHandle(state.handle);
    state = State{};
}

} // namespace tavro::merrow
