// Loading an SPC file of 256 items × 12,000 values (subgroups of 5), the largest lists operators
// keep; every figure of every record is rebuilt from the values.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include <cmath>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "spcfile.h"

namespace {

constexpr int ItemCount = 256;
constexpr int ValueCount = 12000;

bool fileWritten = false;

const std::filesystem::path& LargeFile() {
    static const std::filesystem::path file = [] {
        const auto path = std::filesystem::temp_directory_path() / ("tavro_bench_" + std::to_string(::getpid()) + ".spf");
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(25.4, 0.01);
        std::vector<TSpcStatistic> items(ItemCount);
        for (int i = 0; i < ItemCount; ++i) {
            TSpcStatistic& item = items[i];
            item.ItemName = "item " + std::to_string(i);
            item.QuantityName = "Circle_Diameter";
            item.Nominal = 25.4;
            item.UpperLimit = 25.43;
            item.LowerLimit = 25.37;
            for (int v = 0; v < ValueCount; ++v)
                item.AddValue(std::round(noise(rng) * 1e4) / 1e4);
        }
        fileWritten = SaveSpfFile(path, items);
        return path;
    }();
    return file;
}

void BM_LoadLargeSpcFile(benchmark::State& state) {
    const auto& file = LargeFile();
    for (auto _ : state) {
        std::vector<TSpcStatistic> items;
        if (!LoadSpfFile(file, items) || items.size() != ItemCount) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["values"] = static_cast<double>(ItemCount) * ValueCount;
}
BENCHMARK(BM_LoadLargeSpcFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// Saving the same list: every value written with twelve significant digits.
void BM_SaveLargeSpcFile(benchmark::State& state) {
    std::vector<TSpcStatistic> items;
    if (!LoadSpfFile(LargeFile(), items)) state.SkipWithError("load failed");
    const auto copy = std::filesystem::temp_directory_path() / ("tavro_bench_" + std::to_string(::getpid()) + "_2.spf");
    for (auto _ : state)
        if (!SaveSpfFile(copy, items)) state.SkipWithError("save failed");
    std::filesystem::remove(copy);
    state.counters["values"] = static_cast<double>(ItemCount) * ValueCount;
}
BENCHMARK(BM_SaveLargeSpcFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddValue(benchmark::State& state) {
    TSpcStatistic item;
    item.UpperLimit = 1;
    double v = 0;
    for (auto _ : state) {
        v = v > 0.9 ? 0.1 : v + 0.0137;
        benchmark::DoNotOptimize(item.AddValue(v));
        if (item.TotalCount >= ValueCount) {
            state.PauseTiming();
            item = TSpcStatistic();
            item.UpperLimit = 1;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AddValue);

} // namespace

int main(int argc, char** argv) {
    // The SPC window's benchmarks need a widget application; no display is needed.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    if (fileWritten) std::filesystem::remove(LargeFile(), ec);
    return 0;
}
