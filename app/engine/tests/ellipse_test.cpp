/*
 * Tests the ellipse fit first on computed points and then through the tools that find the points
 * in a rendered picture. OnEllipse supplies exact points for the direct fits, while TFrame or
 * RenderInto draws a scene that Prepare binarises before RunTool measures it. The tool tests cover
 * a dragged region, a clicked object, points collected in lock mode over several stage positions,
 * and picked points. Results are read in real positions and, where a calibration is set, in pixels
 * too. The recorded beeps tell the outcome: 1000, 50 after a fit and 700, 50 after a failure.
 */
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
constexpr double kDeg = std::numbers::pi / 180;

// n points of the ellipse of semi-axes a, b turned by `turn` about (cx, cy), in real positions.
std::vector<TImgPoint> OnEllipse(double cx, double cy, double a, double b, double turn, int n = 36) {
    std::vector<TImgPoint> points;
    // The parameter t runs once round without repeating the start, so n = 4 gives just the four
    // axis ends. Only the real positions are filled in; the pixel positions keep their initial
    // values.
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        const double x = a * std::cos(t), y = b * std::sin(t);
        TImgPoint p;
        p.RealX = cx + x * std::cos(turn) - y * std::sin(turn);
        p.RealY = cy + x * std::sin(turn) + y * std::cos(turn);
        points.push_back(p);
    }
    return points;
}

} // namespace

// MA belongs to the axis whose direction is Angle and may be the shorter one. Semi-axes 2 and 1
// turned by 60 degrees come back as Angle -30, MA 1 and MB 2: the same ellipse, described from its
// other axis. The circle has no direction of its own and is expected at angle 0.
TEST(EllipseFit, TableOfEllipses) {
    const struct {
        std::vector<TImgPoint> points;
        double angle, ma, mb, cx, cy;
        std::vector<std::pair<double, double>> ends; // A1, A2, B1, B2
        double fx, fy;                               // axis-frame centre
    } cases[] = {
        {OnEllipse(0, 0, 2, 1, 0), 0, 2, 1, 0, 0, {{2, 0}, {-2, 0}, {0, 1}, {0, -1}}, 0, 0},
        {OnEllipse(0, 0, 2, 1, 30 * kDeg),
         30,
         2,
         1,
         0,
         0,
         {{1.7320508, 1.0}, {-1.7320508, -1.0}, {-0.5, 0.8660254}, {0.5, -0.8660254}},
         0,
         0},
        {OnEllipse(0, 0, 2, 1, 60 * kDeg),
         -30,
         1,
         2,
         0,
         0,
         {{0.8660254, -0.5}, {-0.8660254, 0.5}, {1.0, 1.7320508}, {-1.0, -1.7320508}},
         0,
         0},
        {OnEllipse(10, 5, 2, 1, 30 * kDeg),
         30,
         2,
         1,
         10,
         5,
         {{11.7320508, 6.0}, {8.2679492, 4.0}, {9.5, 5.8660254}, {10.5, 4.1339746}},
         11.1602540,
         -0.6698730},
        {OnEllipse(5, 5, 3, 3, 0), 0, 3, 3, 5, 5, {{8, 5}, {2, 5}, {5, 8}, {5, 2}}, 5, 5},
    };
    for (const auto& c : cases) {
        tavro::BeepRecorder beeps;
        // No calibration is set here, so this fit has to manage with real positions alone.
        TMeasure engine;
        TImgEllipse e;
        ASSERT_TRUE(engine.FitEllipseFromStagePoints(c.points, e)) << c.angle;
        EXPECT_NEAR(e.Angle / kDeg, c.angle, 1e-7) << c.angle;
        EXPECT_NEAR(e.MA, c.ma, 1e-9);
        EXPECT_NEAR(e.MB, c.mb, 1e-9);
        // The absolute value is needed because MA can be the shorter axis: 1 and 2 give sqrt(3),
        // just as 2 and 1 do.
        EXPECT_NEAR(e.FocalDistance, std::sqrt(std::fabs(c.ma * c.ma - c.mb * c.mb)), 1e-9);
        // The shortened pi is about 9e-11 too small; times the largest product here, 3 * 3, that
        // is about 8e-10 and still inside the tolerance.
        EXPECT_NEAR(e.Area, c.ma * c.mb * 3.1415926535, 1e-9);
        EXPECT_NEAR(e.Center.RealX, c.cx, 1e-9);
        EXPECT_NEAR(e.Center.RealY, c.cy, 1e-9);
        // FitCenter is the centre in axes turned by Angle. For (10, 5) at 30 degrees, x is 10 cos
        // 30 + 5 sin 30 = 11.160 and y is -10 sin 30 + 5 cos 30 = -0.670.
        EXPECT_NEAR(e.FitCenter.RealX, c.fx, 1e-7);
        EXPECT_NEAR(e.FitCenter.RealY, c.fy, 1e-7);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(e.AxisPoints[i].RealX, c.ends[i].first, 1e-7) << i;
            EXPECT_NEAR(e.AxisPoints[i].RealY, c.ends[i].second, 1e-7) << i;
        }
        EXPECT_EQ(beeps.Beeps().back(), (std::pair{1000, 50}));
        if (c.ma == c.mb) {
            EXPECT_NEAR(engine.FitCircle.Radius, 3, 1e-9); // the circle case
        }
    }
}

// A conic whose x and y coefficients differ by less than 1e-5 (1 / mm^2) is taken as a circle:
// semi-axes 1 and 1 + 4.5e-6 mm differ there by 9e-6, 1 and 1 + 5.5e-6 mm by 1.1e-5.
TEST(EllipseFit, NearlyRoundConicsAtTheCircleLimit) {
    TMeasure engine;
    TCalibrate calibration = IdentityCalibration();
    engine.Calibration = &calibration;
    for (const double a : {1 + 4.5e-6, 1 + 5.5e-6}) {
        tavro::BeepRecorder beeps;
        TImgEllipse e;
        ASSERT_TRUE(engine.FitEllipseFromStagePoints(OnEllipse(3, -2, a, 1, 0), e)) << a;
        // On the circle side of the limit both semi-axes must be the very same number, so they are
        // compared exactly; beyond it they must differ.
        EXPECT_EQ(e.MA == e.MB, a < 1 + 5e-6) << a;
        // The tolerance is wider than in the table because a circle's single radius cannot match
        // both semi-axes, which are 4.5e-6 apart.
        EXPECT_NEAR(e.MA, a, 1e-5) << a;
    }
}

TEST(EllipseFit, FailuresAndFarFromTheOrigin) {
    TMeasure engine;
    TCalibrate calibration = IdentityCalibration();
    engine.Calibration = &calibration;
    // Nine points each on curves that are not ellipses: an open parabola, the two branches of y =
    // 1/x, and a straight line, which does not determine a single conic.
    std::vector<TImgPoint> parabola, hyperbola, line;
    for (int i = -4; i <= 4; ++i) {
        TImgPoint p;
        p.RealX = i;
        p.RealY = 0.3 * i * i;
        parabola.push_back(p);
        // 1 / i has no value at i = 0, so a point off the curve takes its place there.
        p.RealY = i == 0 ? 0.5 : 1.0 / i;
        hyperbola.push_back(p);
        p.RealY = 2 * i + 1;
        line.push_back(p);
    }
    std::vector<TImgPoint> four = OnEllipse(0, 0, 2, 1, 0, 4);
    // 77 is a marker. Mapping the pixel positions would overwrite RealX with about PixelX, between
    // 98 and 102 here, so a surviving 77 proves that no mapping took place.
    for (TImgPoint& p : four) {
        p.PixelX = p.RealX + 100;
        p.RealX = 77;
    }
    for (const auto* points : {&parabola, &hyperbola, &line, &four}) {
        tavro::BeepRecorder beeps;
        TImgEllipse e;
        // Another marker: a failed fit must leave the caller's ellipse as it was.
        e.MA = 7;
        EXPECT_FALSE(engine.FitEllipseFromStagePoints(*points, e));
        EXPECT_EQ(e.MA, 7);
        EXPECT_EQ(beeps.Beeps().back(), (std::pair{700, 50}));
    }
    std::vector<TImgPoint> copy = four;
    TImgEllipse e;
    EXPECT_FALSE(engine.FitEllipseFromImagePoints(copy, e));
    EXPECT_EQ(copy[0].RealX, 77); // four points: not even mapped

    // Far out on the table, both exact; the second one is no circle.
    for (const auto& [a, b] : {std::pair{0.5, 0.3}, std::pair{0.5, 0.45}}) {
        // With the conic scaled to a constant term of 1 about the table's origin, the x and y
        // coefficients of the 0.5 by 0.45 ellipse would differ by only about 6e-6. That is under
        // the 1e-5 circle limit, so this case fails if the test for roundness depends on where the
        // ellipse lies.
        ASSERT_TRUE(engine.FitEllipseFromStagePoints(OnEllipse(150, 100, a, b, 17.5 * kDeg), e)) << b;
        EXPECT_NEAR(e.Center.RealX, 150, 1e-9);
        EXPECT_NEAR(e.Center.RealY, 100, 1e-9);
        EXPECT_NEAR(e.MA, a, 1e-9);
        EXPECT_NEAR(e.MB, b, 1e-9);
        EXPECT_NEAR(e.Angle / kDeg, 17.5, 1e-6);
    }
}

namespace {

// A 320 x 240 picture at 0.01 mm per pixel, looking at (2, 3) on the table. The calibration is
// built from the view, so view has to stay declared before it.
struct TFrame {
    static constexpr int w = 320, h = 240;
    View view = ViewOf(0.01, {2, 3});
    TCalibrate calibration = CalibrationOf(view, w, h);
    KzImageC24 frame;
    void Render(std::vector<Shape> shapes, double background = 30) {
        // Blur of 1 pixel and noise of 1 level, with a fixed seed so that each run draws the same
        // picture.
        RenderInto(GrayScene(background, std::move(shapes)), view, frame, w, h, {1.0, 1.0, 3});
    }
    Vec2 At(double x, double y) const { return enginetest::At(view, w, h, x, y); }
};

} // namespace

TEST(EllipseTools, RectangleAndObjectEllipses) {
    TFrame f;
    const double turn = 30 * kDeg;
    // Positions are given in pixels and go through At, but lengths are in millimetres: 0.30 mm is
    // 30 pixels at this scale.
    f.Render({Shape::Ellipse(f.At(160.3, 120.7), 0.30, 0.175, turn, Colour::Gray(220))});
    TMeasure engine;
    engine.Calibration = &f.calibration;
    tavro::BeepRecorder beeps;
    Prepare(engine, 6, f.frame, 100, 70, 220, 170);
    // A leftover point, which the tool must have cleared by the end of its run.
    engine.Points.resize(1);
    engine.RunTool();
    ASSERT_EQ(engine.Ellipses.size(), 1u);
    const TImgEllipse& e = engine.Ellipses[0];
    const Vec2 centre = f.At(160.3, 120.7);
    std::printf(
        "ellipse 30 x 17.5 px at 30 deg: centre (%.4f, %.4f) px, axes %.4f, %.4f px, angle %.4f deg off\n",
        (e.Center.RealX - centre.x) / 0.01, (e.Center.RealY - centre.y) / 0.01, e.MA / 0.01 - 30,
        e.MB / 0.01 - 17.5, e.Angle / kDeg - 30);
    EXPECT_NEAR(e.Center.RealX, centre.x, 0.0015);
    EXPECT_NEAR(e.Center.RealY, centre.y, 0.0015);
    EXPECT_NEAR(e.MA, 0.30, 0.002);
    EXPECT_NEAR(e.MB, 0.175, 0.002);
    EXPECT_NEAR(e.Angle / kDeg, 30, 0.5);
    EXPECT_NEAR(e.PixelMA, 30, 0.2);
    // Pixel index i has its centre at the continuous position i + 0.5, so a centre drawn at 160.3
    // is reported as about 159.8.
    EXPECT_NEAR(e.Center.PixelX + 0.5, 160.3, 0.15);
    EXPECT_TRUE(engine.Points.empty());
    EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}}));

    // A plate larger than the region with an elliptical hole; the same hole clicked with code 10.
    f.Render({Shape::Rectangle(f.At(160, 120), 3.0, 2.2, 0, Colour::Gray(220)),
              Shape::Ellipse(f.At(150.6, 110.2), 0.4, 0.25, -20 * kDeg, Colour::Gray(30))});
    const Vec2 hole = f.At(150.6, 110.2);
    // Code 6 gets a region that lies wholly inside the plate, so the hole's outline is the one
    // edge in it. Code 10 gets a single position inside the hole, passed as a region whose two
    // corners coincide.
    for (const std::int8_t code : {6, 10}) {
        if (code == 6)
            Prepare(engine, 6, f.frame, 70, 50, 250, 190);
        else
            Prepare(engine, 10, f.frame, 150, 110, 150, 110);
        engine.RunTool();
        ASSERT_EQ(engine.Ellipses.size(), 1u) << int(code);
        EXPECT_NEAR(engine.Ellipses[0].Center.RealX, hole.x, 0.0015) << int(code);
        EXPECT_NEAR(engine.Ellipses[0].MA, 0.4, 0.002);
        EXPECT_NEAR(engine.Ellipses[0].Angle / kDeg, -20, 0.5);
    }
}

TEST(EllipseTools, ShortOutlinesFail) {
    // A disc over the region's corner: only a short arc is drawn, whose ring is too short to
    // give points; the fit gets none and fails.
    KzImageC24 frame;
    RenderInto(GrayScene(35, {Shape::Disc(At(ViewOf(), 320, 240, 60, 60), 16, Colour::Gray(210))}), ViewOf(),
               frame, 320, 240);
    TMeasure engine;
    TCalibrate calibration = IdentityCalibration();
    engine.Calibration = &calibration;
    tavro::BeepRecorder beeps;
    Prepare(engine, 6, frame, 60, 60, 260, 200);
    std::vector<TBoundaryCurve> curves;
    // Confirms the premise before the tool runs: one curve, and a short one. The quarter of the
    // disc inside the region has an arc of about 16 * pi / 2 = 25 pixels.
    engine.FindBoundaryCurves(curves);
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_LE(curves[0].tracedCount, 50u);
    // Old results are planted to show that a failed plain run still clears them, unlike the failed
    // locked fit in the next test, which keeps its ellipse.
    engine.Points.resize(1);
    engine.Ellipses.resize(1);
    engine.RunTool();
    EXPECT_TRUE(engine.Ellipses.empty());
    EXPECT_TRUE(engine.Points.empty());
    EXPECT_EQ(beeps.Beeps(), (Beeps{{700, 50}}));
}

TEST(EllipseTools, LockedOverThreeViews) {
    // An ellipse of 4 x 2.5 mm, larger than the 3.2 x 2.4 mm view.
    constexpr int w = 320, h = 240;
    const Vec2 centre{0.7, -0.4};
    const Scene scene = GrayScene(30, {Shape::Ellipse(centre, 4.0, 2.5, 10 * kDeg, Colour::Gray(220))});
    View view = ViewOf(0.01, {0, 0});
    TCalibrate calibration = CalibrationOf(view, w, h);
    TMeasure engine;
    engine.Calibration = &calibration;
    engine.LockOn = engine.LockCollecting = true;
    KzImageC24 frame;
    tavro::BeepRecorder beeps;
    // The stage stops near the right end of the long axis, the upper end of the short one and the
    // left end of the long one. For the first, 4 cos 10 = 3.94 and 4 sin 10 = 0.69 from the
    // centre.
    const Vec2 stages[] = {
        {centre.x + 3.9, centre.y + 0.7}, {centre.x - 0.4, centre.y + 2.5}, {centre.x - 3.9, centre.y - 0.7}};
    std::size_t afterFirst = 0;
    for (const Vec2& s : stages) {
        // The view and the calibration's stage point have to move together. The calibration was
        // made for a view at (0, 0), and the stage position is what places the points of each
        // picture on the table.
        view.centre = s;
        calibration.StagePoint.RealX = s.x;
        calibration.StagePoint.RealY = s.y;
        RenderInto(scene, view, frame, w, h, {1.0, 0, 1});
        // Every view is collected twice, so the final fit also has to hold when the same picture
        // has been offered again.
        for (int twice = 0; twice < 2; ++twice) {
            Prepare(engine, 6, frame, 10, 10, 310, 230);
            engine.RunTool();
            if (afterFirst == 0) afterFirst = engine.LockPoints.size();
        }
    }
    EXPECT_GT(afterFirst, 100u);
    // Collecting is silent; only the fit step gives a sound.
    EXPECT_TRUE(beeps.Beeps().empty());
    // With LockOn still set and collecting switched off, the next RunTool fits the gathered points
    // and then empties LockPoints.
    engine.LockCollecting = false;
    engine.RunTool();
    ASSERT_EQ(engine.Ellipses.size(), 1u);
    const TImgEllipse& e = engine.Ellipses[0];
    std::printf("locked ellipse: centre (%.5f, %.5f) mm off, axes %.5f, %.5f mm off\n",
                e.Center.RealX - centre.x, e.Center.RealY - centre.y, e.MA - 4.0, e.MB - 2.5);
    EXPECT_NEAR(e.Center.RealX, centre.x, 0.002);
    EXPECT_NEAR(e.MA, 4.0, 0.002);
    EXPECT_NEAR(e.MB, 2.5, 0.002);
    EXPECT_TRUE(engine.LockPoints.empty());
    // The calibration still stands at the last stage position, so mapping the real position again
    // must give the pixels that the fit stored.
    TImgPoint mapped = e.AxisPoints[0];
    calibration.PointToImage(mapped);
    EXPECT_NEAR(e.AxisPoints[0].PixelX, mapped.PixelX, 1e-9); // all six points carry this fit's pixels
    EXPECT_NEAR(e.PixelMA, 400, 0.2);

    // An empty fit step fails and keeps the ellipse.
    engine.RunTool();
    EXPECT_EQ(engine.Ellipses.size(), 1u);
    EXPECT_EQ(beeps.Beeps().back(), (std::pair{700, 50}));
}

TEST(EllipseTools, LockedObjectRegionAndPickedPoints) {
    // A bright ellipse whose outline starts 3 pixels from the frame's left edge.
    constexpr int w = 320, h = 240;
    KzImageC24 frame;
    RenderInto(GrayScene(30, {Shape::Ellipse(At(ViewOf(), w, h, 43, 120), 40, 25, 0, Colour::Gray(220))}),
               ViewOf(), frame, w, h);
    TMeasure engine;
    TCalibrate calibration = IdentityCalibration();
    engine.Calibration = &calibration;
    engine.LockOn = engine.LockCollecting = true;
    Prepare(engine, 10, frame, 43, 120, 43, 120);
    engine.RunTool();
    EXPECT_GT(engine.LockPoints.size(), 100u);
    // The outline spans 43 - 40 = 3 to 83 across and starts at 120 - 25 = 95 down. The region adds
    // 5 pixels on each side checked; on the left that would be -2, so it stops at the frame's
    // edge, 0.
    EXPECT_EQ(engine.RoiLeft, 0);
    EXPECT_EQ(engine.RoiTop, 95 - 5);
    EXPECT_EQ(engine.RoiRight, 83 + 5);

    // Code 23: four points fail, five publish one ellipse with its own pixel positions.
    TMeasure picks;
    picks.Calibration = &calibration;
    // Five points are the least that determine an ellipse. No frame is prepared, because this tool
    // works from PickedPoints alone.
    picks.PickedPoints = OnEllipse(50, 40, 20, 10, 0, 4);
    picks.ToolCode = 23;
    tavro::BeepRecorder beeps;
    picks.RunTool();
    EXPECT_TRUE(picks.Ellipses.empty());
    picks.PickedPoints = OnEllipse(50, 40, 20, 10, 0, 5);
    EXPECT_TRUE(picks.PickedPointsToEllipse());
    ASSERT_EQ(picks.Ellipses.size(), 1u);
    // AxisPoints[1] is the far end of the first axis, at 50 - 20 = 30. Under the identity
    // calibration, pixels and real positions are the same numbers.
    EXPECT_NEAR(picks.Ellipses[0].AxisPoints[1].PixelX, 30, 1e-9);
    EXPECT_NEAR(picks.Ellipses[0].PixelMB, 10, 1e-9);
    EXPECT_EQ(beeps.Beeps(), (Beeps{{700, 50}, {1000, 50}}));
}
