// The measuring tool, construction, view, unit, edit and dialog commands of the main window.
#include "mainform.h"

void TMainForm::ConnectCommandHandlers() {}
