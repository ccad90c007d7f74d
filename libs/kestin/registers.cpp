/*
 * Turns register and parameter accesses into device control requests and keeps a copy of much of
 * what is written. Everything passes through outpw and inpw; a parameter write puts its data in
 * WR6 and WR7 and then sends a command through WR0, while a parameter read sends the command first
 * and then fetches RR6 and RR7. The copies in SD, REG, PST_LP and PST_EP let other code test
 * limits, convert units and change single bits without asking the board. There is one set of these
 * tables, with no board index, while h314 holds one handle per board.
 */
#include "registers.h"

#include "deviceio.h"

#include <algorithm>
#include <cstddef>

namespace deviceio = tavro::deviceio;

// The exported tables: they start at zero, as the library's data does when it is loaded.
KestinHandle h314[KESTIN_BOARDS] = {};
KestinHandle hEvent_T = 0;
// Speeds and accelerations are kept in chip units, next to the range R and the multiplier M
// derived from it. M stays 0 until a range is set.
KestinSettingTable SD = {};
KestinSettingTable SD_R = {};
int32_t LD[12] = {};
// Last words written to the mode registers. WR1, WR2 and WR3 take four consecutive entries each,
// addressed as the register's index plus the axis; WR4 and WR5 take one each.
uint16_t REG[REG_COUNT] = {};
uint16_t REG_R[REG_COUNT] = {};
KestinGlobalBlock KestinGlobals = {};
uint16_t pBPD = 0;
int32_t PST_EP[4] = {};
// Last known logical positions, refreshed by SetLP and GetLP; absolute moves measure their
// distance from here.
int32_t PST_LP[4] = {};
uint8_t NUM = 0;
int32_t Flag_Thread = 0;
int32_t RecPara = 0;
int32_t Flag_Int_X = 0;
int32_t Flag_Int_Y = 0;
int32_t Flag_Int_Z = 0;
int32_t Flag_Int_U = 0;

// These checks stop the build when a field of an exported table is moved or resized, since
// programs using the tables rely on the byte layout. M, for instance, must start at byte 20.
static_assert(sizeof(KestinSettingTable) == 132);
static_assert(offsetof(KestinSettingTable, M) == 5 * 4);
static_assert(offsetof(KestinSettingTable, COMPP) == 25 * 4);
static_assert(offsetof(KestinSettingTable, COMPM) == 29 * 4);
static_assert(sizeof(REG) == 14 * 2);
static_assert(sizeof(LD) == 12 * 4);
static_assert(sizeof(h314) == 16 * 4);
// The block is two halves of equal size, with GV_R opening the second at byte 14372.
static_assert(sizeof(KestinGlobalBlock) == 2 * 3593 * 4);
static_assert(offsetof(KestinGlobalBlock, GV_R) == 3593 * 4);

namespace tavro::kestin {

namespace {

using deviceio::DeviceIoControl;

// The request block for the driver: the register offset first, then the data. A read uses the same
// block for its answer, which arrives in the second word.
struct Words {
    std::uint16_t first;
    std::uint16_t second;
};

// Both words of a 32-bit value, low and high.
std::uint16_t Low(std::int32_t v) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu);
}
// The cast to unsigned makes negative values split by their bit pattern: -2 is 0xFFFFFFFE, giving
// High 0xFFFF and Low 0xFFFE.
std::uint16_t High(std::int32_t v) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) >> 16);
}

// The data must be in WR6 before the command, which makes the chip take it over. If the data write
// fails, no command is sent and the old parameter stays in force.
bool Write16(KestinHandle h, std::uint16_t axes, std::uint8_t code, std::uint16_t value) {
    return outpw(h, kWR6, value) && SetCMD(h, axes, code);
}

// WR6, then the command; on success the value is kept in the field of every axis of the mask.
bool WriteParameter(KestinHandle h, std::uint16_t axes, std::uint8_t code, std::uint16_t value,
                    std::uint16_t (&field)[4]) {
    if (!Write16(h, axes, code, value)) return false;
    // Reached after the command went out, so a failed write leaves the table at the previous
    // value.
    ForEachAxis(axes, [&](int i) { field[i] = value; });
    return true;
}

// Which half of a 32-bit value is written first. The command follows both halves in either case,
// so the chip is not told to take a half-written value.
enum class Order { LowFirst, HighFirst };
bool Write32(KestinHandle h, std::uint16_t axes, std::uint8_t code, std::int32_t value, Order order) {
    const bool data = order == Order::LowFirst ? outpw(h, kWR6, Low(value)) && outpw(h, kWR7, High(value))
                                               : outpw(h, kWR7, High(value)) && outpw(h, kWR6, Low(value));
    return data && SetCMD(h, axes, code);
}

// Latch with the command, then RR6 before RR7.
bool Read32(KestinHandle h, std::uint8_t axis, std::uint8_t code, std::int32_t* value) {
    std::uint16_t low = 0, high = 0;
    // The output is assigned after both halves have arrived; a failure leaves the caller's value
    // alone.
    if (!SetCMD(h, axis, code) || !inpw(h, kRR6, &low) || !inpw(h, kRR7, &high)) return false;
    *value = static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) | low);
    return true;
}

bool Read16(KestinHandle h, std::uint8_t axis, std::uint8_t code, std::uint16_t* value) {
    return SetCMD(h, axis, code) && inpw(h, kRR6, value);
}

// The no-operation command selects the axes that the next register write applies to, so nothing
// may come between the two. The shadow argument is the REG index of the first axis's entry.
bool SetModeRegister(KestinHandle h, std::uint16_t axes, std::uint16_t offset, int shadow,
                     std::uint16_t value) {
    if (!SetCMD(h, axes, kCmdNop) || !outpw(h, offset, value)) return false;
    ForEachAxis(axes, [&](int i) { REG[shadow + i] = value; });
    return true;
}

bool ReadAxisRegister(KestinHandle h, std::uint8_t axes, std::uint16_t offset, std::uint16_t* value) {
    return SetCMD(h, axes, kCmdNop) && inpw(h, offset, value);
}

} // namespace

// Doubles as the test for a single axis: mask 4 gives 2, while 0, 3 or 15 give -1.
int AxisIndex(std::uint8_t axisBit) {
    switch (axisBit) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

// The pointer must be valid; it is written on success and left alone on failure.
bool inpw(KestinHandle handle, std::uint16_t offset, std::uint16_t* value) {
    Words block{offset, 0};
    deviceio::DWORD returned = 0;
    if (!DeviceIoControl(handle, kReadRegister, &block, sizeof block, &block, sizeof block, &returned,
                         nullptr))
        return false;
    *value = block.second;
    return true;
}

// Puts the axis mask in bits 8 to 11 and the code in the low byte: axes 3 with code 0x24 is
// written as 0x0324. Callers with a 16-bit mask have it narrowed to 8 bits on the way in, and the
// 0x0F keeps the four axis bits.
bool SetCMD(KestinHandle handle, std::uint8_t axes, std::uint8_t code) {
    return outpw(handle, kWR0, static_cast<std::uint16_t>(((axes & 0x0F) << 8) | code)) != 0;
}

bool ArmEvent(KestinHandle handle) {
    deviceio::DWORD returned = 0;
    return DeviceIoControl(handle, kArmInterrupt, nullptr, 0, nullptr, 0, &returned, nullptr) != 0;
}

bool SetK(KestinHandle h, std::uint8_t axes, std::uint16_t value) {
    return WriteParameter(h, axes, kCmdK, value, SD.K);
}

// A, D and V are clamped to the chip's 8000 first; K and SV are written as given.
bool SetA(KestinHandle h, std::uint8_t axes, std::uint16_t value) {
    // The clamped value is also the one kept: 9000 is written and remembered as 8000, so the table
    // matches what was sent.
    return WriteParameter(h, axes, kCmdA, std::min<std::uint16_t>(value, 8000), SD.A);
}

bool SetD(KestinHandle h, std::uint8_t axes, std::uint16_t value) {
    return WriteParameter(h, axes, kCmdD, std::min<std::uint16_t>(value, 8000), SD.D);
}

bool SetV(KestinHandle h, std::uint8_t axes, std::uint16_t value) {
    return WriteParameter(h, axes, kCmdV, std::min<std::uint16_t>(value, 8000), SD.V);
}

// The clamp guarantees a non-zero divisor and keeps M between 1 and 500. Kept speeds are not
// rescaled when M changes, so the same chip value then stands for a different speed in the
// caller's units.
bool SetR(KestinHandle h, std::uint8_t axes, std::int32_t range) {
    range = std::clamp<std::int32_t>(range, 16000, 8000000);
    if (!outpw(h, kWR7, High(range)) || !outpw(h, kWR6, Low(range)) || !SetCMD(h, axes, kCmdRange))
        return false;
    ForEachAxis(axes, [&](int i) {
        SD.R[i] = range;
        // Whole-number division: a range of 3000000 gives M 2, not 2.67.
        SD.M[i] = static_cast<std::uint16_t>(8000000 / range);
    });
    return true;
}

// The pulse count is not kept in any table; it is set anew for each move before the drive command.
bool SetP(KestinHandle h, std::uint8_t axes, std::int32_t value) {
    return Write32(h, axes, kCmdP, value, Order::HighFirst);
}

// The kept limit is what the position writes compare against, in the caller's full 32 bits.
bool SetCompP(KestinHandle h, std::uint8_t axes, std::int32_t value) {
    ForEachAxis(axes, [&](int i) { SD.COMPP[i] = value; });
    return Write32(h, axes, kCmdCompP, value, Order::HighFirst);
}

bool SetCompM(KestinHandle h, std::uint8_t axes, std::int32_t value) {
    ForEachAxis(axes, [&](int i) { SD.COMPM[i] = value; });
    return Write32(h, axes, kCmdCompM, value, Order::HighFirst);
}

bool GetLP(KestinHandle h, std::uint8_t axis, std::int32_t* value) {
    if (!Read32(h, axis, kCmdLatchLP, value)) return false;
    // A mask with several axes still returns a value but updates no kept position, as it belongs
    // to no single axis.
    if (const int i = AxisIndex(axis); i >= 0) PST_LP[i] = *value;
    return true;
}

bool GetEP(KestinHandle h, std::uint8_t axis, std::int32_t* value) {
    if (!Read32(h, axis, kCmdLatchEP, value)) return false;
    if (const int i = AxisIndex(axis); i >= 0) PST_EP[i] = *value;
    return true;
}

// Current speed and acceleration come back in chip units and are not kept; ReadOne applies the
// multiplier.
bool GetCV(KestinHandle h, std::uint8_t axis, std::uint16_t* value) {
    return Read16(h, axis, kCmdLatchCV, value);
}

bool GetCA(KestinHandle h, std::uint8_t axis, std::uint16_t* value) {
    return Read16(h, axis, kCmdLatchCA, value);
}

bool GetRR0(KestinHandle h, std::uint16_t* value) {
    return inpw(h, kRR0, value);
}
bool GetRR4(KestinHandle h, std::uint16_t* value) {
    return inpw(h, kRR4, value);
}
bool GetRR5(KestinHandle h, std::uint16_t* value) {
    return inpw(h, kRR5, value);
}
// RR1, RR2 and RR3 exist per axis and need the selecting command first, unlike RR0, RR4 and RR5
// above.
bool GetRR1(KestinHandle h, std::uint8_t axes, std::uint16_t* value) {
    return ReadAxisRegister(h, axes, kRR1, value);
}
bool GetRR2(KestinHandle h, std::uint8_t axes, std::uint16_t* value) {
    return ReadAxisRegister(h, axes, kRR2, value);
}
bool GetRR3(KestinHandle h, std::uint8_t axes, std::uint16_t* value) {
    return ReadAxisRegister(h, axes, kRR3, value);
}

bool SetEXT(KestinHandle h, std::uint16_t value) {
    return outpw(h, kEXT, value) != 0;
}

bool GetEXT(KestinHandle h, std::uint16_t* value) {
    return inpw(h, kEXT, value);
}

} // namespace tavro::kestin

using namespace tavro::kestin;

extern "C" {

// Returns 1 or 0 as a C caller expects. A register written directly through here bypasses the kept
// copies, which is why the setters below update them after a successful write.
int outpw(KestinHandle handle, uint16_t offset, uint16_t value) {
    Words block{offset, value};
    deviceio::DWORD returned = 0;
    return deviceio::DeviceIoControl(handle, kWriteRegister, &block, sizeof block, nullptr, 0, &returned,
                                     nullptr) != 0;
}

int SetWR1(KestinHandle handle, uint16_t axes, uint16_t value) {
    return SetModeRegister(handle, axes, kWR1, REG_WR1, value);
}
int SetWR2(KestinHandle handle, uint16_t axes, uint16_t value) {
    return SetModeRegister(handle, axes, kWR2, REG_WR2, value);
}
int SetWR3(KestinHandle handle, uint16_t axes, uint16_t value) {
    return SetModeRegister(handle, axes, kWR3, REG_WR3, value);
}

// WR4 and WR5 need no axis selection, so the word goes out directly and has a single entry in REG.
int SetWR4(KestinHandle handle, uint16_t value) {
    if (!outpw(handle, kWR4, value)) return 0;
    REG[REG_WR4] = value;
    return 1;
}

int SetWR5(KestinHandle handle, uint16_t value) {
    if (!outpw(handle, kWR5, value)) return 0;
    REG[REG_WR5] = value;
    return 1;
}

// The low word goes first here, unlike the move distance and the compare values. PST_LP follows on
// success, so the next absolute move starts from the new position.
int SetLP(KestinHandle handle, uint16_t axes, int32_t value) {
    if (!Write32(handle, axes, kCmdLP, value, Order::LowFirst)) return 0;
    ForEachAxis(axes, [&](int i) { PST_LP[i] = value; });
    return 1;
}

int SetEP(KestinHandle handle, uint16_t axes, int32_t value) {
    if (!Write32(handle, axes, kCmdEP, value, Order::LowFirst)) return 0;
    // Kept as the logical position is: the parameter file saves it, and a board opened on a
    // saved file must find the position it was left at, not one the limits refuse.
    ForEachAxis(axes, [&](int i) { PST_EP[i] = value; });
    return 1;
}

int SetC(KestinHandle handle, uint16_t axes, int32_t value) {
    return Write32(handle, axes, kCmdC, value, Order::LowFirst);
}

int SetSV(KestinHandle handle, uint16_t axes, uint16_t value) {
    return WriteParameter(handle, axes, kCmdSV, value, SD.SV);
}

// Written straight to WR0 without an axis mask. The kept tables are not cleared, so they still
// show the settings from before the reset.
int RESET(KestinHandle handle) {
    return outpw(handle, kWR0, kCmdReset);
}

int GetID(KestinHandle handle, uint16_t* id) {
    // inpw stores through the pointer without testing it, so null is turned away here and reported
    // as a failure.
    if (!id) return 0;
    return inpw(handle, kID, id);
}

} // extern "C"
