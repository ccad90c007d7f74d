#pragma once
// Stand-in for the Enc7300 library of the Leadshine encoder card: counters on the simulated
// machine's X, Y, Z scales (axis 3 without a scale), index clearing (a counter armed with
// Set_EZ_Logic (axis, 1) clears when its scale passes the reference mark and counts on from 0)
// and one latch input, the probe, armed with Set_EZ_Logic (3, 1): each axis latch holds the
// count of the press until Triger_Reset re-arms it. Read_EZ shows the input in bit value 8.

#include <cstdint>

extern "C" {

// 1 when the card is there, 0 when not.
std::uint16_t Enc7400_Board_Init();
std::uint16_t Enc7400_Close();
std::uint16_t Enc7400_Count_Config(std::int32_t axis, std::int32_t mode);
std::int32_t Enc7400_Get_Encoder(std::int32_t axis);
std::int32_t Enc7400_Get_LatchValue(std::int32_t axis);
std::uint16_t Enc7400_Read_EZ(std::int32_t group);
std::uint16_t Enc7400_Set_EZ_Logic(std::int32_t axis, std::int32_t logic);
std::uint16_t Enc7400_Set_Encoder(std::int32_t axis, std::int32_t count);
std::uint16_t Enc7400_Set_Triger_Logic(std::int32_t group, std::int32_t logic);
std::uint16_t Enc7400_Triger_Reset(std::int32_t axis);

} // extern "C"
