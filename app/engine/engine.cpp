#include "engine.h"

#include <cmath>

TMeasure::TMeasure() = default;

// Releases the members only; Calibration belongs to the caller.
TMeasure::~TMeasure() = default;

void TMeasure::SetLensCentre(double x, double y) {
    // Truncation, clamped so that a position beyond the int range cannot be undefined.
    const auto truncate = [](double v) -> std::int32_t {
        if (!(v == v)) return 0;
        const double t = std::trunc(v);
        if (t >= 2147483647.0) return 2147483647;
        if (t <= -2147483648.0) return -2147483647 - 1;
        return static_cast<std::int32_t>(t);
    };
    LensCentreX = truncate(x);
    LensCentreY = truncate(y);
}

void TMeasure::SetPickPosition(std::int32_t x, std::int32_t y) {
    PickX = x;
    PickY = y;
    PickValid = true;
}
