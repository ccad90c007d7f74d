/*
 * Checks the state that the interaction starts with and the state that its commands leave behind:
 * fresh defaults, the wiring of the tools, the selectors and the calibration starts. Apart from
 * the defaults, the tests use the fixture's fully attached object. They first set the switches to
 * values the command should change or keep, run the command through a member pointer or a direct
 * call, then read the public fields. No picture is rendered and no mouse event is sent.
 */
#include "interactiontest.h"
#include "interactivetool.h"

#include <gtest/gtest.h>

namespace {

using namespace interactiontest;

// Built without the fixture, so nothing has been attached yet and the pointers show their own
// defaults. Code such as NoteEvent and ReplayEvent tests Calibrate for null before using it and
// relies on this.
TEST(MeasureUI, FreshObjectDefaults) {
    TMeasureUI ui;
    // The same value the selectors write when an image tool takes over from a stage mode.
    EXPECT_EQ(ui.StageMeasureMode, 1000);
    EXPECT_EQ(ui.ThresholdMode, -1);
    EXPECT_EQ(ui.SnapDistance, 10.0);
    EXPECT_EQ(ui.VsDist, 20.0);
    EXPECT_EQ(ui.LimitAngle, 10.0);
    EXPECT_TRUE(ui.PlotRealObject);
    for (bool flag : {ui.PedalBusy, ui.ImageToolMode, ui.StagePointMode, ui.Dragging, ui.InvertBinary,
                      ui.OriginSelection, ui.ShowLensCentre})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(ui.LiveElements.empty());
    EXPECT_TRUE(ui.StagePoints.empty());
    EXPECT_TRUE(ui.WorkPointGroup.Points.empty());
    EXPECT_EQ(ui.WorkPointGroup.Name, "PointGroup");
    EXPECT_EQ(ui.WorkCircle.Center.Name, "Point");
    EXPECT_EQ(ui.WorkArcFit.Name, "Arc");
    EXPECT_EQ(ui.MousePoint.Name, "Point");
    EXPECT_EQ(ui.LiveImage, nullptr);
    EXPECT_EQ(ui.Calibrate, nullptr);
    EXPECT_EQ(ui.Cnc, nullptr);
}

// The attaching itself is done by the fixture's constructor; this test only reads the result.
TEST_F(Interaction, AttachToolsSharesOneFrameViewAndCalibration) {
    EXPECT_EQ(ui.Calibrate, &calibration);
    EXPECT_EQ(ui.Measure.Calibration, &calibration);
    int attached = 0;
    interaction::ForEachInteractiveTool(ui.Measure, [&](auto& tool) {
        // Decided at compile time for each tool's own type, because tools without an outline need
        // not have the members read below.
        if constexpr (interaction::kHasOutline<decltype(tool)>) {
            EXPECT_EQ(tool.colourFrame, &colour);
            EXPECT_EQ(tool.view, &view);
            EXPECT_EQ(tool.calibration, &calibration);
            EXPECT_EQ(tool.cursor, &cursor);
            ++attached;
        }
    });
    // Without this the test would also pass if the loop met no tool with an outline. It is a lower
    // bound, so further tools do not break it.
    EXPECT_GE(attached, 3);

    // Values unlike the defaults, so a click that reset the mode or the live elements would show.
    ui.StageMeasureMode = 7;
    ui.LiveElements = {4};
    ui.ElementButtonClicked();
    EXPECT_EQ(ui.StageMeasureMode, 7);
    EXPECT_EQ(ui.LiveElements, std::vector<std::uint32_t>{4});
}

// One row of expectations: the selector, the tool code it must write and which of the three engine
// switches it must leave on.
struct Selector {
    void (TMeasureUI::*select)();
    int code;
    bool binarise, pick, interactive;
};

// Exactly one switch is on in each row: binarising for the rectangle and object tools, picking for
// the automatic ones, the third for the interactive ones. The codes also appear in kToolKinds,
// through which recorded steps reselect their tool, so changing one means changing both.
TEST_F(Interaction, EverySelectorWritesItsCodeAndSwitches) {
    const Selector selectors[] = {
        {&TMeasureUI::SelectPointInRectangle, 1, true, false, false},
        {&TMeasureUI::SelectLineInRectangle, 2, true, false, false},
        {&TMeasureUI::SelectArcInRectangle, 3, true, false, false},
        {&TMeasureUI::SelectCircleInRectangle, 5, true, false, false},
        {&TMeasureUI::SelectEllipseInRectangle, 6, true, false, false},
        {&TMeasureUI::SelectObjectOfPointMeasuring, 7, true, false, false},
        {&TMeasureUI::SelectObjectOfLineMeasuring, 8, true, false, false},
        {&TMeasureUI::SelectObjectOfCircleMeasuring, 9, true, false, false},
        {&TMeasureUI::SelectObjectOfEllipseMeasuring, 10, true, false, false},
        {&TMeasureUI::SelectObjectOfCentroidMeasuring, 11, true, false, false},
        {&TMeasureUI::SelectToolOfPointAutoMeasuring, 19, false, true, false},
        {&TMeasureUI::SelectToolOfLineAutoMeasuring, 20, false, true, false},
        {&TMeasureUI::SelectToolOfCircleAutoMeasuring, 21, false, true, false},
        {&TMeasureUI::SelectToolOfEllipseAutoMeasuring, 23, false, true, false},
        {&TMeasureUI::SelectToolOfArcAutoMeasuring, 24, false, true, false},
        {&TMeasureUI::SelectToolOfPointMeasuring, 25, false, false, true},
        {&TMeasureUI::SelectToolOfLineMeasuring, 26, false, false, true},
        {&TMeasureUI::SelectToolOfCircleMeasuring, 27, false, false, true},
        {&TMeasureUI::SelectToolOfArcMeasuring, 28, false, false, true},
        {&TMeasureUI::SelectToolOfEllipseMeasuring, 29, false, false, true},
        {&TMeasureUI::SelectToolOfpointGroupMeasuring, 30, false, false, true},
        {&TMeasureUI::SelectEdgePointMeasuring, 31, false, false, true},
    };
    for (const Selector& s : selectors) {
        SCOPED_TRACE(s.code);
        // Everything is first set against the expected outcome: a stage mode is active and all
        // three switches are on, so the selector has to turn off the two that are not its own.
        StageMode(2);
        ui.ShowLensCentre = true;
        ui.Dragging = true;
        ui.Measure.BinariseOn = ui.Measure.PickToolOn = ui.Measure.JxToolsOn = true;
        (ui.*s.select)();
        EXPECT_TRUE(ui.ImageToolMode);
        EXPECT_FALSE(ui.StagePointMode);
        EXPECT_EQ(ui.StageMeasureMode, 1000);
        EXPECT_EQ(ui.Measure.ToolCode, s.code);
        EXPECT_EQ(ui.Measure.BinariseOn, s.binarise);
        EXPECT_EQ(ui.Measure.PickToolOn, s.pick);
        EXPECT_EQ(ui.Measure.JxToolsOn, s.interactive);
        EXPECT_FALSE(ui.ShowLensCentre);
        EXPECT_TRUE(ui.Dragging); // a selection does not end a drag
    }
}

TEST_F(Interaction, OnlyTheSelectedInteractiveToolIsReset) {
    // The cast to the common base lets tools of different types share one list. Both get two
    // anchors, so the untouched one proves that the reset is limited to the selected tool.
    for (JxTool* tool : {static_cast<JxTool*>(&ui.Measure.PointTool), static_cast<JxTool*>(&ui.Measure.LineTool)}) {
        tool->anchorCount = 2;
        tool->anchors.resize(2);
    }
    ui.SelectToolOfPointMeasuring();
    EXPECT_EQ(ui.Measure.PointTool.anchorCount, 0);
    EXPECT_TRUE(ui.Measure.PointTool.anchors.empty());
    EXPECT_EQ(ui.Measure.LineTool.anchorCount, 2);
    // Selecting it again forgets anchors placed since.
    ui.Measure.PointTool.anchorCount = 1;
    ui.SelectToolOfPointMeasuring();
    EXPECT_EQ(ui.Measure.PointTool.anchorCount, 0);
}

// The three starts differ only in the method they store, so one set of checks serves them all.
TEST_F(Interaction, CalibrationStartsCollectAtTheViewsMiddleOrTheLensCentre) {
    const struct {
        void (TMeasureUI::*start)();
        int method;
    } starts[] = {{&TMeasureUI::StartLinearCalibration, 0},
                  {&TMeasureUI::StartMatrixCalibration, 1},
                  {&TMeasureUI::StartNonlinearCalibration, 2}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.method);
        StageMode(1);
        ui.ShowLensCentre = true;
        ui.Measure.JxToolsOn = ui.Measure.PickToolOn = true;
        // Points left from an earlier calibration must be dropped, or they would be mixed with the
        // new ones.
        calibration.CalibratePoints.resize(3);
        (ui.*s.start)();
        EXPECT_TRUE(ui.ImageToolMode);
        EXPECT_FALSE(ui.StagePointMode);
        EXPECT_TRUE(calibration.CalibratePoints.empty());
        EXPECT_TRUE(calibration.bCalibrating);
        EXPECT_EQ(calibration.CalibrateMethod, s.method);
        // With no lens centre known, the place is half the view in whole numbers: 641 / 2 = 320
        // and 480 / 2 = 240.
        EXPECT_EQ(ui.Measure.GetLensCentre(), std::make_pair(320, 240)); // 641 wide
        EXPECT_TRUE(ui.Measure.BinariseOn);
        EXPECT_FALSE(ui.Measure.PickToolOn);
        EXPECT_FALSE(ui.Measure.JxToolsOn);
        // Code 9 is the object circle tool, so the user can click calibration circles straight
        // away.
        EXPECT_EQ(ui.Measure.ToolCode, 9);
        EXPECT_EQ(ui.StageMeasureMode, 1000);
        // Here a start differs from the selector of the same tool, which switches this off.
        EXPECT_TRUE(ui.ShowLensCentre); // left as it was
    }
    calibration.bLenCenter = true;
    calibration.LenCenter.PixelX = 301.7;
    calibration.LenCenter.PixelY = 222.2;
    ui.StartLinearCalibration();
    // A known lens centre replaces the view's middle, and its fractions are cut off, not rounded:
    // 301.7 gives 301. The fixture's PedalStep presses at this place.
    EXPECT_EQ(ui.Measure.GetLensCentre(), std::make_pair(301, 222));
}

} // namespace
