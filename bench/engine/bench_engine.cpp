// The engine's speed targets on 1600 x 1200 frames, each the median of repeated runs.

#include "engine.h"
#include "scene.h"
#include "services.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace tavro::sim;

constexpr int kW = 1600, kH = 1200;

// A machined part, dark on a bright table: a plate with holes, a ring, an ellipse, a bar and a
// point pattern, 16 x 12 mm in the frame.
Scene PartScene() {
    const Colour table = Colour::Gray(205);
    const Colour part = Colour::Gray(45);
    Scene scene{table, {}};
    auto& s = scene.shapes;
    s.push_back(Shape::Rectangle({-3.5, 1.5}, 6, 5, 0.1, part));
    s.push_back(Shape::Disc({-4.5, 2.5}, 0.8, table));
    s.push_back(Shape::Disc({-2.5, 0.5}, 1.0, table));
    s.push_back(Shape::Disc({3.5, 3}, 2.0, part));
    s.push_back(Shape::Disc({3.5, 3}, 1.0, table));
    s.push_back(Shape::Ellipse({4.0, -2.5}, 2.2, 1.2, 0.5, part));
    s.push_back(Shape::Rectangle({-3, -3.6}, 5, 1, -0.2, part));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            s.push_back(Shape::Disc({0.0 + 0.6 * i, -0.9 + 0.6 * j}, 0.15, part));
    return scene;
}

View FrameView() {
    return View{{0, 0}, 0.01, 0};
}

// The camera's picture in focus (blur 0.7 px), or out of focus (2.0 px) for a benchmark's
// argument 1.
double BlurOf(const benchmark::State& state) {
    return state.range(0) == 1 ? 2.0 : 0.7;
}

void Render(const Scene& scene, KzImageC24& frame, double blur = 0.7) {
    frame.Resize(kW, kH);
    RenderColour(scene, FrameView(), Effects{blur, 2.0, 7}, frame.PixelAddress(0, 0), kW, kH,
                 frame.GetPitch());
}

const KzImageC24& PartFrame() {
    static KzImageC24 frame;
    if (frame.GetWidth() == 0) Render(PartScene(), frame);
    return frame;
}

// A full-frame rectangle tool on the frame, threshold by the iterative mean.
void Prepare(TMeasure& engine, std::int8_t code, const KzImageC24& frame) {
    engine.ToolCode = code;
    engine.BinariseOn = true;
    engine.SetRoi(0, 0, kW - 1, kH - 1);
    engine.BinariseColourFrame(frame, false);
}

void BM_BinariseColourFrame(benchmark::State& state) {
    TMeasure engine;
    Prepare(engine, 1, PartFrame());
    for (auto _ : state) {
        engine.BinariseColourFrame(PartFrame(), false);
        benchmark::DoNotOptimize(engine.WorkImage.PixelAddress(0, 0));
    }
}
BENCHMARK(BM_BinariseColourFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_PointInRectangle(benchmark::State& state) {
    TMeasure engine;
    Prepare(engine, 1, PartFrame());
    for (auto _ : state) {
        engine.RunTool();
        benchmark::DoNotOptimize(engine.Points.data());
    }
    state.counters["points"] = static_cast<double>(engine.Points.size());
}
BENCHMARK(BM_PointInRectangle)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// 2,000 contour points of the part moved onto their edges (eight scan lines each).
void BM_SubPixelRefine2000(benchmark::State& state) {
    TMeasure engine;
    Prepare(engine, 1, PartFrame());
    engine.RunTool();
    std::vector<TImgPoint> contour(engine.Points.begin(), engine.Points.begin() + 2000);
    int refined = 0;
    for (auto _ : state) {
        refined = 0;
        for (TImgPoint point : contour)
            refined += engine.SubPixelRefine(point, 2);
        benchmark::DoNotOptimize(refined);
    }
    state.counters["refined"] = refined;
}
BENCHMARK(BM_SubPixelRefine2000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// A tool on a frame of one scene: rendered once, binarised once, the tool timed.
template <std::int8_t Code> void RunToolOn(benchmark::State& state, const Scene& scene) {
    KzImageC24 frame;
    Render(scene, frame, BlurOf(state));
    TMeasure engine;
    TCalibrate calibration;
    const View view = FrameView();
    const double a[6] = {0.01, 0, view.centre.x - 7.995, 0, -0.01, view.centre.y + 5.995};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    engine.Calibration = &calibration;
    Prepare(engine, Code, frame);
    tavro::BeepHandler quiet = tavro::SetBeepHandler([](int, int) {});
    for (auto _ : state) {
        engine.RunTool();
        benchmark::ClobberMemory();
    }
    tavro::SetBeepHandler(quiet);
    state.counters["records"] = static_cast<double>(engine.RegressionLines.size() + engine.Arcs.size() +
                                                    engine.Circles.size() + engine.Ellipses.size());
}

// One straight edge across the frame, 7 degrees to the rows.
void BM_LineInRectangle(benchmark::State& state) {
    RunToolOn<2>(state, Scene{Colour::Gray(205), {Shape::HalfPlane({0, 0.3}, 0.122, Colour::Gray(45))}});
}
BENCHMARK(BM_LineInRectangle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// A disc of r 300 px.
void BM_ArcInRectangle(benchmark::State& state) {
    RunToolOn<3>(state, Scene{Colour::Gray(205), {Shape::Disc({0.4, -0.2}, 3.0, Colour::Gray(45))}});
}
BENCHMARK(BM_ArcInRectangle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// 50 views of 1,000 contour points each into the lock list (fresh positions every view), after
// a fit phase has emptied it, as in operation.
void BM_CollectLockPoints(benchmark::State& state) {
    std::vector<TImgPoint> view(1000);
    TMeasure engine;
    for (auto _ : state) {
        engine.LockPoints.clear();
        for (int v = 0; v < 50; ++v)
            for (int i = 0; i < 1000; ++i) {
                view[i].RealX = 0.01 * i + 3.7 * v;
                view[i].RealY = 0.001 * i * i - 1.1 * v;
                engine.AppendLockPoint(view[i]);
            }
        benchmark::DoNotOptimize(engine.LockPoints.data());
    }
}
BENCHMARK(BM_CollectLockPoints)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The object circle tool clicked in a disc of r 100 px (the frame binarised whole, as for code 9).
void BM_ObjectOfCircle(benchmark::State& state) {
    KzImageC24 frame;
    Render(Scene{Colour::Gray(45), {Shape::Disc({0.3, 0.2}, 1.0, Colour::Gray(205))}}, frame, BlurOf(state));
    TMeasure engine;
    TCalibrate calibration;
    const double a[6] = {0.01, 0, -7.995, 0, -0.01, 5.995};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    engine.Calibration = &calibration;
    engine.ToolCode = 9;
    engine.BinariseOn = true;
    engine.SetRoi(830, 580, 830, 580);
    tavro::BeepHandler quiet = tavro::SetBeepHandler([](int, int) {});
    for (auto _ : state) {
        state.PauseTiming();
        engine.BinariseColourFrame(frame, false);
        state.ResumeTiming();
        engine.RunTool();
    }
    tavro::SetBeepHandler(quiet);
    state.counters["records"] = static_cast<double>(engine.Circles.size());
}
BENCHMARK(BM_ObjectOfCircle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The circle tool on a plate larger than the region with nine holes of r 40 px.
void BM_CircleInRectangle(benchmark::State& state) {
    Scene scene{Colour::Gray(45), {Shape::Rectangle({0, 0}, 20, 15, 0, Colour::Gray(205))}};
    for (int row = -1; row <= 1; ++row)
        for (int col = -1; col <= 1; ++col)
            scene.shapes.push_back(
                Shape::Disc({1.5 * col + 0.013, 1.3 * row - 0.021}, 0.4, Colour::Gray(45)));
    RunToolOn<5>(state, scene);
}
BENCHMARK(BM_CircleInRectangle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The ellipse tool on one ellipse of 300 x 200 px.
void BM_EllipseInRectangle(benchmark::State& state) {
    RunToolOn<6>(state,
                 Scene{Colour::Gray(45), {Shape::Ellipse({0.2, -0.3}, 1.5, 1.0, 0.4, Colour::Gray(205))}});
}
BENCHMARK(BM_EllipseInRectangle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
