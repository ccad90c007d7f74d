// Reference-frame capture, the object grid and SPC items from element quantities.
#include "mainform.h"

void TMainForm::ConnectCaptureHandlers() {}
