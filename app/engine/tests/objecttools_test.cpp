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
constexpr int kW = 320, kH = 240;

// An engine with the identity calibration, the frame binarised for a click at (x, y).
struct TClick {
    TMeasure engine;
    TCalibrate calibration = IdentityCalibration();
    TClick(std::int8_t code, const KzImageC24& frame, int x, int y) {
        engine.Calibration = &calibration;
        Prepare(engine, code, frame, x, y, x, y);
    }
    // Runs the tool and checks that GrayRoi is back on WorkImage.
    void Run() {
        engine.RunTool();
        EXPECT_EQ(engine.GrayRoi.GetRoot(), &engine.WorkImage);
    }
};

void Frame(KzImageC24& frame, double background, std::vector<Shape> shapes, int w = kW, int h = kH,
           double blur = 0.7) {
    RenderInto(GrayScene(background, std::move(shapes)), ViewOf(), frame, w, h, {blur, 0, 1});
}

Vec2 P(double x, double y, int w = kW, int h = kH) {
    return At(ViewOf(), w, h, x, y);
}

} // namespace

TEST(ObjectPick, WhichObjectTheClickMeans) {
    // A bright plate with a dark hole, on a dark table.
    KzImageC24 plate;
    Frame(plate, 30,
          {Shape::Rectangle(P(160, 120), 220, 160, 0, Colour::Gray(220)),
           Shape::Disc(P(150.5, 110.5), 25, Colour::Gray(30))});
    {
        TClick click(9, plate, 150, 110); // in the hole: the hole is measured
        click.Run();
        ASSERT_EQ(click.engine.Circles.size(), 1u);
        EXPECT_NEAR(click.engine.Circles[0].PixelRadius, 25, 0.1);
        EXPECT_NEAR(click.engine.Circles[0].Center.PixelX, 150, 0.1);
    }
    {
        // Uniform at exactly the threshold: every pixel votes bright but none lies above it.
        KzImageC24 flat;
        Frame(flat, 100, {});
        TMeasure engine;
        engine.AutoThreshold = false;
        engine.FixedThreshold = 100;
        Prepare(engine, 11, flat, 50, 50, 50, 50);
        engine.RunTool();
        EXPECT_TRUE(engine.Points.empty());
    }
    {
        // 19 pixels (a 4 x 4 block and a strip of 3) with a limit of 20 are no object; with 19
        // they are.
        KzImageC24 small;
        Frame(small, 30,
              {Shape::Rectangle(P(102, 62), 4, 4, 0, Colour::Gray(220)),
               Shape::Rectangle(P(105.5, 60.5), 3, 1, 0, Colour::Gray(220))},
              kW, kH, 0);
        for (const auto& [limit, found] : {std::pair{20.0f, false}, std::pair{19.0f, true}}) {
            TClick click(11, small, 101, 61);
            click.engine.MinBlobArea = limit;
            click.Run();
            EXPECT_EQ(click.engine.Points.size(), found ? 1u : 0u) << limit;
        }
    }
    {
        // A click outside the frame leaves every output as it was.
        TClick click(9, plate, 150, 110);
        click.engine.Circles.resize(2);
        click.engine.Points.resize(3);
        click.engine.RegressionLines.resize(1);
        click.engine.RoiLeft = 320;
        std::vector<unsigned char> before(click.engine.WorkImage.PixelAddress(0, 0),
                                          click.engine.WorkImage.PixelAddress(0, kH - 1) + kW);
        for (const std::int8_t code : {7, 8, 11}) {
            click.engine.ToolCode = code;
            click.engine.RunTool();
        }
        click.engine.ToolCode = 9;
        click.engine.RunTool(); // empties its lists first, then stops
        EXPECT_TRUE(click.engine.Circles.empty());
        EXPECT_EQ(click.engine.RegressionLines.size(), 1u);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), click.engine.WorkImage.PixelAddress(0, 0)));
    }
    {
        // At the frame's corner only the window pixel (1, 1) lies a pixel inside and votes: it is
        // dark, so the pick looks for a dark object, and the dark square is too small. Two pixels
        // further in the bright table wins the vote and is picked.
        KzImageC24 corner;
        Frame(corner, 220, {Shape::Rectangle(P(2, 2), 2, 2, 0, Colour::Gray(30))}, kW, kH, 0);
        TClick atCorner(11, corner, 0, 0);
        atCorner.Run();
        EXPECT_TRUE(atCorner.engine.Points.empty());
        TClick inside(11, corner, 3, 3);
        inside.Run();
        EXPECT_EQ(inside.engine.Points.size(), 1u);
    }
}

TEST(ObjectPoint, RimFirstThenHoleInFramePixels) {
    KzImageC24 plate;
    Frame(plate, 30,
          {Shape::Rectangle(P(160, 120), 200, 140, 0, Colour::Gray(220)),
           Shape::Disc(P(150, 110), 25, Colour::Gray(30))});
    TClick click(7, plate, 100, 100);
    click.Run();
    const std::vector<TImgPoint>& points = click.engine.Points;
    ASSERT_GT(points.size(), 600u);
    const auto fromHole = [](const TImgPoint& p) {
        return std::hypot(p.PixelX + 0.5 - 150, p.PixelY + 0.5 - 110);
    };
    std::size_t rim = 0;
    while (rim < points.size() && fromHole(points[rim]) > 30)
        ++rim;
    EXPECT_GT(rim, 600u);
    for (std::size_t i = rim; i < points.size(); ++i)
        EXPECT_NEAR(fromHole(points[i]), 25, 1.5) << i;
    EXPECT_GT(points.size() - rim, 100u);
    EXPECT_EQ(points[0].RealX, 0);

    // A plate reaching over the left border: its band of two pixels is left out.
    KzImageC24 cut;
    Frame(cut, 30, {Shape::Rectangle(P(60, 120), 140, 100, 0, Colour::Gray(220))});
    TClick border(7, cut, 50, 120);
    border.Run();
    double left = 1e9;
    for (const TImgPoint& p : border.engine.Points)
        left = std::min(left, p.PixelX);
    EXPECT_EQ(left, 2);
}

TEST(Centroid, SymmetricDiscAndNothing) {
    constexpr int w = 200, h = 200;
    const View view = ViewOf(0.01, {4, 7});
    KzImageC24 frame;
    RenderInto(GrayScene(30, {Shape::Disc(At(view, w, h, 100.5, 100.5), 0.203, Colour::Gray(220)),
                              Shape::Disc(At(view, w, h, 30.5, 30.5), 0.01, Colour::Gray(220))}),
               view, frame, w, h);
    TMeasure engine;
    TCalibrate calibration = CalibrationOf(view, w, h);
    engine.Calibration = &calibration;
    Prepare(engine, 11, frame, 100, 100, 100, 100);
    engine.RunTool();
    ASSERT_EQ(engine.Points.size(), 1u);
    EXPECT_EQ(engine.WorkPoint.PixelX, 100.0);
    EXPECT_EQ(engine.WorkPoint.PixelY, 100.0);
    const Vec2 centre = At(view, w, h, 100.5, 100.5);
    EXPECT_NEAR(engine.WorkPoint.RealX, centre.x, 1e-9);
    EXPECT_NEAR(engine.WorkPoint.RealY, centre.y, 1e-9);
    EXPECT_EQ(engine.Points[0].RealX, engine.WorkPoint.RealX);

    // On a speck below the area limit: nothing, and nothing left over from the last run.
    Prepare(engine, 11, frame, 30, 30, 30, 30);
    engine.RunTool();
    EXPECT_TRUE(engine.Points.empty());
    EXPECT_EQ(engine.WorkPoint.PixelX, 100.0);
}

TEST(ObjectCircle, DiscAtASubPixelCentre) {
    constexpr int w = 320, h = 240;
    const View view = ViewOf(0.01, {-20, 35});
    KzImageC24 frame;
    const double cx = 151.37, cy = 118.71;
    RenderInto(GrayScene(30, {Shape::Disc(At(view, w, h, cx, cy), 0.40, Colour::Gray(220))}), view, frame, w,
               h, {1.0, 1.0, 9});
    TMeasure engine;
    TCalibrate calibration = CalibrationOf(view, w, h);
    engine.Calibration = &calibration;
    tavro::BeepRecorder beeps;
    Prepare(engine, 9, frame, 151, 118, 151, 118);
    engine.RunTool();
    ASSERT_EQ(engine.Circles.size(), 1u);
    const TImgCircle& c = engine.Circles[0];
    const Vec2 centre = At(view, w, h, cx, cy);
    std::printf("object circle r 40 px: centre (%.4f, %.4f) px off, radius %.4f px off\n",
                (c.Center.RealX - centre.x) / 0.01, (c.Center.RealY - centre.y) / 0.01, c.Radius / 0.01 - 40);
    EXPECT_NEAR(c.Center.RealX, centre.x, 0.001);
    EXPECT_NEAR(c.Center.RealY, centre.y, 0.001);
    EXPECT_NEAR(c.Radius, 0.40, 0.001);
    EXPECT_NEAR(c.PixelRadius, 40, 0.1);
    EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}}));

    // The radius calibration fits pixels whatever the fit mode; without it mode 0 fits nothing.
    engine.NoiseFilterMode = 0;
    Prepare(engine, 9, frame, 151, 118, 151, 118);
    engine.RunTool();
    EXPECT_TRUE(engine.Circles.empty());
    calibration.bRCalibrating = true;
    Prepare(engine, 9, frame, 151, 118, 151, 118);
    engine.RunTool();
    ASSERT_EQ(engine.Circles.size(), 1u);
    EXPECT_NEAR(engine.Circles[0].PixelRadius, 40, 0.1);
    EXPECT_NEAR(engine.Circles[0].Radius, 0.40, 0.001);

    // A run that ends early (here a click outside the frame) leaves Circles empty.
    engine.RoiLeft = -1;
    engine.RunTool();
    EXPECT_TRUE(engine.Circles.empty());
}

TEST(ObjectCircle, ElevenRefinedPointsAreTheLeastThatFitCirclesAndEllipses) {
    // Discs over the frame's corner: only a short arc lies outside the border band. The test
    // counts the refined ring points itself and finds a disc with 10 and one with 11.
    bool seen10 = false, seen11 = false;
    for (const double dy : {0.0, -1.5})
        for (double r = 6.0; r <= 12.0; r += 0.25) {
            KzImageC24 frame;
            Frame(frame, 30, {Shape::Disc(P(0, dy), r, Colour::Gray(220))}, kW, kH, 0.6);
            TClick points(7, frame, 1, 1);
            points.engine.MinBlobArea = 5;
            points.Run();
            std::size_t refined = 0;
            for (TImgPoint p : points.engine.Points)
                refined += points.engine.SubPixelRefine(p, 2);
            if (refined != 10 && refined != 11) continue;
            TClick circle(9, frame, 1, 1);
            circle.engine.MinBlobArea = 5;
            tavro::BeepRecorder beeps;
            circle.Run();
            EXPECT_EQ(circle.engine.Circles.size(), refined == 11 ? 1u : 0u) << r;
            EXPECT_EQ(beeps.Beeps().size(), refined == 11 ? 1u : 0u) << r;
            // The object ellipse has the same limit: with 10 points no fit runs and nothing sounds.
            TClick ellipse(10, frame, 1, 1);
            ellipse.engine.MinBlobArea = 5;
            tavro::BeepRecorder ellipseBeeps;
            ellipse.Run();
            // (An arc of a circle is the fit's circle case, which beeps once more.)
            EXPECT_EQ(ellipseBeeps.Beeps().empty(), refined == 10) << r;
            (refined == 10 ? seen10 : seen11) = true;
        }
    EXPECT_TRUE(seen10 && seen11);
}

TEST(ObjectLine, VisibleEdgeOfAPlateBeyondThreeBorders) {
    KzImageC24 frame;
    Frame(frame, 30, {Shape::Rectangle(P(100.3, 120), 200, 300, 0, Colour::Gray(220))});
    TClick click(8, frame, 100, 120);
    tavro::BeepRecorder beeps;
    click.Run();
    ASSERT_EQ(click.engine.RegressionLines.size(), 1u);
    const TImgRegressionLine& record = click.engine.RegressionLines[0];
    EXPECT_GT(record.InputPoints.size(), 200u);
    for (const TImgPoint& p : record.InputPoints)
        EXPECT_NEAR(p.RealX, 199.8, 0.05);
    EXPECT_NEAR(record.Line.StartPoint.RealX, 199.8, 0.02);
    EXPECT_NEAR(record.Line.EndPoint.RealX, 199.8, 0.02);
    EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}}));
}

TEST(ObjectLine, LockedOverTwoStagePositions) {
    constexpr int w = 320, h = 240;
    // A long straight edge of a plate, bright above it; seen from two stage positions.
    const Vec2 onEdge{1.0, 0.2};
    const double angle = 3 * std::numbers::pi / 180;
    const Scene scene = GrayScene(30, {Shape::HalfPlane(onEdge, angle, Colour::Gray(220))});
    View view = ViewOf(0.01, {0, 0});
    TCalibrate calibration = CalibrationOf(view, w, h);
    TMeasure engine;
    engine.Calibration = &calibration;
    engine.LockOn = true;
    engine.LockCollecting = true;
    KzImageC24 frame;
    const auto collect = [&](double stageX) {
        view.centre.x = stageX;
        calibration.StagePoint.RealX = stageX;
        RenderInto(scene, view, frame, w, h, {1.0, 0, 1});
        Prepare(engine, 8, frame, 160, 60, 160, 60);
        engine.RunTool();
        EXPECT_EQ(engine.GrayRoi.GetRoot(), &engine.WorkImage);
    };
    tavro::BeepRecorder beeps;
    collect(0);
    const std::size_t first = engine.LockPoints.size();
    ASSERT_GT(first, 200u);
    collect(0); // the same view again: all duplicates
    EXPECT_EQ(engine.LockPoints.size(), first);
    collect(2.5);
    ASSERT_GT(engine.LockPoints.size(), first + 200);
    const std::vector<TImgPoint> collected = engine.LockPoints;
    EXPECT_TRUE(beeps.Beeps().empty());

    engine.LockCollecting = false;
    engine.RunTool();
    ASSERT_EQ(engine.RegressionLines.size(), 1u);
    const TImgRegressionLine& record = engine.RegressionLines[0];
    ASSERT_EQ(record.InputPoints.size(), collected.size());
    for (std::size_t i = 0; i < collected.size(); ++i)
        EXPECT_EQ(record.InputPoints[i].RealX, collected[i].RealX);
    for (const TImgPoint* end : {&engine.WorkLine.StartPoint, &engine.WorkLine.EndPoint})
        EXPECT_NEAR((end->RealX - onEdge.x) * -std::sin(angle) + (end->RealY - onEdge.y) * std::cos(angle), 0,
                    0.001);
    EXPECT_NEAR(engine.WorkLine.Length,
                std::hypot(engine.WorkLine.EndPoint.RealX - engine.WorkLine.StartPoint.RealX,
                           engine.WorkLine.EndPoint.RealY - engine.WorkLine.StartPoint.RealY),
                1e-12);
    EXPECT_GT(engine.WorkLine.Length, 5.0);
    EXPECT_TRUE(engine.LockPoints.empty());
    EXPECT_EQ(beeps.Beeps(), (Beeps{{1000, 50}}));

    // A fit with nothing collected fails and keeps the earlier record.
    engine.RunTool();
    EXPECT_EQ(engine.RegressionLines.size(), 1u);
    EXPECT_TRUE(engine.LockPoints.empty());
    EXPECT_EQ(beeps.Beeps().back(), (std::pair{700, 50}));
}

TEST(LockPoints, ExactPositionsOnceInOrder) {
    TMeasure engine;
    const auto point = [](double x, double y) {
        TImgPoint p;
        p.RealX = x;
        p.RealY = y;
        return p;
    };
    EXPECT_TRUE(engine.AppendLockPoint(point(1, 2)));
    EXPECT_FALSE(engine.AppendLockPoint(point(1, 2)));
    EXPECT_TRUE(engine.AppendLockPoint(point(1, std::nextafter(2.0, 3.0))));
    EXPECT_TRUE(engine.AppendLockPoint(point(0.0, 5)));
    EXPECT_FALSE(engine.AppendLockPoint(point(-0.0, 5)));
    EXPECT_FALSE(engine.AppendLockPoint(point(NAN, 5)));
    EXPECT_EQ(engine.LockPoints.size(), 3u);
    // The list is the engine's public member: emptied or refilled by others, the rule follows it.
    engine.LockPoints.clear();
    EXPECT_TRUE(engine.AppendLockPoint(point(1, 2)));
    engine.LockPoints.push_back(point(7, 7));
    EXPECT_FALSE(engine.AppendLockPoint(point(7, 7)));
    EXPECT_EQ(engine.LockPoints.size(), 2u);
}
