#pragma once
// Test hooks of the Picolo32 stand-in.

#include "calllog.h"

#include <cstdint>

namespace tavro::vendor::picolo {

// The call log and fault rules; calls are logged under their library names with the arguments
// after the board handle (PicoloStart: the device index).
CallLog& Log();
// Extra bytes the board reports for every buffer size (0 normally), to model a board whose
// buffers are larger than the caller's images.
void SetBufferSizeExtra(std::int32_t bytes);
// Boards open and buffers registered on them.
int OpenBoards();
int RegisteredBuffers();
// The settings the board last received (gain, offset, hue, U gain, V gain).
struct Settings {
    float gain = 1.0f, offset = 0.0f, hue = 0.0f, uGain = 1.0f, vGain = 1.0f;
};
Settings LastSettings();
// Stops every board and clears the log, faults and extra bytes.
void Reset();

} // namespace tavro::vendor::picolo
