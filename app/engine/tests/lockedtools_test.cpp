#include "engine.h"
#include "enginetest.h"
#include "services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace enginetest;

namespace {

using Beeps = std::vector<std::pair<int, int>>;
constexpr int kW = 640, kH = 480;

// A camera at 0.01 mm per pixel over a scene, whose stage moves: the renderer's view and the
// calibration's stage position move together.
struct TCamera {
    Scene scene;
    View view = ViewOf(0.01, {0, 0});
    TCalibrate calibration = CalibrationOf(view, kW, kH);
    KzImageC24 frame;
    TMeasure engine;

    explicit TCamera(Scene s) : scene(std::move(s)) {
        engine.Calibration = &calibration;
        engine.LockOn = true;
        engine.LockCollecting = true;
    }
    void MoveTo(double x, double y) {
        view.centre = {x, y};
        calibration.StagePoint.RealX = x;
        calibration.StagePoint.RealY = y;
        RenderInto(scene, view, frame, kW, kH,
                   {1.0, 1.0, static_cast<std::uint64_t>(7 + 1000 * std::fabs(x) + 10 * std::fabs(y))});
    }
    void Collect(std::int8_t code, int x1, int y1, int x2, int y2) {
        Prepare(engine, code, frame, x1, y1, x2, y2);
        engine.RunTool();
    }
    void Fit(std::int8_t code) {
        engine.ToolCode = code;
        engine.LockCollecting = false;
        engine.RunTool();
        engine.LockCollecting = true;
    }
};

} // namespace

TEST(LockedLine, TwoRectanglesOverOneEdgeAtTwoStagePositions) {
    const Vec2 onEdge{0.4, 0.25};
    const double angle = 4 * std::numbers::pi / 180;
    TCamera camera(GrayScene(30, {Shape::HalfPlane(onEdge, angle, Colour::Gray(220))}));
    tavro::BeepRecorder beeps;
    camera.MoveTo(0, 0);
    camera.Collect(2, 100, 100, 500, 300);
    const std::size_t first = camera.engine.LockPoints.size();
    ASSERT_GT(first, 150u); // neighbouring pixels often refine onto one edge sample
    const std::vector<TImgPoint> firstPoints = camera.engine.LockPoints;
    camera.Collect(2, 100, 100, 500, 300); // the same view again
    EXPECT_EQ(camera.engine.LockPoints.size(), first);
    camera.MoveTo(5.0, 0.3);
    camera.Collect(2, 100, 100, 500, 300);
    ASSERT_GT(camera.engine.LockPoints.size(), first + 150);
    EXPECT_TRUE(camera.engine.RegressionLines.empty());
    EXPECT_TRUE(beeps.Beeps().empty());

    const std::size_t all = camera.engine.LockPoints.size();
    camera.Fit(2);
    ASSERT_EQ(camera.engine.RegressionLines.size(), 1u);
    const TImgRegressionLine& record = camera.engine.RegressionLines[0];
    ASSERT_EQ(record.InputPoints.size(), all);
    for (std::size_t i = 0; i < first; ++i)
        ASSERT_EQ(record.InputPoints[i].RealY, firstPoints[i].RealY) << i;
    const TImgLine& line = camera.engine.WorkLine;
    for (const TImgPoint* end : {&line.StartPoint, &line.EndPoint}) {
        const double off =
            (end->RealX - onEdge.x) * -std::sin(angle) + (end->RealY - onEdge.y) * std::cos(angle);
        std::printf("locked line end %.4f px off the edge\n", off / 0.01);
        EXPECT_LT(std::fabs(off), 0.001);
    }
    EXPECT_NEAR(
        line.Length,
        std::hypot(line.EndPoint.RealX - line.StartPoint.RealX, line.EndPoint.RealY - line.StartPoint.RealY),
        1e-12);
    EXPECT_GT(line.Length, 8.0);
    EXPECT_TRUE(camera.engine.LockPoints.empty());
    EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}}));

    // Fewer than two points: the failure beep, the earlier record kept.
    camera.Fit(2);
    EXPECT_EQ(camera.engine.RegressionLines.size(), 1u);
    EXPECT_EQ(beeps.Beeps().back(), (std::pair{700, 50}));
}

TEST(LockedLine, ALargestCurveOfFiftyPixelsAddsNothing) {
    // A 14 x 13 block has an outline of exactly 50 pixels; with one pixel more it is collected.
    for (const bool bump : {false, true}) {
        std::vector<Shape> shapes{
            Shape::Rectangle(At(ViewOf(), 200, 150, 87, 56.5), 14, 13, 0, Colour::Gray(220))};
        if (bump)
            shapes.push_back(
                Shape::Rectangle(At(ViewOf(), 200, 150, 85.5, 49.5), 1, 1, 0, Colour::Gray(220)));
        KzImageC24 frame;
        RenderInto(GrayScene(30, shapes), ViewOf(), frame, 200, 150);
        TMeasure engine;
        TCalibrate calibration = IdentityCalibration();
        engine.Calibration = &calibration;
        engine.LockOn = engine.LockCollecting = true;
        Prepare(engine, 2, frame, 40, 20, 160, 120);
        engine.RunTool();
        EXPECT_EQ(engine.LockPoints.empty(), !bump);
    }
}

TEST(LockedCircle, DiscLargerThanTheFieldOfView) {
    // A bright disc of r 4 mm; the 6.4 x 4.8 mm view sees a part of its rim from each of four
    // stage positions.
    const Vec2 centre{1.234, -0.567};
    TCamera camera(GrayScene(30, {Shape::Disc(centre, 4.0, Colour::Gray(220))}));
    tavro::BeepRecorder beeps;
    const Vec2 stages[] = {{centre.x + 4, centre.y},
                           {centre.x, centre.y + 4},
                           {centre.x - 4, centre.y},
                           {centre.x, centre.y - 4}};
    for (const Vec2& s : stages) {
        camera.MoveTo(s.x, s.y);
        camera.Collect(5, 20, 20, 620, 460);
    }
    // Neighbouring contour pixels that refine onto one edge position count once.
    EXPECT_GT(camera.engine.LockPoints.size(), 800u);
    camera.Fit(5);
    ASSERT_EQ(camera.engine.Circles.size(), 1u);
    const TImgCircle& c = camera.engine.Circles[0];
    std::printf("locked circle r 4 mm: centre (%.5f, %.5f) mm off, radius %.5f mm off\n",
                c.Center.RealX - centre.x, c.Center.RealY - centre.y, c.Radius - 4.0);
    EXPECT_NEAR(c.Center.RealX, centre.x, 0.001);
    EXPECT_NEAR(c.Center.RealY, centre.y, 0.001);
    EXPECT_NEAR(c.Radius, 4.0, 0.001);
    EXPECT_NEAR(c.PixelRadius, 400, 0.1);
    EXPECT_EQ(c.Center.RealX, camera.engine.WorkCircle.Center.RealX);
    EXPECT_TRUE(camera.engine.LockPoints.empty());
    EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}}));

    // Fewer than three points fail and still empty the list.
    for (int i = 0; i < 2; ++i)
        camera.engine.AppendLockPoint(camera.engine.Circles[0].Center + camera.engine.Circles[0].Center);
    camera.Fit(5);
    EXPECT_EQ(camera.engine.Circles.size(), 1u);
    EXPECT_TRUE(camera.engine.LockPoints.empty());
    EXPECT_EQ(beeps.Beeps().back(), (std::pair{700, 50}));
}

TEST(LockedObjectCircle, VotesMarginAndPicksOutsideTheFrame) {
    // A dark disc on a bright table, cut by the frame's left edge.
    constexpr int w = 320, h = 240;
    KzImageC24 frame;
    RenderInto(GrayScene(220, {Shape::Disc(At(ViewOf(), w, h, 20.3, 120.2), 50, Colour::Gray(30))}), ViewOf(),
               frame, w, h, {1.0, 0, 1});
    TMeasure engine;
    TCalibrate calibration = IdentityCalibration();
    engine.Calibration = &calibration;
    engine.LockOn = engine.LockCollecting = true;
    Prepare(engine, 9, frame, 30, 120, 30, 120); // inside the dark disc: the vote is -9
    engine.Points.resize(2);
    engine.RunTool();
    ASSERT_GT(engine.LockPoints.size(), 80u);
    EXPECT_TRUE(engine.Points.empty());
    // Ring pixels come from outside the two-pixel margin; a refined point may still land in it,
    // where the blurred picture is cut off by the frame and is not held to the edge.
    for (const TImgPoint& p : engine.LockPoints) {
        if (p.PixelX >= 2) {
            EXPECT_NEAR(std::hypot(p.PixelX + 0.5 - 20.3, p.PixelY + 0.5 - 120.2), 50, 0.1);
        }
    }
    engine.LockCollecting = false;
    engine.RunTool();
    ASSERT_EQ(engine.Circles.size(), 1u);
    EXPECT_NEAR(engine.Circles[0].Radius, 50, 0.1);
    EXPECT_NEAR(engine.Circles[0].Center.RealX, 19.8, 0.1);
    engine.LockCollecting = true;

    // A vote of exactly 0 takes the dark side: clicked at column 1, the counted window columns
    // are 1 (dark) and 2 (bright), three pixels each.
    KzImageC24 stripe;
    RenderBlock(stripe, w, h, 220, 1, 0, 2, 240, 30);
    Prepare(engine, 9, stripe, 1, 120, 1, 120);
    engine.RunTool();
    EXPECT_EQ(*engine.WorkImage.PixelAddress(1, 50), 255);
    EXPECT_EQ(*engine.WorkImage.PixelAddress(100, 50), 0);
    // The dark column lies in the margin: nothing is collected from it.
    EXPECT_TRUE(engine.LockPoints.empty());

    // A pick outside the frame leaves Points and WorkImage as they were.
    engine.Points.resize(3);
    const std::vector<unsigned char> before(engine.WorkImage.PixelAddress(0, 0),
                                            engine.WorkImage.PixelAddress(0, h - 1) + w);
    engine.RoiLeft = w;
    engine.RunTool();
    EXPECT_EQ(engine.Points.size(), 3u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), engine.WorkImage.PixelAddress(0, 0)));
}
