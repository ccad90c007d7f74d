#include "geometricset.h"

#include "calibrate.h"
#include "control.h"
#include "image.h"
#include "imagerecords.h"
#include "setbench.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr TColor kMagenta = 0xFF00FF;

// A set bound to a drawing, its hit map and two trees, the machine origin at pixel (247, 207)
// and one millimetre per pixel.
class ModeTest : public ::testing::Test {
protected:
    ModeTest() : drawing(495, 414), hitMap(495, 414) {
        set.Init(&status, &drawing, &hitMap, &tree, &xtree, nullptr, nullptr, nullptr, nullptr);
        PointsTaken = 0;
        PickedIndex = 0;
    }
    ~ModeTest() override {
        PointsTaken = 0;
        PointsNeeded = 0;
        PickedIndex = 0;
    }

    // A point element, drawn into the hit map as the view does.
    TPoint2D& AddPoint(double x, double y) {
        TImgPoint record = RealPoint(x, y);
        EXPECT_TRUE(set.AddImageElement(record));
        const int index = static_cast<int>(set.Elements.size()) - 1;
        set.Elements.back()->DrawColored(hitMap.Canvas(), TColor(index), set.HitPenWidth);
        return dynamic_cast<TPoint2D&>(*set.Elements.back());
    }
    TColor DrawingAt(const TPoint2D& p) { return drawing.Canvas()->GetPixel(p.PixelX, p.PixelY); }

    TControl status;
    TImage drawing, hitMap;
    TTreeView tree, xtree;
    TGeometricSet set;
};

TEST_F(ModeTest, ChoosingAModeWritesItsPromptAndEmptiesTheInput) {
    PointsNeeded = 7;
    const std::array<const char*, 20> prompts{
        "0/1:0/1", "0/2:0/1", "0/7:0/1", "0/5:0/1", "0/7:0/1",  "0/2:0/1",  "0/14:0/2",
        "0/4:0/2", "0/3:0/2", "0/9:0/2", "0/9:0/2", "0/14:0/2", "0/4:0/2",  "0/8:0/2",
        "0/7:0/1", "0/7:0/1", "0/7:0/1", "0/7:0/1", "0/4:0/2",  "0/14:0/2",
    };
    for (std::int16_t mode = 0; mode < 20; ++mode) {
        SCOPED_TRACE(mode);
        set.InputPoints.resize(2);
        PointsTaken = 3;
        set.SetMeasureMode(mode);
        EXPECT_EQ(set.MeasureMode, mode);
        EXPECT_EQ(status.Caption(), prompts[std::size_t(mode)]);
        EXPECT_TRUE(set.InputPoints.empty());
        EXPECT_EQ(PointsTaken, 0);
    }
    // Other modes leave the prompt as it is but still empty the input.
    for (std::int16_t mode : {std::int16_t(1000), std::int16_t(1005), std::int16_t(-3), std::int16_t(20)}) {
        SCOPED_TRACE(mode);
        status.SetCaption("as it was");
        set.InputPoints.resize(1);
        PointsTaken = 1;
        set.SetMeasureMode(mode);
        EXPECT_EQ(set.MeasureMode, mode);
        EXPECT_EQ(status.Caption(), "as it was");
        EXPECT_TRUE(set.InputPoints.empty());
        EXPECT_EQ(PointsTaken, 0);
    }
}

TEST_F(ModeTest, OnlyARightPressOnAPartRunsTheTool) {
    // A translate tool whose pick names no element ends at once, which shows that it ran.
    PickedIndex = 5;
    set.MeasureMode = 1002;
    set.RunMeasureMode(1, 0, 0); // empty list
    EXPECT_EQ(set.MeasureMode, 1002);

    AddPoint(0, 0);
    set.RunMeasureMode(0, 0, 0);
    set.RunMeasureMode(2, 0, 0);
    EXPECT_EQ(set.MeasureMode, 1002);
    set.RunMeasureMode(1, 0, 0);
    EXPECT_EQ(set.MeasureMode, TGeometricSet::IdleMode);

    // Modes without a tool do nothing.
    for (std::int16_t mode : {std::int16_t(1000), std::int16_t(1001), std::int16_t(-1), std::int16_t(1011)}) {
        set.MeasureMode = mode;
        set.RunMeasureMode(1, 0, 0);
        EXPECT_EQ(set.MeasureMode, mode);
    }
}

TEST_F(ModeTest, PointingHighlightsTheElementUnderTheMouse) {
    TPoint2D& a = AddPoint(-20, 10);
    TPoint2D& b = AddPoint(30, -5);
    ASSERT_EQ(DrawingAt(a), clRed);

    set.DrawingMouseMove({}, a.PixelX + 2, a.PixelY);
    EXPECT_EQ(set.Current, 0);
    EXPECT_EQ(PickedIndex, 0);
    EXPECT_EQ(DrawingAt(a), kMagenta);
    EXPECT_EQ(xtree.Selected(), set.TreeNodes[0]);

    set.DrawingMouseMove({}, b.PixelX, b.PixelY + 1);
    EXPECT_EQ(PickedIndex, 1);
    EXPECT_EQ(DrawingAt(a), clRed);
    EXPECT_EQ(DrawingAt(b), kMagenta);
    EXPECT_EQ(xtree.Selected(), set.TreeNodes[1]);

    // Onto empty drawing: the current element loses its highlight and stays picked.
    set.DrawingMouseMove({}, 5, 5);
    EXPECT_EQ(DrawingAt(b), clRed);
    EXPECT_EQ(PickedIndex, 1);

    // No pointing while the left button is held or a selection window is open.
    set.DrawingMouseMove(ssLeft, a.PixelX, a.PixelY);
    set.DragAction = 5;
    set.DrawingMouseMove({}, a.PixelX, a.PixelY);
    EXPECT_EQ(PickedIndex, 1);
    set.DragAction = 0;

    // A hit-map colour that names no element picks nothing; off the map neither.
    hitMap.Canvas()->SetPixel(100, 100, 7);
    set.DrawingMouseMove({}, 100, 100);
    set.DrawingMouseMove({}, -1, 600);
    EXPECT_EQ(PickedIndex, 1);
    EXPECT_EQ(set.HitIndexAt(100, 100), -1);
    EXPECT_EQ(set.HitIndexAt(b.PixelX, b.PixelY), 1);
}

TEST_F(ModeTest, ARubberBandLeavesNoTraceOnTheDrawing) {
    const QImage before = drawing.Picture().copy();
    set.DragAction = 4;
    set.RunMeasureMode(0, 10, 20);
    EXPECT_TRUE(set.BandActive);
    set.DrawingMouseMove(ssLeft, 60, 70);
    const QImage first = drawing.Picture().copy();
    EXPECT_NE(first, before);
    set.DrawingMouseMove(ssLeft, 80, 50);
    EXPECT_NE(drawing.Picture(), first);
    EXPECT_EQ(set.Grid.GetDragEnd(), (TPoint{80, 50}));

    // Released elsewhere than the last band: the band drawn is the one erased.
    set.DrawingMouseUp(0, {}, 90, 95);
    EXPECT_FALSE(set.BandActive);
    EXPECT_EQ(set.Grid.GetDragEnd(), (TPoint{90, 95}));
    EXPECT_EQ(drawing.Picture(), before);
    EXPECT_EQ(drawing.Canvas()->Pen.Mode, pmCopy);
    EXPECT_EQ(drawing.Canvas()->Pen.Style, psSolid);
}

TEST_F(ModeTest, StagePointsShowTheirCountUntilTheLineIsComplete) {
    TCalibrate calibration;
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = std::array{1.0 / 128, 0.0, -2.5, 0.0, -1.0 / 128, 1.875}[i];
    set.StagePointToLine(100, 100, &calibration);
    EXPECT_EQ(status.Caption(), "1/2:0/1");
    EXPECT_TRUE(set.Elements.empty());
    set.StagePointToLine(300, 200, &calibration);
    EXPECT_EQ(status.Caption(), "0/2:0/1");
    ASSERT_EQ(set.Elements.size(), 1u);
    EXPECT_EQ(set.Elements[0]->GetName(), "Line");

    set.StagePointToPoint(50, 60, &calibration);
    EXPECT_EQ(status.Caption(), "0/1:0/1");
    EXPECT_EQ(set.Elements.size(), 2u);

    PointsNeeded = 5;
    set.StagePointToEllipse(50, 60, &calibration);
    set.StagePointToEllipse(70, 60, &calibration);
    EXPECT_EQ(status.Caption(), "2/5:0/1");
    EXPECT_EQ(set.InputPoints.size(), 2u);

    // A circle of three: the third point completes it and the count starts again.
    PointsNeeded = 3;
    set.SetMeasureMode(1000);
    set.StagePointToCircle(100, 100, &calibration);
    EXPECT_EQ(status.Caption(), "1/3:0/1");
    set.StagePointToCircle(200, 100, &calibration);
    set.StagePointToCircle(150, 180, &calibration);
    EXPECT_EQ(status.Caption(), "0/3:0/1");
    ASSERT_EQ(set.Elements.size(), 3u);
    EXPECT_EQ(set.Elements[2]->GetName(), "Circle");
}

// Stage picks arrive in machine millimetres and only the finished element takes the set's unit,
// so a unit switch in the middle of a point-by-point input changes nothing of its result.
TEST(StageInput, AUnitSwitchDuringTheInputGivesTheSameElement) {
    TCalibrate calibration;
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = std::array{1.0 / 128, 0.0, -2.5, 0.0, -1.0 / 128, 1.875}[i];
    using Feed = void (TGeometricSet::*)(int, int, TCalibrate*);
    struct Case {
        const char* what;
        Feed feed;
        std::vector<std::array<int, 2>> picks;
    };
    const Case cases[] = {
        {"circle", &TGeometricSet::StagePointToCircle, {{100, 100}, {200, 100}, {150, 180}}},
        {"arc", &TGeometricSet::StagePointToArc, {{100, 100}, {200, 100}, {150, 180}}},
        {"ellipse",
         &TGeometricSet::StagePointToEllipse,
         {{100, 100}, {220, 110}, {160, 170}, {110, 150}, {200, 60}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PointsNeeded = static_cast<int>(k.picks.size());
        TRealRect box[2];
        for (int switched = 0; switched < 2; ++switched) {
            SetBench bench;
            PointsTaken = 0;
            // The picks of a construction went before: the stage points take the list over.
            bench.set.InputPointsPicked = true;
            for (std::size_t i = 0; i < k.picks.size(); ++i) {
                if (switched && i + 1 == k.picks.size()) bench.set.ToggleInchUnits();
                (bench.set.*k.feed)(k.picks[i][0], k.picks[i][1], &calibration);
            }
            ASSERT_EQ(bench.set.Elements.size(), 1u);
            box[switched] = bench.set.Elements[0]->RealBox;
        }
        const double k25 = InchToMillimetre;
        EXPECT_NEAR(box[1].Left * k25, box[0].Left, 1e-9);
        EXPECT_NEAR(box[1].Top * k25, box[0].Top, 1e-9);
        EXPECT_NEAR(box[1].Right * k25, box[0].Right, 1e-9);
        EXPECT_NEAR(box[1].Bottom * k25, box[0].Bottom, 1e-9);
    }
    PointsNeeded = 0;
}

} // namespace
