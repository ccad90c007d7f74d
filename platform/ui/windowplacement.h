#pragma once
// Where a program's top-level windows appear: always wholly on the screen the window is on (its
// free area, without panels), whatever the designed place or the screen's size.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>
#include <span>

class QWidget;

namespace tavro {

// Moves the window so its frame lies within its screen's free area; a window larger than that
// area is shrunk to it first.
void KeepOnScreen(QWidget& window);
// The window's frame at topLeft, then kept on the screen.
void PlaceOnScreen(QWidget& window, QPoint topLeft);
// The window centred on its screen's free area.
void CentreOnScreen(QWidget& window);
// The window centred on its screen the first time it is shown, as a window placed at the screen's
// centre opens; where the operator moves it afterwards, it stays for later shows.
void CentreOnScreenWhenShown(QWidget& window);
// The window kept on its screen the first time it is shown: its title bar within the screen too.
void KeepOnScreenWhenShown(QWidget& window);
// Runs place once the window is first shown and framed by the desktop (or, a desktop giving no
// frame, after half a second): a place worked out earlier misses the frame, and a window already
// made native takes a move for its inside, leaving its title bar above the screen.
void PlaceWhenFramed(QWidget& window, std::function<void(QWidget&)> place);

// Where a frame of this size lies within room and covers none of the frames to keep clear: the
// free place nearest to topLeft among topLeft, room's edges and the places beside, above and below
// each of those frames. Nothing when room has no such place.
std::optional<QPoint> ClearPlace(const QRect& room, QSize frame, QPoint topLeft,
                                 std::span<const QRect> clearOf);
// The same on the window's screen, for its frame (its size and the decoration given, since a
// window not yet shown has no frame yet).
std::optional<QPoint> ClearPlace(const QWidget& window, QPoint topLeft, std::span<const QRect> clearOf,
                                 QSize decoration);
// The window's frame at its clear place nearest to topLeft where the screen has room for one, else
// at topLeft; kept on the screen.
void PlaceClearOf(QWidget& window, QPoint topLeft, std::span<const QRect> clearOf, QSize decoration);

} // namespace tavro
