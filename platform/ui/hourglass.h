#pragma once
// The hourglass over a command's work: the screen cursor it found comes back on every way out.

#include "screencursor.h"

// The platform's hourglass id.
constexpr TCursor crHourGlass = -11;

class THourglass {
public:
    THourglass() : saved_(tavro::ScreenCursor()) { tavro::ScreenCursor() = crHourGlass; }
    ~THourglass() { tavro::ScreenCursor() = saved_; }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    TCursor saved_;
};
