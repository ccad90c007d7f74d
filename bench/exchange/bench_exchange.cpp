// Writing a part of 100,000 points as a DXF drawing (the measuring set's export, templates and
// atomic save included), reading a drawing of 100,000 entities, a sixth of each kind (every
// spline of five fit points gets its curve built), and the "Import DXF" command on drawings of
// 300, 1,000, 2,000, 20,000 and 100,000 lines into a part bound to its drawing as the main window
// binds it.
#include <benchmark/benchmark.h>

#include "boundset.h"
#include "dxfdocument.h"
#include "dxfexport.h"
#include "dxfimport.h"
#include "dxftemplates.h"
#include "filechoice.h"
#include "files.h"
#include "forgetlabels.h"
#include "geometricset.h"
#include "point2d.h"
#include "projectfile.h"
#include "services.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include <QGuiApplication>

namespace {

namespace fs = std::filesystem;

// Used for both the exported points and the entities of the read drawing; the import sizes come
// from the benchmark arguments instead.
constexpr int kCount = 100000;

// The process id keeps two runs at the same time apart. The path depends only on the id and the
// name, so main can build it again at the end to remove the file.
fs::path Scratch(const char* name) {
    return fs::temp_directory_path() / ("tavro_bench_" + std::to_string(::getpid()) + "_" + name);
}

// The set is filled once, outside the timed loop, and every pass exports to the same path. MB is
// therefore the size of one drawing, not the sum over the passes.
void WritePoints(benchmark::State& state) {
    // Undone by SetDxfWriter(nullptr) at the end, so each repetition installs the writer again.
    InstallDxfWriter();
    TGeometricSet set;
    for (int i = 0; i < kCount; ++i) {
        auto point = std::make_unique<TPoint2D>();
        // The added third leaves the coordinates without a short decimal form: i = 1 gives
        // 0.334333...
        point->GlobalX = 0.001 * i + 1.0 / 3;
        point->GlobalY = 250.0 * std::sin(i * 0.01);
        set.Elements.push_back(std::move(point));
    }
    const fs::path file = Scratch("points.dxf");
    for (auto _ : state) {
        if (!set.ExportDxf(file.string(), false)) state.SkipWithError("the export failed");
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    fs::remove(file);
    SetDxfWriter(nullptr);
}

// Set by the first LargeDrawing call. Main tests it before asking for the path, since that call
// would otherwise write the whole drawing just to delete it when a filter left ReadEntities out.
bool drawingWritten = false;

// A sixth of each kind, as our writer writes them.
fs::path LargeDrawing() {
    // The initialiser of the static runs once per process; later calls and repetitions only get
    // the path back.
    static const fs::path file = [] {
        TDxfObj document;
        document.UnitCode = 4;
        for (int i = 0; i < kCount; ++i) {
            // x runs from 0 to 999.99 while y swings between -100 and 100, about 16 waves in all.
            const double x = 0.01 * i, y = 100.0 * std::cos(i * 0.001);
            std::unique_ptr<TdxfEntity> entity;
            switch (i % 6) {
            case 0:
                entity = std::make_unique<TdxfPoint>();
                dynamic_cast<TdxfPoint&>(*entity).Position = {x, y, 0};
                break;
            case 1: {
                auto line = std::make_unique<TdxfLine>();
                line->Start = {x, y, 0};
                line->End = {x + 5, y - 2, 0};
                entity = std::move(line);
                break;
            }
            case 2: {
                auto circle = std::make_unique<TdxfCircle>();
                circle->Centre = {x, y, 0};
                circle->Radius = 2.5;
                entity = std::move(circle);
                break;
            }
            case 3: {
                auto arc = std::make_unique<TdxfArc>();
                arc->Centre = {x, y, 0};
                arc->Radius = 4;
                arc->StartAngle = 30;
                arc->EndAngle = 200;
                entity = std::move(arc);
                break;
            }
            case 4: {
                auto ellipse = std::make_unique<TdxfEllipse>();
                ellipse->Centre = {x, y, 0};
                ellipse->MajorAxis = {3, 1, 0};
                ellipse->Ratio = 0.4;
                entity = std::move(ellipse);
                break;
            }
            default: {
                auto spline = std::make_unique<TdxfSpline>();
                TImgBSpline record;
                for (int k = 0; k < 5; ++k) {
                    TImgPoint p;
                    p.RealX = x + k;
                    // Odd points lie 2 above even ones (offsets -0.5, 1.5, -0.5, 1.5, -0.5), so
                    // the curve has to bend at each inner point.
                    p.RealY = y + (k % 2 ? 1.5 : -0.5);
                    record.InputPoints.push_back(p);
                }
                spline->SetFromImgBSpline(record, 0);
                entity = std::move(spline);
                break;
            }
            }
            entity->Handle = 0x2bu + static_cast<unsigned>(i);
            document.Entities.push_back(std::move(entity));
        }
        // Entities hold the handles 0x2b to 0x2b + kCount - 1. The end handle takes the next
        // number and the seed the one after, so none is used twice: 43 to 100042, then 100043 and
        // 100044.
        document.EndHandle = 0x2bu + kCount;
        document.HandleSeed = document.EndHandle + 1;
        const fs::path path = Scratch("drawing.dxf");
        // The stream closes when the lambda returns, so the file is complete before a reader opens
        // it.
        std::ofstream out(path, std::ios::binary);
        drawingWritten = document.SaveToStream(out, BuiltInDxfTemplates());
        return path;
    }();
    return file;
}

void ReadEntities(benchmark::State& state) {
    // Fetched before the loop, which keeps the writing of the drawing out of the measured time.
    const fs::path file = LargeDrawing();
    std::size_t read = 0;
    for (auto _ : state) {
        TDxfObj document;
        document.ReadEntities(file.string());
        read = document.Entities.size();
        // A read that stops early would look fast, so both the entity count and the damage flag
        // are checked.
        if (read != kCount || document.Damaged) state.SkipWithError("the drawing did not read whole");
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

// A millimetre drawing of lines of 1 to 10 mm at random over 200 x 150 mm, written once per size.
const fs::path& LineDrawing(int count) {
    static std::map<int, fs::path> files;
    // References into a std::map stay valid as other sizes are added, so callers may keep the
    // returned one. An empty path means not written yet, or failed, and the next call tries again.
    fs::path& file = files[count];
    if (!file.empty()) return file;
    std::mt19937 random(115);
    std::uniform_real_distribution<double> x(0.0, 200.0), y(0.0, 150.0), step(-10.0, 10.0);
    TDxfObj document;
    document.UnitCode = 4;
    for (int i = 0; i < count; ++i) {
        auto line = std::make_unique<TdxfLine>();
        // Braced values are evaluated left to right, so x is drawn before y and the fixed seed
        // gives the same lines each time.
        line->Start = {x(random), y(random), 0};
        line->End = {line->Start.X + step(random), line->Start.Y + step(random), 0};
        line->Handle = 0x2bu + static_cast<unsigned>(i);
        document.Entities.push_back(std::move(line));
    }
    document.EndHandle = 0x2bu + static_cast<unsigned>(count);
    document.HandleSeed = document.EndHandle + 1;
    file = Scratch(("lines" + std::to_string(count) + ".dxf").c_str());
    std::ofstream out(file, std::ios::binary);
    if (!document.SaveToStream(out, BuiltInDxfTemplates())) file.clear();
    return file;
}

// The unit buttons of a millimetre part: nothing to switch.
struct MillimetreHost : TDxfImportHost {
    bool AskDxfUnitIsMillimetre() override { return true; }
    void Btn_mmClick() override {}
    void Btn_inchClick() override {}
};

void ImportLines(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path& file = LineDrawing(count);
    if (file.empty()) state.SkipWithError("the drawing could not be written");
    tavro::MessageBoxRecorder quiet;
    MillimetreHost host;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetLabels();
        auto rig = std::make_unique<TBoundSet>(495, 414);
        tavro::FileChoiceRecorder choice;
        // Execute is given no path, so the answer has to be in place before the command runs.
        choice.Answer(file.string());
        state.ResumeTiming();
        TDxfImportCommand command(rig->set, host);
        if (!command.Execute() || command.Added() != count)
            state.SkipWithError("the drawing did not import whole");
        state.PauseTiming(); // the part's end is no part of the import
        rig.reset();
        state.ResumeTiming();
    }
    // The rate is count * 1e-6 per pass over the time, then inverted to microseconds: 2,000 lines
    // in 50 ms give 0.002 / 0.05 = 0.04, inverted 25.
    state.counters["us_per_entity"] = benchmark::Counter(
        count * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(ImportLines)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(WritePoints)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(ReadEntities)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A private machine folder for the templates, unless one is given.
    if (!std::getenv("TAVRO_HOME")) {
        static const std::string home = Scratch("home").string();
        ::setenv("TAVRO_HOME", home.c_str(), 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code, removing a file that a filtered run never wrote does not throw.
    std::error_code ignored;
    if (drawingWritten) fs::remove(LargeDrawing(), ignored);
    for (int count : {300, 2000, 20000})
        fs::remove(Scratch(("lines" + std::to_string(count) + ".dxf").c_str()), ignored);
    // Only the scratch home goes; a folder given in TAVRO_HOME is left alone.
    fs::remove_all(Scratch("home"), ignored);
    return 0;
}
