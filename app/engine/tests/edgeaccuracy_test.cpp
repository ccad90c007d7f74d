// The engine's edge tools on straight edges and discs drawn sharp and blurred, at edge angles in
// 7.5-degree steps and several sub-pixel phases, dark on light and light on dark: every tool
// measures, and what it measures is the picture's own edge.

#include "engine.h"
#include "enginetest.h"
#include "services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

using namespace enginetest;

namespace {

constexpr int kW = 240, kH = 180;
constexpr double kMm = 0.01;
constexpr double kBlurs[] = {0, 1, 1.5, 2, 2.5};
constexpr double kDark = 40, kLight = 220;
constexpr double kDeg = std::numbers::pi / 180;

struct TWorst {
    double value = 0;
    void Note(double v) { value = std::max(value, std::fabs(v)); }
};

// An engine on a view away from the table's origin, its calibration the view's.
struct TCamera {
    View view = ViewOf(kMm, {12.3, -4.56});
    TCalibrate calibration = CalibrationOf(view, kW, kH);
    KzImageC24 frame;
    Vec2 Table(double px, double py) const { return At(view, kW, kH, px, py); }
    void Render(std::vector<Shape> shapes, double background, double blur, double noise = 0,
                std::uint64_t seed = 1) {
        RenderInto(GrayScene(background, std::move(shapes)), view, frame, kW, kH, {blur, noise, seed});
    }
    // A tool run on a fresh engine; the region from (x1, y1) to (x2, y2). Locked, the view's
    // points are collected and then fitted.
    TMeasure& Run(std::int8_t code, int x1, int y1, int x2, int y2, bool locked = false) {
        engine = std::make_unique<TMeasure>();
        engine->Calibration = &calibration;
        engine->LockOn = locked;
        engine->LockCollecting = locked;
        Prepare(*engine, code, frame, x1, y1, x2, y2);
        engine->RunTool();
        if (locked) {
            engine->LockCollecting = false;
            engine->RunTool();
        }
        return *engine;
    }
    std::unique_ptr<TMeasure> engine;
};

// Distance in pixels of a stage point from the line through `on` at `angle` (table, Y up).
double Offset(const TImgPoint& p, Vec2 on, double angle) {
    return ((p.RealX - on.x) * -std::sin(angle) + (p.RealY - on.y) * std::cos(angle)) / kMm;
}

double Turn(const TImgLine& line, double angle) {
    const double found =
        std::atan2(line.EndPoint.RealY - line.StartPoint.RealY, line.EndPoint.RealX - line.StartPoint.RealX);
    const double d = std::remainder(found - angle, std::numbers::pi);
    return std::fabs(d) / kDeg;
}

} // namespace

TEST(EngineEdgeAccuracy, LineToolsAtEveryAngleAndBlur) {
    TCamera camera;
    tavro::BeepRecorder beeps;
    for (const double blur : kBlurs) {
        TWorst rectOff, rectTurn, objectOff, objectTurn, lockedOff, lockedTurn;
        for (int k = 0; k < 24; ++k) {
            const double px = 120 + 0.13 * (k % 8), py = 90 + 0.37 * (k % 3);
            const double angle = 7.5 * k * kDeg;
            const Vec2 on = camera.Table(px, py);
            const bool darkLeft = k % 2 == 0;
            camera.Render({Shape::HalfPlane(on, angle, Colour::Gray(darkLeft ? kDark : kLight))},
                          darkLeft ? kLight : kDark, blur);
            const std::string where = "blur " + std::to_string(blur) + " at " + std::to_string(7.5 * k);

            // The object line tool measures the object clicked on: the darker side's.
            const double side = darkLeft ? 30 : -30;
            const int cx = static_cast<int>(px - side * std::sin(angle)),
                      cy = static_cast<int>(py - side * std::cos(angle));
            const auto note = [&](std::int8_t code, int x1, int y1, int x2, int y2, bool locked, TWorst& off,
                                  TWorst& turn) {
                const TMeasure& engine = camera.Run(code, x1, y1, x2, y2, locked);
                ASSERT_EQ(engine.RegressionLines.size(), 1u)
                    << where << " code " << int(code) << " locked " << locked;
                const TImgLine& line = engine.RegressionLines[0].Line;
                off.Note(Offset(line.StartPoint, on, angle));
                off.Note(Offset(line.EndPoint, on, angle));
                turn.Note(Turn(line, angle));
            };
            note(2, 60, 40, 180, 140, false, rectOff, rectTurn);
            note(8, cx, cy, cx, cy, false, objectOff, objectTurn);
            note(2, 60, 40, 180, 140, true, lockedOff, lockedTurn);
            note(8, cx, cy, cx, cy, true, lockedOff, lockedTurn);
        }
        std::printf(
            "blur %.1f: rectangle line %.4f px %.4f deg, object line %.4f px %.4f deg, locked lines %.4f px "
            "%.4f deg\n",
            blur, rectOff.value, rectTurn.value, objectOff.value, objectTurn.value, lockedOff.value,
            lockedTurn.value);
        EXPECT_LT(rectOff.value, 0.05) << blur;
        EXPECT_LT(rectTurn.value, 0.05) << blur;
        EXPECT_LT(objectOff.value, 0.05) << blur;
        EXPECT_LT(objectTurn.value, 0.05) << blur;
        EXPECT_LT(lockedOff.value, 0.05) << blur;
        EXPECT_LT(lockedTurn.value, 0.05) << blur;
    }
}

TEST(EngineEdgeAccuracy, CircleToolsAtEveryBlur) {
    TCamera camera;
    tavro::BeepRecorder beeps;
    for (const double blur : kBlurs) {
        TWorst centreOff, radiusOff, lockedCentre, lockedRadius;
        std::string worstTool;
        for (int k = 0; k < 6; ++k) {
            const double px = 120 + 0.17 * k, py = 90 + 0.29 * (k % 4), r = blur == 0 && k % 2 ? 12 : 20;
            const bool darkDisc = k % 2 == 0;
            const Vec2 centre = camera.Table(px, py);
            camera.Render({Shape::Disc(centre, r * kMm, Colour::Gray(darkDisc ? kDark : kLight))},
                          darkDisc ? kLight : kDark, blur);
            // Where the blurred picture's radial gradient peaks.
            const double edge = r - blur * blur / (2 * r);
            const std::string where = "blur " + std::to_string(blur) + " r " + std::to_string(r);
            const auto note = [&](const char* tool, double x, double y, double radius) {
                const double before = radiusOff.value + centreOff.value;
                centreOff.Note(std::hypot(x - centre.x, y - centre.y) / kMm);
                radiusOff.Note(radius / kMm - edge);
                if (radiusOff.value + centreOff.value > before) worstTool = tool;
                if (std::string(tool).starts_with("locked")) {
                    lockedCentre.Note(std::hypot(x - centre.x, y - centre.y) / kMm);
                    lockedRadius.Note(radius / kMm - edge);
                }
            };
            const int x = static_cast<int>(px), y = static_cast<int>(py);
            // The object tools click inside, the others take a region around the disc.
            const auto run = [&](std::int8_t code, bool locked) -> TMeasure& {
                return code >= 9 ? camera.Run(code, x, y, x, y, locked)
                                 : camera.Run(code, x - 40, y - 40, x + 40, y + 40, locked);
            };
            TMeasure& arc = run(3, false);
            ASSERT_EQ(arc.Arcs.size(), 1u) << where;
            note("arc", arc.Arcs[0].Center.RealX, arc.Arcs[0].Center.RealY, arc.Arcs[0].Radius);
            for (const bool locked : {false, true}) {
                for (const std::int8_t code : {5, 9}) {
                    TMeasure& engine = run(code, locked);
                    ASSERT_EQ(engine.Circles.size(), 1u)
                        << where << " code " << int(code) << " locked " << locked;
                    const TImgCircle& c = engine.Circles[0];
                    note(locked      ? "locked circle"
                         : code == 5 ? "circle"
                                     : "object circle",
                         c.Center.RealX, c.Center.RealY, c.Radius);
                }
                for (const std::int8_t code : {6, 10}) {
                    TMeasure& engine = run(code, locked);
                    ASSERT_EQ(engine.Ellipses.size(), 1u)
                        << where << " code " << int(code) << " locked " << locked;
                    const TImgEllipse& e = engine.Ellipses[0];
                    const char* tool = locked ? "locked ellipse" : code == 6 ? "ellipse" : "object ellipse";
                    note(tool, e.Center.RealX, e.Center.RealY, e.MA);
                    note(tool, e.Center.RealX, e.Center.RealY, e.MB);
                }
            }
        }
        std::printf("blur %.1f: centres within %.4f px, radii within %.4f px (worst: %s); locked circles and "
                    "ellipses %.4f / %.4f px\n",
                    blur, centreOff.value, radiusOff.value, worstTool.c_str(), lockedCentre.value,
                    lockedRadius.value);
        EXPECT_LT(centreOff.value, 0.05) << blur;
        EXPECT_LT(radiusOff.value, 0.02) << blur;
    }
}

// Noise of 2 levels on the blurred edges: the lines stay within 0.1 px and 1 degree. The first
// case once kept three points of a noisy lobe-cut edge and reported a line 37.5 degrees off.
TEST(EngineEdgeAccuracy, NoisyBlurredEdgesKeepTheirLine) {
    constexpr int w = 640, h = 480;
    const View view = ViewOf(kMm, {-21.7, 8.3});
    const TCalibrate calibration = CalibrationOf(view, w, h);
    tavro::BeepRecorder beeps;
    TWorst off, turn;
    for (int k = 0; k < 12; ++k) {
        const double degrees = k == 0 ? 37.5 : 15.0 * k + 7.5 * (k % 2);
        const double angle = degrees * kDeg;
        // Pixel index i lies at the scene's i + 0.5.
        const Vec2 on = At(view, w, h, 320.5, 240.5);
        KzImageC24 frame;
        RenderInto(GrayScene(220, {Shape::HalfPlane(on, angle, Colour::Gray(40))}), view, frame, w, h,
                   {2.0, 2.0, static_cast<std::uint64_t>(7 + k)});
        TMeasure engine;
        engine.Calibration = const_cast<TCalibrate*>(&calibration);
        Prepare(engine, 2, frame, 240, 160, 400, 320);
        engine.RunTool();
        ASSERT_EQ(engine.RegressionLines.size(), 1u) << degrees;
        EXPECT_GT(engine.RegressionLines[0].InputPoints.size(), 100u) << degrees;
        const TImgLine& line = engine.RegressionLines[0].Line;
        off.Note(Offset(line.StartPoint, on, angle));
        off.Note(Offset(line.EndPoint, on, angle));
        turn.Note(Turn(line, angle));
    }
    std::printf("noise 2, blur 2: lines within %.4f px, %.4f deg\n", off.value, turn.value);
    EXPECT_LT(off.value, 0.1);
    EXPECT_LT(turn.value, 1.0);
}

// The arc tool (code 3) on discs of 25 and 60 px, at three sub-pixel phases, over the whole disc
// and over its right half (an arc the region's edge cuts): its radius stays within 0.02 px of the
// picture's edge at every blur, as the circle tools' does, since its points are placed by the
// same edge locator.
TEST(EngineEdgeAccuracy, ArcToolOnLargerDiscsAndTheirArcsAtEveryBlur) {
    TCamera camera;
    tavro::BeepRecorder beeps;
    for (const double blur : kBlurs) {
        TWorst radiusOff, centreOff;
        for (const double r : {25.0, 60.0})
            for (int k = 0; k < 3; ++k) {
                const double px = 120 + 0.31 * k, py = 90 + 0.23 * k;
                const bool darkDisc = k % 2 == 0;
                const Vec2 centre = camera.Table(px, py);
                camera.Render({Shape::Disc(centre, r * kMm, Colour::Gray(darkDisc ? kDark : kLight))},
                              darkDisc ? kLight : kDark, blur);
                const double edge = r - blur * blur / (2 * r);
                const int x = static_cast<int>(px), y = static_cast<int>(py), m = static_cast<int>(r) + 12;
                for (const int left : {x - m, x}) {
                    const TMeasure& engine = camera.Run(3, left, y - m, x + m, y + m);
                    ASSERT_EQ(engine.Arcs.size(), 1u) << "blur " << blur << " r " << r << " from " << left;
                    const TImgArc& arc = engine.Arcs[0];
                    radiusOff.Note(arc.Radius / kMm - edge);
                    centreOff.Note(std::hypot(arc.Center.RealX - centre.x, arc.Center.RealY - centre.y) /
                                   kMm);
                }
            }
        std::printf(
            "blur %.1f: arc tool on discs of 25 and 60 px and their halves: radius within %.4f px, centre "
            "within %.4f px\n",
            blur, radiusOff.value, centreOff.value);
        EXPECT_LT(radiusOff.value, 0.02) << blur;
        EXPECT_LT(centreOff.value, 0.05) << blur;
    }
}
