#pragma once
// Windows that open centred on the screen, as the platform's screen-centre position places them:
// the first time each is shown, its frame is centred on the free area of its screen, so it never
// opens at the corner over the main window's menus. The operator may move it afterwards; a later
// show keeps where it was put.

class QWidget;

void CentreOnScreenWhenShown(QWidget& window);
