// Access levels, the companion link, point-by-point measuring, the lamp and joystick controls.
#include "mainform.h"

void TMainForm::ConnectAccessHandlers() {}
