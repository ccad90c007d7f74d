// One tick of the main window's live loop, as the program runs it on the simulated machine: the
// camera's 640 x 480 colour grab through the Picolo stand-in, the frame and the cross axis with
// its scale on the live image, a part of 500 elements on the live and the pick image, and the
// five readouts. Also the heap in use after 1,000 ticks against before them.

#include "deviceio.h"
#include "kzframegrabber.h"
#include "mainform.h"

#include "circle.h"
#include "line.h"
#include "machine.h"
#include "point2dcollect.h"
#include "rectangle.h"
#include "runningbackup.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <numbers>
#include <random>

namespace {

// The simulated camera sees 0.005 mm a pixel at the zoom the program starts with.
constexpr double kMmPerPixel = 0.005;

class LiveProgram {
public:
    LiveProgram() {
        ::setenv("TAVRO_HOME", folder_.path().toUtf8().constData(), 1);
        form.FormCreate();
        // As the camera window's default button makes it: camera 1 on NTSC, one gray image.
        grabber_ = std::make_unique<KzFrameGrabber>(0, true, false, false, 1, 1, 0, 1, 0, 1);
        form.FrameGrabber = grabber_.get();
        form.CameraContext.FrameGrabber = grabber_.get();
        form.CrossAxis.bCrossAxisShow = true;
        lens_ = form.MakeStagePoint();
        AddPart();
        // Shown as the measuring interaction shows the elements it adds.
        for (std::uint32_t i = 0; i < form.GeometricSet.Elements.size(); ++i)
            form.MeasureUI.LiveElements.push_back(i);
        // Past the camera start: live imaging on.
        for (int i = 0; i < 4; ++i)
            form.timerLiveTimer();
    }
    ~LiveProgram() { form.FrameGrabber = nullptr; }
    LiveProgram(const LiveProgram&) = delete;

    bool Live() const { return form.P_Camera->isChecked() && form.ColorImage.GetWidth() == 640; }
    void Tick() { form.timerLiveTimer(); }
    std::size_t Elements() const { return form.GeometricSet.Elements.size(); }

    // Lines and circles appended until the part holds count elements: in the picture, or spread
    // over a drawing of 200 x 150 mm about it, none of them within 10 mm of the picture.
    void GrowPart(std::size_t count, bool inView = true) {
        auto& elements = form.GeometricSet.Elements;
        for (std::size_t i = elements.size(); i < count; ++i) {
            double x = Uniform(0, 640), y = Uniform(0, 480);
            while (!inView && std::abs(x - 320) < 2320 && std::abs(y - 240) < 2240) {
                x = Uniform(-20000, 20000);
                y = Uniform(-15000, 15000);
            }
            if (i % 2 == 0) {
                auto line = std::make_unique<TLine>();
                line->StartPoint = At(x, y);
                line->EndPoint = At(inView ? Uniform(0, 640) : x + Uniform(-300, 300),
                                    inView ? Uniform(0, 480) : y + Uniform(-300, 300));
                elements.push_back(std::move(line));
            } else {
                auto circle = std::make_unique<TCircle>();
                circle->Center = At(x, y);
                circle->Radius = Uniform(10, 100) * kMmPerPixel;
                elements.push_back(std::move(circle));
            }
        }
    }
    // The stage moved by a pixel and back: the next frame takes the list again.
    void Nudge() {
        auto& machine = tavro::sim::TheMachine();
        machine.PlaceAt(tavro::sim::Axis::X,
                        machine.Position(tavro::sim::Axis::X) + (nudged_ ? -1 : 1) * kMmPerPixel);
        nudged_ = !nudged_;
    }
    void ShrinkPart(std::size_t count) {
        auto& elements = form.GeometricSet.Elements;
        while (elements.size() > count)
            elements.pop_back();
    }
    bool BackingUp() const { return form.RunningBackup && form.RunningBackup->RoundUnderWay(); }

private:
    TPoint2D At(double x, double y) const {
        TPoint2D point;
        point.GlobalX = lens_.RealX + (x - 320) * kMmPerPixel;
        point.GlobalY = lens_.RealY - (y - 240) * kMmPerPixel;
        return point;
    }
    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }

    // 250 lines (every second with its length dimension), 200 circles of 10 to 100 px, 30
    // rectangles and 20 clouds of 200 points, in the picture.
    void AddPart() {
        auto& elements = form.GeometricSet.Elements;
        for (int i = 0; i < 250; ++i) {
            auto line = std::make_unique<TLine>();
            const double x = Uniform(40, 600), y = Uniform(40, 440), length = Uniform(40, 300),
                         angle = Uniform(0, 2 * std::numbers::pi);
            line->StartPoint = At(x, y);
            line->EndPoint = At(x + length * std::cos(angle), y + length * std::sin(angle));
            line->Length = length * kMmPerPixel;
            line->RecallMark = i % 2 == 0;
            elements.push_back(std::move(line));
        }
        for (int i = 0; i < 200; ++i) {
            auto circle = std::make_unique<TCircle>();
            circle->Center = At(Uniform(0, 640), Uniform(0, 480));
            circle->Radius = Uniform(10, 100) * kMmPerPixel;
            elements.push_back(std::move(circle));
        }
        for (int i = 0; i < 30; ++i) {
            auto rectangle = std::make_unique<TRectangle>();
            const double x = Uniform(0, 560), y = Uniform(0, 400), w = Uniform(20, 80), h = Uniform(20, 80);
            rectangle->Corners = {At(x, y), At(x, y + h), At(x + w, y + h), At(x + w, y)};
            rectangle->Width = w * kMmPerPixel;
            rectangle->Height = h * kMmPerPixel;
            elements.push_back(std::move(rectangle));
        }
        for (int i = 0; i < 20; ++i) {
            TImgPointGroup group;
            const double x = Uniform(40, 600), y = Uniform(40, 440);
            for (int k = 0; k < 200; ++k) {
                const TPoint2D p = At(x + Uniform(-30, 30), y + Uniform(-30, 30));
                TImgPoint point;
                point.RealX = p.GlobalX;
                point.RealY = p.GlobalY;
                group.Points.push_back(point);
            }
            auto cloud = std::make_unique<TPoint2DCollect>();
            cloud->SetFromImgPointGroup(group);
            elements.push_back(std::move(cloud));
        }
    }

    QTemporaryDir folder_;
    std::mt19937 random_{2026};
    std::unique_ptr<KzFrameGrabber> grabber_;
    TImgPoint lens_;
    bool nudged_ = false;

public:
    TMainForm form;
};

LiveProgram* program = nullptr;

void BM_LiveTick(benchmark::State& state) {
    if (!program->Live()) state.SkipWithError("live imaging did not start");
    for (auto _ : state)
        program->Tick();
    state.counters["elements"] = static_cast<double>(program->Elements());
    state.counters["drawn"] = static_cast<double>(program->form.MeasureUI.LiveElements.size());
}
BENCHMARK(BM_LiveTick)->Unit(benchmark::kMillisecond);

// Live ticks of a large part (a DXF drawing, many parts' holes): the 500 elements in the
// picture and the rest spread over 200 x 150 mm about it, the stage at rest; the running backup
// at work as in the program. The tick must stay that of the 500 whatever the part's size: the
// mean and the slowest tick. Second argument 1: the stage moved by a pixel every tick; third
// argument 0: every element projected (the element layer without its culling); fourth argument
// 0: the element layer drawn on every tick rather than laid as kept, for comparison.
void BM_LiveTickLargePart(benchmark::State& state) {
    program->ShrinkPart(500);
    program->GrowPart(static_cast<std::size_t>(state.range(0)), false);
    const bool moving = state.range(1) != 0;
    TMeasureUI& ui = program->form.MeasureUI;
    ui.CullElements = state.range(2) != 0;
    ui.KeepElementLayer = state.range(3) != 0;
    for (int i = 0; i < 5; ++i)
        program->Tick();
    const std::uint64_t laidBefore = ui.ElementLayer.Use().laid;
    std::uint64_t ticks = 0;
    double slowest = 0;
    for (auto _ : state) {
        if (moving) program->Nudge();
        const auto start = std::chrono::steady_clock::now();
        program->Tick();
        ++ticks;
        slowest = std::max(
            slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["elements"] = static_cast<double>(program->Elements());
    state.counters["drawn"] = static_cast<double>(ui.DrawnElements.size());
    state.counters["slowest_ms"] = slowest;
    // The share of ticks that laid the kept element layer instead of drawing it.
    state.counters["laid"] = ticks ? static_cast<double>(ui.ElementLayer.Use().laid - laidBefore) / ticks : 0;
    ui.CullElements = ui.KeepElementLayer = true;
    program->ShrinkPart(500);
}
BENCHMARK(BM_LiveTickLargePart)
    ->ArgsProduct({{1000, 5000, 20000, 100000}, {0, 1}, {1}, {1}})
    ->Args({20000, 0, 1, 0})
    ->Args({20000, 0, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The ticks after a change with the stage at rest (an element in view moved by a pixel): the
// first draws the element layer, the second keeps it with one drawing more, the third lays it.
// Each tick's mean and the slowest of the first two.
void BM_LiveTickAfterChange(benchmark::State& state) {
    auto* circle = dynamic_cast<TCircle*>(program->form.GeometricSet.Elements[260].get());
    if (!circle) state.SkipWithError("element 260 is not a circle");
    double ms[3] = {0, 0, 0}, slowest = 0;
    std::int64_t rounds = 0;
    for (auto _ : state) {
        circle->Center.GlobalX += (rounds % 2 ? -1 : 1) * kMmPerPixel;
        for (double& total : ms) {
            const auto start = std::chrono::steady_clock::now();
            program->Tick();
            const double tick =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            total += tick;
            if (&total != &ms[2]) slowest = std::max(slowest, tick);
        }
        ++rounds;
    }
    state.counters["drawing_ms"] = rounds ? ms[0] / rounds : 0;
    state.counters["keeping_ms"] = rounds ? ms[1] / rounds : 0;
    state.counters["laying_ms"] = rounds ? ms[2] / rounds : 0;
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_LiveTickAfterChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Live ticks while the running backup keeps a part of 5,000 elements (the 500 in view and 4,500
// lines and circles out of it): the ticks that write a slice of it, their mean and the slowest,
// against the ticks between its rounds.
void BM_LiveTickBackingUp5000(benchmark::State& state) {
    program->GrowPart(5000, false);
    double writing = 0, idle = 0, slowest = 0;
    int writingTicks = 0, idleTicks = 0;
    for (auto _ : state) {
        const bool under = program->BackingUp();
        const auto start = std::chrono::steady_clock::now();
        program->Tick();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // A tick that begins a round writes its first slice too.
        if (under || program->BackingUp()) {
            writing += ms;
            ++writingTicks;
            slowest = std::max(slowest, ms);
        } else {
            idle += ms;
            ++idleTicks;
        }
    }
    program->ShrinkPart(500);
    state.counters["writing_ticks"] = writingTicks;
    state.counters["writing_mean_ms"] = writingTicks ? writing / writingTicks : 0;
    state.counters["writing_slowest_ms"] = slowest;
    state.counters["idle_mean_ms"] = idleTicks ? idle / idleTicks : 0;
}
BENCHMARK(BM_LiveTickBackingUp5000)->Unit(benchmark::kMillisecond)->MinTime(6.0);

// The simulated device layer logs the latest requests for tests (at most 2^17 of them): the bytes
// its new entries hold, as the allocator rounds them.
double RequestLogBytes() {
    double bytes = 0;
    for (const auto& request : tavro::deviceio::RequestLog())
        if (const std::size_t n = request.input.size())
            bytes += static_cast<double>(std::max<std::size_t>(32, (n + 8 + 15) & ~std::size_t{15}));
    return bytes;
}

// Heap in use after 1,000 ticks minus before them, after 200 ticks that fill what is kept; apart
// from it the share of the device layer's request log.
void BM_LiveTickHeap(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i)
            program->Tick();
        tavro::deviceio::ClearRequestLog();
        const auto before = mallinfo2().uordblks;
        for (int i = 0; i < 1000; ++i)
            program->Tick();
        const auto after = mallinfo2().uordblks;
        const double growth = static_cast<double>(after) - static_cast<double>(before);
        const double log = RequestLogBytes();
        state.counters["heap_growth_KiB"] = growth / 1024.0;
        state.counters["request_log_KiB"] = log / 1024.0;
        state.counters["loop_growth_KiB"] = (growth - log) / 1024.0;
    }
}
BENCHMARK(BM_LiveTickHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        LiveProgram live;
        program = &live;
        benchmark::RunSpecifiedBenchmarks();
        program = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
