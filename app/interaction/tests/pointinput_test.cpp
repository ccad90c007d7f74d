#include "element.h"
#include "interactiontest.h"
#include "kdmessage.h"

#include <gtest/gtest.h>

namespace {

using namespace interactiontest;

class Presses : public Interaction {
protected:
    ~Presses() override { PointsTaken = 0; }
    tavro::MessageBoxRecorder messages;
};

TEST_F(Presses, StagePositionIsReadInSinglePrecision) {
    MoveStage(12.3456789, -250.123456789, 3.3);
    LeftPress(5, 5);
    EXPECT_EQ(calibration.StagePoint.RealX, static_cast<double>(static_cast<float>(12.3456789)));
    EXPECT_EQ(calibration.StagePoint.RealY, static_cast<double>(static_cast<float>(-250.123456789)));
    EXPECT_EQ(calibration.StagePoint.RealZ, static_cast<double>(static_cast<float>(3.3)));
    EXPECT_EQ(calibration.StagePoint.PixelX, 0);
}

TEST_F(Presses, ShiftHeldOnlyRecordsTheStagePosition) {
    shiftKey.Set(true);
    StageMode(TMeasureUI::ModePoint);
    MoveStage(4, 5);
    LeftPress(100, 100);
    EXPECT_EQ(calibration.StagePoint.RealX, 4);
    EXPECT_TRUE(ui.StagePoints.empty());
    EXPECT_EQ(Count(), 0u);

    ui.SelectPointInRectangle();
    LeftPress(100, 100);
    EXPECT_FALSE(ui.Dragging);
    // The shift argument is not what counts: the keyboard is.
    shiftKey.Set(false);
    ui.TakeStagePoint(7, 8, TShiftState(ssLeft) | ssShift, mbLeft);
    EXPECT_TRUE(ui.Dragging);
}

TEST_F(Presses, ImageModeDispatch) {
    // A rectangle tool's left press starts a drag rectangle; a pedal step does not.
    ui.SelectCircleInRectangle();
    PedalStep();
    EXPECT_FALSE(ui.Dragging);
    LeftPress(30, 40);
    EXPECT_TRUE(ui.Dragging);
    EXPECT_EQ(ui.DragStart, (TPoint{30, 40}));
    EXPECT_EQ(ui.DragEnd, (TPoint{30, 40}));

    // An interactive tool gets the press, the pedal's as a left press at the lens centre.
    ui.Dragging = false;
    ui.SelectToolOfPointMeasuring();
    PedalStep();
    EXPECT_TRUE(ui.Measure.PointTool.placing);
    EXPECT_FALSE(ui.Dragging);

    // After an element button no image tool reacts, though the code stays.
    ui.SelectToolOfPointMeasuring();
    StageMode(TMeasureUI::ModeLine);
    LeftPress(30, 40);
    EXPECT_FALSE(ui.Measure.PointTool.placing);
    EXPECT_EQ(ui.Measure.ToolCode, 25);
}

TEST_F(Presses, LockedRightPressGoesToTheLockedRunAlone) {
    ui.StartLinearCalibration(); // collecting, code 9
    ui.Measure.LockOn = true;
    calibration.CalibratePoints.resize(4);
    RightPress(10, 10);
    EXPECT_EQ(calibration.CalibratePoints.size(), 4u);
    EXPECT_TRUE(calibration.bCalibrating);
    EXPECT_TRUE(messages.Calls().empty());
    // A locked left press still starts the drag.
    LeftPress(10, 10);
    EXPECT_TRUE(ui.Dragging);
}

TEST_F(Presses, RightPressComputesTheCollectedCalibrationAndAnchorsTheViewsMiddle) {
    MessageTable().SetLanguage(0);
    RightPress(10, 10); // not collecting: nothing
    EXPECT_TRUE(messages.Calls().empty());

    ui.StartLinearCalibration();
    // One feature sighted at four stage positions, 0.01 mm per pixel.
    const double sx[4] = {100, 101, 100, 101.5}, sy[4] = {50, 50, 51, 50.5};
    for (int i = 0; i < 4; ++i) {
        TImgPoint p;
        p.PixelX = 320 - (sx[i] - 100) / 0.01;
        p.PixelY = 240 + (sy[i] - 50) / 0.01;
        p.RealX = sx[i];
        p.RealY = sy[i];
        calibration.CalibratePoints.push_back(p);
    }
    MoveStage(120, 80);
    RightPress(10, 10);
    ASSERT_EQ(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].text, MessageTable().Text(1001));
    EXPECT_TRUE(calibration.CalibratePoints.empty());
    EXPECT_FALSE(calibration.bCalibrating);
    // The stage reading now names the view's middle.
    TImgPoint middle;
    middle.PixelX = 320.5;
    middle.PixelY = 240;
    calibration.PointToStage(middle);
    EXPECT_NEAR(middle.RealX, 120, 1e-9);
    EXPECT_NEAR(middle.RealY, 80, 1e-9);
    EXPECT_FALSE(ui.Dragging); // code 9 drags only with the left button
}

// ---- Stage-point measuring ----

TEST_F(Presses, PointModeAddsEachPointThenTheGroup) {
    StageMode(TMeasureUI::ModePoint);
    MoveStage(10, 20);
    LeftPress(320, 240);
    LeftPress(420, 240);
    LeftPress(320, 140);
    ASSERT_EQ(Count(), 3u);
    EXPECT_EQ(TypeOf(0), "Point2D");
    ASSERT_EQ(ui.StagePoints.size(), 3u);
    EXPECT_NEAR(ui.StagePoints[1].RealX, 11, 1e-9);
    EXPECT_NEAR(ui.StagePoints[2].RealY, 21, 1e-9);
    EXPECT_EQ(ui.StagePoints[1].PixelX, 420);
    RightPress(0);
    ASSERT_EQ(Count(), 4u);
    EXPECT_EQ(GroupSize(3), 3);
    EXPECT_TRUE(ui.StagePoints.empty());
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    // Without points nothing is added and no index enters the live list.
    RightPress(0);
    EXPECT_EQ(Count(), 4u);
    EXPECT_EQ(ui.LiveElements.size(), 4u);
}

TEST_F(Presses, LineModeAddsALineOrARegressionLine) {
    StageMode(TMeasureUI::ModeLine);
    LeftPress(100, 100);
    LeftPress(200, 100);
    RightPress(0);
    LeftPress(100, 100);
    LeftPress(200, 110);
    LeftPress(300, 100);
    RightPress(0);
    ASSERT_EQ(Count(), 2u);
    EXPECT_EQ(TypeOf(0), "Line");
    EXPECT_EQ(TypeOf(1), "RegressionLine");
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_TRUE(ui.StagePoints.empty());
    // One point: the fit fails, the point is gone all the same.
    LeftPress(100, 100);
    RightPress(0);
    EXPECT_EQ(Count(), 2u);
    EXPECT_TRUE(ui.StagePoints.empty());
}

TEST_F(Presses, CircleModeKeepsThePointsOfAFailedFit) {
    StageMode(TMeasureUI::ModeCircle);
    MoveStage(-5, 5);
    LeftPress(420, 240);
    LeftPress(320, 140);
    RightPress(0);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(ui.StagePoints.size(), 2u);
    LeftPress(220, 240);
    RightPress(0);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(TypeOf(0), "Circle");
    EXPECT_NEAR(ui.WorkCircle.Center.RealX, -5, 1e-9);
    EXPECT_NEAR(ui.WorkCircle.Center.RealY, 5, 1e-9);
    EXPECT_NEAR(ui.WorkCircle.Radius, 1, 1e-9);
    EXPECT_TRUE(ui.StagePoints.empty());
}

TEST_F(Presses, ArcAndEllipseModes) {
    StageMode(TMeasureUI::ModeArc);
    LeftPress(420, 240);
    LeftPress(320, 140);
    RightPress(0);
    EXPECT_EQ(ui.StagePoints.size(), 2u); // kept after the failed fit
    LeftPress(220, 240);
    RightPress(0);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(TypeOf(0), "Arc");

    StageMode(TMeasureUI::ModeEllipse);
    for (auto [x, y] : {std::pair{520, 240}, {320, 190}, {120, 240}, {320, 290}})
        LeftPress(x, y);
    RightPress(0); // four points: no fit, and the points are gone
    EXPECT_EQ(Count(), 1u);
    EXPECT_TRUE(ui.StagePoints.empty());
    for (const TImgPoint& p : OnEllipse(320, 240, 200, 50, 0, 6))
        LeftPress(static_cast<int>(std::lround(p.RealX)), static_cast<int>(std::lround(p.RealY)));
    RightPress(0);
    ASSERT_EQ(Count(), 2u);
    EXPECT_EQ(TypeOf(1), "Ellipse");
    EXPECT_NEAR(ui.WorkEllipse.MA, 2, 0.02);
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(Presses, PedalSteps) {
    // Point-group mode takes the pedal's point like a click, so the right press finishes it.
    StageMode(TMeasureUI::ModePointGroup);
    ui.Measure.SetLensCentre(320, 240);
    MoveStage(3, 4);
    PedalStep();
    ASSERT_EQ(ui.StagePoints.size(), 1u);
    EXPECT_NEAR(ui.StagePoints[0].RealX, 3, 1e-9);
    EXPECT_NEAR(ui.StagePoints[0].RealY, 4, 1e-9);
    RightPress(0);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(GroupSize(0), 1);
    RightPress(0); // empty: nothing
    EXPECT_EQ(Count(), 1u);

    // Other modes feed the measuring set's own input, which completes a line at two points.
    StageMode(TMeasureUI::ModeLine);
    PedalStep();
    MoveStage(5, 4);
    PedalStep();
    EXPECT_TRUE(ui.StagePoints.empty());
    ASSERT_EQ(Count(), 2u);
    EXPECT_EQ(TypeOf(1), "Line");
}

TEST_F(Presses, ModesWithoutAFinishAndOtherButtonsDoNothing) {
    for (std::uint16_t mode : {3, 5, 14, 16, 1000}) {
        StageMode(mode);
        LeftPress(100, 100);
        RightPress(0);
    }
    StageMode(TMeasureUI::ModePoint);
    ui.TakeStagePoint(100, 100, TShiftState(ssMiddle), mbMiddle);
    EXPECT_EQ(Count(), 0u);
    EXPECT_TRUE(ui.StagePoints.empty());
    EXPECT_TRUE(ui.LiveElements.empty());
}

} // namespace
