#pragma once
// The measuring interaction object's own views for the shared overlay routines.

#include "elementdrawing.h"

class TMeasureUI;

namespace overlay {

// Its live image, calibration, part frame and inch display.
TOverlayView ViewOf(const TMeasureUI& ui);
// The same with its mouse point, snap length and curve step.
TElementView ElementViewOf(const TMeasureUI& ui);
// Its position reader shows inch: the measuring set then holds its elements in inch.
bool InchShown(const TMeasureUI& ui);

} // namespace overlay
