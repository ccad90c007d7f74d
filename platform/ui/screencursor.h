#pragma once
// The application's screen cursor: one signed 16-bit cell holding the platform's cursor id. The
// interactive image tools write it as the mouse hovers over their handles; the main window shows
// it over the live image. Tests read the cell directly.

#include <Qt>
#include <cstdint>

using TCursor = std::int16_t;

// The platform's ids, so stored values keep their meaning.
constexpr TCursor crDefault = 0;
constexpr TCursor crCross = -3;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;

namespace tavro {

// The one cell every writer shares; it starts at crDefault.
TCursor& ScreenCursor();

// The Qt shape that shows an id; an unknown id shows the arrow.
Qt::CursorShape CursorShapeOf(TCursor id);

} // namespace tavro
