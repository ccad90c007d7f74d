// The live overlay runs on every camera frame on the user-interface thread: each part of it is
// timed on a 640 x 480 live image at 50 pixels per millimetre.

#include "calibrate.h"
#include "crossaxis.h"
#include "elementdrawing.h"
#include "image.h"
#include "kdmessage.h"
#include "kzimage.h"
#include "measureui.h"
#include "offscreenmain.h"
#include "textraster.h"

#include "arc.h"
#include "circle.h"
#include "ellipse.h"
#include "geometricset.h"
#include "line.h"
#include "point2dcollect.h"
#include "rectangle.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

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

// A part of 500 elements, or a multiple of its mix, spread over a 640 x 480 view at 50 px/mm
// (stage millimetres x / 50, -y / 50 for pixel (x, y)), always the same.
class FrameOfElements {
public:
    // labelled: every element shows each label it has (dimensions and coordinates), each a value
    // of its own.
    explicit FrameOfElements(int times = 1, bool labelled = false) : labelled_(labelled) {
        frame.Resize(640, 480);
        ui.LiveImage = &live;
        ui.PlotImage = &pick;
        ui.Calibrate = &calibration;
        ui.GeometricSet = &set;
        ui.ColorFrame = &frame;
        ui.MousePoint.RealX = 1e6;
        // What drawing a frame costs: a layer standing still is laid as kept instead (bench_live).
        ui.KeepElementLayer = false;
        ui.Measure.LensCentreX = 320;
        ui.Measure.LensCentreY = 240;
        axis.TargetImage = &live;
        axis.Calibration = &calibration;
        for (int i = 0; i < 200 * times; ++i)
            AddLine(labelled || i % 2 == 0);
        for (int i = 0; i < 150 * times; ++i)
            AddCircle();
        for (int i = 0; i < 60 * times; ++i)
            AddArc();
        for (int i = 0; i < 40 * times; ++i)
            AddEllipse();
        for (int i = 0; i < 30 * times; ++i)
            AddRectangle();
        for (int i = 0; i < 20 * times; ++i)
            AddCloud();
        for (std::uint32_t i = 0; i < set.Elements.size(); ++i)
            ui.LiveElements.push_back(i);
    }
    FrameOfElements(const FrameOfElements&) = delete;
    std::size_t Count() const { return set.Elements.size(); }

    // One camera frame: the frame copied in, the cross axis with its scale, the element layer on
    // the live and the pick image. The stage stands still, so the list of elements is kept.
    void Draw() { ui.DrawLiveFrame(TImgPoint{}, &axis, clWhite, false); }

private:
    TPoint2D At(double x, double y) const {
        TPoint2D point;
        point.GlobalX = x / 50;
        point.GlobalY = -y / 50;
        point.RecallMark = labelled_;
        return point;
    }
    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    }

    void AddLine(bool dimensioned) {
        auto line = std::make_unique<TLine>();
        const double x = Uniform(40, 600), y = Uniform(40, 440), length = Uniform(40, 300),
                     angle = Uniform(0, 2 * std::numbers::pi);
        line->StartPoint = At(x, y);
        line->EndPoint = At(x + length * std::cos(angle), y + length * std::sin(angle));
        line->Length = length / 50;
        line->RecallMark = dimensioned;
        set.Elements.push_back(std::move(line));
    }
    void AddCircle() {
        auto circle = std::make_unique<TCircle>();
        circle->Center = At(Uniform(0, 640), Uniform(0, 480));
        circle->Radius = Uniform(10, 100) / 50;
        circle->RecallMark = labelled_;
        set.Elements.push_back(std::move(circle));
    }
    void AddArc() {
        auto arc = std::make_unique<TArc>();
        const double x = Uniform(0, 640), y = Uniform(0, 480), r = Uniform(20, 100);
        const double start = Uniform(0, 360), sweep = Uniform(60, 270);
        arc->Center = At(x, y);
        arc->Radius = r / 50;
        arc->StartAngle = start;
        arc->EndAngle = std::fmod(start + sweep, 360.0);
        arc->ArcAngle = sweep;
        arc->RecallMark = labelled_;
        for (double a : {start, start + sweep / 2, start + sweep}) {
            const double t = a * std::numbers::pi / 180;
            arc->Points.push_back(At(x + r * std::cos(t), y - r * std::sin(t)));
        }
        set.Elements.push_back(std::move(arc));
    }
    void AddEllipse() {
        auto ellipse = std::make_unique<TEllipse>();
        const double x = Uniform(0, 640), y = Uniform(0, 480), a = Uniform(20, 100), b = a * Uniform(0.5, 1),
                     angle = Uniform(0, std::numbers::pi);
        const double c = std::cos(angle), s = std::sin(angle);
        ellipse->Center = ellipse->FitCenter = At(x, y);
        ellipse->MA = a / 50;
        ellipse->MB = b / 50;
        ellipse->Angle = angle;
        ellipse->AxisEnds = {At(x + a * c, y - a * s), At(x - a * c, y + a * s), At(x - b * s, y - b * c),
                             At(x + b * s, y + b * c)};
        set.Elements.push_back(std::move(ellipse));
    }
    void AddRectangle() {
        auto rectangle = std::make_unique<TRectangle>();
        const double x = Uniform(0, 560), y = Uniform(0, 400), w = Uniform(20, 80), h = Uniform(20, 80);
        rectangle->Corners = {At(x, y), At(x, y + h), At(x + w, y + h), At(x + w, y)};
        rectangle->Width = w / 50;
        rectangle->Height = h / 50;
        set.Elements.push_back(std::move(rectangle));
    }
    void AddCloud() {
        TImgPointGroup group;
        const double x = Uniform(40, 600), y = Uniform(40, 440);
        for (int i = 0; i < 200; ++i) {
            TImgPoint point;
            point.RealX = (x + Uniform(-30, 30)) / 50;
            point.RealY = -(y + Uniform(-30, 30)) / 50;
            group.Points.push_back(point);
        }
        auto cloud = std::make_unique<TPoint2DCollect>();
        cloud->SetFromImgPointGroup(group);
        set.Elements.push_back(std::move(cloud));
    }

    bool labelled_ = false;
    std::mt19937 random{2026};
    TImage live{640, 480};
    TImage pick{640, 480};
    KzImageC24 frame;
    TCalibrate calibration = FiftyPixelsPerMillimetre();
    TGeometricSet set;
    TCrossAxis axis;
    TMeasureUI ui;
};

// The kept label rasters (the only memory that frames can grow: those of two frames) and the time
// a frame takes per element.
void ReportFrameCounters(benchmark::State& state, const FrameOfElements& scene) {
    state.counters["text_cache_KiB"] = static_cast<double>(tavro::TextCacheUse().bytes) / 1024;
    state.counters["texts_kept"] = static_cast<double>(tavro::TextCacheUse().texts);
    state.counters["us_per_element"] =
        benchmark::Counter(static_cast<double>(scene.Count()) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The live overlay of a busy part: 200 lines (half with their length dimension), 150 circles of
// 10 to 100 px, 60 arcs, 40 ellipses, 30 rectangles and 20 clouds of 200 points, on both images,
// with the cross axis and its scale; and of parts of 5 and 10 times that mix, whose cost per
// element must stay that of the 500.
void BM_FrameOfElements(benchmark::State& state) {
    FrameOfElements scene(static_cast<int>(state.range(0) / 500));
    for (auto _ : state) {
        scene.Draw();
        benchmark::ClobberMemory();
    }
    ReportFrameCounters(state, scene);
}
BENCHMARK(BM_FrameOfElements)->Arg(500)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same mix with every label shown (line lengths, radii, arc angles, the coordinates of line
// ends and centres), every value a different one, at 500 to 10,000 elements: the wall time a
// frame takes per element, which is what the operator sees, must stay that of the 500.
void BM_FrameOfDistinctLabels(benchmark::State& state) {
    FrameOfElements scene(static_cast<int>(state.range(0) / 500), true);
    scene.Draw(); // the first frame makes the labels' rasters
    for (auto _ : state) {
        scene.Draw();
        benchmark::ClobberMemory();
    }
    ReportFrameCounters(state, scene);
}
BENCHMARK(BM_FrameOfDistinctLabels)
    ->Arg(500)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// Text needs the application's font database; the offscreen platform serves without a display.
int main(int argc, char** argv) {
    return RunBenchmarksOffscreen(argc, argv);
}
