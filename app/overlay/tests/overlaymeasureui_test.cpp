/*
 * Drives the measuring UI's overlay drawing end to end: tests set modes, tool state and elements,
 * have a frame or a single shape drawn, and read pixels back from two images. The live image holds
 * what the user sees; in the pick image an element is painted in the colour equal to its index,
 * and white means none. Three fixtures build on each other: the bare frame, the element list, and
 * the held combination picks. Positions are mostly given as pixels of the reference stage
 * position, at 100 pixels per millimetre, so the expected pixels can be read straight from the
 * numbers.
 */
#include "measureui.h"
#include "overlaytesting.h"

#include "../../devices/tests/testcounter.h"
#include "geometricset.h"
#include "point2d.h"

#include <functional>
#include <memory>

using namespace overlaytest;

namespace {

class OverlayFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui.LiveImage = &live;
        ui.PlotImage = &plot;
        ui.Calibrate = &calibration;
        ui.TemplateTool.image = &live;
        // A mark in the pick image: with no elements drawn, it is still there after a frame
        // exactly when that frame didn't clear the image.
        plot.Canvas()->SetPixel(5, 5, 7);
    }

    TCalibrate calibration = HundredPixelsPerMillimetre();
    TImage live{320, 240};
    TImage plot{320, 240};
    TMeasureUI ui;
};

TEST_F(OverlayFrameTest, StageMarkersOnlyInStageModeForTheSixTools) {
    ui.StagePoints = {AtPixel(20, 30), AtPixel(40, 50), AtPixel(60, 70)};
    struct Case {
        bool image, stage;
        int mode;
        int red;
    };
    // 33 is three crosses of 11 pixels. The third case has both modes on: image tools win and no
    // marker is drawn. The last two differ in stage mode alone, tool 0 being one that shows its
    // points.
    for (const Case& c : {Case{false, true, 17, 33}, Case{false, true, 5, 0}, Case{true, true, 17, 0},
                          Case{false, false, 0, 0}, Case{false, true, 0, 33}}) {
        SCOPED_TRACE(c.mode);
        FillCanvasBox(&live, 320, 240, clWhite);
        ui.ImageToolMode = c.image;
        ui.StagePointMode = c.stage;
        ui.StageMeasureMode = static_cast<std::uint16_t>(c.mode);
        ui.DrawActiveMeasurement(clWhite, false);
        EXPECT_EQ(CountColoured(live, clRed), c.red);
    }
}

TEST_F(OverlayFrameTest, TemplateToolByHandleModeInImageModeOnly) {
    ui.ImageToolMode = true;
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        FillCanvasBox(&live, 320, 240, clWhite);
        ui.HandleMode = mode;
        // Reset so that a value left by the mode before can't pass for this one's. Mode 1 must
        // record 2 and mode 2 must record 1.
        ui.TemplateTool.drawnAs = 0;
        ui.DrawActiveMeasurement(clWhite, false);
        const bool drawn = CountColoured(live, clWhite) != 320 * 240;
        EXPECT_EQ(drawn, mode == 1 || mode == 2);
        if (mode == 1 || mode == 2) {
            EXPECT_EQ(ui.TemplateTool.drawnAs, mode == 2 ? 1 : 2);
        }
    }
}

TEST_F(OverlayFrameTest, PickImageIsClearedOnlyWhileTheElementLayerIsOn) {
    ui.PlotRealObject = false;
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(PixelAt(plot, 5, 5), 7u);
    ui.PlotRealObject = true;
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(CountColoured(plot, clWhite), 320 * 240);
}

TEST_F(OverlayFrameTest, FrameRefillsTheLiveListWhenTheStageMovesOrTheListChanges) {
    TGeometricSet set;
    for (int i = 0; i < 3; ++i)
        set.Elements.push_back(std::make_unique<TPoint2D>());
    ui.GeometricSet = &set;
    // The first frame takes the list as it is.
    ui.DrawLiveFrame(TImgPoint{}, nullptr, clWhite, false);
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{0, 1, 2}));
    TImgPoint moved;
    moved.RealX = 0.5;
    ui.DrawLiveFrame(moved, nullptr, clWhite, false);
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(calibration.StagePoint.RealX, 0.5);
    // Standing still with the same list: the list is kept as it is.
    ui.LiveElements.push_back(9);
    // Index 9 is a probe: no element has it, so a refill would drop it, and its presence
    // afterwards shows that none took place.
    ui.DrawLiveFrame(moved, nullptr, clWhite, false);
    EXPECT_EQ(ui.LiveElements.size(), 4u);
    // A deletion, an element put back elsewhere and a list read anew, while the stage stands.
    set.Elements.erase(set.Elements.begin() + 1);
    ui.DrawLiveFrame(moved, nullptr, clWhite, false);
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{0, 1}));
    // Swapping keeps the count at two, so comparing sizes wouldn't notice it. The probe 9 must go,
    // which shows that a new order counts as a change too.
    set.Elements.Swap(0, 1);
    ui.LiveElements.push_back(9);
    ui.DrawLiveFrame(moved, nullptr, clWhite, false);
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{0, 1}));
    set.Elements.clear();
    ui.DrawLiveFrame(moved, nullptr, clWhite, false);
    EXPECT_TRUE(ui.LiveElements.empty());
    // An element added between frames and gone again before the next: no index of it stays.
    ui.LiveElements.push_back(0);
    // Neither the stage nor the element list differs from the frame before, so only this flag can
    // bring about the refill that drops index 0 of an empty list.
    ui.LiveElementsStale = true;
    ui.DrawLiveFrame(moved, nullptr, clWhite, false);
    EXPECT_TRUE(ui.LiveElements.empty());
}

} // namespace

namespace {

TEST_F(OverlayFrameTest, SnapsUseTenPixelsThroughTheCalibration) {
    // 100 pixels per millimetre: the snap distance is 0.1 mm, strictly.
    EXPECT_NEAR(ui.SnapLength(), 0.1, 1e-12);
    TImgLine line;
    line.EndPoint.RealX = 10;
    TImgPoint out;
    // 42 is a value no snap gives here: it stays when a snap fails and so shows that the result is
    // written on success only.
    out.RealX = 42;
    TImgPoint probe;
    probe.RealY = 0.099;
    EXPECT_TRUE(ui.SnapToLine(probe, line, out));
    EXPECT_EQ(out.RealX, 0);
    out.RealX = 42;
    probe.RealY = 0.1;
    EXPECT_FALSE(ui.SnapToLine(probe, line, out));
    EXPECT_EQ(out.RealX, 42);

    // A wider pixel doubles the snap distance.
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) *= 2;
    // Twice the millimetres per pixel makes ten pixels 0.2 mm, so the probe at 0.1 mm that just
    // failed now snaps.
    EXPECT_TRUE(ui.SnapToLine(probe, line, out));
    TImgCircle circle;
    circle.Center.RealX = 5;
    // 0.15 mm from the centre is within 0.2 mm; the result is the centre, not a point on the
    // circle.
    probe.RealX = 5.15;
    probe.RealY = 0;
    EXPECT_TRUE(ui.SnapToCircle(probe, circle, out));
    EXPECT_EQ(out.RealX, 5);
    // Without a calibration there is no length for ten pixels, and the same probe finds nothing.
    ui.Calibrate = nullptr;
    EXPECT_FALSE(ui.SnapToCircle(probe, circle, out));
}

} // namespace

namespace {

TEST_F(OverlayFrameTest, PlainFormsFollowTheMouseAndTheUnitOfTheObject) {
    // The mouse on the circle's centre marks it and thins the rest; the record stays as it was.
    TImgCircle circle;
    circle.Center = AtPixel(160, 120);
    circle.Radius = 0.5;
    ui.MousePoint = circle.Center;
    ui.DrawImgCircle(5, circle);
    EXPECT_EQ(live.Canvas()->Pen.Width, 1);
    EXPECT_EQ(PixelAt(live, 210, 120), clGreen);
    // Drawing works out pixel positions for itself and leaves the caller's record alone: AtPixel
    // fills in the stage position, and PixelX is still 0.
    EXPECT_EQ(circle.Center.PixelX, 0);
    // On form on the pick image, in the given colour.
    ui.DrawImgCircleOn(3, &plot, circle, 10);
    EXPECT_EQ(PixelAt(plot, 210, 120), 3u);
}

} // namespace

namespace {

TEST_F(OverlayFrameTest, DimensionTextsFollowTheReadersInchDisplay) {
    // The records hold millimetres either way: only the "R=" / "D=" texts change with the unit.
    TTestCounter reader;
    ui.CounterCard = &reader;
    // Far outside the image, so no object counts as the one under the mouse, which would change
    // how it is drawn.
    ui.MousePoint.RealX = 1e6;
    TImgCircle circle;
    circle.Center = AtPixel(160, 120);
    circle.Radius = 0.5;
    TImgArc arc;
    arc.Center = circle.Center;
    arc.Radius = 0.5;
    arc.SecondPointAngle = arc.ArcAngle = 90;
    TImgLine line;
    line.StartPoint = AtPixel(20, 200);
    line.EndPoint = AtPixel(300, 200);
    line.Length = 2.8;
    auto draw = [&](const std::string& kind, bool marked) {
        circle.Marked = arc.Marked = line.Marked = marked;
        if (kind == "circle") ui.DrawImgCircle(1, circle);
        if (kind == "arc") ui.DrawImgArc(1, arc);
        if (kind == "line") ui.DrawImgLine(1, line);
    };
    for (const std::string kind : {"circle", "arc", "line"})
        for (bool marked : {false, true}) {
            SCOPED_TRACE(testing::Message() << kind << (marked ? " dimensioned" : ""));
            QImage shown[2];
            for (bool inch : {false, true}) {
                reader.InchUnits = inch;
                FillCanvasBox(&live, 320, 240, clWhite);
                draw(kind, marked);
                // copy() detaches the picture from the image that the next pass paints over.
                shown[inch] = live.Picture().copy();
            }
            // Unmarked, the two pictures must be equal to the pixel, so the check also catches a
            // unit that reaches anything but the text.
            EXPECT_EQ(shown[0] != shown[1], marked);
        }
}

TEST_F(OverlayFrameTest, PickCrossKeepsTheWidthTheLastMarkLeft) {
    // The first argument is the pen width. DrawPickCross sets no width itself, so its arms take
    // these 3 pixels: rows 99 to 101.
    ui.DrawImgPoint(3, AtPixel(10, 10));
    ui.DrawPickCross(Pixel(100, 100));
    // Yellow, half size 5, three pixels wide.
    for (int y = 99; y <= 101; ++y)
        EXPECT_EQ(PixelAt(live, 104, y), clYellow) << y;
    EXPECT_EQ(PixelAt(live, 100, 108), clWhite);
}

} // namespace

#include "arc.h"
#include "circle.h"
#include "line.h"

namespace {

class ElementLayerTest : public OverlayFrameTest {
protected:
    void SetUp() override {
        OverlayFrameTest::SetUp();
        ui.GeometricSet = &set;
        ui.MousePoint.RealX = 1e6;
    }
    // Takes pixels and stores model millimetres. Y changes sign because it runs down in the image
    // and up in the model: pixel (20, 200) becomes (0.2, -2). This holds at the scale and stage
    // position the fixture starts with; a test that changes either moves the drawn pixels.
    void AddLine(double x1, double y1, double x2, double y2) {
        auto line = std::make_unique<TLine>();
        line->StartPoint.GlobalX = x1 / 100;
        line->StartPoint.GlobalY = -y1 / 100;
        line->EndPoint.GlobalX = x2 / 100;
        line->EndPoint.GlobalY = -y2 / 100;
        line->Length = std::hypot(x2 - x1, y2 - y1) / 100;
        set.Elements.push_back(std::move(line));
    }
    void AddCircle(double x, double y, double radiusPixels) {
        auto circle = std::make_unique<TCircle>();
        circle->Center.GlobalX = x / 100;
        circle->Center.GlobalY = -y / 100;
        circle->Radius = radiusPixels / 100;
        set.Elements.push_back(std::move(circle));
    }
    TGeometricSet set;
};

TEST_F(ElementLayerTest, PickImageNamesEachElementByItsIndex) {
    AddLine(20, 200, 300, 200);
    AddCircle(160, 100, 40);
    // Index 7 has no element: it must be passed over without disturbing the others.
    ui.LiveElements = {0, 1, 7};
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(PixelAt(plot, 100, 200), 0u);
    EXPECT_EQ(PixelAt(plot, 200, 100), 1u);
    EXPECT_EQ(PixelAt(plot, 160, 160), clWhite);
    EXPECT_EQ(PixelAt(plot, 0, 0), clWhite);
    EXPECT_EQ(PixelAt(live, 100, 200), clBlue);

    // Overlap: a later entry holds the shared pixels.
    AddLine(160, 20, 160, 180);
    // Drawing follows the order of this list, not that of the elements. The circle, drawn second,
    // takes (160, 60), where its top crosses the line.
    ui.LiveElements = {2, 1};
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(PixelAt(plot, 160, 60), 1u);
    EXPECT_EQ(PixelAt(plot, 160, 30), 2u);

    // The layer switched off: nothing drawn, the pick image keeps the last frame's painting.
    ui.PlotRealObject = false;
    FillCanvasBox(&live, 320, 240, clWhite);
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(CountColoured(live, clWhite), 320 * 240);
    EXPECT_EQ(PixelAt(plot, 160, 30), 2u);
}

TEST_F(ElementLayerTest, AnOversizedCircleIsLeftOutAlone) {
    AddCircle(160, 100, 10000.01 * 1.0);
    AddLine(20, 200, 300, 200);
    AddCircle(160, 100, 40);
    ui.LiveElements = {0, 1, 2};
    ui.DrawActiveMeasurement(clWhite, false);
    // A skipped element doesn't shift the rest: the colours are indexes into the element list, so
    // they stay 1 and 2.
    EXPECT_EQ(PixelAt(plot, 100, 200), 1u);
    EXPECT_EQ(PixelAt(plot, 200, 100), 2u);
}

TEST_F(ElementLayerTest, TheSizeGuardDrawsARadiusOfExactlyTenThousandPixels) {
    // Only the centre cross of such a circle or arc lies on the image.
    struct Case {
        bool arc;
        double radiusPixels;
        bool drawn;
    };
    for (const Case& c : {Case{false, 10000.0, true}, Case{false, 10000.01, false}, Case{true, 10000.0, true},
                          Case{true, 10000.01, false}}) {
        SCOPED_TRACE(testing::Message() << (c.arc ? "arc " : "circle ") << c.radiusPixels);
        set.Elements.clear();
        if (c.arc) {
            auto arc = std::make_unique<TArc>();
            arc->Center.GlobalX = 1.6;
            arc->Center.GlobalY = -1;
            arc->Radius = c.radiusPixels / 100;
            arc->EndAngle = arc->ArcAngle = 90;
            set.Elements.push_back(std::move(arc));
        } else {
            AddCircle(160, 100, c.radiusPixels);
        }
        ui.LiveElements = {0};
        ui.DrawActiveMeasurement(clWhite, false);
        // One pixel right of the centre, on the cross. The limit itself still counts as drawable:
        // 100 mm is 10,000 pixels, 100.0001 mm is just over.
        EXPECT_EQ(PixelAt(plot, 161, 100) == 0u, c.drawn);
    }
}

TEST_F(ElementLayerTest, ThePickedElementIsDrawnWide) {
    AddLine(20, 200, 300, 200);
    ui.LiveElements = {0};
    // The picked element is named by its colour in the pick image, here 0 for the first element,
    // and the flag says whether that colour is to be used. White names no element, so the last
    // frame draws thin again though the flag is on.
    ui.DrawActiveMeasurement(0, true);
    EXPECT_EQ(PixelAt(live, 100, 202), clBlue);
    EXPECT_EQ(PixelAt(live, 100, 204), clWhite);
    EXPECT_EQ(PixelAt(plot, 100, 204), 0u); // 10 px in the pick image all the same
    FillCanvasBox(&live, 320, 240, clWhite);
    ui.DrawActiveMeasurement(clWhite, true);
    EXPECT_EQ(PixelAt(live, 100, 202), clWhite);
}

} // namespace

#include "bspline.h"
#include "ellipse.h"
#include "point2dcollect.h"
#include "rectangle.h"
#include "regressionline.h"

namespace {

TEST_F(ElementLayerTest, AHugeNearCircularEllipseIsSkippedBeforeAnyVertex) {
    // Semi-axes of 12,500 mm at 0.005 mm per pixel: 2.5e6 px, equal, so no focal distance.
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) /= 2;
    auto ellipse = std::make_unique<TEllipse>();
    ellipse->MA = ellipse->MB = 12500;
    set.Elements.push_back(std::move(ellipse));
    AddLine(10, 50, 150, 50); // at 200 px/mm: (20, 100) to (300, 100)
    ui.LiveElements = {0, 1};
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(CountColoured(live, clYellow), 0);
    EXPECT_EQ(PixelAt(plot, 50, 100), 1u);
}

// The guard goes by the larger semi-axis, whichever of the two it is: at 0.01 mm per pixel
// 200 mm is 20,000 px.
TEST_F(ElementLayerTest, AnEllipseIsSkippedWhenEitherSemiAxisIsHuge) {
    struct Case {
        double ma, mb;
        bool drawn;
    };
    // The larger axis comes second, then first, so a guard reading just one of the fields would
    // let a case through. The last is 100 by 50 pixels and fits the image.
    for (const Case& c : {Case{1, 200, false}, Case{200, 1, false}, Case{1, 0.5, true}}) {
        SCOPED_TRACE(testing::Message() << c.ma << " by " << c.mb);
        set.Elements.clear();
        FillCanvasBox(&live, 320, 240, clWhite);
        auto ellipse = std::make_unique<TEllipse>();
        ellipse->Center.GlobalX = ellipse->FitCenter.GlobalX = 1.6;
        ellipse->Center.GlobalY = ellipse->FitCenter.GlobalY = -1.2;
        ellipse->MA = c.ma;
        ellipse->MB = c.mb;
        set.Elements.push_back(std::move(ellipse));
        ui.LiveElements = {0};
        ui.DrawActiveMeasurement(clWhite, false);
        EXPECT_EQ(CountColoured(live, clYellow) > 0, c.drawn);
    }
}

} // namespace

namespace {

TEST_F(OverlayFrameTest, CalibrationMarksAndLockPoints) {
    // An R or lens-centre calibration marks the circle it found, in stage mode too.
    TImgCircle found;
    // Pixel coordinates this time, not a stage position: the mark is expected around (100, 100)
    // itself, reaching at least 9 pixels out.
    found.Center = Pixel(100, 100);
    ui.Measure.Circles = {found};
    ui.StagePointMode = true;
    // The flags take turns, each cleared before the next is set, so that either of them alone has
    // to bring up the mark.
    for (bool* calibrating : {&calibration.bRCalibrating, &calibration.bLenCenterCalibrating}) {
        *calibrating = true;
        FillCanvasBox(&live, 320, 240, clWhite);
        ui.DrawActiveMeasurement(clWhite, false);
        EXPECT_EQ(PixelAt(live, 109, 100), clRed);
        EXPECT_EQ(PixelAt(live, 100, 91), clRed);
        *calibrating = false;
    }
    ui.StagePointMode = false;

    // A found lens centre shows in yellow every frame; after a failed calibration, none, and the
    // drawing leaves the calibration's flag as it is.
    calibration.LenCenter = Pixel(200, 150);
    ui.ShowLensCentre = true;
    calibration.bLenCenter = true;
    FillCanvasBox(&live, 320, 240, clWhite);
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(PixelAt(live, 209, 150), clYellow);
    calibration.bLenCenter = false;
    FillCanvasBox(&live, 320, 240, clWhite);
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(CountColoured(live, clYellow), 0);
    EXPECT_FALSE(calibration.bLenCenter);

    // Lock points: one red pixel each, following the stage; none with the lock off.
    ui.ImageToolMode = true;
    ui.Measure.BinariseOn = true;
    ui.Measure.ToolCode = 7;
    ui.Measure.LockOn = ui.Measure.LockCollecting = true;
    ui.Measure.LockPoints = {AtPixel(30, 40), AtPixel(50.6, 60)};
    FillCanvasBox(&live, 320, 240, clWhite);
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(PixelAt(live, 30, 40), clRed);
    EXPECT_EQ(PixelAt(live, 51, 60), clRed);
    EXPECT_EQ(CountColoured(live, clRed), 2);
    // Collected at another stage position: all stay on the workpiece as the stage moves on.
    TImgPoint moved;
    moved.RealX = 0.1;
    calibration.SetStagePoint(moved);
    TImgPoint collected = AtPixel(100, 40);
    // AtPixel counts from the reference stage position, so the stage's 0.1 mm is added to get the
    // point seen at pixel 100 from here.
    collected.RealX += 0.1;
    ui.Measure.LockPoints.push_back(collected);
    moved.RealY = 0.2;
    calibration.SetStagePoint(moved);
    FillCanvasBox(&live, 320, 240, clWhite);
    ui.DrawActiveMeasurement(clWhite, false);
    // In all the stage is at (0.1, 0.2): 10 pixels left and 20 down. (30, 40) goes to (20, 60) and
    // (50.6, 60) to (40.6, 80), rounded to 41. The later point has its X shift built in and moves
    // down only, from (100, 40) to (100, 60).
    EXPECT_EQ(PixelAt(live, 20, 60), clRed);
    EXPECT_EQ(PixelAt(live, 41, 80), clRed);
    EXPECT_EQ(PixelAt(live, 100, 60), clRed);
    EXPECT_EQ(CountColoured(live, clRed), 3);
    ui.Measure.LockOn = false;
    FillCanvasBox(&live, 320, 240, clWhite);
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(CountColoured(live, clRed), 0);
    calibration.SetStagePoint(TImgPoint{});

    // Code 9: the circle found, at 1 px whatever width the pen held.
    TImgCircle circle;
    circle.Center = AtPixel(160, 120);
    circle.Radius = 0.5;
    ui.Measure.Circles = {circle};
    ui.Measure.ToolCode = 9;
    live.Canvas()->Pen.Width = 7;
    FillCanvasBox(&live, 320, 240, clWhite);
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(PixelAt(live, 210, 120), clGreen);
    // The rim is at x = 210; a pen left at 7 pixels would reach 213 and colour this one.
    EXPECT_EQ(PixelAt(live, 212, 120), clWhite);
}

} // namespace

namespace {

TEST_F(OverlayFrameTest, RectangleToolsShowTheRectangleBeingDragged) {
    ui.ImageToolMode = true;
    ui.Measure.BinariseOn = true;
    ui.DragStart = {20, 30};
    ui.DragEnd = {120, 90};
    for (bool dragging : {false, true})
        for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}) {
            SCOPED_TRACE(testing::Message() << code << (dragging ? " dragging" : ""));
            ui.Dragging = dragging;
            ui.Measure.ToolCode = static_cast<std::int8_t>(code);
            FillCanvasBox(&live, 320, 240, clWhite);
            ui.DrawActiveMeasurement(clWhite, false);
            // Codes 1, 2, 3, 5 and 6 show the rectangle; the others tried here, 4, 7, 8, 10 and
            // 11, leave the image blank.
            const bool outlined = dragging && code != 4 && code < 7;
            EXPECT_EQ(PixelAt(live, 70, 30) == clYellow, outlined);
            // The rectangle leaves out its right and bottom bounds, so the outline is 100 by 60
            // pixels: 2 * (100 + 60) less the four corners counted twice, 316 in all.
            EXPECT_EQ(CountColoured(live, clWhite), outlined ? 320 * 240 - 2 * (100 + 60) + 4 : 320 * 240);
        }
}

TEST_F(OverlayFrameTest, EdgePickingToolsShowTheirPoints) {
    ui.ImageToolMode = true;
    ui.Measure.PickToolOn = true;
    ui.MousePoint.RealX = 1e6;
    ui.Measure.PickedPoints = {AtPixel(50, 50), AtPixel(100, 50), AtPixel(150, 80)};
    for (int code : {21, 23, 24}) {
        FillCanvasBox(&live, 320, 240, clWhite);
        ui.Measure.ToolCode = static_cast<std::int8_t>(code);
        ui.DrawActiveMeasurement(clWhite, false);
        // A cross of half size 5 paints 10 pixels each way and shares its centre: 10 + 10 - 1 =
        // 19.
        EXPECT_EQ(CountColoured(live, clYellow), 3 * 19) << code;
    }
    // Code 20 without points: the working line alone.
    ui.Measure.PickedPoints.clear();
    ui.Measure.WorkLine.StartPoint = AtPixel(20, 200);
    ui.Measure.WorkLine.EndPoint = AtPixel(300, 200);
    ui.Measure.ToolCode = 20;
    FillCanvasBox(&live, 320, 240, clWhite);
    ui.DrawActiveMeasurement(clWhite, false);
    EXPECT_EQ(PixelAt(live, 100, 200), clBlue);
    // Code 19: the found point's pixels refreshed from its stage position.
    ui.Measure.PickedPoint = AtPixel(60, 70);
    ui.Measure.ToolCode = 19;
    live.Canvas()->Pen.Width = 7;
    ui.DrawActiveMeasurement(clWhite, false);
    // The pixel fields were 0 when AtPixel made the point, so 60 can only come from the drawing,
    // which here writes back into the UI's own record.
    EXPECT_NEAR(ui.Measure.PickedPoint.PixelX, 60, 1e-9);
    EXPECT_EQ(PixelAt(live, 64, 70), clYellow);
    EXPECT_EQ(PixelAt(live, 64, 72), clWhite); // 1 px, whatever the pen held
}

} // namespace

#include "combineimageelement.h"

namespace {

// Two elements stay fixed, so the count n is 2 unless a test adds more. The glyph of a held pick
// goes into the pick image in colour n, so tests that add elements have to expect a higher colour.
class CombinationOverlayTest : public ElementLayerTest {
protected:
    void SetUp() override {
        ElementLayerTest::SetUp();
        ui.Combination = &combination;
        AddLine(20, 200, 300, 200);                             // 0, away from the glyph
        set.Elements.push_back(std::make_unique<TRectangle>()); // 1: a kind without a glyph
    }
    // Clears first, so the picks held are exactly those given. An index may come twice or lie
    // outside the element list; the overlay has to cope with that, not this helper.
    void Hold(std::initializer_list<int> indices) {
        combination.Clear();
        for (int index : indices)
            combination.AddElement(TImgPoint{}, index, TImgPoint{}, false);
    }
    void Draw(TColor picked = clWhite, bool usePicked = false) {
        FillCanvasBox(&live, 320, 240, clWhite);
        ui.DrawActiveMeasurement(picked, usePicked);
    }
    // Red text pixels where the number is written.
    int LabelPixels() const {
        // The window starts at the label's corner (100, 100). A red glyph such as the point's
        // cross would fall into it and be counted, so this is of use just for kinds whose glyph is
        // another colour or absent.
        int n = 0;
        for (int y = 100; y < 116; ++y)
            for (int x = 100; x < 124; ++x)
                n += PixelAt(live, x, y) == clRed;
        return n;
    }
    TCombineImageElement combination;
};

TEST_F(CombinationOverlayTest, OneHeldPickShowsItsNumberAndTheGlyphOfItsKind) {
    struct Case {
        std::initializer_list<int> held;
        bool label, glyph;
    };
    // None held, two held; the count n, a negative index, a rectangle; a line.
    for (const Case& c : {Case{{}, false, false}, Case{{0, 0}, false, false}, Case{{2}, true, false},
                          Case{{-1}, true, false}, Case{{1}, true, false}, Case{{0}, true, true}}) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.held)));
        Hold(c.held);
        Draw();
        // The number needs exactly one pick held, whatever its index. The glyph also needs an
        // index from 0 to n - 1 and a kind that has one.
        EXPECT_EQ(LabelPixels() > 0, c.label);
        // The pick image names the glyph by colour n = 2, which no element has.
        EXPECT_EQ(CountColoured(plot, 2) > 0, c.glyph);
        EXPECT_EQ(PixelAt(plot, 92, 92) == 2u, c.glyph);
        EXPECT_EQ(PixelAt(live, 95, 95) == clBlue, c.glyph);
    }
    // The line glyph runs from (90, 90) to (110, 110) at 10 px into the pick image.
    EXPECT_EQ(PixelAt(plot, 108, 108), 2u);
    // This pixel is 6 / sqrt(2), about 4.2, off the diagonal and so within half of the 10 pixel
    // width. The checks after the loop read the image left by the last case, so the line must stay
    // last in that list.
    EXPECT_EQ(PixelAt(plot, 100, 106), 2u);
    EXPECT_EQ(PixelAt(plot, 100, 120), clWhite);
}

TEST_F(CombinationOverlayTest, TheNumberIsWrittenLevelWhateverTurnTheFontHad) {
    // Index 2 is one past the end: the number alone is drawn, with no glyph to add to the count.
    Hold({2});
    Draw();
    const int level = LabelPixels();
    ASSERT_GT(level, 0);
    // A circle's radius text leaves the font turned.
    live.Canvas()->Font.Orientation = 900;
    Draw();
    // Orientation counts tenths of a degree, so 900 is a quarter turn. Turned text would cover
    // other pixels of the window; the equal count shows that the label sets its own angle.
    EXPECT_EQ(LabelPixels(), level);
}

TEST_F(CombinationOverlayTest, EachKindHasItsGlyphAboutTheLabel) {
    // Appended after the line and the rectangle, each held kind is element 2 of 3: colour 3.
    struct Case {
        const char* kind;
        // The makers set no geometry: the glyph is placed about the label at (100, 100), wherever
        // the element itself would lie.
        std::function<std::unique_ptr<TElement>()> make;
        int x, y;
        TColor live;
    };
    const std::vector<Case> cases{
        {"point", [] { return std::make_unique<TPoint2D>(); }, 102, 100, clRed},
        {"circle: its start at radius 15", [] { return std::make_unique<TCircle>(); }, 115, 100, clGreen},
        {"regression line: the line's diagonal", [] { return std::make_unique<TRegressionLine>(); }, 92, 92,
         clBlue},
        {"arc: its start point, crossed", [] { return std::make_unique<TArc>(); }, 115, 100, clRed},
        {"ellipse: its start", [] { return std::make_unique<TEllipse>(); }, 115, 100, clYellow},
        {"cloud: a corner of the square", [] { return std::make_unique<TPoint2DCollect>(); }, 105, 105,
         clRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Drops the kind tried before, so that the new one is again element 2 and the count again
        // 3.
        set.Elements.resize(2);
        set.Elements.push_back(c.make());
        Hold({2});
        Draw();
        EXPECT_EQ(PixelAt(plot, c.x, c.y), 3u);
        EXPECT_EQ(PixelAt(live, c.x, c.y), c.live);
    }
}

TEST_F(CombinationOverlayTest, TheGlyphWidensOnlyWhenItsOwnColourIsPicked) {
    Hold({0});
    auto bluePixels = [&](TColor picked, bool use) {
        Draw(picked, use);
        return CountColoured(live, clBlue);
    };
    // No glyph is white, so this is the thin width to compare with, although the flag is on. The
    // picked colour that widens it is n = 2, not the index 0 of the line held.
    const int thin = bluePixels(clWhite, true);
    EXPECT_GT(bluePixels(2, true), 3 * thin);
    EXPECT_EQ(bluePixels(2, false), thin);
    // The pick image's glyph keeps 10 px whatever is picked.
    Draw(2, true);
    EXPECT_EQ(PixelAt(plot, 100, 106), 2u);
}

TEST_F(CombinationOverlayTest, ArcAndEllipseGlyphsMarkNothingAtTheStageOrigin) {
    // The stage origin in view at pixel (200, 150).
    TImgPoint stage;
    // The origin appears at (0 + 2) * 100 = 200 and (1.5 - 0) * 100 = 150. The held arc and
    // ellipse are left at their defaults, so a mark taken from a zero position would land in the
    // square checked below.
    stage.RealX = -2;
    stage.RealY = 1.5;
    calibration.SetStagePoint(stage);
    set.Elements.push_back(std::make_unique<TArc>());     // 2
    set.Elements.push_back(std::make_unique<TEllipse>()); // 3
    for (int index : {2, 3}) {
        SCOPED_TRACE(index);
        Hold({index});
        Draw();
        // With four elements the glyph has colour 4. Without this check an empty drawing would
        // pass the loop below.
        EXPECT_GT(CountColoured(plot, 4), 0);
        for (int y = 140; y <= 160; ++y)
            for (int x = 190; x <= 210; ++x) {
                ASSERT_EQ(PixelAt(live, x, y), clWhite) << x << "," << y;
                ASSERT_EQ(PixelAt(plot, x, y), clWhite) << x << "," << y;
            }
    }
}

TEST_F(CombinationOverlayTest, MergedPointsAreRedCrossesOnTheLiveImageOnly) {
    combination.mergedPoints1 = {AtPixel(50, 50)};
    combination.mergedPoints2 = {AtPixel(150, 50), AtPixel(250, 50)};
    ui.LiveElements.clear();
    Draw();
    EXPECT_EQ(CountColoured(live, clRed), 3 * 11); // plus and minus 3, end pixels left out
    EXPECT_EQ(PixelAt(live, 52, 50), clRed);
    EXPECT_EQ(PixelAt(live, 250, 47), clRed);
    EXPECT_EQ(CountColoured(plot, clWhite), 320 * 240);
    // Not while the element layer is off.
    ui.PlotRealObject = false;
    Draw();
    EXPECT_EQ(CountColoured(live, clRed), 0);
}

} // namespace

namespace {

// A point of the element model at a pixel of the reference stage position.
TPoint2D ModelPoint(double x, double y) {
    TPoint2D p;
    p.GlobalX = x / 100;
    p.GlobalY = -y / 100;
    return p;
}

TEST_F(ElementLayerTest, EveryKindIsDrawnInItsColoursAndNamedByItsIndex) {
    auto rectangle = std::make_unique<TRectangle>();
    rectangle->Corners = {ModelPoint(20, 20), ModelPoint(60, 20), ModelPoint(60, 50), ModelPoint(20, 50)};
    set.Elements.push_back(std::move(rectangle)); // 0
    auto point = std::make_unique<TPoint2D>(ModelPoint(100, 30));
    set.Elements.push_back(std::move(point)); // 1
    auto arc = std::make_unique<TArc>();
    arc->Center = ModelPoint(200, 60);
    arc->Radius = 0.3;
    arc->EndAngle = arc->ArcAngle = 180;
    set.Elements.push_back(std::move(arc)); // 2
    auto spline = std::make_unique<TBSpline>();
    spline->CurvePoints = {ModelPoint(20, 100), ModelPoint(80, 100), ModelPoint(80, 140)};
    set.Elements.push_back(std::move(spline)); // 3
    auto regression = std::make_unique<TRegressionLine>();
    regression->StartPoint = ModelPoint(120, 100);
    regression->EndPoint = ModelPoint(200, 100);
    set.Elements.push_back(std::move(regression)); // 4
    auto cloud = std::make_unique<TPoint2DCollect>();
    cloud->SetCount(2);
    cloud->GetPoints()[0] = ModelPoint(250, 100);
    cloud->GetPoints()[1] = ModelPoint(260, 110);
    set.Elements.push_back(std::move(cloud)); // 5
    auto ellipse = std::make_unique<TEllipse>();
    ellipse->Center = ellipse->FitCenter = ModelPoint(80, 200);
    ellipse->MA = 0.3;
    ellipse->MB = 0.2;
    set.Elements.push_back(std::move(ellipse)); // 6
    // A name of another class: its down-cast fails and it draws nothing.
    auto stranger = std::make_unique<TPoint2D>(ModelPoint(250, 200));
    // The name picks the drawing branch, and the cast to that class fails for an object of another
    // type, so (250, 200) must stay white in both images.
    stranger->Name = "Line";
    set.Elements.push_back(std::move(stranger)); // 7
    ui.LiveElements = {0, 1, 2, 3, 4, 5, 6, 7};
    ui.DrawActiveMeasurement(clWhite, false);

    struct Case {
        const char* kind;
        int x, y;
        TColor live, pick;
    };
    // The pick column is each element's place in the list. The pixel beside the cloud point is
    // white in both images: cloud points stay one pixel in the pick image too, while lines get 10
    // there.
    for (const Case& c :
         {Case{"rectangle", 40, 20, clBlue, 0}, Case{"point", 102, 30, clRed, 1},
          Case{"arc", 230, 60, clAqua, 2}, Case{"spline", 50, 100, clAqua, 3},
          Case{"regression line", 160, 100, clBlue, 4}, Case{"cloud", 250, 100, clRed, 5},
          Case{"cloud, beside a point", 251, 100, clWhite, clWhite}, Case{"ellipse", 110, 200, clYellow, 6},
          Case{"failed down-cast", 250, 200, clWhite, clWhite}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(PixelAt(live, c.x, c.y), c.live);
        EXPECT_EQ(PixelAt(plot, c.x, c.y), c.pick);
    }
}

} // namespace
