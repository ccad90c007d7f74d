// The whole program on the simulated machine, started as the entry starts it (on the X display in
// DISPLAY, an Xvfb for instance, else offscreen), with a project of 20,000 elements opened through
// the Open command: 500 in the picture, the rest spread over a drawing of 200 x 150 mm about it.
// With the stage at rest, the share of a core the process takes while the live loop runs on its
// own timer (the running backup and everything else included), and the time of one live tick.

#include "eventguard.h"
#include "filechoice.h"
#include "geometricset.h"
#include "mainform.h"
#include "programentry.h"
#include "services.h"
#include "tavroframegrabber.h"
#include "wholeprogram.h"

#include "circle.h"
#include "line.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sys/resource.h>

namespace {

// The simulated camera sees 0.005 mm a pixel at the zoom the program starts with.
constexpr double kMmPerPixel = 0.005;
constexpr int kInView = 500;

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A part of count lines and circles: the first 500 in the picture about the lens centre, the
// others none of them within 10 mm of it.
void WriteProject(const std::string& file, const TImgPoint& lens, int count) {
    std::mt19937 random(126);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto at = [&](double x, double y) {
        TPoint2D point;
        point.GlobalX = lens.RealX + (x - 320) * kMmPerPixel;
        point.GlobalY = lens.RealY - (y - 240) * kMmPerPixel;
        return point;
    };
    TGeometricSet part;
    for (int i = 0; i < count; ++i) {
        double x = uniform(0, 640), y = uniform(0, 480);
        while (i >= kInView && std::abs(x - 320) < 2320 && std::abs(y - 240) < 2240) {
            x = uniform(-20000, 20000);
            y = uniform(-15000, 15000);
        }
        if (i % 2 == 0) {
            auto line = std::make_unique<TLine>();
            line->StartPoint = at(x, y);
            line->EndPoint = at(x + uniform(-200, 200), y + uniform(-200, 200));
            line->RecallMark = i % 4 == 0;
            part.Elements.push_back(std::move(line));
        } else {
            auto circle = std::make_unique<TCircle>();
            circle->Center = at(x, y);
            circle->Radius = uniform(10, 100) * kMmPerPixel;
            part.Elements.push_back(std::move(circle));
        }
    }
    part.SaveToFile(file);
}

// The process's CPU time over the wall time of 20 s of the live loop at rest, as a share of one
// core, and the frames shown meanwhile.
void BM_WholeProgramAtRest(benchmark::State& state) {
    for (auto _ : state) {
        RunEvents(3000); // the running backup's first checks and the kept label rasters
        const std::uint64_t frames = MainForm->LiveFramesShown;
        const double cpu = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        RunEvents(20000);
        const double seconds = static_cast<double>(wall.elapsed()) / 1000;
        state.counters["core_percent"] = 100 * (CpuSeconds() - cpu) / seconds;
        state.counters["frames_per_s"] = static_cast<double>(MainForm->LiveFramesShown - frames) / seconds;
    }
    state.counters["elements"] = static_cast<double>(MainForm->GeometricSet.Elements.size());
}
BENCHMARK(BM_WholeProgramAtRest)->Iterations(1)->Unit(benchmark::kSecond);

// One live tick as the timer runs it, timed alone, with the timer's own events in between.
void BM_WholeProgramTick(benchmark::State& state) {
    double slowest = 0, cpuOfSlowest = 0;
    int over = 0, ticks = 0;
    for (auto _ : state) {
        const double cpu = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        MainForm->timerLiveTimer();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms > slowest) {
            slowest = ms;
            cpuOfSlowest = 1000 * (CpuSeconds() - cpu);
        }
        over += ms > 10;
        ++ticks;
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["slowest_ms"] = slowest;
    // The process's CPU time during the slowest tick (its threads included): far below the wall
    // time, the tick waited for the machine rather than worked.
    state.counters["slowest_cpu_ms"] = cpuOfSlowest;
    state.counters["over_10ms_share"] = ticks ? static_cast<double>(over) / ticks : 0;
}
BENCHMARK(BM_WholeProgramTick)->Unit(benchmark::kMillisecond)->MinTime(5.0);

// The simulated camera's part of a tick: one colour grab through the stand-in board (the
// simulated machine lights and noises the kept picture), which a real board's grab does not cost.
void BM_WholeProgramGrabAlone(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MainForm->FrameGrabber->GrabColour());
}
BENCHMARK(BM_WholeProgramGrabAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same tick with the part emptied, for the floor: the grab, the frame, the readouts.
void BM_WholeProgramTickEmptyPart(benchmark::State& state) {
    MainForm->GeometricSet.Elements.clear();
    RunEvents(1000);
    BM_WholeProgramTick(state);
}
BENCHMARK(BM_WholeProgramTickEmptyPart)->Unit(benchmark::kMillisecond)->MinTime(5.0);

} // namespace

int main(int argc, char** argv) {
    return RunWholeProgram(argc, argv, tavro::MsgResult::Yes, [](const QString& home) {
        if (!MainForm->P_Camera->isChecked()) return 2;
        const std::string project = (home + "/Large.kdp").toStdString();
        WriteProject(project, MainForm->MakeStagePoint(), 20000);
        {
            tavro::FileChoiceRecorder choices;
            choices.Answer(project);
            MainForm->OpenClick();
        }
        if (MainForm->GeometricSet.Elements.size() != 20000) return 3;
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    });
}
