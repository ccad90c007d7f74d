// The live loop, the position readouts and the exit of the main window.
#include "mainform.h"

void TMainForm::timerLiveTimer() {}

void TMainForm::GrabAndShowFrame() {}

void TMainForm::DisplayFrame() {}

void TMainForm::UpdateDro() {}

void TMainForm::BuildDroFormat(bool) {}

TImgPoint TMainForm::MakeStagePoint() {
    return {};
}

bool TMainForm::FormCloseQuery() {
    return true;
}

void TMainForm::FormClose() {}

void TMainForm::LiveImageSwitched(bool) {}
