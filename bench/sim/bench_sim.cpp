// Frame times of the simulated camera at 768 x 576 colour with blur and noise: the stage still
// (the sharp and blurred pictures are kept; light and noise per frame), the stage moving a few
// micrometres between frames (the sharp picture drawn anew every frame), and Z moving out of
// focus (the picture blurred anew every frame, 6 px of blur per mm). The blur alone is timed at
// every width; before timing, the wide blur is checked against the exact kernel.

#include "camera.h"
#include "scenes.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace tavro::sim;

namespace {

void Frames(benchmark::State& state, SceneKind scene, bool moving, bool colour) {
    MachineSettings settings; // 768 x 576, blur 0.6 px in focus, noise 1.5 levels
    auto clock = std::make_shared<ManualClock>();
    Machine machine(settings, clock);
    machine.SetScene(scene);
    machine.PlaceAt(Axis::X, scene == SceneKind::CalibrationPlate ? 10 : 0);
    machine.PlaceAt(Axis::Y, scene == SceneKind::CalibrationPlate ? -5 : 0);
    machine.PlaceAt(Axis::Z, 0.2); // a little out of focus: 1.8 px of blur
    Camera camera(machine);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(3) * camera.Width() * camera.Height());
    const std::ptrdiff_t stride = colour ? 3 * camera.Width() : camera.Width();
    double x = machine.Position(Axis::X);
    for (auto _ : state) {
        if (moving) machine.PlaceAt(Axis::X, x += 0.003);
        const bool ok =
            colour ? camera.GrabColour(frame.data(), stride) : camera.GrabGray(frame.data(), stride);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(frame.data());
    }
}

// The renderer alone, as the image tests call it: drawn, blurred and noised whole every time.
void RendererColour(benchmark::State& state) {
    const Scene scene = TestPartScene();
    const View view{{0, 0}, 0.03, 0.0035};
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(3) * 768 * 576);
    for (auto _ : state) {
        const bool ok = RenderColour(scene, view, {1.8, 1.5, 1}, frame.data(), 768, 576, 3 * 768);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(frame.data());
    }
}

// Z stepping a micrometre back and forth at the defocus given in micrometres (40 mm is the end of
// its travel): every frame is blurred anew while the stage stays.
void Defocused(benchmark::State& state) {
    MachineSettings settings;
    auto clock = std::make_shared<ManualClock>();
    Machine machine(settings, clock);
    const double defocus = static_cast<double>(state.range(0)) / 1000.0;
    machine.PlaceAt(Axis::Z, defocus);
    Camera camera(machine);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(3) * camera.Width() * camera.Height());
    bool back = false;
    for (auto _ : state) {
        machine.PlaceAt(Axis::Z, defocus - ((back = !back) ? 0.001 : 0.0));
        const bool ok = camera.GrabColour(frame.data(), 3 * camera.Width());
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["blur_px"] = camera.BlurSigma();
}

std::vector<float> PartPlane(int width, int height) {
    const Scene scene = TestPartScene();
    return RenderLevels(scene, View{{0, 0}, 0.03, 0.0035}, width, height, 3);
}

// The blur of one gray plane alone; range(0) is sigma in tenths of a pixel, range(1) the width.
void BlurOnly(benchmark::State& state) {
    const int width = static_cast<int>(state.range(1)), height = 576;
    const std::vector<float> sharp = PartPlane(width, height);
    const double sigma = static_cast<double>(state.range(0)) / 10.0;
    std::vector<float> plane;
    for (auto _ : state) {
        plane = sharp;
        BlurPlane(plane, width, height, sigma);
        benchmark::DoNotOptimize(plane.data());
    }
}

// The largest difference, in levels, between the fast and the exact blur of the noise-free part.
double WorstDifference(double sigma) {
    const std::vector<float> sharp = PartPlane(768, 576);
    std::vector<float> fast = sharp, exact = sharp;
    BlurPlane(fast, 768, 576, sigma);
    BlurPlaneExactly(exact, 768, 576, sigma);
    double worst = 0;
    for (std::size_t i = 0; i < fast.size(); ++i)
        worst = std::max(worst, std::abs(double(fast[i]) - double(exact[i])));
    return worst;
}

} // namespace

BENCHMARK(RendererColour)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, part_colour_still, SceneKind::TestPart, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, part_colour_moving, SceneKind::TestPart, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, plate_colour_still, SceneKind::CalibrationPlate, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, plate_colour_moving, SceneKind::CalibrationPlate, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, part_gray_still, SceneKind::TestPart, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, part_gray_moving, SceneKind::TestPart, true, false)->Unit(benchmark::kMillisecond);

// Defocus 0, 0.5, 1, 2, 10 and 40 mm.
BENCHMARK(Defocused)->Arg(0)->Arg(500)->Arg(1000)->Arg(2000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
// Blur 1.8, 3.6, 6.6, 12.6, 60.6 and 240.6 px at two picture widths.
BENCHMARK(BlurOnly)
    ->ArgsProduct({{18, 36, 66, 126, 606, 2406}, {768, 1536}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // 2 and 10 mm out of focus: the fast blur must stay within 4 levels of the exact kernel.
    for (double mm : {2.0, 10.0}) {
        const MachineSettings settings;
        const double sigma = settings.sharpBlur + settings.blurPerMm * mm;
        const double worst = WorstDifference(sigma);
        std::printf("blur %.1f px (%.0f mm out of focus): worst difference from the exact kernel %.3f levels\n",
                    sigma, mm, worst);
        if (!(worst <= 4.0)) {
            std::fprintf(stderr, "the fast blur strays from the exact kernel: refusing to time it\n");
            return EXIT_FAILURE;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
