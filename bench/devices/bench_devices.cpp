// One live-loop grab through the Picolo grabber: the board renders the simulated camera (blur and
// noise as configured by default) into the grabber's own image, 768 x 576 colour (PAL) and gray,
// with the stage still and with the stage moving between grabs.

#include "kzframegrabber.h"
#include "pause.h"
#include "simcamerasource.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace tavro::sim;

namespace {

void PicoloGrab(benchmark::State& state, bool colour, bool moving) {
    auto clock = std::make_shared<ManualClock>();
    Machine machine(MachineSettings{}, clock);
    machine.PlaceAt(Axis::Z, 0.2); // a little out of focus, as in the camera's own benchmark
    auto previous =
        tavro::vendor::SetPictureSource(std::make_shared<tavro::vendor::SimCameraSource>(machine));
    tavro::PauseRecorder noWait;
    KzFrameGrabber grabber(0, true, false, false, 0, 1, 0, 1, 0, 1);
    if (!grabber.IsInitialized()) state.SkipWithError("grabber not initialised");
    double x = 0;
    for (auto _ : state) {
        if (moving) machine.PlaceAt(Axis::X, x += 0.003);
        if (colour)
            benchmark::DoNotOptimize(grabber.GrabColour());
        else
            benchmark::DoNotOptimize(grabber.GrabGray(0));
    }
    tavro::vendor::SetPictureSource(previous);
}

} // namespace

BENCHMARK_CAPTURE(PicoloGrab, colour_still, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PicoloGrab, colour_moving, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PicoloGrab, gray_still, false, false)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
