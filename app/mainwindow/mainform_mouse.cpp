// The mouse on the live image and the drawing view, and the coordinate-system commands.
#include "mainform.h"

void TMainForm::ConnectMouseHandlers() {}
