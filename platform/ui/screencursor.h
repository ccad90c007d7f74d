#pragma once
// The application's screen cursor: one signed 16-bit cell holding the platform's cursor id. The
// interactive image tools write it as the mouse hovers over their handles; the main window shows
// it over the live image. Tests read the cell directly.

#include <QCursor>
#include <QImage>
#include <QPoint>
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
constexpr TCursor crHourGlass = -11;

namespace tavro {

// The one cell every writer shares; it starts at crDefault.
TCursor& ScreenCursor();

// The Qt shape that shows an id; an unknown id shows the arrow.
Qt::CursorShape CursorShapeOf(TCursor id);

// The program's eight arrow cursors, ids 1 to 8, pointing up, up-right, right, down-right, down,
// down-left, left and up-left.
constexpr TCursor crArrowFirst = 1;
constexpr TCursor crArrowLast = 8;

// Arrow id (1 to 8) drawn 32 x 32: black with a white outline on a transparent ground; hotSpot
// gets its tip. A null image for any other id.
QImage ArrowCursorImage(TCursor id, QPoint* hotSpot = nullptr);

// Enters the eight arrows in the cursor table under their ids (once, at start).
void LoadArrowCursors();

// The cursor that shows an id: an entry of the table, else the Qt shape.
QCursor CursorOf(TCursor id);

// The busy cursor over every window of the program while long work runs (calls nest); nothing
// without a graphical application.
void ShowBusyCursor(bool busy);

} // namespace tavro
