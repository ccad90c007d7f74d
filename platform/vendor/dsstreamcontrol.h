#pragma once
// Test hooks of the DSStream stand-in.

#include "calllog.h"

#include <cstdint>

namespace tavro::vendor::dsstream {

// Calls are logged under their library names with their arguments after the device index
// (DSStream_SetWindowPos: all five).
CallLog& Log();
// The range a property reports from now on.
void SetPropertyRange(int property, std::int32_t minimum, std::int32_t maximum);
// The card delivers pictures of this size whatever the video information says (0, 0: as it says).
void ForcePictureSize(std::int32_t width, std::int32_t height);
// State the card was last left in.
bool Initialised();
bool Connected();
int RoutedInput(); // -1 when none
std::int32_t PropertyValue(int property);
// Uninitialises and clears the log, faults, ranges and forced size.
void Reset();

} // namespace tavro::vendor::dsstream
