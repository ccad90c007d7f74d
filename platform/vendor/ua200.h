#pragma once
// Stand-in for the UA200 library of the analogue joystick box: its samples are the simulated
// machine's joystick deflection, as signed 16-bit values (full deflection ±kUa200FullScale),
// interleaved X, Y, Z.

#include <cstdint>

inline constexpr std::int16_t kUa200FullScale = 2047;

extern "C" {

// A handle, 0 when the box is not there.
std::uint32_t UA200_Open();
void UA200_Close(std::uint32_t handle);
// Fills count samples, X, Y, Z in turn; the count filled, 0 for an unknown handle.
std::int32_t UA200_Read(std::uint32_t handle, std::int16_t* samples, std::int32_t a, std::int32_t channels,
                        std::int32_t rate, std::uint32_t count, std::int32_t b, std::int32_t c);

} // extern "C"
