/*
 * Checks the stage marker layer: where its red crosses land on the live image, and which tool
 * modes show them at all. The points are held in stage coordinates. Drawing one list at two stage
 * positions therefore tells whether the marks follow the workpiece or stick to the screen.
 */
#include "overlaylayers.h"
#include "overlaytesting.h"

using namespace overlay;
using namespace overlaytest;

namespace {

TEST(OverlayLayersTest, StageMarkersFollowTheStage) {
    TCalibrate calibration = HundredPixelsPerMillimetre();
    TImage live(300, 200);
    const std::vector<TImgPoint> points{AtPixel(20, 30), AtPixel(50.9, 60.9), AtPixel(80, 90)};
    DrawStageMarkers({&live, &calibration}, points);
    for (const auto& [x, y] : {std::pair{20, 30}, std::pair{50, 60}, std::pair{80, 90}}) {
        for (int d = -3; d < 3; ++d) {
            EXPECT_EQ(PixelAt(live, x + d, y), clRed) << x << "," << y;
            EXPECT_EQ(PixelAt(live, x, y + d), clRed) << x << "," << y;
        }
        EXPECT_EQ(PixelAt(live, x + 3, y), clWhite);
    }
    // Each arm paints six pixels, from -3 to 2, and both share the centre: 6 + 6 - 1 = 11 a cross.
    EXPECT_EQ(CountColoured(live, clRed), 3 * 11);

    // The stage moved 1 mm in -X: the marks stay on the workpiece, 100 pixels further right.
    TImgPoint stage;
    stage.RealX = -1;
    calibration.SetStagePoint(stage);
    TImage moved(300, 200);
    DrawStageMarkers({&moved, &calibration}, points);
    EXPECT_EQ(PixelAt(moved, 20, 30), clWhite);
    EXPECT_EQ(PixelAt(moved, 120, 30), clRed);
    EXPECT_EQ(PixelAt(moved, 180, 90), clRed);
    EXPECT_EQ(CountColoured(moved, clRed), 3 * 11);
}

TEST(OverlayLayersTest, OnlyTheSixStageToolsShowTheirPoints) {
    for (int mode : {0, 1, 2, 4, 15, 17})
        EXPECT_TRUE(StageModeShowsPoints(mode)) << mode;
    for (int mode : {3, 5, 16, 1000, -1})
        EXPECT_FALSE(StageModeShowsPoints(mode)) << mode;
}

} // namespace
