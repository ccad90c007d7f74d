// The interactive image tools on a 1600 x 1200 colour frame of a rendered scene at 0.005 mm per
// pixel: the grey conversion every search starts with, each tool's drawing of one live frame on
// the view's canvas, and each tool's search and fit on the frame (grey conversion included).

#include "jxtools.h"
#include "services.h"
#include "toolgeometry.h"
#include "tooltest.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

namespace sim = tavro::sim;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr double kEllipseAngle = 20 * 3.14159265358979 / 180;

// Dark shapes on a bright table, blurred and noisy like the camera's picture: a bar whose left
// edge lies at x 300 (rows 200 to 1000), a disc of 200 px radius about (1100, 600) and an
// ellipse of 150 x 100 px at 20 degrees about (700, 950).
sim::Scene BenchScene(const tooltest::Camera& camera) {
    sim::Scene scene;
    scene.background = sim::Colour::Gray(205);
    const sim::Vec2 bar = camera.Table(400 - 0.5, 600 - 0.5), disc = camera.Table(1100, 600);
    scene.shapes.push_back(sim::Shape::Rectangle(bar, 1.0, 4.0, 0.0, sim::Colour::Gray(45)));
    scene.shapes.push_back(sim::Shape::Disc(disc, 1.0, sim::Colour::Gray(45)));
    scene.shapes.push_back(
        sim::Shape::Ellipse(camera.Table(700, 950), 0.75, 0.5, kEllipseAngle, sim::Colour::Gray(45)));
    return scene;
}

struct Bench {
    tooltest::Camera camera{kWidth, kHeight, 0.005};
    explicit Bench(double blur = 1.0) {
        tavro::SetBeepHandler([](int, int) {});
        camera.Render(BenchScene(camera), {blur, 2.0, 1});
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

// The searches' frame: argument 0 the camera's picture in focus, 1 out of focus (blur 2 px).
Bench& Frame(const benchmark::State& state) {
    if (state.range(0) == 0) return Shared();
    static Bench blurred(2.0);
    return blurred;
}

void BM_ConvertColorToGray(benchmark::State& state) {
    Bench& b = Shared();
    KzImageBW8 grey;
    for (auto _ : state) {
        ConvertColorToGray(b.camera.frame, grey);
        benchmark::DoNotOptimize(grey.PixelAddress(0, 0));
    }
}
BENCHMARK(BM_ConvertColorToGray)->Unit(benchmark::kMillisecond);

void PlacePointTool(JxPointMeasure& tool, Bench& b) {
    tool.Attach(&b.camera.frame, &b.camera.view, &b.camera.calibration, &b.camera.cursor);
    for (int x : {200, 400})
        tooltest::Click(tool, x, 600);
}

void BM_PointDraw(benchmark::State& state) {
    Bench& b = Shared();
    JxPointMeasure tool;
    PlacePointTool(tool, b);
    for (auto _ : state)
        tool.Draw();
}
BENCHMARK(BM_PointDraw)->Unit(benchmark::kMicrosecond);

void BM_PointSearch(benchmark::State& state) {
    Bench& b = Frame(state);
    JxPointMeasure tool;
    PlacePointTool(tool, b);
    for (auto _ : state)
        benchmark::DoNotOptimize(tool.SearchEdge());
}
BENCHMARK(BM_PointSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Line tool: a 400-px band along the bar's left edge.
void PlaceLineTool(JxLineMeasure& tool, Bench& b) {
    tool.Attach(&b.camera.frame, &b.camera.view, &b.camera.calibration, &b.camera.cursor);
    for (int y : {400, 800})
        tooltest::Click(tool, 300, y);
}

void BM_LineDraw(benchmark::State& state) {
    Bench& b = Shared();
    JxLineMeasure tool;
    PlaceLineTool(tool, b);
    for (auto _ : state)
        tool.Draw();
}
BENCHMARK(BM_LineDraw)->Unit(benchmark::kMicrosecond);

void BM_LineSearchAndFit(benchmark::State& state) {
    Bench& b = Frame(state);
    JxLineMeasure tool;
    PlaceLineTool(tool, b);
    for (auto _ : state) {
        tool.SearchEdges(2);
        benchmark::DoNotOptimize(tool.MeasureLine());
        state.counters["points"] = static_cast<double>(tool.edgePoints.size());
        tool.edgePoints.clear();
        tool.keptPoints.clear();
    }
}
BENCHMARK(BM_LineSearchAndFit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Circle tool: three anchors on the disc's edge.
void PlaceCircleTool(JxCircleMeasure& tool, Bench& b) {
    tool.Attach(&b.camera.frame, &b.camera.view, &b.camera.calibration, &b.camera.cursor);
    for (auto [x, y] : {std::pair(1100, 400), std::pair(1300, 600), std::pair(1100, 800)})
        tooltest::Click(tool, x, y);
}

// A measured circle of 500 px radius, as shown after the measurement.
void BM_CircleDraw(benchmark::State& state) {
    Bench& b = Shared();
    JxCircleMeasure tool;
    PlaceCircleTool(tool, b);
    tool.resultCircle.Center = b.camera.Point(800, 600);
    tool.resultCircle.Radius = 500 * 0.005;
    tool.ClearMarks();
    tool.releaseMarks[6] = true;
    for (auto _ : state)
        tool.Draw();
}
BENCHMARK(BM_CircleDraw)->Unit(benchmark::kMicrosecond);

// The completed outline: handles, guide circle and dashed ring (r 200 px) with the arrow.
void BM_CircleDrawOutline(benchmark::State& state) {
    Bench& b = Shared();
    JxCircleMeasure tool;
    PlaceCircleTool(tool, b);
    for (auto _ : state)
        tool.Draw();
}
BENCHMARK(BM_CircleDrawOutline)->Unit(benchmark::kMicrosecond);

void BM_CircleSearchAndFits(benchmark::State& state) {
    Bench& b = Frame(state);
    JxCircleMeasure tool;
    PlaceCircleTool(tool, b);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tool.SearchEdges());
        state.counters["points"] = static_cast<double>(tool.keptPoints.size());
        tool.edgePoints.clear();
        tool.keptPoints.clear();
    }
}
BENCHMARK(BM_CircleSearchAndFits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Arc tool: a quarter of the disc's edge, across 0 degrees.
void PlaceArcTool(JxArcMeasure& tool, Bench& b) {
    tool.Attach(&b.camera.frame, &b.camera.view, &b.camera.calibration, &b.camera.cursor);
    for (auto [x, y] : {std::pair(1241, 459), std::pair(1300, 600), std::pair(1241, 741)})
        tooltest::Click(tool, x, y);
}

// A measured arc of 500 px radius and 90 degrees, as shown after the measurement.
void BM_ArcDraw(benchmark::State& state) {
    Bench& b = Shared();
    JxArcMeasure tool;
    PlaceArcTool(tool, b);
    tool.resultArc.Center = b.camera.Point(800, 600);
    tool.resultArc.Radius = 500 * 0.005;
    tool.resultArc.FirstPointAngle = -45;
    tool.resultArc.SecondPointAngle = 45;
    tool.resultArc.ArcAngle = 90;
    tool.ClearMarks();
    tool.releaseMarks[6] = true;
    for (auto _ : state)
        tool.Draw();
}
BENCHMARK(BM_ArcDraw)->Unit(benchmark::kMicrosecond);

// The completed outline: arc, dashed band edges, radial ends, squares and the arrow.
void BM_ArcDrawOutline(benchmark::State& state) {
    Bench& b = Shared();
    JxArcMeasure tool;
    PlaceArcTool(tool, b);
    for (auto _ : state)
        tool.Draw();
}
BENCHMARK(BM_ArcDrawOutline)->Unit(benchmark::kMicrosecond);

void BM_ArcSearchAndFits(benchmark::State& state) {
    Bench& b = Frame(state);
    JxArcMeasure tool;
    PlaceArcTool(tool, b);
    const TImgArc outline = tool.outlineArc;
    for (auto _ : state) {
        tool.outlineArc = outline; // the search's second fit turns the outline's angles to stage
        benchmark::DoNotOptimize(tool.SearchEdges());
        state.counters["points"] = static_cast<double>(tool.fitPoints.size());
        tool.edgePoints.clear();
        tool.fitPoints.clear();
    }
}
BENCHMARK(BM_ArcSearchAndFits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Ellipse tool: five anchors on the ellipse (table angle 20 degrees is -20 on screen).
void PlaceEllipseTool(JxEllipseMeasure& tool, Bench& b) {
    tool.Attach(&b.camera.frame, &b.camera.view, &b.camera.calibration, &b.camera.cursor);
    for (int i = 0; i < 5; ++i) {
        const double t = 2 * 3.14159265358979 * i / 5, u = 150 * std::cos(t), v = 100 * std::sin(t);
        const double x = 700 + u * std::cos(-kEllipseAngle) - v * std::sin(-kEllipseAngle);
        const double y = 950 + u * std::sin(-kEllipseAngle) + v * std::cos(-kEllipseAngle);
        tooltest::Click(tool, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
}

// The band picture of the completed outline, with its three conic refits and the arrow.
void BM_EllipseDraw(benchmark::State& state) {
    Bench& b = Shared();
    JxEllipseMeasure tool;
    PlaceEllipseTool(tool, b);
    for (auto _ : state)
        tool.Draw();
}
BENCHMARK(BM_EllipseDraw)->Unit(benchmark::kMicrosecond);

void BM_EllipseSearchAndFits(benchmark::State& state) {
    Bench& b = Frame(state);
    JxEllipseMeasure tool;
    PlaceEllipseTool(tool, b);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tool.SearchEdges());
        state.counters["points"] = static_cast<double>(tool.keptPoints.size());
        tool.edgeCandidates.clear();
        tool.keptPoints.clear();
    }
}
BENCHMARK(BM_EllipseSearchAndFits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Point-group tool: an 800-px axis along the bar's left edge.
void PlacePointGroupTool(JxPointGroupMeasure& tool, Bench& b) {
    tool.Attach(&b.camera.frame, &b.camera.view, &b.camera.calibration, &b.camera.cursor);
    for (int y : {200, 1000})
        tooltest::Click(tool, 300, y);
}

// The found points of a search shown as pixels: 2,000 of them.
void BM_PointGroupDraw(benchmark::State& state) {
    Bench& b = Shared();
    JxPointGroupMeasure tool;
    PlacePointGroupTool(tool, b);
    for (int i = 0; i < 2000; ++i)
        tool.resultGroup.Points.push_back(b.camera.Point(300 + i % 7, 100 + i / 2.0));
    tool.ClearMarks();
    tool.Request(4) = true;
    for (auto _ : state)
        tool.Draw();
}
BENCHMARK(BM_PointGroupDraw)->Unit(benchmark::kMicrosecond);

void BM_PointGroupSearch(benchmark::State& state) {
    Bench& b = Frame(state);
    JxPointGroupMeasure tool;
    PlacePointGroupTool(tool, b);
    for (auto _ : state) {
        tool.SearchEdges(1);
        benchmark::DoNotOptimize(tool.BuildResultGroup());
        state.counters["points"] = static_cast<double>(tool.edgeCandidates.size());
        tool.edgeCandidates.clear();
    }
}
BENCHMARK(BM_PointGroupSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Edge-point tool: A on the bar's left edge, B 100 px left of it (axis 200 px, half-width 30).
void BM_EdgePointSearch(benchmark::State& state) {
    Bench& b = Frame(state);
    JxEdgePointMeasure tool;
    tool.Attach(&b.camera.frame, &b.camera.view, &b.camera.calibration, &b.camera.cursor);
    tooltest::Click(tool, 300, 600);
    tooltest::Click(tool, 200, 600);
    for (auto _ : state) {
        tool.SearchEdges(2);
        benchmark::DoNotOptimize(tool.ChooseEdgePoint());
        state.counters["points"] = static_cast<double>(tool.edgeCandidates.size());
        tool.edgeCandidates.clear();
    }
}
BENCHMARK(BM_EdgePointSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
