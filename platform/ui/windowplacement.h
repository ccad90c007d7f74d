#pragma once
// Where a program's top-level windows appear: always wholly on the screen the window is on (its
// free area, without panels), whatever the designed place or the screen's size.

#include <QPoint>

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

} // namespace tavro
