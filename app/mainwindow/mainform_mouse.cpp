// The mouse on the live image and the drawing view, the coordinate-system commands and the choice
// box of a picked element.
#include "mainform.h"

#include "appwindows.h"
#include "countercard.h"
#include "hourglass.h"
#include "imagewidget.h"
#include "kdmessage.h"
#include "motioncard.h"
#include "programrun.h"
#include "services.h"
#include "shapefm.h"
#include "twolinecrosspoint.h"
#include "units.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <utility>

#include "acquisitiondeviceform.h"

namespace {

constexpr double kDeadZone = 0.005;
constexpr int kMovePasses = 3;
constexpr double kMoveTolerance = 0.005;
constexpr TColor kNoElement = 0xFFFFFF;

float Clamped(float share) {
    return std::clamp(share, -1.0f, 1.0f);
}

// A coordinate command's status text and whether the popup set asks the set-up dialog first.
struct TCoordinateCommand {
    std::int16_t Mode;
    int StatusText; // 0: none
    bool AsksSetup;
};

constexpr TCoordinateCommand kCoordinateCommands[] = {
    {1000, 2534, false}, {1002, 2535, false}, {1003, 2536, false}, {1004, 2537, true},
    {1005, 2539, true},  {1006, 2538, true},  {1007, 2540, true},  {1008, 2563, true},
    {1009, 2564, true},  {1010, 0, false},
};

// Each coordinate command three times: the popup item, the main-menu item (forwarding to it) and
// the tool-bar button.
struct TCoordinateControls {
    std::int16_t Mode;
    QAction* TMainForm::*Popup;
    QAction* TMainForm::*Menu;
    QToolButton* TMainForm::*Button;
};

constexpr TCoordinateControls kCoordinateControls[] = {
    {1000, &TMainForm::Btn_MachineOrigin, &TMainForm::T_MachineOrigin, &TMainForm::Btn_MachineOrigin1},
    {1002, &TMainForm::Btn_TranslateCoordinate, &TMainForm::T_TranslateCoordinate,
     &TMainForm::Btn_TranslateCoordinate1},
    {1003, &TMainForm::Btn_RotateCoordinate, &TMainForm::T_RotateCoordinate,
     &TMainForm::Btn_RotateCoordinate1},
    {1004, &TMainForm::Btn_PointLineTransform1, &TMainForm::T_PointLineTransform1,
     &TMainForm::Btn_PointLineTransform11},
    {1005, &TMainForm::Btn_TwoPointsMidpoint, &TMainForm::T_TwoPointsMidpoint,
     &TMainForm::Btn_TwoPointsMidpoint1},
    {1006, &TMainForm::Btn_PointLineTransform2, &TMainForm::T_PointLineTransform2,
     &TMainForm::Btn_PointLineTransform21},
    {1007, &TMainForm::Btn_TwoLinesIntersection, &TMainForm::T_TwoLinesIntersection,
     &TMainForm::Btn_TwoLinesIntersection1},
    {1008, &TMainForm::Btn_2PointsFormX, &TMainForm::T_2PointsFormX, &TMainForm::Btn_2PointsFormX1},
    {1009, &TMainForm::Btn_2PointsFormY, &TMainForm::T_2PointsFormY, &TMainForm::Btn_2PointsFormY1},
    {1010, &TMainForm::Btn_RePan, &TMainForm::T_RePan, &TMainForm::Btn_PanAfterRotate1},
};

// A pixel of the drawing in machine coordinates (the set's unit), converted as the drawing places
// its own elements: through its grid at its own scale, which its scope installs (outside one the
// element model holds whichever set's scale was used last).
TPoint2D DrawingPointAt(TGeometricSet& set, int x, int y) {
    const TGeometricSet::TViewScope scope(set);
    TPoint2D point;
    point.PixelX = x;
    point.PixelY = y;
    point.PixelToGlobal(&set.Grid);
    return point;
}

const TCoordinateCommand* CoordinateCommandOf(std::int16_t mode) {
    for (const TCoordinateCommand& command : kCoordinateCommands)
        if (command.Mode == mode) return &command;
    return nullptr;
}

} // namespace

void TMainForm::ConnectMouseHandlers() {
    imageRawImage->OnPress = [this](TMouseButton b, TShiftState s, int x, int y) { imageRawImageMouseDown(b, s, x, y); };
    imageRawImage->OnMove = [this](TShiftState s, int x, int y) { imageRawImageMouseMove(s, x, y); };
    imageRawImage->OnRelease = [this](TMouseButton b, TShiftState s, int x, int y) { imageRawImageMouseUp(b, s, x, y); };
    InspectImg->OnPress = [this](TMouseButton b, TShiftState s, int x, int y) { InspectImgMouseDown(b, s, x, y); };
    InspectImg->OnMove = [this](TShiftState s, int x, int y) { InspectImgMouseMove(s, x, y); };
    InspectImg->OnRelease = [this](TMouseButton b, TShiftState s, int x, int y) { InspectImgMouseUp(b, s, x, y); };
    imageRawImage->setCursor(Qt::CrossCursor);

    // Black with yellow text over the live image; a small face keeps the items inside the box.
    QPalette colours = RadioGroupCall->palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::yellow);
    colours.setColor(QPalette::ButtonText, Qt::yellow);
    RadioGroupCall->setPalette(colours);
    RadioGroupCall->setAutoFillBackground(true);
    QFont face = RadioGroupCall->font();
    face.setPointSizeF(7.0);
    RadioGroupCall->setFont(face);
    P_CallSwitch->setCheckable(true);
}

void TMainForm::RunFrameCommandOf(const QObject* control) {
    for (const TCoordinateControls& c : kCoordinateControls) {
        if (control == this->*c.Button) return CoordinateCommand(c.Mode, TCommandSet::ToolBar);
        if (control == this->*c.Popup || control == this->*c.Menu)
            return CoordinateCommand(c.Mode, TCommandSet::Popup);
    }
}

// The callout input (the pick paths of both views) is the down state of Btn_bCall; the image
// menu's item mirrors it.
void TMainForm::Btn_bCallClick() {
    bUsePickColour = Btn_bCall->isChecked();
    P_CallSwitch->setChecked(bUsePickColour);
}

void TMainForm::P_CallSwitchClick() {
    Btn_bCall->setChecked(!Btn_bCall->isChecked());
    Btn_bCallClick();
}

bool TMainForm::ImageSourceActive() const {
    return FrameGrabber != nullptr || LoadBmp->isChecked();
}

// ---- Live image ----

void TMainForm::imageRawImageMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (StageMoveBusy) return;
    // A run owns the tools; only a feature it waits for may be measured by hand.
    if (ProgramRunning() && !ProgramRun->WaitingForOperator()) return;
    if (bUsePickColour && PickColour != kNoElement) {
        PickOnLiveImage(button, x, y);
        return;
    }
    if (Cnc.Motorized && button == mbMiddle) {
        if (Cnc.JoystickPresent) TakeStickOff(JoyStick, Cnc);
        PanPressPoint.PixelX = x;
        PanPressPoint.PixelY = y;
        PanPressed = true;
    }
    if (!ImageSourceActive()) return;
    bool isNumber = false;
    const int needed = NumOfPoint->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        // The press is dropped; the operator sees why.
        tavro::MessageBox("'" + NumOfPoint->text().toStdString() + "' is not a valid integer value.",
                          MessageTable().Caption, tavro::MsgButtons::Ok);
        return;
    }
    PointsNeeded = needed;
    MeasureDispatch(x, y, button, shift);
}

void TMainForm::imageRawImageMouseMove(TShiftState shift, int x, int y) {
    if (StageMoveBusy) return;
    const bool middle = shift.Contains(ssMiddle);
    if (Cnc.Motorized && middle && PanPressed) JogFromDrag(x, y);
    if (!middle) imageRawImage->setCursor(Qt::CrossCursor);
    if (ImageSourceActive()) MeasureUI.ImageMouseMove(x, y, shift);
    // Off the pick image (a drag leaving the view) there is no element under the cursor.
    const TColor under = PlotImage->Picture.Canvas()->GetPixel(x, y);
    PickColour = under == clInvalid ? kNoElement : under;
    TImgPoint& cursor = MeasureUI.MousePoint;
    cursor.PixelX = x;
    cursor.PixelY = y;
    Calibrate.PointToStage(cursor);
}

void TMainForm::JogFromDrag(int x, int y) {
    if (Cnc.JoystickPresent) TakeStickOff(JoyStick, Cnc);
    const TImage& live = imageRawImage->Picture;
    const float dx = static_cast<float>(x - PanPressPoint.PixelX) / (0.9f * static_cast<float>(live.Width()));
    const float dy = static_cast<float>(y - PanPressPoint.PixelY) / (0.9f * static_cast<float>(live.Height()));
    imageRawImage->setCursor(tavro::CursorOf(static_cast<TCursor>(DirectionSector(dx, -dy))));
    const auto sign = [this](int axis, float share) {
        return MotionCard && MotionCard->ShowImgSign[static_cast<std::size_t>(axis)] ? -share : share;
    };
    TMouseDeflection request;
    request.dx = Clamped(sign(0, dx));
    request.dy = Clamped(sign(1, dy));
    if (!Btn_PanXY->isChecked() && Btn_PanZ->isChecked()) {
        // The Z share is not clamped: the speed follows the whole drag.
        request.ZMode = 1;
        request.dy = sign(2, dy);
    }
    if (MotionCard && CounterCard) Jog(request);
}

void TMainForm::Jog(const TMouseDeflection& request) {
    if (MouseJogger)
        MouseJogger(request, kDeadZone);
    else
        Cnc.JogFromMouse(request, kDeadZone);
}

bool TMainForm::MoveStage(float x, float y, float z) {
    StageMoveBusy = true;
    const bool moved = StageMover ? StageMover(x, y, z, kMovePasses, kMoveTolerance)
                                  : Cnc.MoveTo(x, y, z, kMovePasses, kMoveTolerance);
    StageMoveBusy = false;
    return moved;
}

void TMainForm::imageRawImageMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (StageMoveBusy) return;
    if (ProgramRunning() && !ProgramRun->WaitingForOperator()) return;
    imageRawImage->setCursor(Qt::CrossCursor);
    if (Cnc.Motorized && button == mbMiddle) {
        PanReleasePoint.PixelX = x;
        PanReleasePoint.PixelY = y;
        // The gesture is over before the click's move: what comes during the move ends nothing.
        const bool pressed = std::exchange(PanPressed, false);
        if (pressed && x == PanPressPoint.PixelX && y == PanPressPoint.PixelY) {
            Calibrate.PointToStage(PanReleasePoint);
            const double z = CounterCard ? CounterCard->GetPosition(2) : 0.0;
            MoveStage(static_cast<float>(PanReleasePoint.RealX), static_cast<float>(PanReleasePoint.RealY),
                      static_cast<float>(z));
        } else if (MotionCard && CounterCard) {
            Jog(TMouseDeflection{});
        }
        if (Cnc.JoystickPresent) JoyStick.Enable();
    }
    // The tool is not completed while the stage still moves.
    if (Cnc.Motorized && MotionCard && !MotionCard->IsAllStopped()) return;
    if (!ImageSourceActive()) return;
    MeasureUI.FinishImageTool(x, y, shift, button);
    CalibrationCommands.AfterImageRelease();
}

int TMainForm::DirectionSector(double dx, double dy) {
    const double degrees = PolarAngle(dx, dy) * 0.31830988619288864 * 180.0;
    if (degrees >= 337.5 || degrees < 22.5) return 3;
    if (degrees < 67.5) return 2;
    if (degrees < 112.5) return 1;
    if (degrees < 157.5) return 8;
    if (degrees < 202.5) return 7;
    if (degrees < 247.5) return 6;
    if (degrees < 292.5) return 5;
    return 4;
}

void TMainForm::AddManualClickPoint(int x, int y) {
    TImgPoint point;
    point.PixelX = x;
    point.PixelY = y;
    Calibrate.PointToStage(point);
    MeasureUI.AddClickPoint(point);
}

void TMainForm::DrawTargetCircle(TColor colour) {
    TImage& live = imageRawImage->Picture;
    TCanvas& canvas = *live.Canvas();
    canvas.Pen.Color = colour;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Width = 5;
    canvas.Brush.Style = bsClear;
    double cx = 0.5 * live.Width(), cy = 0.5 * live.Height();
    if (Calibrate.bLenCenter) {
        cx = Calibrate.LenCenter.PixelX;
        cy = Calibrate.LenCenter.PixelY;
    }
    constexpr double radius = 50.0;
    canvas.Ellipse(static_cast<int>(cx - radius), static_cast<int>(cy - radius), static_cast<int>(cx + radius),
                   static_cast<int>(cy + radius));
}

// ---- Pick paths (while the callout input is on) ----

void TMainForm::PickOnLiveImage(TMouseButton button, int x, int y) {
    // A program cannot repeat picks of elements on the live image.
    if (RefuseWhileLearning()) return;
    const int index = static_cast<int>(PickColour);
    const int count = static_cast<int>(GeometricSet.Elements.size());
    if (index == count) {
        // The colour of the held pick's glyph: the choice box.
        if (CombineImageElement.Count() == 1) RadioGroupCall->show();
        return;
    }
    if (button != mbRight || index > count) return;
    TImgPoint pick;
    pick.PixelX = x;
    pick.PixelY = y;
    Calibrate.PointToStage(pick);
    AddPick(index, pick);
}

void TMainForm::AddPick(int index, const TImgPoint& pick) {
    MeasureUI.AddElementToCombination(index, MeasureUI.OriginSelection, pick);
    if (CombineImageElement.Count() >= 2) MeasureUI.FinishCombination();
}

void TMainForm::RadioGroupCallClick() {
    if (CombineImageElement.Count() == 1) {
        switch (RadioGroupCall->ItemIndex()) {
        case 0: CombineImageElement.Clear(); break;
        case 1:
            MeasureUI.SetOriginFromSelection();
            CombineImageElement.Clear();
            break;
        default: break;
        }
    }
    RadioGroupCall->SetItemIndex(-1);
    RadioGroupCall->hide();
}

// ---- Drawing view ----

void TMainForm::InspectImgMouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (ProgramRunning()) return;
    if (Cnc.Motorized && button == mbMiddle) {
        if (MotionCard && !MotionCard->IsAllStopped()) return;
        if (Cnc.JoystickPresent) TakeStickOff(JoyStick, Cnc);
        const TPoint2D target = DrawingPointAt(GeometricSet, x, y);
        double stageX = target.GlobalX, stageY = target.GlobalY;
        if (CounterCard && CounterCard->InchUnits) {
            stageX = InchesToMillimetres(stageX);
            stageY = InchesToMillimetres(stageY);
        }
        const double z = CounterCard ? CounterCard->GetPosition(2) : 0.0;
        MoveStage(static_cast<float>(stageX), static_cast<float>(stageY), static_cast<float>(z));
        if (Cnc.JoystickPresent) JoyStick.Enable();
    }
    if (bUsePickColour && button == mbRight && !GeometricSet.Elements.empty()) {
        // The current element joins the combination, picked where the press lies in the part frame.
        const TPoint2D at = DrawingPointAt(GeometricSet, x, y);
        TImgPoint pick;
        pick.PixelX = x;
        pick.PixelY = y;
        pick.RealX = at.GlobalX;
        pick.RealY = at.GlobalY;
        AddPick(GeometricSet.Current, pick);
    } else {
        GeometricSet.RunMeasureMode(static_cast<std::uint8_t>(button), x, y);
    }
    ChooseCrossAngleAfterConstruction();
    if (ShapeFm) ShapeFm->ShowSelectedElement();
}

void TMainForm::InspectImgMouseMove(TShiftState shift, int x, int y) {
    const int current = GeometricSet.Current;
    GeometricSet.DrawingMouseMove(shift, x, y);
    // The element under the mouse became current, and the trees show it: the grid shows it too,
    // so what Delete takes is what every view shows.
    if (GeometricSet.Current != current) GeometricSet.ShowSelectedResult();
}

void TMainForm::InspectImgMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const THourglass hourglass;
    GeometricSet.DrawingMouseUp(static_cast<std::uint8_t>(button), shift, x, y);
    constexpr std::uint8_t zoomWindow = 4;
    if (button == mbLeft && GeometricSet.DragAction != zoomWindow) SelectStepOfCurrentElement();
    if (GeometricSet.DragAction == zoomWindow) {
        GeometricSet.DragAction = 0;
        Btn_SelectView->setChecked(false);
    }
}

void TMainForm::ChooseCrossAngleAfterConstruction() {
    bool& chosen = GeometricSet.WorkTwoLineCrossPoint.NewCrossing;
    if (!chosen) return;
    chosen = false;
    // A last element that is no crossing point is left alone.
    const int last = static_cast<int>(GeometricSet.Elements.size()) - 1;
    if (!RunAngleChoice(GeometricSet, last, AngleGeometricSet, IniLanguage, AngleShow)) return;
    GeometricSet.FitView();
    GeometricSet.ShowSelectedResult();
}

void TMainForm::SelectStepOfCurrentElement() {
    const int count = static_cast<int>(GeometricSet.Elements.size());
    if (count > 0) {
        const TElement* current = GeometricSet.ElementAt(GeometricSet.Current);
        if (current && current->Number != -1) {
            ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
            ListBox1Model.SetItemIndex(current->Number);
            ListBox1->setCurrentRow(current->Number);
        }
    }
    // The step becomes current for inserting; the frame the operator sees stays in force (built
    // again from the steps, a part frame defined by captures would be lost).
    const int lastStep = static_cast<int>(AutoInspection.Steps.size()) - 1;
    if (AutoInspection.CountStepElements(lastStep, 0) != count) return;
    AutoInspection.CurrentStep = ListBox1Model.ItemIndex();
}

// ---- Coordinate-system commands ----

void TMainForm::CoordinateCommand(std::int16_t mode, TCommandSet set) {
    const TCoordinateCommand* command = CoordinateCommandOf(mode);
    if (!command) return;
    if (mode == 1010) {
        GeometricSet.StartCoordinateCommand(mode);
        return;
    }
    // Cancel changes nothing: the dialog fills a copy that is taken only after OK.
    TCoordinateSetup offset = GeometricSet.Grid.Offset;
    const bool asks = command->AsksSetup && set == TCommandSet::Popup;
    if (asks && !AskCoordinateSetup(bCoorSetupDefault, IniLanguage, &offset, CoorSetupShow)) return;
    SetStatusText(QString::fromStdString(MessageTable().Text(command->StatusText)));
    const bool machineOrigin = mode == 1000;
    EnableCoordinateCommands(machineOrigin);
    if (!machineOrigin) {
        GeometricSet.StartCoordinateCommand(mode, asks ? &offset : nullptr);
        return;
    }
    GeometricSet.ReturnToMachineFrame();
    if (set == TCommandSet::Popup) {
        GeometricSet.ShowSelectedResult();
        GeometricSet.FitView();
        GeometricSet.RedrawAll();
    } else {
        GeometricSet.RedrawAll();
        GeometricSet.ApplyCoordinateSystem();
        GeometricSet.ShowSelectedResult();
    }
    // The hidden button's handler clears a pending rectangle selection.
    temp1SBtn->setChecked(true);
    emit temp1SBtn->clicked(true);
}

void TMainForm::CoorSetupClick() {
    // The dialog starts a fresh record when its box is unticked: Cancel must not lose the old one.
    TCoordinateSetup offset = GeometricSet.Grid.Offset;
    if (RunCoordinateSetup(bCoorSetupDefault, IniLanguage, &offset, CoorSetupShow)) GeometricSet.Grid.Offset = offset;
}

void TMainForm::EnableCoordinateCommands(bool on) {
    for (QAction* item : {Btn_TranslateCoordinate, T_TranslateCoordinate, Btn_RotateCoordinate, T_RotateCoordinate,
                          Btn_PointLineTransform1, T_PointLineTransform1, Btn_TwoPointsMidpoint, T_TwoPointsMidpoint,
                          Btn_PointLineTransform2, T_PointLineTransform2, Btn_TwoLinesIntersection,
                          T_TwoLinesIntersection, Btn_2PointsFormX, T_2PointsFormX, Btn_2PointsFormY, T_2PointsFormY})
        item->setEnabled(on);
    Btn_RePan->setEnabled(!on);
    T_RePan->setEnabled(!on);
}

bool TMainForm::UpdateCoordinateCommands(const TAutoMethodInspection& step) {
    if (step.Kind == 52) {
        EnableCoordinateCommands(true);
        return true;
    }
    if (step.Kind >= 53 && step.Kind <= 61) {
        EnableCoordinateCommands(false);
        return true;
    }
    return false;
}

void TMainForm::UpdateCoordinateCommandsFrom(int k) {
    if (k == -1) {
        EnableCoordinateCommands(true);
        return;
    }
    // An index beyond the document names no step.
    for (int i = std::min(k, static_cast<int>(AutoInspection.Steps.size()) - 1); i >= 1; --i)
        if (UpdateCoordinateCommands(AutoInspection.Steps[static_cast<std::size_t>(i)])) return;
}
