/*
 * Checks the circle tool in three steps: the row ordering alone on hand-made centres, a calibrated
 * picture of nine holes measured against the positions they were rendered at, and shapes at the
 * limits of outline length, area and fit. The engine gets its calibration by address before the
 * tool runs, so the object must outlive the run. Recorded beeps tell a successful fit (1000) from
 * a failed one (700).
 */
#include "engine.h"
#include "enginetest.h"
#include "services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace enginetest;

namespace {

// Only the real centre is filled in, because the ordering reads nothing else of a circle.
TImgCircle At(double x, double y) {
    TImgCircle c;
    c.Center.RealX = x;
    c.Center.RealY = y;
    return c;
}

} // namespace

TEST(CircleTool, RowOrder) {
    const struct {
        std::vector<std::pair<double, double>> in, out;
    } cases[] = {
        {{{0, 10}, {10, 0}, {0, 0}, {10, 10}}, {{0, 10}, {10, 10}, {0, 0}, {10, 0}}},
        {{{5, 5}}, {{5, 5}}},
        // Rows within sqrt(3)/2 of the spacing: 0.5 lower still belongs to the top row.
        {{{20, 9.5}, {0, 10}, {10, 0.2}, {10, 10}, {0, 0}},
         {{0, 10}, {10, 10}, {20, 9.5}, {0, 0}, {10, 0.2}}},
        // 0.6 of the spacing lower still joins the top row; the circle below it starts the next.
        {{{-5, 1}, {20, 4}, {10, 10}, {0, 10}}, {{0, 10}, {10, 10}, {20, 4}, {-5, 1}}},
    };
    for (const auto& c : cases) {
        std::vector<TImgCircle> circles;
        for (const auto& [x, y] : c.in)
            circles.push_back(At(x, y));
        // The band comes from the first circle's nearest neighbour. In the last case (-5, 1) is
        // nearest to (0, 10), squared distance 106, so the band is 0.5 x sqrt(318) = 8.92. From
        // the top at y = 10, the circle at y = 4 is 6 lower and joins the row; the one at y = 1 is
        // 9 lower and does not.
        TMeasure::OrderInRows(circles);
        ASSERT_EQ(circles.size(), c.out.size());
        for (std::size_t i = 0; i < circles.size(); ++i) {
            EXPECT_EQ(circles[i].Center.RealX, c.out[i].first) << i;
            EXPECT_EQ(circles[i].Center.RealY, c.out[i].second) << i;
        }
    }
}

TEST(CircleTool, GridOfHolesInAPlateLargerThanTheRectangle) {
    constexpr int w = 640, h = 480;
    const View view = ViewOf(0.01, {30, -12});
    std::vector<Shape> shapes{
        Shape::Rectangle(enginetest::At(view, w, h, 320, 240), 6.0, 4.4, 0, Colour::Gray(215))};
    std::vector<Vec2> holes;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Positions in pixels, off the whole-pixel grid and slightly skewed: a row climbs 1.8
            // pixels over its three holes, far less than the ordering's band of about 95 (0.87 of
            // the 110 between rows).
            holes.push_back({200.3 + 120 * col + 1.7 * row, 120.6 + 110 * row - 0.9 * col});
            shapes.push_back(Shape::Disc(enginetest::At(view, w, h, holes.back().x, holes.back().y), 0.40,
                                         Colour::Gray(30)));
        }
    KzImageC24 frame;
    RenderInto(GrayScene(30, shapes), view, frame, w, h, {1.0, 1.0, 4});
    TMeasure engine;
    TCalibrate calibration = CalibrationOf(view, w, h);
    engine.Calibration = &calibration;
    tavro::BeepRecorder beeps;
    Prepare(engine, 5, frame, 120, 50, 540, 420);
    engine.RunTool();
    ASSERT_EQ(engine.Circles.size(), 9u);
    double worst = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        const Vec2 centre = enginetest::At(view, w, h, holes[i].x, holes[i].y);
        // Comparing by index relies on the row order: holes were listed from the top row down and
        // left to right, whereas the curves arrive by size.
        const TImgCircle& c = engine.Circles[i];
        // One pixel is 0.01 real units, so the division gives the error in pixels.
        const double off = std::hypot(c.Center.RealX - centre.x, c.Center.RealY - centre.y) / 0.01;
        worst = std::max({worst, off, std::fabs(c.Radius / 0.01 - 40)});
        EXPECT_LT(off, 0.1) << i;
        EXPECT_NEAR(c.Radius, 0.40, 0.001) << i;
        EXPECT_NEAR(c.PixelRadius, 40, 0.1) << i;
    }
    std::printf("nine holes: largest centre or radius error %.4f px\n", worst);
    EXPECT_EQ(beeps.Beeps().size(), 9u); // the rim along the rectangle is no ring

    // A click gives no circle.
    Prepare(engine, 5, frame, 200, 120, 200, 120);
    engine.RunTool();
    EXPECT_TRUE(engine.Circles.empty());
}

TEST(CircleTool, OutlineLengthAreaAndFailedFits) {
    // A 14 x 13 block (outline 50) and the same with one pixel more on its top edge (51).
    for (const bool bump : {false, true}) {
        // The block fills columns 80 to 93 and rows 50 to 62, an outline of 2 x (14 + 13) - 4 = 50
        // pixels, which is not above the limit. The extra pixel sits at column 85 of row 49.
        std::vector<Shape> shapes{
            Shape::Rectangle(enginetest::At(ViewOf(), 200, 150, 87, 56.5), 14, 13, 0, Colour::Gray(220))};
        if (bump)
            shapes.push_back(
                Shape::Rectangle(enginetest::At(ViewOf(), 200, 150, 85.5, 49.5), 1, 1, 0, Colour::Gray(220)));
        KzImageC24 frame;
        RenderInto(GrayScene(30, shapes), ViewOf(), frame, 200, 150);
        TMeasure engine;
        TCalibrate calibration = IdentityCalibration();
        engine.Calibration = &calibration;
        Prepare(engine, 5, frame, 40, 20, 160, 120);
        engine.RunTool();
        // A block is no circle, yet its outline gets one once it is long enough: the count alone
        // decides here.
        EXPECT_EQ(engine.Circles.size(), bump ? 1u : 0u) << bump;
        // Below the area limit nothing is drawn at all.
        engine.MinBlobArea = 200;
        // The areas are 182 and 183 pixels, both under the new minimum of 200.
        Prepare(engine, 5, frame, 40, 20, 160, 120);
        engine.RunTool();
        EXPECT_TRUE(engine.Circles.empty());
    }

    // A disc and a straight edge: the edge's exactly collinear points fix no circle.
    KzImageC24 frame;
    // The bar starts at column 270 and runs past the rectangle at the top, right and bottom, so
    // only its straight left side lies inside as an edge.
    RenderInto(
        GrayScene(30, {Shape::Disc(enginetest::At(ViewOf(), 320, 240, 120, 120), 40, Colour::Gray(220)),
                       Shape::Rectangle(enginetest::At(ViewOf(), 320, 240, 300, 120), 60, 400, 0,
                                        Colour::Gray(220))}),
        ViewOf(), frame, 320, 240);
    TMeasure engine;
    TCalibrate calibration = IdentityCalibration();
    engine.Calibration = &calibration;
    tavro::BeepRecorder beeps;
    Prepare(engine, 5, frame, 40, 40, 300, 200);
    engine.RunTool();
    ASSERT_EQ(engine.Circles.size(), 1u);
    EXPECT_NEAR(engine.Circles[0].PixelRadius, 40, 0.1);
    // The disc's outline is the longer curve and is fitted first; the edge's failure follows and
    // adds no circle.
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{1000, 50}, {700, 50}}));
}
