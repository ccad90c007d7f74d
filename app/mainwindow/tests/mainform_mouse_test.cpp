/*
 * Sends mouse events and commands to the main window and checks the jogs, stage moves, picks,
 * steps and coordinate frames that follow. The window fixture writes the machine settings, creates
 * the window from them and then puts recorders in place of its two motion hooks, so a test reads
 * what the mouse asked for. The fixtures built on it choose a motorised or a manual machine or add
 * inspection steps. Events are delivered synchronously, so their effects can be checked on the
 * next line. Dialogs are answered through the window's show hooks, which act on the dialog in
 * place of a user.
 */
#include "mainform.h"

#include "acquisitiondeviceform.h"
#include "appwindows.h"
#include "countercard.h"
#include "crossing.h"
#include "imagewidget.h"
#include "kdmessage.h"
#include "motioncard.h"
#include "point2d.h"
#include "services.h"
#include "shapefm.h"
#include "twolinecrosspoint.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "startuptest.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

Qt::MouseButton QtButton(TMouseButton button) {
    switch (button) {
    case mbRight: return Qt::RightButton;
    case mbMiddle: return Qt::MiddleButton;
    // The left button, and any value without a case of its own.
    default: return Qt::LeftButton;
    }
}

// Mouse events on a view as the platform delivers them: a press and a move hold the button.
void Press(QWidget* view, TMouseButton button, int x, int y) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(x, y), view->mapToGlobal(QPointF(x, y)), QtButton(button),
                      QtButton(button), Qt::NoModifier);
    // sendEvent returns after the view has handled the event; a posted one would wait for the
    // event loop.
    QApplication::sendEvent(view, &event);
}
void Drag(QWidget* view, TMouseButton held, int x, int y) {
    // A move is caused by no button, so the button field is empty and the held one appears in the
    // button state alone.
    QMouseEvent event(QEvent::MouseMove, QPointF(x, y), view->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      QtButton(held), Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}
void Release(QWidget* view, TMouseButton button, int x, int y) {
    // At a release the button is named as the cause but is already gone from the held state.
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(x, y), view->mapToGlobal(QPointF(x, y)), QtButton(button),
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// One call of the stage mover as the window made it, together with the window's busy flag at that
// moment.
struct TMove {
    float x, y, z;
    int passes;
    double tolerance;
    bool busy;
};

// The window on a machine folder of its own; jog requests and stage moves are recorded.
class MouseWindow : public ::testing::Test {
protected:
    // The given lines continue the [KERNEL] section, so they must be plain key=value lines. They
    // have to be in the file before FormCreate, because a window reads its machine type from
    // there. Nothing may use form until this has run.
    void Start(const std::string& kernel) {
        if (const char* home = std::getenv("TAVRO_HOME")) savedHome_ = home;
        ::setenv("TAVRO_HOME", dir_.path().toUtf8().constData(), 1);
        std::ofstream(fs::path(dir_.path().toStdString()) / "TAVROPAR.ini") << "[KERNEL]\nPedalType=-1\n" << kernel;
        form = std::make_unique<TMainForm>();
        form->FormCreate();
        // Catches every jog request. The dead zone is checked here, so each test that jogs also
        // checks that it is 0.005.
        form->MouseJogger = [this](const TMouseDeflection& d, double deadZone) {
            EXPECT_EQ(deadZone, 0.005);
            jogs.push_back(d);
        };
        form->StageMover = [this](float x, float y, float z, int passes, double tolerance) {
            // The busy flag is copied during the call, since the window clears it again before the
            // test can look.
            moves.push_back({x, y, z, passes, tolerance, form->StageMoveBusy});
            return true;
        };
    }
    void TearDown() override {
        form.reset();
        ::setenv("TAVRO_HOME", savedHome_.c_str(), 1);
    }
    QWidget* Live() { return form->imageRawImage; }
    QWidget* Drawing() { return form->InspectImg; }

    std::unique_ptr<TMainForm> form;
    std::vector<TMouseDeflection> jogs;
    std::vector<TMove> moves;
    // Keeps the Shift key reported as released for the whole test, whatever the real keyboard
    // does.
    tavro::ShiftKeyOverride shiftUp{false};

private:
    QTemporaryDir dir_;
    std::string savedHome_;
};

class MotorisedWindow : public MouseWindow {
protected:
    void SetUp() override {
        Start("Motorized=1\nMotionCardType=1\n");
        // A fatal failure in SetUp keeps the test body from running, so the motorised tests may
        // use both cards without asking.
        ASSERT_NE(form->MotionCard, nullptr);
        ASSERT_NE(form->CounterCard, nullptr);
    }
};

class ManualWindow : public MouseWindow {
protected:
    void SetUp() override { Start(""); }
};

// The cursor number falls by one for every 45 degrees and wraps from 1 to 8: 0 degrees gives 3, 90
// gives 1, 180 gives 7. Sector 3 lies on both sides of zero, from 337.5 to 22.5.
TEST(MouseDirection, EightSectorsSplitAt22Point5Degrees) {
    // The angles stay a millionth of a degree off the borders, where the rounding of sine and
    // cosine would decide the sector.
    const double step = 1e-6;
    struct Case {
        double degrees;
        int cursor;
    };
    const Case cases[] = {{0, 3},
                          {22.5 - step, 3},
                          {22.5 + step, 2},
                          {67.5 - step, 2},
                          {67.5 + step, 1},
                          {90, 1},
                          {112.5 + step, 8},
                          {157.5 + step, 7},
                          {180, 7},
                          {202.5 + step, 6},
                          {247.5 + step, 5},
                          {270, 5},
                          {292.5 + step, 4},
                          {337.5 - step, 4},
                          {337.5 + step, 3}};
    for (const Case& c : cases) {
        const double a = c.degrees * std::numbers::pi / 180.0;
        EXPECT_EQ(TMainForm::DirectionSector(std::cos(a), std::sin(a)), c.cursor) << c.degrees;
    }
}

TEST_F(MotorisedWindow, AMiddleDragJogsByItsShareOfTheImage) {
    // 0.9 of 640 is 576: the whole share, and no more beyond.
    Press(Live(), mbMiddle, 0, 100);
    Drag(Live(), mbMiddle, 576, 100);
    Drag(Live(), mbMiddle, 630, 100);
    // Two moves, two jogs: the press itself sends none. The second move, 630 / 576, would be about
    // 1.09 without the clamp.
    ASSERT_EQ(jogs.size(), 2u);
    EXPECT_EQ(jogs[0].dx, 1.0f);
    EXPECT_EQ(jogs[1].dx, 1.0f);
    EXPECT_EQ(jogs[0].dy, 0.0f);
    EXPECT_EQ(jogs[0].ZMode, 0);

    // Z mode: the vertical share is not clamped.
    form->Btn_PanZ->setChecked(true);
    form->Btn_PanXY->setChecked(false);
    // A new press starts a new gesture even though the first was never released; the share is
    // measured from this point.
    Press(Live(), mbMiddle, 100, 0);
    Drag(Live(), mbMiddle, 100, 479);
    ASSERT_EQ(jogs.size(), 3u);
    EXPECT_EQ(jogs[2].ZMode, 1);
    // Nine tenths of the height of 480 is 432, so 479 pixels give a share of about 1.109.
    EXPECT_FLOAT_EQ(jogs[2].dy, 479.0f / 432.0f);
    Release(Live(), mbMiddle, 100, 479);

    // The image sign reverses the share.
    form->Btn_PanXY->setChecked(true);
    form->MotionCard->ShowImgSign[0] = 1;
    Press(Live(), mbMiddle, 100, 100);
    Drag(Live(), mbMiddle, 200, 100);
    // The last entry is the one to look at, because the release above added a stop in between. The
    // move of 100 pixels to the right would give about +0.17 without the sign.
    EXPECT_LT(jogs.back().dx, 0.0f);
}

TEST_F(MotorisedWindow, AMiddleDragWithoutAMiddlePressOnTheImageSendsNothing) {
    Drag(Live(), mbMiddle, 300, 200);
    EXPECT_TRUE(jogs.empty());
    // A finished gesture does not lend its press to the next drag.
    Press(Live(), mbMiddle, 10, 10);
    Release(Live(), mbMiddle, 20, 10);
    // The release ten pixels from its press ended a drag and so sent a stop, which must not be
    // mistaken for a jog of the next drag.
    jogs.clear();
    Drag(Live(), mbMiddle, 300, 200);
    EXPECT_TRUE(jogs.empty());
}

// Press and release on the same pixel make a click, which moves the stage to that point. One pixel
// apart is already a drag, which ends in a jog with both shares zero and no move.
TEST_F(MotorisedWindow, AMiddleClickMovesTheStageAndAMiddleDragEndsWithAStop) {
    Press(Live(), mbMiddle, 200, 150);
    Release(Live(), mbMiddle, 200, 150);
    ASSERT_EQ(moves.size(), 1u);
    TImgPoint target;
    target.PixelX = 200;
    target.PixelY = 150;
    // The same calibration turns the pixel into stage coordinates, so the test does not depend on
    // the scale in force.
    form->Calibrate.PointToStage(target);
    EXPECT_FLOAT_EQ(moves[0].x, static_cast<float>(target.RealX));
    EXPECT_FLOAT_EQ(moves[0].y, static_cast<float>(target.RealY));
    // The target height is the present reading of axis 2, so the click moves the stage in the
    // plane only.
    EXPECT_FLOAT_EQ(moves[0].z, static_cast<float>(form->CounterCard->GetPosition(2)));
    EXPECT_EQ(moves[0].passes, 3);
    EXPECT_EQ(moves[0].tolerance, 0.005);
    EXPECT_TRUE(moves[0].busy);
    // The flag covers the move and no more: set during the call, cleared when the click has been
    // handled.
    EXPECT_FALSE(form->StageMoveBusy);
    EXPECT_TRUE(jogs.empty());

    Press(Live(), mbMiddle, 200, 150);
    Release(Live(), mbMiddle, 201, 150);
    EXPECT_EQ(moves.size(), 1u);
    ASSERT_EQ(jogs.size(), 1u);
    EXPECT_EQ(jogs[0].dx, 0.0f);
    EXPECT_EQ(jogs[0].dy, 0.0f);
    EXPECT_EQ(jogs[0].ZMode, 0);
}

TEST_F(MotorisedWindow, WhileTheStageMovesFromTheDrawingTheLiveImageIgnoresTheMouse) {
    // Gives the mouse record a known position. It has to come before the wait cursor is set,
    // because an ordinary move puts the cross cursor back.
    Drag(Live(), mbLeft, 0, 0);
    form->imageRawImage->setCursor(Qt::WaitCursor);
    const TImgPoint before = form->MeasureUI.MousePoint;
    form->StageMoveBusy = true;
    Press(Live(), mbMiddle, 50, 50);
    Drag(Live(), mbMiddle, 300, 300);
    Drag(Live(), mbLeft, 300, 300);
    // Same pixel as the press above, so without the busy flag this would be a click and would move
    // the stage.
    Release(Live(), mbMiddle, 50, 50);
    EXPECT_TRUE(jogs.empty());
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(form->imageRawImage->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(form->MeasureUI.MousePoint.PixelX, before.PixelX);

    // Otherwise a move sets the cursor record and the cross cursor.
    form->StageMoveBusy = false;
    Drag(Live(), mbLeft, 120, 80);
    EXPECT_EQ(form->MeasureUI.MousePoint.PixelX, 120);
    EXPECT_EQ(form->MeasureUI.MousePoint.PixelY, 80);
    EXPECT_EQ(form->imageRawImage->cursor().shape(), Qt::CrossCursor);
}

TEST_F(MotorisedWindow, ALeftReleaseWhileAnAxisMovesCompletesNoTool) {
    form->LoadBmp->setChecked(true);
    form->MeasureUI.SelectToolOfCircleMeasuring();
    // A reference to the tool in use, so the anchor count below is the present one after each
    // click.
    const JxCircleMeasure& tool = form->MeasureUI.Measure.CircleTool;
    ASSERT_TRUE(form->MotionCard->ContinuousMove(0, 0));
    ASSERT_FALSE(form->MotionCard->IsAllStopped());
    Press(Live(), mbLeft, 100, 100);
    Release(Live(), mbLeft, 100, 100);
    EXPECT_EQ(tool.anchorCount, 0);
    form->MotionCard->StopAll();
    // Stopping may take a moment, so the test polls until the card reports standstill.
    ASSERT_TRUE(WaitFor([&] { return form->MotionCard->IsAllStopped(); }));
    Press(Live(), mbLeft, 100, 100);
    Release(Live(), mbLeft, 100, 100);
    // The same click at the same place now sets an anchor, so the moving axis was what held the
    // first one back.
    EXPECT_EQ(tool.anchorCount, 1);
}

// Three checks on a machine without motors: a click point gets its name and stage coordinates, the
// target circle is drawn at the right place, and a middle click has no effect.
TEST_F(ManualWindow, ClickPointsTargetCircleAndCursorRecord) {
    form->AddManualClickPoint(100, 50);
    ASSERT_EQ(form->MeasureUI.ClickPoints.size(), 1u);
    TImgPoint expected;
    expected.PixelX = 100;
    expected.PixelY = 50;
    form->Calibrate.PointToStage(expected);
    EXPECT_EQ(form->MeasureUI.ClickPoints[0].Name, "Point");
    EXPECT_DOUBLE_EQ(form->MeasureUI.ClickPoints[0].RealX, expected.RealX);
    EXPECT_DOUBLE_EQ(form->MeasureUI.ClickPoints[0].RealY, expected.RealY);

    // The image centre (320, 240) without a calibrated lens centre: box (270, 190)-(370, 290).
    form->Calibrate.bLenCenter = false;
    TCanvas& canvas = *form->imageRawImage->Picture.Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWhite;
    canvas.FillRect(TRect{0, 0, 640, 480});
    form->DrawTargetCircle(clRed);
    // The red points lie one or two pixels inside the box edges at 270, 190 and 370. The white
    // points at 262 and 297 lie eight and seven pixels outside it.
    EXPECT_EQ(canvas.GetPixel(271, 240), clRed);
    EXPECT_EQ(canvas.GetPixel(320, 191), clRed);
    EXPECT_EQ(canvas.GetPixel(368, 240), clRed);
    // The centre stays white, so the circle is an outline although the canvas was left with a
    // solid brush.
    EXPECT_EQ(canvas.GetPixel(320, 240), clWhite);
    EXPECT_EQ(canvas.GetPixel(262, 240), clWhite);
    EXPECT_EQ(canvas.GetPixel(320, 297), clWhite);

    // A manual machine never jogs nor moves.
    Press(Live(), mbMiddle, 10, 10);
    Release(Live(), mbMiddle, 10, 10);
    EXPECT_TRUE(moves.empty() && jogs.empty());
}

TEST_F(ManualWindow, WithTheCalloutInputOnPicksOnTheLiveImageFeedTheCombination) {
    form->GeometricSet.Elements.push_back(std::make_unique<TPoint2D>());
    // The button is shown and enabled at the highest access level only.
    form->ApplyAccessLevel(2);
    form->Btn_bCall->click();
    ASSERT_TRUE(form->bUsePickColour);
    EXPECT_TRUE(form->P_CallSwitch->isChecked());
    // The pick image holds each element in the colour of its index; n is the held pick's glyph.
    TCanvas& pick = *form->PlotImage->Picture.Canvas();
    // With one element in the part, colour 0 stands for that element and colour 1 for the held
    // pick's glyph.
    pick.SetPixel(50, 50, 0);
    pick.SetPixel(60, 60, 1);
    // The move takes up the colour under the mouse and the press then acts on it, so a move comes
    // before the presses at each new place.
    Drag(Live(), mbLeft, 50, 50);
    EXPECT_EQ(form->PickColour, 0u);
    Press(Live(), mbLeft, 50, 50);
    // Over an element the left button holds nothing; it takes the right button to add the pick.
    EXPECT_EQ(form->CombineImageElement.Count(), 0);
    Press(Live(), mbRight, 50, 50);
    EXPECT_EQ(form->CombineImageElement.Count(), 1);
    Drag(Live(), mbLeft, 60, 60);
    Press(Live(), mbLeft, 60, 60);
    // A left press on the glyph of the held pick opens the choice box. The window is not shown,
    // hence isVisibleTo.
    EXPECT_TRUE(form->RadioGroupCall->isVisibleTo(form.get()));
    form->P_CallSwitch->trigger();
    EXPECT_FALSE(form->bUsePickColour);
}

// ---- Drawing view ----

TEST_F(ManualWindow, TheAngleOfANewCrossingIsChosenOnce) {
    auto cross = CrossingAtSixtyDegrees();
    ASSERT_TRUE(cross);
    // Ownership passes to the part on the next line, but the object stays where it is, so this
    // pointer remains good while the part keeps the element.
    TTwoLineCrossPoint* crossing = cross.get();
    form->GeometricSet.Elements.push_back(std::move(cross));
    int shown = 0;
    // Stands in for the angle dialog. The mode is set on the element in the dialog's own set and
    // must arrive in the part's crossing, while that set is empty again afterwards.
    form->AngleShow = [&](TAngleSetupFm&, int) {
        ++shown;
        // Both at and the cast to a reference throw if the dialog's set is empty or holds
        // something other than a crossing.
        dynamic_cast<TTwoLineCrossPoint&>(*form->AngleGeometricSet.Elements.at(0)).AngleMode = 3;
    };
    form->GeometricSet.WorkTwoLineCrossPoint.NewCrossing = true;
    Press(Drawing(), mbLeft, 5, 5);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(crossing->AngleMode, 3);
    EXPECT_FALSE(form->GeometricSet.WorkTwoLineCrossPoint.NewCrossing);
    EXPECT_TRUE(form->AngleGeometricSet.Elements.empty());
    // The first press has cleared the flag, so the same press now asks nothing.
    Press(Drawing(), mbLeft, 5, 5);
    EXPECT_EQ(shown, 1);

    // A last element that is no crossing: the flag goes, nothing is shown.
    form->GeometricSet.Elements.push_back(std::make_unique<TPoint2D>());
    form->GeometricSet.WorkTwoLineCrossPoint.NewCrossing = true;
    form->ChooseCrossAngleAfterConstruction();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form->GeometricSet.WorkTwoLineCrossPoint.NewCrossing);
}

TEST_F(MotorisedWindow, AMiddleClickOnTheDrawingInInchMovesTheStageInMillimetres) {
    form->CounterCard->InchUnits = true;
    // Far from the origin against a drawing pixel, so that dividing by 25.4 could not pass.
    TPoint2D target;
    target.GlobalX = 60.0;
    target.GlobalY = 80.0;
    // Turns the point into whole drawing pixels, which loses the fraction; the comparison below
    // therefore needs a tolerance.
    target.GlobalToPixel(&form->GeometricSet.Grid);
    Press(Drawing(), mbMiddle, target.PixelX, target.PixelY);
    ASSERT_EQ(moves.size(), 1u);
    // Within one drawing pixel of the point.
    TPoint2D next;
    next.PixelX = target.PixelX + 1;
    next.PixelY = target.PixelY + 1;
    next.PixelToGlobal(&form->GeometricSet.Grid);
    // The distance between neighbouring pixels in inches, times 25.4 for millimetres, with a
    // little added for rounding.
    const double pixel = 25.4 * std::max(std::abs(next.GlobalX - 60.0), std::abs(next.GlobalY - 80.0)) + 1e-6;
    // Keeps the tolerance from hiding a missing conversion: the move should be near 1524 mm, and
    // an unconverted 60 is much further off than this limit.
    ASSERT_LT(pixel, 60.0);
    EXPECT_NEAR(moves[0].x, 60.0 * 25.4, pixel);
    EXPECT_NEAR(moves[0].y, 80.0 * 25.4, pixel);
    EXPECT_TRUE(moves[0].busy);
    EXPECT_FALSE(form->StageMoveBusy);
}

TEST_F(ManualWindow, ARightClickOnAnEmptyDrawingRefreshesTheToleranceDialog) {
    TShapeFm shape(&form->GeometricSet);
    ShapeFm = &shape;
    // Shown first, so that its being hidden afterwards is the work of the click.
    shape.show();
    Press(Drawing(), mbRight, 100, 100);
    EXPECT_FALSE(shape.isVisible());
    // The dialog is a local variable, so the global pointer has to be cleared before it goes.
    ShapeFm = nullptr;
}

TEST_F(ManualWindow, AReleaseEndingAZoomWindowReleasesTheSelectViewButton) {
    form->ListBox1Model.Add("step");
    form->GeometricSet.DragAction = 4;
    form->Btn_SelectView->setChecked(true);
    Press(Drawing(), mbLeft, 100, 100);
    Release(Drawing(), mbLeft, 200, 180);
    EXPECT_FALSE(form->Btn_SelectView->isChecked());
    EXPECT_EQ(form->GeometricSet.DragAction, 0);
    // The list has a row that could be selected; the release that ends a zoom must not select it.
    EXPECT_EQ(form->ListBox1Model.ItemIndex(), -1);
}

// Steps: 0 a point, 1 a translation, 2 a point; the part holds the two points.
class StepWindow : public ManualWindow {
protected:
    void SetUp() override {
        // Creates the window that the rest of this method fills, so it must come first.
        ManualWindow::SetUp();
        for (int kind : {1, 53, 1}) {
            TAutoMethodInspection step;
            step.Kind = static_cast<std::int16_t>(kind);
            form->AutoInspection.Steps.push_back(step);
            // The list gets one row for each step in the same order, so a row index is also a step
            // index.
            form->ListBox1Model.Add("step");
        }
        // Number links an element to the step that made it. The translation makes none, so 1 is
        // missing and element 1 belongs to step 2.
        for (int number : {0, 2}) {
            auto point = std::make_unique<TPoint2D>();
            point->Number = number;
            form->GeometricSet.Elements.push_back(std::move(point));
        }
    }
    // One action is enough here, as the frame commands are switched together; a later test goes
    // through them one by one.
    bool FrameCommandsEnabled() { return form->Btn_TranslateCoordinate->isEnabled(); }
};

TEST_F(StepWindow, AReleaseSelectsTheStepAndLeavesTheFrameInForce) {
    form->GeometricSet.Current = 1;
    Release(Drawing(), mbLeft, 10, 10);
    // Current is 1, and that element carries Number 2, so row 2 is selected and not row 1.
    EXPECT_EQ(form->ListBox1Model.ItemIndex(), 2);
    EXPECT_EQ(form->AutoInspection.CurrentStep, 2);
    // The translation of step 1 is not built again: the commands show the frame the operator has.
    EXPECT_TRUE(FrameCommandsEnabled());
    // A right release never selects a step.
    form->GeometricSet.Current = 0;
    Release(Drawing(), mbRight, 10, 10);
    EXPECT_EQ(form->ListBox1Model.ItemIndex(), 2);
}

// Two of the three steps make an element, but the part holds three. The row of the current element
// is still shown, while the current step stays where it was.
TEST_F(StepWindow, ThreeElementsFromTwoProducedShowTheStepOnly) {
    auto third = std::make_unique<TPoint2D>();
    third->Number = 0;
    form->GeometricSet.Elements.push_back(std::move(third));
    form->GeometricSet.Current = 1;
    form->AutoInspection.CurrentStep = 0;
    Release(Drawing(), mbLeft, 10, 10);
    EXPECT_EQ(form->ListBox1Model.ItemIndex(), 2);
    EXPECT_EQ(form->AutoInspection.CurrentStep, 0);
    EXPECT_TRUE(FrameCommandsEnabled());
}

// The answer tells whether the step's kind decides about the frame commands. 52 enables them and
// 61 disables them. 1015 answers false, and the commands are still disabled as 61 left them, so
// the order of the cases matters.
TEST_F(StepWindow, CoordinateCommandsFollowTheLastFrameStep) {
    struct Case {
        int kind;
        bool answer;
        bool enabledAfter;
    };
    for (const Case& c : {Case{52, true, true}, Case{61, true, false}, Case{1015, false, false}}) {
        TAutoMethodInspection step;
        step.Kind = static_cast<std::int16_t>(c.kind);
        EXPECT_EQ(form->UpdateCoordinateCommands(step), c.answer) << c.kind;
        EXPECT_EQ(FrameCommandsEnabled(), c.enabledAfter) << c.kind;
        // The re-pan command is the opposite of the frame commands in every case.
        EXPECT_EQ(form->Btn_RePan->isEnabled(), !c.enabledAfter) << c.kind;
    }

    // Steps 5 and 4 measured, 3 a two-points-midpoint frame (55).
    std::vector<TAutoMethodInspection>& steps = form->AutoInspection.Steps;
    steps.resize(6);
    for (int i : {1, 2, 4, 5})
        steps[static_cast<std::size_t>(i)].Kind = 1;
    steps[3].Kind = 55;
    form->EnableCoordinateCommands(true);
    // The search runs backwards from the given step: 5 and 4 decide nothing, 3 is of kind 55 and
    // disables the commands.
    form->UpdateCoordinateCommandsFrom(5);
    EXPECT_FALSE(FrameCommandsEnabled());
    // Steps 2, 1 and 0 are all measurements, so nothing is decided and the commands stay disabled.
    form->UpdateCoordinateCommandsFrom(2);
    EXPECT_FALSE(FrameCommandsEnabled());
    // An index before the first step means that no frame step applies, so the commands are
    // enabled.
    form->UpdateCoordinateCommandsFrom(-1);
    EXPECT_TRUE(FrameCommandsEnabled());
    steps[0].Kind = 53;
    form->UpdateCoordinateCommandsFrom(0);
    EXPECT_TRUE(FrameCommandsEnabled());
}

// ---- Coordinate-system commands ----

TEST_F(ManualWindow, AFrameCommandDisablesTheOthersUntilTheMachineOrigin) {
    // Eight frame commands, each as a pair of actions that must be enabled and disabled together.
    const std::vector<QAction*> frameItems = {
        form->Btn_TranslateCoordinate, form->T_TranslateCoordinate, form->Btn_RotateCoordinate,
        form->T_RotateCoordinate,      form->Btn_PointLineTransform1, form->T_PointLineTransform1,
        form->Btn_TwoPointsMidpoint,   form->T_TwoPointsMidpoint,     form->Btn_PointLineTransform2,
        form->T_PointLineTransform2,   form->Btn_TwoLinesIntersection, form->T_TwoLinesIntersection,
        form->Btn_2PointsFormX,        form->T_2PointsFormX,          form->Btn_2PointsFormY,
        form->T_2PointsFormY};
    const auto expectFrameCommands = [&](bool enabled) {
        for (QAction* item : frameItems)
            EXPECT_EQ(item->isEnabled(), enabled) << item->objectName().toStdString();
        EXPECT_EQ(form->Btn_RePan->isEnabled(), !enabled);
        EXPECT_EQ(form->T_RePan->isEnabled(), !enabled);
        // The way back to the machine frame stays open in both states, otherwise a frame once
        // chosen could not be left.
        EXPECT_TRUE(form->Btn_MachineOrigin->isEnabled());
    };
    expectFrameCommands(true);
    form->T_TranslateCoordinate->trigger();
    expectFrameCommands(false);
    EXPECT_EQ(form->GeometricSet.MeasureMode, 1002);
    EXPECT_EQ(form->StatusBar1->currentMessage().toStdString(), MessageTable().Text(2535));
    form->Btn_RePan->trigger();
    EXPECT_EQ(form->GeometricSet.MeasureMode, 1010);
    form->Btn_MachineOrigin->trigger();
    expectFrameCommands(true);
    EXPECT_EQ(form->GeometricSet.MeasureMode, 1000);
    // The machine origin drops the translation from the grid as well as enabling the commands.
    EXPECT_FALSE(form->GeometricSet.Grid.Translated);
}

TEST_F(ManualWindow, ThePopupAsksTheSetUpFirstAndCancelChangesNothing) {
    int asked = 0;
    // Acts as the user who presses Cancel in the set-up dialog, and counts how often it is asked
    // for.
    form->CoorSetupShow = [&](TCoorSetupFm& dialog, int) {
        ++asked;
        dialog.Btn_CancelClick();
    };
    // A marker text: any message from the command would replace it.
    form->StatusBar1->showMessage("before");
    const std::int16_t mode = form->GeometricSet.MeasureMode;
    form->Btn_2PointsFormX->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->StatusBar1->currentMessage(), "before");
    EXPECT_EQ(form->GeometricSet.MeasureMode, mode);
    EXPECT_TRUE(form->Btn_2PointsFormX->isEnabled());

    // The tool bar never asks.
    form->Btn_2PointsFormX1->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->StatusBar1->currentMessage().toStdString(), MessageTable().Text(2563));
    EXPECT_EQ(form->GeometricSet.MeasureMode, 1008);
    EXPECT_FALSE(form->Btn_2PointsFormX->isEnabled());

    // With the default box ticked the popup does not ask either.
    form->Btn_MachineOrigin->trigger();
    form->bCoorSetupDefault = true;
    form->Btn_2PointsFormY->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->GeometricSet.MeasureMode, 1009);
}

TEST_F(ManualWindow, TheSetUpCommandKeepsItsBoxAndTakesTheRecordOnlyAfterOk) {
    bool ok = true;
    // The hook refers to ok itself, so changing it below turns the second run into a cancelled
    // one.
    form->CoorSetupShow = [&](TCoorSetupFm& dialog, int) {
        dialog.show();
        dialog.cbDefault->setChecked(ok);
        dialog.Edit1->setText("1.5");
        dialog.Edit2->setText("-2");
        dialog.Edit3->setText("0");
        if (ok)
            dialog.Btn_OKClick();
        else
            dialog.Btn_CancelClick();
    };
    form->T_CoorSetup->trigger();
    EXPECT_TRUE(form->bCoorSetupDefault);
    EXPECT_EQ(form->GeometricSet.Grid.Offset.X, 1.5);
    EXPECT_EQ(form->GeometricSet.Grid.Offset.Y, -2.0);
    ok = false;
    form->Btn_CoorSetup->trigger();
    // The tick of the default box is taken over even after Cancel, while the offset keeps the
    // values of the first run.
    EXPECT_FALSE(form->bCoorSetupDefault);
    EXPECT_EQ(form->GeometricSet.Grid.Offset.X, 1.5);
}

TEST_F(ManualWindow, RotateAfterTranslateMovesTheDrawnOriginToTheLocalOrigin) {
    TGrid& grid = form->GeometricSet.Grid;
    // In the machine frame the drawn origin stays.
    grid.SetOriginPixel(40, 60);
    form->Btn_RotateCoordinate1->click();
    EXPECT_EQ(grid.GetOriginPixel().x, 40);
    EXPECT_EQ(grid.GetOriginPixel().y, 60);
    // Leaves the frame that the rotation began, so that the translation below starts from the
    // machine frame.
    form->Btn_MachineOrigin1->click();

    grid.SetOriginPixel(100, 120);
    form->Btn_TranslateCoordinate->trigger();
    // A copy and not a reference, because the later commands work on the grid's own origin.
    const TPoint2D placed = grid.PartOrigin;
    EXPECT_EQ(placed.PixelX, grid.GetOriginPixel().x);
    // A second translate from the tool bar keeps the local origin where the first put it.
    grid.SetOriginPixel(10, 20);
    form->Btn_TranslateCoordinate1->click();
    EXPECT_EQ(grid.PartOrigin.PixelX, placed.PixelX);
    EXPECT_EQ(grid.PartOrigin.PixelY, placed.PixelY);
    EXPECT_DOUBLE_EQ(grid.PartOrigin.GlobalX, placed.GlobalX);

    form->Btn_RotateCoordinate1->click();
    EXPECT_TRUE(grid.Translated);
    EXPECT_EQ(form->GeometricSet.MeasureMode, 1003);
    // The drawn origin has gone from (10, 20) back to the pixel where the first translate put the
    // local origin.
    EXPECT_EQ(grid.GetOriginPixel().x, placed.PixelX);
    EXPECT_EQ(grid.GetOriginPixel().y, placed.PixelY);
}

// ---- Choice box ----

TEST_F(ManualWindow, TheChoiceBoxActsOnOneHeldPickOnly) {
    TRadioGroup* box = form->RadioGroupCall;
    const auto choose = [&](int index) {
        box->show();
        // The buttons are counted from 0 in the order in which the box holds them. The box is
        // shown before each click because a choice hides it.
        box->findChildren<QRadioButton*>().at(index)->click();
    };
    // Nothing held: only hidden and deselected.
    choose(1);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->ItemIndex(), -1);

    auto point = std::make_unique<TPoint2D>();
    point->GlobalX = 3.0;
    point->GlobalY = 4.0;
    form->GeometricSet.Elements.push_back(std::move(point));
    TImgPoint pick;
    // Holds element 0, the point just added, as the single pick that the box can act on.
    form->MeasureUI.AddElementToCombination(0, false, pick);
    ASSERT_EQ(form->CombineImageElement.Count(), 1);
    // Choice 2 leaves the pick held, so it is still there for choice 1, which uses it up.
    choose(2);
    EXPECT_EQ(form->CombineImageElement.Count(), 1);
    choose(1);
    EXPECT_EQ(form->CombineImageElement.Count(), 0);
    EXPECT_FALSE(box->isVisible());
    TImgPoint origin;
    double angle = 0;
    form->GeometricSet.GetRotatedOrigin(origin, angle);
    // Choice 1 has made the held point the origin: its coordinates (3, 4) come back from the
    // grid's frame.
    EXPECT_NEAR(origin.RealX, 3.0, 1e-9);
    EXPECT_NEAR(origin.RealY, 4.0, 1e-9);
}

} // namespace
