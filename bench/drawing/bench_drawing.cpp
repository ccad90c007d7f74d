// Adding 1,000, 4,000 and 16,000 circles to a part bound to its drawing (495 x 414, trees and
// result grid as the main window binds them), in automatic fit:
// - one by one, each add an action of its own, inside a part whose view is already fitted (a
//   frame of four points laid first): every circle is drawn alone;
// - one by one, spread at random over 100 x 80 mm from an empty part: the view refits whenever a
//   circle lands beyond the box drawn so far;
// - all in one batch, as a DXF import or a program run adds them: one fit at the end.
// Time per element is the counter to compare across the sizes.

#include "boundset.h"
#include "geometricset.h"
#include "imagerecords.h"
#include "offscreenmain.h"
#include "services.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <random>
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

enum class Way { InsideFittedView, SpreadFromEmpty, OneBatch };

void Add(benchmark::State& state, Way way) {
    const std::vector<TImgCircle> circles = Circles(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<TBoundSet>(495, 414);
        if (way == Way::InsideFittedView) AddFrame(rig->set);
        state.ResumeTiming();
        {
            std::optional<TGeometricSet::TDrawingBatch> batch;
            if (way == Way::OneBatch) batch.emplace(rig->set);
            for (TImgCircle circle : circles)
                if (!rig->set.AddImageElement(circle)) state.SkipWithError("a circle was refused");
        }
        state.PauseTiming(); // the part's end is no part of the adding
        rig.reset();
        state.ResumeTiming();
    }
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

BENCHMARK(BM_AddInsideFittedView)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_AddSpreadFromEmpty)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_AddInOneBatch)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOffscreen(argc, argv);
}
