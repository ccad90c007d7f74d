#include "engine.h"
#include "enginetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace enginetest;

namespace {

// The grey frame of the engine without any binarisation.
void LoadGrey(TMeasure& engine, const KzImageBW8& grey) {
    engine.BinariseOn = false;
    engine.BinariseGrayFrame(grey, false);
}

TImgPoint Pixel(double x, double y) {
    TImgPoint p;
    p.PixelX = x;
    p.PixelY = y;
    p.RealX = 0.25;
    p.RealY = -3;
    return p;
}

} // namespace

TEST(Refine, HardStepFirstLineWinsAndFlatFramesFail) {
    KzImageBW8 grey;
    RenderBlock(grey, 200, 120, 0, 100, 0, 200, 120, 255); // columns from 100 at 255
    TMeasure engine;
    LoadGrey(engine, grey);
    TImgPoint p = Pixel(100, 50);
    ASSERT_TRUE(engine.SubPixelRefine(p, 2));
    // Every horizontal line sees the same step; the first (row 48) is kept.
    EXPECT_NEAR(p.PixelX, 99.5, 1e-4);
    EXPECT_EQ(p.PixelY, 48);
    EXPECT_EQ(p.RealX, 0.25);
    EXPECT_EQ(p.RealY, -3);

    // Window corners: the lines stay inside the frame (the sanitizers watch the reads).
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{199.0, 60.0}, std::pair{199.0, 119.0},
                               std::pair{-5.0, -5.0}, std::pair{1e12, double(NAN)}}) {
        TImgPoint q = Pixel(x, y);
        engine.SubPixelRefine(q, 2);
    }

    RenderBlock(grey, 200, 120, 90, 0, 0, 0, 0, 90);
    LoadGrey(engine, grey);
    p = Pixel(100, 50);
    EXPECT_FALSE(engine.SubPixelRefine(p, 2));
    EXPECT_EQ(p.PixelX, 100);
    EXPECT_EQ(p.PixelY, 50);
}

// The point tool's contour of a blurred straight edge, refined, against the true edge.
TEST(Refine, BlurredStraightEdges) {
    constexpr int w = 200, h = 160;
    for (const double degrees : {7.0, 97.0}) {
        const View view = ViewOf();
        const double angle = degrees * std::numbers::pi / 180;
        const Vec2 onEdge = At(view, w, h, 100.3, 80.6);
        KzImageC24 frame;
        RenderInto(GrayScene(30, {Shape::HalfPlane(onEdge, angle, Colour::Gray(220))}), view, frame, w, h,
                   {1.0, 0, 1});
        TMeasure engine;
        Prepare(engine, 1, frame, 30, 30, 170, 130);
        engine.RunTool();
        ASSERT_GT(engine.Points.size(), 90u) << degrees;
        // Pixel directions of the edge (rows grow downward): (cos a, -sin a).
        const double ux = std::cos(angle), uy = -std::sin(angle);
        double sum = 0, sumAbs = 0;
        int n = 0;
        for (TImgPoint p : engine.Points) {
            if (!engine.SubPixelRefine(p, 2)) continue;
            // Sample index i lies at the scene's i + 0.5.
            const double dx = p.PixelX + 0.5 - 100.3, dy = p.PixelY + 0.5 - 80.6;
            const double offset = dx * uy - dy * ux;
            sum += offset;
            sumAbs += std::fabs(offset);
            ++n;
        }
        ASSERT_GT(n, 90);
        std::printf("edge at %.0f deg: %d points, mean offset %.4f px, mean |offset| %.4f px\n", degrees, n,
                    sum / n, sumAbs / n);
        EXPECT_LT(std::fabs(sum / n), 0.05) << degrees;
        EXPECT_LT(sumAbs / n, 0.1) << degrees;
    }
}

TEST(Refine, BlurredDiscRadius) {
    constexpr int w = 200, h = 160;
    const View view = ViewOf(0.01);
    const TCalibrate calibration = CalibrationOf(view, w, h);
    const double cx = 97.37, cy = 81.81, r = 40;
    KzImageC24 frame;
    RenderInto(GrayScene(30, {Shape::Disc(At(view, w, h, cx, cy), r * 0.01, Colour::Gray(220))}), view, frame,
               w, h, {1.0, 0, 1});
    TMeasure engine;
    engine.Calibration = const_cast<TCalibrate*>(&calibration);
    Prepare(engine, 1, frame, 20, 10, 180, 150);
    engine.RunTool();
    std::vector<TImgPoint> refined;
    for (TImgPoint p : engine.Points)
        if (engine.SubPixelRefine(p, 2)) refined.push_back(p);
    ASSERT_GT(refined.size(), 200u);
    TImgCircle circle;
    ASSERT_TRUE(engine.FitCircleInPixels(refined, circle));
    std::printf("disc r 40 px: radius error %.4f px, centre error (%.4f, %.4f) px\n", circle.PixelRadius - r,
                circle.Center.PixelX + 0.5 - cx, circle.Center.PixelY + 0.5 - cy);
    EXPECT_NEAR(circle.PixelRadius, r, 0.1);
    EXPECT_NEAR(circle.Center.PixelX + 0.5, cx, 0.1);
    EXPECT_NEAR(circle.Center.PixelY + 0.5, cy, 0.1);
    const Vec2 centre = At(view, w, h, cx, cy);
    EXPECT_NEAR(circle.Center.RealX, centre.x, 0.001);
    EXPECT_NEAR(circle.Radius, 0.4, 0.001);
}

// The vertical lines cover the columns x0 .. x1 - 1, never x1. A horizontal edge whose rise grows
// to the right: the strongest vertical line is the window's last one.
TEST(Refine, VerticalLinesStopBeforeTheWindowsLastColumn) {
    constexpr int w = 40, h = 30;
    KzImageBW8 grey;
    grey.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *grey.PixelAddress(x, y) = static_cast<unsigned char>(y < 15 ? 0 : 100 + 3 * x);
    TMeasure engine;
    LoadGrey(engine, grey);
    for (const auto& [x, column] : {std::pair{20.0, 21.0}, std::pair{39.0, 38.0}}) {
        TImgPoint p = Pixel(x, 15);
        ASSERT_TRUE(engine.SubPixelRefine(p, 2)) << x;
        EXPECT_EQ(p.PixelX, column) << x;
        EXPECT_NEAR(p.PixelY, 14.5, 1e-9) << x;
    }
}
