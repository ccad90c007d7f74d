// The application settings file and the device start-up of the main window.
#include "mainform.h"

void TMainForm::ReadSettings() {}

void TMainForm::WriteSettings() {}

void TMainForm::InitDevices() {}

void TMainForm::WireCommandObjects() {}
