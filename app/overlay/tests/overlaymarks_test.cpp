/*
 * Checks how points, labels, drag rectangles and point groups are put on an image. Stage positions
 * pass through a calibration of 100 pixels per millimetre, and results are read back as pixels or,
 * from a recording canvas, as calls with their arguments, pen and brush. Label texts also depend
 * on the number format in the shared message table, the unit flag and the grid's part frame.
 */
#include "overlaymarks.h"
#include "overlaytesting.h"

#include "grid.h"
#include "kdmessage.h"
#include "recordingcanvas.h"

#include <cmath>
#include <limits>

using namespace overlay;
using namespace overlaytest;

namespace {

class OverlayMarksTest : public ::testing::Test {
protected:
    // The message table outlives a test, so the format is set on both sides: a format changed in
    // one test can't reach the next.
    void SetUp() override { MessageTable().NumberFormat = "0.000"; }
    void TearDown() override { MessageTable().NumberFormat = "0.000"; }

    TCalibrate calibration = HundredPixelsPerMillimetre();
    TImage live{200, 120};
    TGrid grid;
    TOverlayView View(bool inch = false) { return {&live, &calibration, &grid, inch}; }
};

TEST_F(OverlayMarksTest, ImagePointIsARedCrossAtTheMappedStagePosition) {
    DrawImgPoint(View(), 1, AtPixel(50.4, 60.6));
    // Rounded plus a half: centre (50, 61); arms 3 pixels, end pixels unpainted.
    for (int x = 47; x < 53; ++x)
        EXPECT_EQ(PixelAt(live, x, 61), clRed) << x;
    EXPECT_EQ(PixelAt(live, 53, 61), clWhite);
    for (int y = 58; y < 64; ++y)
        EXPECT_EQ(PixelAt(live, 50, y), clRed) << y;
    EXPECT_EQ(CountColoured(live, clRed), 11);
}

TEST_F(OverlayMarksTest, MarkedPointGetsItsLabelAtTheTruncatedPosition) {
    TRecordingCanvas canvas(200, 120);
    TImgPoint point = AtPixel(100.7, 40.2);
    point.Marked = true;
    DrawImgPointOn(&calibration, &canvas, clRed, point, 1);
    // 100.7 rounds to centre 101 and the arm is drawn to 3 pixels beyond it: 104. 40.2 gives 40.
    EXPECT_EQ(canvas.CallsOf("LineTo")[0].Args, (std::vector<int>{104, 40}));

    DrawImgPoint(View(), 1, point);
    EXPECT_EQ(PixelAt(live, 101, 40), clRed); // cross centre at the rounded position
    // DrawCoordinateLabel writes the computed pixels back into the point it gets, so a copy is
    // passed and then read.
    TImgPoint label = point;
    DrawCoordinateLabel(View(), label);
    EXPECT_NEAR(label.PixelX, 100.7, 1e-9);
    EXPECT_NEAR(label.PixelY, 40.2, 1e-9);
    EXPECT_EQ(live.Canvas()->Font.Name, "Tahoma");
    EXPECT_EQ(live.Canvas()->Font.Height, 15);
    EXPECT_EQ(live.Canvas()->Font.Color, clRed);

    point.Marked = false;
    TImage plain(200, 120);
    DrawImgPoint({&plain, &calibration, &grid, false}, 1, point);
    EXPECT_EQ(CountColoured(plain, clRed), 11); // only the cross
}

TEST_F(OverlayMarksTest, LabelTextIsInPartCoordinatesInTheShownUnit) {
    MessageTable().NumberFormat = "0.000";
    EXPECT_EQ(CoordinateLabelText(View(), 12.3456, -0.5), "(12.346,-0.500)");
    // The double the result table formats, formatted alike (a single-precision copy shows 2.000).
    EXPECT_EQ(CoordinateLabelText(View(), 2.0005, 70685.835), "(2.001,70685.835)");

    // Part frame in inch: origin translated to (1, 0.5) in, then also turned by 0.3 rad.
    TGrid inchGrid;
    inchGrid.PartOrigin.GlobalX = 1;
    inchGrid.PartOrigin.GlobalY = 0.5;
    inchGrid.SetMode(TGridMode::Translated);
    TOverlayView inch{&live, &calibration, &inchGrid, true};
    // 50.8 mm is 2 in and 25.4 mm is 1 in; less the origin (1, 0.5) that is (1, 0.5).
    EXPECT_EQ(CoordinateLabelText(inch, 50.8, 25.4), "(1.000,0.500)");

    // The origin is given in the turned axes. The point, 2 by 1 in, turns to (2.206, 0.364); less
    // the origin (1.103, 0.182) that leaves the text expected below.
    inchGrid.RotOrigin.Angle = -0.3;
    inchGrid.RotOrigin.GlobalX = std::cos(0.3) * 1 + std::sin(0.3) * 0.5;
    inchGrid.RotOrigin.GlobalY = -std::sin(0.3) * 1 + std::cos(0.3) * 0.5;
    inchGrid.SetMode(TGridMode::RotatedTranslated);
    EXPECT_EQ(CoordinateLabelText(inch, 50.8, 25.4), "(1.103,0.182)");

    // Without an origin the inch label is the plain conversion.
    TOverlayView plainInch{&live, &calibration, nullptr, true};
    EXPECT_EQ(CoordinateLabelText(plainInch, 25.4, -12.7), "(1.000,-0.500)");
}

TEST_F(OverlayMarksTest, DragRectanglePointGroupAndInImageTest) {
    TRecordingCanvas canvas(50, 50);
    DrawDragRectangle(&canvas, false, {1, 1}, {10, 10});
    EXPECT_TRUE(canvas.Calls().empty());
    DrawDragRectangle(&canvas, true, {1, 2}, {10, 12});
    ASSERT_EQ(canvas.CallsOf("Rectangle").size(), 1u);
    EXPECT_EQ(canvas.Calls()[0].Args, (std::vector<int>{1, 2, 10, 12}));
    EXPECT_EQ(canvas.Calls()[0].Pen.Color, clYellow);
    EXPECT_EQ(canvas.Calls()[0].Brush.Style, bsClear);

    TImgPointGroup group;
    DrawPointGroup(&calibration, group, clBlue, &canvas, 4);
    EXPECT_EQ(canvas.Pen.Width, 4); // an empty group still sets the pen
    group.Points = {AtPixel(3.4, 4.5), AtPixel(20, 30)};
    TImage image(50, 50);
    DrawPointGroup(&calibration, group, clBlue, image.Canvas(), 4);
    EXPECT_EQ(PixelAt(image, 3, 5), clBlue);
    EXPECT_EQ(PixelAt(image, 20, 30), clBlue);
    // A group point is a single pixel, not a cross, even at width 4; 4.5 goes up to 5.
    EXPECT_EQ(CountColoured(image, clBlue), 2);

    // The range is open at zero and closed at the size: x = 0 is out, 200 in a 200 pixel wide
    // image is in, 200.5 is out.
    EXPECT_FALSE(IsPointInImage(&live, Pixel(0, 10)));
    EXPECT_TRUE(IsPointInImage(&live, Pixel(200, 120)));
    EXPECT_FALSE(IsPointInImage(&live, Pixel(200.5, 10)));
}

} // namespace
