// Loading SPC files of 256 items × 750, 3,000 and 12,000 values (subgroups of 5; 192 k, 768 k and
// 3.07 M values, the last the largest lists operators keep): every figure of every record is
// rebuilt from the values. Time, and the peak of the heap above what it held before the load
// against the file's size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <unistd.h>

#include "heapcount.h"
#include "spcfile.h"

namespace {

constexpr int ItemCount = 256;
constexpr int ValueCount = 12000;

std::map<int, std::filesystem::path> filesWritten;

const std::filesystem::path& FileOf(int valuesPerItem) {
    std::filesystem::path& path = filesWritten[valuesPerItem];
    if (!path.empty()) return path;
    path = std::filesystem::temp_directory_path() /
           ("tavro_bench_" + std::to_string(::getpid()) + "_" + std::to_string(valuesPerItem) + ".spf");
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
        for (int v = 0; v < valuesPerItem; ++v)
            item.AddValue(std::round(noise(rng) * 1e4) / 1e4);
    }
    if (!SaveSpfFile(path, items)) path.clear();
    return path;
}

const std::filesystem::path& LargeFile() {
    return FileOf(ValueCount);
}

void BM_LoadSpcFile(benchmark::State& state) {
    const int perItem = static_cast<int>(state.range(0));
    const auto& file = FileOf(perItem);
    long long peak = 0;
    for (auto _ : state) {
        const long long before = heapcount::Mark();
        {
            std::vector<TSpcStatistic> items;
            if (!LoadSpfFile(file, items) || items.size() != ItemCount) state.SkipWithError("load failed");
            benchmark::DoNotOptimize(items.data());
            peak = std::max(peak, heapcount::peak.load() - before);
            state.PauseTiming(); // the list's end is no part of the load
        }
        state.ResumeTiming();
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
    state.counters["values"] = static_cast<double>(ItemCount) * perItem;
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_per_file"] = static_cast<double>(peak) / fileBytes;
}
BENCHMARK(BM_LoadSpcFile)->Arg(750)->Arg(3000)->Arg(ValueCount)->Unit(benchmark::kMillisecond)->Iterations(3);

// Saving the same list: every value written with twelve significant digits.
void BM_SaveLargeSpcFile(benchmark::State& state) {
    std::vector<TSpcStatistic> items;
    if (!LoadSpfFile(LargeFile(), items)) state.SkipWithError("load failed");
    const auto copy =
        std::filesystem::temp_directory_path() / ("tavro_bench_" + std::to_string(::getpid()) + "_2.spf");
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
    for (const auto& [perItem, path] : filesWritten)
        if (!path.empty()) std::filesystem::remove(path, ec);
    return 0;
}
