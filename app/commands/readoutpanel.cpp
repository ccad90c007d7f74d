/*
 * Sets, suspends and clears the local origins of the position readout, and runs the reference-mark
 * searches. Origins live in the counter card as one float per axis and unit, while SavedOriginSet
 * remembers which axes had one when the operator switches to machine coordinates. X and Y origins
 * come from the stage position under the lens centre, Z from the raw scale reading. Without a
 * counter card no origin is set and no search runs.
 */
#include "readoutpanel.h"

#include "calibrate.h"
#include "countercard.h"
#include "engine.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "services.h"
#include "units.h"

namespace {

bool AskYesNo(int text) {
    return tavro::MessageBox(MessageTable().Text(text), MessageTable().Caption, tavro::MsgButtons::YesNo) ==
           tavro::MsgResult::Yes;
}

} // namespace

TImgPoint TReadoutPanel::LensCentreStagePoint() {
    TImgPoint stage;
    if (CounterCard) {
        stage.RealX = CounterCard->GetPosition(0);
        stage.RealY = CounterCard->GetPosition(1);
        stage.RealZ = CounterCard->GetPosition(2);
    }
    // The calibration gets the current stage reading before it converts the lens centre's pixel
    // below; the other way round, the conversion could not draw on this reading.
    if (Calibrate) Calibrate->SetStagePoint(stage);
    TImgPoint point;
    if (Engine) {
        const auto [x, y] = Engine->GetLensCentre();
        point.PixelX = x;
        point.PixelY = y;
    }
    if (Calibrate) Calibrate->PointToStage(point);
    return point;
}

void TReadoutPanel::PressSwitch() {
    LocalMachineSwitch.Enabled = true;
    LocalMachineSwitch.Down = true;
    Reset.Enabled = true;
}

// Item 0 puts the origin at the position, item 1 halfway to it (centre finding); only the field
// of the current unit changes.
// The origin is set in both units, so a switch of unit keeps the readout relative to it.
void TReadoutPanel::SetOrigin(int axis, int item, double millimetres) {
    CounterCard->LocalOriginSet[axis] = true;
    SavedOriginSet[axis] = 1;
    const double values[2] = {millimetres, MillimetresToInches(millimetres)};
    for (int unit = 0; unit < 2; ++unit) {
        float& origin = CounterCard->LocalOrigin[2 * axis + unit];
        // Slots go by axis, then unit, so Y in inches is index 3. With an old origin of 10 and a
        // position of 20, item 1 gives 15 and item 0 gives 20.
        origin = static_cast<float>(item == 1 ? (values[unit] + origin) * 0.5 : values[unit]);
    }
}

void TReadoutPanel::Panel_XDblClick() {
    int item = 0;
    const bool ok = Chooser && Chooser->Choose(Language, &item);
    // Read after the chooser closes, so a stage moved meanwhile counts with its new position. It
    // runs on a cancel too, which still updates the calibration's stage point.
    const TImgPoint p = LensCentreStagePoint();
    if (!ok || !CounterCard) return;
    PressSwitch();
    SetOrigin(0, item, p.RealX);
}

void TReadoutPanel::Panel_YDblClick() {
    int item = 0;
    const bool ok = Chooser && Chooser->Choose(Language, &item);
    const TImgPoint p = LensCentreStagePoint();
    if (!ok || !CounterCard) return;
    SetOrigin(1, item, p.RealY);
}

void TReadoutPanel::Panel_ZDblClick() {
    if (!AskYesNo(2555) || !CounterCard) return;
    PressSwitch();
    SetOrigin(2, 0, CounterCard->GetPosition(2));
}

void TReadoutPanel::Btn_ClearXYClick() {
    // Taken before the question, so the origin is where the stage stood at the click, not at the
    // answer.
    const TImgPoint p = LensCentreStagePoint();
    if (!AskYesNo(2545) || !CounterCard) return;
    PressSwitch();
    SavedOriginSet[0] = SavedOriginSet[1] = 1;
    CounterCard->LocalOriginSet[0] = true;
    CounterCard->LocalOrigin[0] = static_cast<float>(p.RealX);
    CounterCard->LocalOrigin[1] = static_cast<float>(MillimetresToInches(p.RealX));
    CounterCard->LocalOriginSet[1] = true;
    CounterCard->LocalOrigin[2] = static_cast<float>(p.RealY);
    CounterCard->LocalOrigin[3] = static_cast<float>(MillimetresToInches(p.RealY));
}

void TReadoutPanel::Btn_LocalMachineSwitchClick() {
    if (!CounterCard) return;
    if (LocalMachineSwitch.Down) {
        // Only the flags are switched; the origin values stay in LocalOrigin, so pressing the
        // button again brings the same X and Y origins back.
        CounterCard->LocalOriginSet[0] = SavedOriginSet[0] != 0;
        CounterCard->LocalOriginSet[1] = SavedOriginSet[1] != 0;
    } else {
        SavedOriginSet[0] = CounterCard->LocalOriginSet[0] ? 1 : 0;
        SavedOriginSet[1] = CounterCard->LocalOriginSet[1] ? 1 : 0;
        CounterCard->LocalOriginSet[0] = CounterCard->LocalOriginSet[1] = false;
    }
}

void TReadoutPanel::Btn_ResetClick() {
    LocalMachineSwitch.Down = false;
    LocalMachineSwitch.Enabled = false;
    SavedOriginSet[0] = SavedOriginSet[1] = 0;
    if (CounterCard) {
        CounterCard->LocalOriginSet[0] = CounterCard->LocalOriginSet[1] = false;
        CounterCard->LocalOrigin = {};
    }
    Reset.Enabled = false;
}

void TReadoutPanel::Btn_HomeClick() {
    if (ShowImagePage) ShowImagePage();
    if (ReadoutRefresh) *ReadoutRefresh = 1;
    if (CounterCard) {
        // The hold lasts to the end of this block, so it covers the whole search and is released
        // before the calibration is touched.
        const std::optional<TDeviceUses::TUse> use = HoldDevices();
        CounterCard->SearchRefMarkXY();
    }
    if (!Calibrate) return;
    if (Calibrate->bMotorized || Calibrate->bLenCenter) {
        TImgPoint centre = Calibrate->LenCenter;
        // The search has just re-established the scales' reference, so the calibration is given
        // its anchor pixel again: the lens centre when there is one or the lens is motorized, else
        // the middle of the drawing image, (320, 240) for 640 x 480.
        Calibrate->PointToStageAsReference(centre);
    } else {
        TImgPoint half;
        half.PixelX = PlotWidth / 2;
        half.PixelY = PlotHeight / 2;
        Calibrate->PointToStageAsReference(half);
    }
}

void TReadoutPanel::C_ZHomeClick() {
    if (!CounterCard) return;
    const std::optional<TDeviceUses::TUse> use = HoldDevices();
    CounterCard->SearchRefMarkZ();
}

std::optional<TDeviceUses::TUse> TReadoutPanel::HoldDevices() {
    // Stays empty without DeviceUses, and the search then runs without a hold.
    std::optional<TDeviceUses::TUse> use;
    if (DeviceUses) use.emplace(*DeviceUses);
    return use;
}
