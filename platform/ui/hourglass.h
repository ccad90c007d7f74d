#pragma once
// The hourglass over a command's work: the screen cursor it found comes back on every way out, and
// the operator sees the busy cursor meanwhile.

#include "screencursor.h"

class THourglass {
public:
    THourglass() : saved_(tavro::ScreenCursor()) {
        tavro::ScreenCursor() = crHourGlass;
        tavro::ShowBusyCursor(true);
    }
    ~THourglass() {
        tavro::ShowBusyCursor(false);
        tavro::ScreenCursor() = saved_;
    }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    TCursor saved_;
};
