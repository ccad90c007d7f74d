// Adding 1,000, 4,000, 16,000 and 100,000 circles to a part bound to its drawing (495 x 414, trees
// and result grid as the main window binds them), in automatic fit:
// - one by one, each add an action of its own, inside a part whose view is already fitted (a
//   frame of four points laid first): every circle is drawn alone;
// - one by one, spread at random over 100 x 80 mm from an empty part: the view refits whenever a
//   circle lands beyond the box drawn so far;
// - all in one batch, as a DXF import or a program run adds them: one fit at the end.
// - one by one inside the fitted view with the tolerance dialog following every result, as the
//   main window has it: hidden (argument 0) and shown (1).
// Time per element is the counter to compare across the sizes; each run starts with none of its
// labels rasterised, as a part's new numbers are.

#include "boundset.h"
#include "forgetlabels.h"
#include "geometricset.h"
#include "imagerecords.h"
#include "offscreenmain.h"
#include "services.h"
#include "shapefm.h"
#include "textraster.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Circles of 0.2 to 2 mm radius at random over 100 x 80 mm, the same for every run.
std::vector<TImgCircle> Circles(std::size_t count) {
    std::mt19937 random(1164);
    std::uniform_real_distribution<double> x(0.0, 100.0), y(0.0, 80.0), r(0.2, 2.0);
    std::vector<TImgCircle> circles(count);
    for (TImgCircle& c : circles) {
        c.Center.RealX = x(random);
        c.Center.RealY = y(random);
        c.Radius = r(random);
        c.Diameter = 2 * c.Radius;
        c.MaxRadius = c.MinRadius = c.Radius;
    }
    return circles;
}

void AddFrame(TGeometricSet& set) {
    for (const auto& [x, y] : {std::pair{-5.0, -5.0}, {105.0, -5.0}, {105.0, 85.0}, {-5.0, 85.0}}) {
        TImgPoint corner;
        corner.RealX = x;
        corner.RealY = y;
        set.AddImageElement(corner);
    }
}

enum class Way { InsideFittedView, SpreadFromEmpty, OneBatch, WithToleranceDialog };

void Add(benchmark::State& state, Way way) {
    const std::vector<TImgCircle> circles = Circles(static_cast<std::size_t>(state.range(0)));
    std::size_t rasterised = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetLabels();
        auto rig = std::make_unique<TBoundSet>(495, 414);
        std::unique_ptr<TShapeFm> dialog;
        if (way == Way::InsideFittedView || way == Way::WithToleranceDialog) AddFrame(rig->set);
        if (way == Way::WithToleranceDialog) {
            dialog = std::make_unique<TShapeFm>(&rig->set);
            if (state.range(1) != 0) dialog->show();
            rig->set.ResultShown = [&dialog] { dialog->ShowSelectedElement(); };
        }
        const std::size_t rasterisedBefore = tavro::TextCacheUse().rasterised;
        state.ResumeTiming();
        {
            std::optional<TGeometricSet::TDrawingBatch> batch;
            if (way == Way::OneBatch) batch.emplace(rig->set);
            for (TImgCircle circle : circles)
                if (!rig->set.AddImageElement(circle)) state.SkipWithError("a circle was refused");
        }
        state.PauseTiming(); // the part's end is no part of the adding
        rasterised += tavro::TextCacheUse().rasterised - rasterisedBefore;
        dialog.reset();
        rig.reset();
        state.ResumeTiming();
    }
    // Texts rasterised per element added: its label, and what the kept rasters no longer held.
    state.counters["texts_rasterised_per_element"] =
        static_cast<double>(rasterised) / static_cast<double>(circles.size() * state.iterations());
    state.counters["us_per_element"] =
        benchmark::Counter(static_cast<double>(circles.size()) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AddInsideFittedView(benchmark::State& state) {
    Add(state, Way::InsideFittedView);
}
void BM_AddSpreadFromEmpty(benchmark::State& state) {
    Add(state, Way::SpreadFromEmpty);
}
void BM_AddInOneBatch(benchmark::State& state) {
    Add(state, Way::OneBatch);
}
void BM_AddWithToleranceDialog(benchmark::State& state) {
    Add(state, Way::WithToleranceDialog);
}

// The sizes of a way, to 100,000 where largest; three adds of the whole set each.
template <bool Largest> void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (int count : {1000, 4000, 16000})
        benchmark->Arg(count);
    if (Largest) benchmark->Arg(100000);
    benchmark->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_AddInsideFittedView)->Apply(Sizes<true>);
BENCHMARK(BM_AddSpreadFromEmpty)->Apply(Sizes<false>);
BENCHMARK(BM_AddInOneBatch)->Apply(Sizes<true>);
BENCHMARK(BM_AddWithToleranceDialog)
    ->ArgsProduct({{1000, 4000, 16000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Prints each way's time per element at its largest size over that at 1,000 (target 1.2 for the
// adds one by one).
class TPerElementReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto counter = run.counters.find("us_per_element");
            if (counter == run.counters.end()) continue;
            // BM_Way/count[/dialog shown]/iterations:3
            std::string name = run.benchmark_name();
            name.erase(name.find("/iterations"));
            const auto first = name.find('/');
            const auto second = std::min(name.find('/', first + 1), name.size());
            const std::string count = name.substr(first + 1, second - first - 1);
            name.erase(first, second - first);
            if (count == "1000")
                first_[name] = counter->second.value;
            else if (first_.count(name))
                GetOutputStream() << name << ": per element at " << count
                                  << " / at 1000: " << counter->second.value / first_[name] << "\n";
        }
    }

private:
    std::map<std::string, double> first_;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavro::MessageBoxRecorder quiet;
    benchmark::Initialize(&argc, argv);
    TPerElementReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
