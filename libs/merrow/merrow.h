/* Merrow: the library of the USB scale box, a three-axis counter box for linear scales with
 * reference-mark capture and one external input that latches the counts. C export header.
 * Results are 1 (success) or 0 unless said otherwise; positions are counts, readouts display
 * units (counts times the display resolution). One process-wide state, no locks: call from one
 * thread. A null out-pointer fails the call before any request. */
#ifndef MERROW_H
#define MERROW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t qmzOpenSession_SCALE(void);
int32_t qmzCloseSession_SCALE(void);
int32_t qmzVersion_SCALE(char* version);
int32_t qmzGetUSB_DEVICE_DESCRIPTOR(uint8_t* descriptor); /* 18 bytes */

int32_t qmz_Set_Display_Resolution(float resolution);
int32_t qmz_Set_Resolution_Mul_Factor(float factor);
int32_t qmz_Get_Display_Resolution(float* resolution);
int32_t qmz_Get_Resolution_Mul_Factor(float* factor);

int32_t qmz_READ_ORBEK_DATA(int32_t* x, int32_t* y, int32_t* z);
int32_t qmz_READ_ORBEK_SDATA(int32_t value, int32_t* reply);
int32_t qmz_WRITE_ORBEK_DATA(int32_t value);
int32_t qmz_WRITE_ORBEK_ADDR(int32_t address);

int32_t qmz_Read_XYZ_Position(int32_t* x, int32_t* y, int32_t* z);
int32_t qmz_Read_X_Position(int32_t* counts);
int32_t qmz_Read_Y_Position(int32_t* counts);
int32_t qmz_Read_Z_Position(int32_t* counts);

int32_t qmz_X_Zero(void);
int32_t qmz_Y_Zero(void);
int32_t qmz_Z_Zero(void);
int32_t qmz_X_MachineE_Present_Fun(int32_t counts);
int32_t qmz_Y_MachineE_Present_Fun(int32_t counts);
int32_t qmz_Z_MachineE_Present_Fun(int32_t counts);
int32_t qmz_X_Centre(void);
int32_t qmz_Y_Centre(void);
int32_t qmz_Z_Centre(void);
int32_t qmz_X_Ref_Zero(void);
int32_t qmz_Y_Ref_Zero(void);
int32_t qmz_Z_Ref_Zero(void);
/* Arms the reference mark and waits for the count to leave 0; 0 when it did not within
 * MERROW_REF_RECALL_MS. */
int32_t qmz_X_Ref_Recall(void);
int32_t qmz_Y_Ref_Recall(void);
int32_t qmz_Z_Ref_Recall(void);
int32_t qmz_X_Position_Recall(void);
int32_t qmz_Y_Position_Recall(void);
int32_t qmz_Z_Position_Recall(void);
/* Presets in display units; 0 when the count would not fit 32 bits. */
int32_t qmz_X_Preset(float units);
int32_t qmz_Y_Preset(float units);
int32_t qmz_Z_Preset(float units);
int32_t qmz_X_Readout(float* units);
int32_t qmz_Y_Readout(float* units);
int32_t qmz_Z_Readout(float* units);

int32_t qmz_EXTERNAL_READ_ENABLE(void);
int32_t qmz_EXTERNAL_READ_DISABLE(void);
int32_t qmz_EXTERNAL_READ_VALUE(float* x, float* y, float* z);
/* The input pin: 0 while the input is active. */
int32_t qmzEXTERNAL_PIN_VALUE_SCALE(uint8_t* pin);

/* The value as exactly 9 characters with `decimals` decimals, into text[0..9] with a terminating
 * NUL (text holds at least 10 bytes); nine '*' when it does not fit or is not finite. Returns
 * text. */
const char* qmz_Display_X(float value, int32_t decimals, char* text);
const char* qmz_Display_Y(float value, int32_t decimals, char* text);
const char* qmz_Display_Z(float value, int32_t decimals, char* text);

#define MERROW_REF_RECALL_MS 60000
#define MERROW_REF_RECALL_PAUSE_MS 10

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace tavro::merrow {
// Tests: closes what is open and returns the library to the state of a fresh process.
void ResetStateForTests();
} // namespace tavro::merrow
#endif

#endif
