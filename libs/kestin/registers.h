#pragma once
// The register routines under the Kestin exports: one board's 16-bit registers through the
// driver's write, read and arm requests, with the shadows and tables they keep. Each returns
// false on the first failed request and changes no shadow or table then (COMPP and COMPM are
// stored before their write). The reads report failure instead of a made-up value and leave their
// output untouched.

#include "kestin.h"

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
template <class F> void ForEachAxis(std::uint8_t mask, F f) {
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
