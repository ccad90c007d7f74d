// Frame times of the simulated camera at 768 x 576 colour with blur and noise: the stage still
// (the sharp and blurred pictures are kept; light and noise per frame) and the stage moving a few
// micrometres between frames (the sharp picture drawn anew every frame).

#include "camera.h"
#include "scenes.h"

#include <benchmark/benchmark.h>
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

BENCHMARK_MAIN();
