#pragma once
// The register routines under the Kestin exports: one board's 16-bit registers through the
// driver's write, read and arm requests, with the shadows and tables they keep. Each returns
// false on the first failed request and changes no shadow or table then (COMPP and COMPM are
// stored before their write). The reads report failure instead of a made-up value and leave their
// output untouched.

#include "kestin.h"

#include <chrono>
#include <functional>
#include <cstdint>

namespace tavro::kestin {

// Register offsets.
inline constexpr std::uint16_t kWR0 = 0, kWR1 = 4, kWR2 = 8, kWR3 = 12, kWR4 = 16, kWR5 = 20, kWR6 = 24,
                               kWR7 = 28;
inline constexpr std::uint16_t kID = 32, kRR0 = 64, kRR1 = 68, kRR2 = 72, kRR3 = 76, kRR4 = 80, kRR5 = 84,
                               kRR6 = 88, kRR7 = 92, kEXT = 104;

// Driver requests.
inline constexpr std::uint32_t kWriteRegister = 0x222000;
inline constexpr std::uint32_t kReadRegister = 0x222004;
inline constexpr std::uint32_t kArmInterrupt = 0x222008;
inline constexpr std::uint32_t kHandOverEvent = 0x22200C;

// Command codes.
inline constexpr std::uint8_t kCmdRange = 0x00, kCmdK = 0x01, kCmdA = 0x02, kCmdD = 0x03, kCmdSV = 0x04,
                              kCmdV = 0x05, kCmdP = 0x06, kCmdC = 0x08, kCmdLP = 0x09, kCmdEP = 0x0A,
                              kCmdCompP = 0x0B, kCmdCompM = 0x0C, kCmdNop = 0x0F, kCmdLatchLP = 0x10,
                              kCmdLatchEP = 0x11, kCmdLatchCV = 0x12, kCmdLatchCA = 0x13;
inline constexpr std::uint16_t kCmdReset = 0x8000;

// The axis index 0..3 of a single axis bit, -1 for anything else.
int AxisIndex(std::uint8_t axisBit);
// Calls f(index) for each axis of the mask's low four bits, X first.
template <class F> void ForEachAxis(unsigned mask, F f) {
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) f(i);
}

bool inpw(KestinHandle handle, std::uint16_t offset, std::uint16_t* value);
bool SetCMD(KestinHandle handle, std::uint8_t axes, std::uint8_t code);
bool ArmEvent(KestinHandle handle);

bool SetK(KestinHandle handle, std::uint8_t axes, std::uint16_t value);
bool SetA(KestinHandle handle, std::uint8_t axes, std::uint16_t value);
bool SetD(KestinHandle handle, std::uint8_t axes, std::uint16_t value);
bool SetV(KestinHandle handle, std::uint8_t axes, std::uint16_t value);
bool SetR(KestinHandle handle, std::uint8_t axes, std::int32_t range);
bool SetP(KestinHandle handle, std::uint8_t axes, std::int32_t value);
bool SetCompP(KestinHandle handle, std::uint8_t axes, std::int32_t value);
bool SetCompM(KestinHandle handle, std::uint8_t axes, std::int32_t value);

bool GetLP(KestinHandle handle, std::uint8_t axis, std::int32_t* value);
bool GetEP(KestinHandle handle, std::uint8_t axis, std::int32_t* value);
bool GetCV(KestinHandle handle, std::uint8_t axis, std::uint16_t* value);
bool GetCA(KestinHandle handle, std::uint8_t axis, std::uint16_t* value);
bool GetRR0(KestinHandle handle, std::uint16_t* value);
bool GetRR4(KestinHandle handle, std::uint16_t* value);
bool GetRR5(KestinHandle handle, std::uint16_t* value);
bool GetRR1(KestinHandle handle, std::uint8_t axes, std::uint16_t* value);
bool GetRR2(KestinHandle handle, std::uint8_t axes, std::uint16_t* value);
bool GetRR3(KestinHandle handle, std::uint8_t axes, std::uint16_t* value);
bool SetEXT(KestinHandle handle, std::uint16_t value);
bool GetEXT(KestinHandle handle, std::uint16_t* value);

} // namespace tavro::kestin

namespace tavro::kestin {

// Status codes.
enum : KestinStatus {
    kOk = 0,
    kBadBoard = 1,
    kNotPresent = 2,
    kDeviceFailed = 3,
    kStatusReadFailed = 5,
    kBadAxis = 6,
    kMultiplierHigh = 7,
    kMultiplierZero = 8,
    kSVLow = 9,
    kSVHigh = 10,
    kVAboveMax = 11,
    kVLow = 12,
    kVHigh = 13,
    kALow = 14,
    kAHigh = 15,
    kDLow = 16,
    kDHigh = 17,
    kJerkHigh = 18,
    kJerkLow = 19,
    kAboveCompP = 20,
    kBelowCompM = 21,
    kCentreAbove = 22,
    kCentreBelow = 23,
    kTooFar = 24,
    kBusy = 25,
    kChgVHigh = 31,
    kChgVLow = 32,
    kOutputsTaken = 36,
    kUnknownRegister = 37,
    kMoveFailed = 38,
    kArmFailed = 39,
    kNoHandle = 40,
    kNoData = 41,
    kWR1Failed = 0x2001,
    kWR2Failed = 0x2002,
    kWR3Failed = 0x2003,
    kWR4Failed = 0x2004,
    kWR5Failed = 0x2005,
    kSVFailed = 0x2008,
    kAFailed = 0x2009,
    kDFailed = 0x2010,
    kKFailed = 0x2011,
    kVFailed = 0x2013,
    kRFailed = 0x2014,
    kPFailed = 0x2015,
    kEXTWriteFailed = 0x2016,
    kEXTReadFailed = 0x2017,
    kCFailed = 0x2018,
    kRingFull = 0x2019
};

inline bool ValidMask(unsigned axes) {
    return axes >= 1 && axes <= 15;
}

// The low 16 bits of a chip value, as the board takes it.
inline std::uint16_t Low16(std::int64_t v) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFF);
}

// A chip value above the limit. A negative quotient came from a negative input, which the chip
// would have taken as a value far above its range.
inline bool Above(std::int64_t chip, std::int64_t limit) {
    return chip > limit || chip < 0;
}

// Chip values before they are cut to 16 bits, so range checks see the whole quotient. Callers
// make sure the multiplier is not 0.
std::int64_t SpeedToChip(std::int32_t speed, std::uint16_t m);      // speed / M
std::int64_t DriveSpeedToChip(std::int32_t speed, std::uint16_t m); // the same; 166 and 1 when it rounds to 0
std::int64_t AccelerationToChip(std::int32_t value, std::uint16_t m); // value / M / 125
std::int64_t JerkToK(std::int32_t jerk, std::uint16_t m);             // M * 62500000 / jerk, saturated

// The interpolation parameter writers: WR6, the command, and the value kept in its LD word.
bool SetLineK(KestinHandle h, std::uint8_t axis, std::uint16_t value);
bool SetLineA(KestinHandle h, std::uint8_t axis, std::uint16_t value);
bool SetLineSV(KestinHandle h, std::uint8_t axis, std::uint16_t value);
bool SetLineV(KestinHandle h, std::uint8_t axis, std::uint16_t value);

// Interpolation axes.
bool SetInterpAxes(KestinHandle h, std::uint16_t first, std::uint16_t second, std::uint16_t third);
void UpdateAxisComb(std::uint16_t first, std::uint16_t second, std::uint16_t third);
std::int32_t GetAxisComb();
bool SetVectorSpeed(KestinHandle h, int mode);

// The bit-pattern ring in the GV block.
inline constexpr int kRingFirst = 14;
inline constexpr int kRingEnd = 1010; // one past the last cell that carries words
inline constexpr int kRingCapacity = kRingEnd - kRingFirst;
void ClearBPBuffer();
bool PutBPWord(std::uint16_t word);
bool GetBPWord(std::uint16_t* word);
std::uint16_t RingCell(int cell);

// The bit-pattern building blocks.
bool BeginBP(KestinHandle h);
bool EndBP(KestinHandle h);
bool PushBPSet2(KestinHandle h);
bool PushBPSet3(KestinHandle h);

// How long a laser strobe line is held.
std::chrono::microseconds StrobeTime();
// Tests: how a strobe line is held (the default waits on the steady clock); returns the previous
// hold. An empty hold restores the default.
using StrobeHold = std::function<void(std::chrono::microseconds)>;
StrobeHold SetStrobeHoldForTests(StrobeHold hold);

// Tests: the next saves of the parameter file fail after this many lines (-1: never).
void SetSaveFaultForTests(int afterLines);
// The library's tables as a process starts with them: no board found, nothing programmed.
void ResetTablesForTests();

} // namespace tavro::kestin
