#pragma once
// Stand-in for the ADS1240 library of the PCI-1240 four-axis pulse card: board 0 only, its axes
// X, Y, Z driving the simulated machine's stage (U a motor of its own) at the machine's pulses
// per millimetre through the model's axis mover. Every call takes the board number first and
// answers 0 on success; P1240MotAxisBusy answers 21 while a selected axis drives.
// Registers: 256 real position, 257 logical position, 532 the software-limit switch (3 on,
// 0 off); other ids are kept and read back. A software limit that is switched on ends a drive
// on the compare value.

#include <cstdint>

extern "C" {

inline constexpr std::int32_t kP1240Busy = 21;

std::int32_t P1240MotDevOpen(std::uint8_t board);
std::int32_t P1240MotDevClose(std::uint8_t board);
// Stops the masked axes; stop-mode bits set stop that axis at once, else with deceleration.
std::int32_t P1240MotStop(std::uint8_t board, std::uint8_t axes, std::uint8_t suddenAxes);
std::int32_t P1240MotAxisBusy(std::uint8_t board, std::uint8_t axes);
// Continuous drive; a set direction bit drives that axis toward minus.
std::int32_t P1240MotCmove(std::uint8_t board, std::uint8_t axes, std::uint8_t minusAxes);
// One byte of the inputs: groups 1, 2, 4, 8.
std::int32_t P1240MotDI(std::uint8_t board, std::uint8_t group, std::uint8_t* bits);
std::int32_t P1240MotExtMode(std::uint8_t board, std::uint8_t axes, std::uint8_t mode, std::int32_t pulses);
// Stops every axis and clears the external modes.
std::int32_t P1240MotReset(std::uint8_t board);
std::int32_t P1240MotRdMutiReg(std::uint8_t board, std::uint8_t axes, std::uint16_t id, std::int32_t* x,
                               std::int32_t* y, std::int32_t* z, std::int32_t* u);
std::int32_t P1240MotWrMutiReg(std::uint8_t board, std::uint8_t axes, std::uint16_t id, std::int32_t x,
                               std::int32_t y, std::int32_t z, std::int32_t u);
std::int32_t P1240MotChgLineArcDV(std::uint8_t board, std::int32_t speed);
// A linear move of the masked axes (2 to 4), the distances taken by the axes in X, Y, Z, U order;
// relative unless absolute is 1.
std::int32_t P1240MotLine(std::uint8_t board, std::uint8_t axes, std::uint8_t absolute, std::int32_t d1,
                          std::int32_t d2, std::int32_t d3, std::int32_t d4);
// The speed profile of the masked axes; mask 0 sets the profile of linear moves.
std::int32_t P1240MotAxisParaSet(std::uint8_t board, std::uint8_t axes, std::uint8_t sCurve,
                                 std::int32_t startSpeed, std::int32_t driveSpeed, std::int32_t maxSpeed,
                                 std::int32_t acceleration, std::int32_t jerk);
// Fixed drives of the masked axes, absolute where the bit is set in absoluteAxes.
std::int32_t P1240MotPtp(std::uint8_t board, std::uint8_t axes, std::uint8_t absoluteAxes, std::int32_t x,
                         std::int32_t y, std::int32_t z, std::int32_t u);
std::int32_t P1240MotChgDV(std::uint8_t board, std::uint8_t axes, std::int32_t speed);
std::int32_t P1240MotRdReg(std::uint8_t board, std::uint8_t axis, std::uint16_t id, std::int32_t* value);
std::int32_t P1240MotWrReg(std::uint8_t board, std::uint8_t axes, std::uint16_t id, std::int32_t value);
std::int32_t P1240SetCompPLimit(std::uint8_t board, std::uint8_t axes, std::int32_t value);
std::int32_t P1240SetCompNLimit(std::uint8_t board, std::uint8_t axes, std::int32_t value);

} // extern "C"
