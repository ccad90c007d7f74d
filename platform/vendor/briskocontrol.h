#pragma once
// Test hooks of the Brisko stand-in.

#include "calllog.h"

namespace tavro::vendor::brisko {

// Calls logged as "Open", "Segments" (mask, five levels), "AllOff" and "Close", each with the
// controller's port name in LibraryCall::name after a colon ("Segments:COM1").
CallLog& Log();

} // namespace tavro::vendor::brisko
