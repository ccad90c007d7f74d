/* Ostrel: the library of the PCI counter card, four quadrature counters (X, Y, Z, U) with
 * reference-mark zeroing and two external inputs that latch all four counts. C export header.
 * Results are true on success; axes are 0 X, 1 Y, 2 Z, 3 U, and another axis fails without
 * I/O, as does a null out-pointer. One process-wide state, no locks: call from one thread. */
#ifndef OSTREL_H
#define OSTREL_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

bool Pci_OpenSession_SCALE(void);
bool Pci_CloseSession_SCALE(void);
int32_t Pci_Get_PID_VID(void);
bool Pci_Set_Display_Resolution(float resolution);
bool Pci_Set_Resolution_Mul_Factor(float factor);
bool Pci_Get_Display_Resolution(float* resolution);
bool Pci_Get_Resolution_Mul_Factor(float* factor);
bool Pci_Read_Position(int32_t axis, float* counts);
bool Pci_Read_XYZU_Position(float* x, float* y, float* z, float* u);
bool Pci_Readout(int32_t axis, float* units);
bool Pci_Read_XYZU_Readout(float* x, float* y, float* z, float* u);
bool Pci_Ref_Zero(int32_t axis);
bool Pci_XYZU_Ref_Zero(void);
bool Pci_Axis_Reset(int32_t axis);
bool Pci_XYZU_Reset(void);
bool Pci_GLOBAL_Reset(void);
bool Pci_Version_SCALE(uint16_t* version);
bool Pci_EXTERNAL_READ_ENABLE0(void);
bool Pci_EXTERNAL_READ_DISABLE0(void);
bool Pci_EXTERNAL_READ_ENABLE1(void);
bool Pci_EXTERNAL_READ_DISABLE1(void);
/* Each input by its bit of the pin register: input 0 bit 0, input 1 bit 1. */
bool Pci_EXTERNAL_PIN_VALUE_SCALE(uint8_t* input0, uint8_t* input1);
bool Pci_EXTERNAL_READ_VALUE(float* x, float* y, float* z, float* u);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace tavro::ostrel {
// Tests: closes what is open and returns the library to the state of a fresh process.
void ResetStateForTests();
} // namespace tavro::ostrel
#endif

#endif
