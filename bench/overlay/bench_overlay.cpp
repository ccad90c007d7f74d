// The live overlay runs on every camera frame on the user-interface thread: each part of it is
// timed on a 640 x 480 live image at 50 pixels per millimetre.

#include "calibrate.h"
#include "crossaxis.h"
#include "image.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

TCalibrate FiftyPixelsPerMillimetre() {
    TCalibrate calibration;
    const double a[6] = {0.02, 0, 0, 0, -0.02, 0};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    return calibration;
}

// The cross axis with dashes and its 156 scale labels.
void BM_CrossAxisDashedWithScale(benchmark::State& state) {
    TImage image(640, 480);
    TCalibrate calibration = FiftyPixelsPerMillimetre();
    TCrossAxis axis;
    axis.TargetImage = &image;
    axis.Calibration = &calibration;
    axis.CentreX = 320;
    axis.CentreY = 240;
    for (auto _ : state) {
        axis.Draw(100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CrossAxisDashedWithScale)->Unit(benchmark::kMicrosecond);

} // namespace

// Text needs the application's font database; the offscreen platform serves without a display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
