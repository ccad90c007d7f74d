#pragma once
// Benchmarks that draw element labels start each run with none of them rasterised, as a part's new
// numbers are: otherwise a small part's second run finds every label kept from its first, and a
// large part's, past what the kept rasters hold, does not.

#include "canvas.h"

#include <string>

// Draws other texts until the kept rasters hold none of the labels an earlier run drew.
inline void ForgetLabels() {
    TCanvas canvas(64, 32);
    for (int k = 0; k < 20000; ++k)
        canvas.TextOut(0, 0, "~" + std::to_string(k));
}
