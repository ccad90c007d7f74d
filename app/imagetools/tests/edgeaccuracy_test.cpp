// Every interactive tool on straight edges and discs the scene renderer draws sharp and blurred,
// at edge angles in 7.5-degree steps and at several sub-pixel phases, dark on light and light on
// dark: every tool measures, and what it measures is the picture's own edge.

#include "arcmeasure.h"
#include "circlemeasure.h"
#include "edgepointmeasure.h"
#include "ellipsemeasure.h"
#include "linemeasure.h"
#include "pointgroupmeasure.h"
#include "pointmeasure.h"
#include "services.h"
#include "tooltest.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

namespace sim = tavro::sim;

constexpr int kRight = 1;
constexpr double kMm = 0.01;
constexpr double kBlurs[] = {0, 1, 1.5, 2, 2.5};
// Contrast where the softest edge's gradient still clears the tools' threshold of 20.
constexpr double kDark = 40, kLight = 220;

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// The worst departure of a group of measurements, reported once per tool and blur.
struct TWorst {
    double value = 0;
    void Note(double v) { value = std::max(value, std::fabs(v)); }
};

// A straight edge through tool pixel (ex, ey) at `degrees` on screen (y down), its left side
// dark or light.
struct TEdge {
    double ex, ey, degrees;
    bool darkLeft;
    double ux() const { return std::cos(degrees * M_PI / 180); }
    double uy() const { return std::sin(degrees * M_PI / 180); }
    // Signed distance of a tool pixel from the edge.
    double Offset(double x, double y) const { return (x - ex) * uy() - (y - ey) * ux(); }
    double Offset(const tooltest::Camera& camera, const TImgPoint& p) const {
        const sim::Vec2 q = camera.Pixel({p.RealX, p.RealY});
        return Offset(q.x, q.y);
    }
};

void RenderEdge(tooltest::Camera& camera, const TEdge& e, double blur, double noise = 0,
                std::uint64_t seed = 1) {
    const sim::Vec2 a = camera.Table(e.ex, e.ey), b = camera.Table(e.ex + 10 * e.ux(), e.ey + 10 * e.uy());
    sim::Scene scene;
    scene.background = sim::Colour::Gray(e.darkLeft ? kLight : kDark);
    scene.shapes.push_back(sim::Shape::HalfPlane(a, std::atan2(b.y - a.y, b.x - a.x),
                                                 sim::Colour::Gray(e.darkLeft ? kDark : kLight)));
    camera.Render(scene, {blur, noise, seed});
}

// The edges of one row of the table: 7.5-degree steps over half a turn, each at its own phase.
std::vector<TEdge> EdgeRow() {
    std::vector<TEdge> edges;
    for (int k = 0; k < 24; ++k)
        edges.push_back({160 + 0.13 * (k % 8), 120 + 0.37 * (k % 3), 7.5 * k, k % 2 == 0});
    return edges;
}

template <class Tool> void Begin(Tool& tool, tooltest::Camera& camera) {
    tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor);
}

template <class Tool> void Restart(Tool& tool) {
    tool.MouseDown(0, 0, 2);
    tool.Reset();
}

template <class Tool> void ClickAt(Tool& tool, double x, double y) {
    tooltest::Click(tool, Round(x), Round(y));
}

// The direction of a fitted line in degrees, folded into [0, 180).
double Folded(double degrees) {
    return std::fmod(std::fmod(degrees, 180) + 180, 180);
}

// The line tool with its anchors on the edge, `half` pixels to either side of (ex, ey); notes how
// far the line's ends lie off the edge and how far it turns from it.
bool MeasureAlong(JxLineMeasure& line, const tooltest::Camera& camera, const TEdge& e, double half,
                  TWorst& off, TWorst& turn) {
    Restart(line);
    ClickAt(line, e.ex - half * e.ux(), e.ey - half * e.uy());
    ClickAt(line, e.ex + half * e.ux(), e.ey + half * e.uy());
    if (!line.MouseUp(0, 0, kRight)) return false;
    for (const TImgPoint* end : {&line.resultLine.StartPoint, &line.resultLine.EndPoint})
        off.Note(e.Offset(camera, *end));
    const sim::Vec2 s = camera.Pixel({line.resultLine.StartPoint.RealX, line.resultLine.StartPoint.RealY});
    const sim::Vec2 f = camera.Pixel({line.resultLine.EndPoint.RealX, line.resultLine.EndPoint.RealY});
    const double t = Folded(std::atan2(f.y - s.y, f.x - s.x) * 180 / M_PI - e.degrees);
    turn.Note(std::min(t, 180 - t));
    return true;
}

TEST(ToolEdgeAccuracy, StraightEdgeToolsAtEveryAngleAndBlur) {
    tooltest::Camera camera(320, 240, kMm, {12.3, -4.56});
    JxPointMeasure point;
    JxLineMeasure line;
    JxPointGroupMeasure group;
    JxEdgePointMeasure edgePoint;
    Begin(point, camera);
    Begin(line, camera);
    Begin(group, camera);
    Begin(edgePoint, camera);
    tavro::BeepRecorder beeps;
    for (const double blur : kBlurs) {
        TWorst pointOff, lineOff, lineTurn, groupOff, edgePointOff;
        for (const TEdge& e : EdgeRow()) {
            RenderEdge(camera, e, blur);
            const double nx = e.uy(), ny = -e.ux(); // across the edge
            const std::string where = "blur " + std::to_string(blur) + " at " + std::to_string(e.degrees);

            // The point tool scans across the edge from one anchor to the other.
            Restart(point);
            ClickAt(point, e.ex - 30 * nx + 3 * e.ux(), e.ey - 30 * ny + 3 * e.uy());
            ClickAt(point, e.ex + 30 * nx - 2 * e.ux(), e.ey + 30 * ny - 2 * e.uy());
            ASSERT_TRUE(point.MouseUp(0, 0, kRight)) << where;
            pointOff.Note(e.Offset(camera, point.resultPoint));

            // The line tool's anchors lie on the edge, its scan lines across it.
            ASSERT_TRUE(MeasureAlong(line, camera, e, 60, lineOff, lineTurn)) << where;

            // The point group: anchors along the edge, a point per scan line across it.
            Restart(group);
            ClickAt(group, e.ex - 40 * e.ux(), e.ey - 40 * e.uy());
            ClickAt(group, e.ex + 40 * e.ux(), e.ey + 40 * e.uy());
            ASSERT_TRUE(group.MouseUp(0, 0, kRight)) << where;
            ASSERT_GT(group.resultGroup.Points.size(), 40u) << where;
            for (const TImgPoint& p : group.resultGroup.Points)
                groupOff.Note(e.Offset(camera, p));

            // The edge-point tool: a band from B across the edge to beyond A.
            Restart(edgePoint);
            ClickAt(edgePoint, e.ex + 10 * nx, e.ey + 10 * ny);
            ClickAt(edgePoint, e.ex - 30 * nx, e.ey - 30 * ny);
            ASSERT_TRUE(edgePoint.MouseUp(0, 0, kRight)) << where;
            edgePointOff.Note(e.Offset(camera, edgePoint.resultPoint));
        }
        std::printf("blur %.1f: point %.4f, line %.4f px %.4f deg, group %.4f, edge point %.4f px\n", blur,
                    pointOff.value, lineOff.value, lineTurn.value, groupOff.value, edgePointOff.value);
        EXPECT_LT(pointOff.value, 0.05) << blur;
        EXPECT_LT(lineOff.value, 0.05) << blur;
        EXPECT_LT(lineTurn.value, 0.05) << blur;
        EXPECT_LT(groupOff.value, 0.05) << blur;
        EXPECT_LT(edgePointOff.value, 0.05) << blur;
    }
}

// The edge a blurred disc shows: where its radial gradient peaks, r - sigma^2 / 2r.
double PictureRadius(double r, double blur) {
    return r - blur * blur / (2 * r);
}

TEST(ToolEdgeAccuracy, CircleToolsAtEveryBlur) {
    tooltest::Camera camera(320, 240, kMm, {-7.1, 3.3});
    JxCircleMeasure circle;
    JxArcMeasure arc;
    JxEllipseMeasure ellipse;
    Begin(circle, camera);
    Begin(arc, camera);
    Begin(ellipse, camera);
    tavro::BeepRecorder beeps;
    for (const double blur : kBlurs) {
        TWorst circleCentre, circleRadius, arcCentre, arcRadius, ellipseCentre, ellipseAxes;
        for (int k = 0; k < 6; ++k) {
            const double cx = 160 + 0.17 * k, cy = 120 + 0.29 * (k % 4), r = blur == 0 && k % 2 ? 10 : 20;
            const bool darkDisc = k % 2 == 0;
            sim::Scene scene;
            scene.background = sim::Colour::Gray(darkDisc ? kLight : kDark);
            // Pixel index i lies at the scene's i + 0.5.
            scene.shapes.push_back(sim::Shape::Disc(camera.Table(cx, cy), r * kMm,
                                                    sim::Colour::Gray(darkDisc ? kDark : kLight)));
            camera.Render(scene, {blur, 0, 1});
            const sim::Vec2 centre = camera.Table(cx, cy);
            const double edge = PictureRadius(r, blur);
            const std::string where = "blur " + std::to_string(blur) + " r " + std::to_string(r);
            const auto onRim = [&](double degrees) {
                return std::pair(cx + r * std::cos(degrees * M_PI / 180),
                                 cy + r * std::sin(degrees * M_PI / 180));
            };

            Restart(circle);
            for (const double deg : {-80.0, 40.0, 160.0}) {
                const auto [x, y] = onRim(deg);
                ClickAt(circle, x, y);
            }
            ASSERT_TRUE(circle.MouseUp(0, 0, kRight)) << where;
            circleCentre.Note(std::hypot(circle.resultCircle.Center.RealX - centre.x,
                                         circle.resultCircle.Center.RealY - centre.y) /
                              kMm);
            circleRadius.Note(circle.resultCircle.Radius / kMm - edge);

            Restart(arc);
            for (const double deg : {-60.0, 10.0, 80.0}) {
                const auto [x, y] = onRim(deg);
                ClickAt(arc, x, y);
            }
            ASSERT_TRUE(arc.MouseUp(0, 0, kRight)) << where;
            arcCentre.Note(
                std::hypot(arc.resultArc.Center.RealX - centre.x, arc.resultArc.Center.RealY - centre.y) /
                kMm);
            arcRadius.Note(arc.resultArc.Radius / kMm - edge);

            Restart(ellipse);
            for (const double deg : {0.0, 72.0, 144.0, 216.0, 288.0}) {
                const auto [x, y] = onRim(deg + 9);
                ClickAt(ellipse, x, y);
            }
            ASSERT_TRUE(ellipse.MouseUp(0, 0, kRight)) << where;
            const TImgEllipse& el = ellipse.resultEllipse;
            ellipseCentre.Note(std::hypot(el.Center.RealX - centre.x, el.Center.RealY - centre.y) / kMm);
            ellipseAxes.Note(el.MA / kMm - edge);
            ellipseAxes.Note(el.MB / kMm - edge);
        }
        std::printf(
            "blur %.1f: circle centre %.4f radius %.4f, arc centre %.4f radius %.4f, ellipse centre %.4f "
            "axes %.4f px\n",
            blur, circleCentre.value, circleRadius.value, arcCentre.value, arcRadius.value,
            ellipseCentre.value, ellipseAxes.value);
        EXPECT_LT(circleCentre.value, 0.05) << blur;
        EXPECT_LT(circleRadius.value, 0.02) << blur;
        EXPECT_LT(arcCentre.value, 0.05) << blur;
        EXPECT_LT(arcRadius.value, 0.02) << blur;
        EXPECT_LT(ellipseCentre.value, 0.05) << blur;
        EXPECT_LT(ellipseAxes.value, 0.02) << blur;
    }
}

} // namespace

namespace {

// The point tool on a noise-free edge at 22.5 degrees blurred by 2 px once passed on a position
// 1.44 px off the edge; the line tool with noise of 2 levels stays within 0.1 px and 1 degree.
TEST(ToolEdgeAccuracy, BlurredAndNoisyEdgesOnAFullFrame) {
    tooltest::Camera camera(640, 480, kMm, {-3.2, 17.9});
    JxPointMeasure point;
    JxLineMeasure line;
    Begin(point, camera);
    Begin(line, camera);
    tavro::BeepRecorder beeps;
    const TEdge tilted{320, 240, 180 - 22.5, true}; // 22.5 degrees on the table (Y up)
    RenderEdge(camera, tilted, 2.0);
    tooltest::Click(point, 309, 212);
    tooltest::Click(point, 331, 268);
    ASSERT_TRUE(point.MouseUp(0, 0, kRight));
    EXPECT_LT(std::fabs(tilted.Offset(camera, point.resultPoint)), 0.05);

    TWorst off, turn;
    for (int k = 0; k < 12; ++k) {
        const TEdge e{320.3, 240.6, 15.0 * k + 7.5 * (k % 2), k % 2 == 0};
        RenderEdge(camera, e, 2.0, 2.0, static_cast<std::uint64_t>(11 + k));
        ASSERT_TRUE(MeasureAlong(line, camera, e, 100, off, turn)) << e.degrees;
    }
    std::printf("line tool, noise 2, blur 2: within %.4f px, %.4f deg\n", off.value, turn.value);
    EXPECT_LT(off.value, 0.1);
    EXPECT_LT(turn.value, 1.0);
}

} // namespace
