// The live overlay runs on every camera frame on the user-interface thread: each part of it is
// timed on a 640 x 480 live image at 50 pixels per millimetre.

#include "calibrate.h"
#include "crossaxis.h"
#include "elementdrawing.h"
#include "image.h"
#include "kdmessage.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>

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

// The live image and calibration the element drawings draw with, the mouse far away.
struct LiveScene {
    TImage live{640, 480};
    TCalibrate calibration = FiftyPixelsPerMillimetre();
    overlay::TElementView view;
    LiveScene() {
        view.LiveImage = &live;
        view.Calibrate = &calibration;
        view.SnapLength = 0.2;
        view.MousePoint.RealX = 1e6;
    }
    LiveScene(const LiveScene&) = delete;
};

// A circle of radius 100 px in both forms: plain on the live image at 1 px, On form on the pick
// image at 10 px.
void BM_CircleBothForms(benchmark::State& state) {
    TImage pick(640, 480);
    LiveScene scene;
    const overlay::TElementView& view = scene.view;
    TImgCircle circle;
    circle.Center.RealX = 6.4;
    circle.Center.RealY = -4.8;
    circle.Radius = 2;
    for (auto _ : state) {
        if (state.range(0) & 1) overlay::DrawImgCircle(view, 1, circle);
        if (state.range(0) & 2) overlay::DrawImgCircleOn(view, 7, pick.Canvas(), circle, 10);
        benchmark::ClobberMemory();
    }
}
// Argument: 1 plain form only, 2 On form only, 3 both.
BENCHMARK(BM_CircleBothForms)->Arg(3)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A line of 200 px with its length dimension: text, arrow heads and shaft.
void BM_DimensionedLine(benchmark::State& state) {
    LiveScene scene;
    const overlay::TElementView& view = scene.view;
    TImgLine line;
    line.StartPoint.RealX = 4;
    line.StartPoint.RealY = -4;
    line.EndPoint.RealX = 8;
    line.EndPoint.RealY = -5;
    line.Length = std::hypot(4.0, 1.0);
    line.Marked = true;
    for (auto _ : state) {
        overlay::DrawImgLine(view, 1, line);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DimensionedLine)->Unit(benchmark::kMicrosecond);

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
