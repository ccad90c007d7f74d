// Loading and saving project files of 1,000, 10,000 and 100,000 elements, the part bound to its
// drawing, trees and result grid as the main window binds it: loading lists every element read.
// The sample part with one element of every kind is repeated to the size.

#include "boundset.h"
#include "ellipse.h"
#include "geometricset.h"
#include "heapcount.h"
#include "offscreenmain.h"
#include "oneofeach.h"
#include "projectfile.h"
#include "sampleproject.h"
#include "services.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Views of 160 x 120 pixels.
struct SetRig : TBoundSet {
    SetRig() : TBoundSet(160, 120) {}
};

using sampleproject::ProjectOf;
using sampleproject::Sample;

void BM_LoadProject(benchmark::State& state) {
    const fs::path& file = ProjectOf(static_cast<std::size_t>(state.range(0)));
    std::size_t loaded = 0;
    for (auto _ : state) {
        auto rig = std::make_unique<SetRig>();
        if (!rig->set.LoadFromFile(file.string())) state.SkipWithError("load failed");
        loaded = rig->set.Elements.size();
        state.PauseTiming(); // the rig's end is no part of the load
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(loaded);
    state.counters["us_per_element"] =
        benchmark::Counter(static_cast<double>(loaded) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadProject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The heap a load takes at its peak and what the loaded part holds afterwards, against the
// file's size: the part in memory should cost what its data needs.
void BM_LoadProjectMemory(benchmark::State& state) {
    const fs::path& file = ProjectOf(static_cast<std::size_t>(state.range(0)));
    long long peak = 0, kept = 0, judged = 0;
    std::size_t loaded = 0;
    long long views = 0;
    // The first load of a process also fills what the program keeps once (label rasters, tables):
    // the part's own cost is what a load takes after that.
    {
        SetRig warm;
        if (!warm.set.LoadFromFile(file.string())) state.SkipWithError("load failed");
    }
    for (auto _ : state) {
        // The window's views are made before a part is opened: they are the program's, not the part's.
        const long long start = heapcount::held.load();
        auto rig = std::make_unique<SetRig>();
        const long long before = heapcount::Mark();
        views = before - start;
        if (!rig->set.LoadFromFile(file.string())) state.SkipWithError("load failed");
        loaded = rig->set.Elements.size();
        peak = heapcount::peak.load() - before;
        kept = heapcount::held.load() - before;
        // A save or a report judges every record, which writes the judged ones.
        rig->set.JudgeAllTolerances();
        judged = heapcount::held.load() - before;
        rig.reset();
    }
    const double fileBytes = static_cast<double>(fs::file_size(file));
    state.counters["elements"] = static_cast<double>(loaded);
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_per_file"] = static_cast<double>(peak) / fileBytes;
    state.counters["kept_per_file"] = static_cast<double>(kept) / fileBytes;
    state.counters["kept_KB_per_element"] = static_cast<double>(kept) / 1e3 / static_cast<double>(loaded);
    state.counters["judged_per_file"] = static_cast<double>(judged) / fileBytes;
    state.counters["views_KB"] = static_cast<double>(views) / 1e3;
}
BENCHMARK(BM_LoadProjectMemory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// What each kind of the sample part costs on its own: the heap its element holds once read and
// placed as the project reader places it (sizeof included), against its text in the file. Shows
// where a loaded part's memory goes, apart from the views it is bound to.
void BM_ElementMemoryByKind(benchmark::State& state) {
    SetRig rig;
    if (!rig.set.LoadFromFile(ProjectOf(Sample().count).string())) state.SkipWithError("load failed");
    for (auto _ : state) {
    }
    std::map<std::string, std::pair<double, double>> byKind; // kept bytes, text bytes
    for (const auto& element : rig.set.Elements) {
        std::ostringstream text;
        text.precision(12);
        element->Write(text);
        std::istringstream in(text.str());
        in.imbue(std::locale::classic());
        const long long before = heapcount::Mark();
        std::unique_ptr<TElement> copy = element->Create();
        copy->Read(in);
        if (auto* ellipse = dynamic_cast<TEllipse*>(copy.get())) {
            ellipse->BuildOutline(&rig.set); // as the project reader places an ellipse
            ellipse->UpdateRealBox();
        } else {
            copy->GlobalToPixelRaw(&rig.set.Grid);
            copy->UpdateRealBox();
        }
        const long long kept = heapcount::held.load() - before;
        auto& [bytes, chars] = byKind[element->GetName()];
        bytes += static_cast<double>(kept);
        chars += static_cast<double>(text.str().size());
    }
    for (const auto& [name, cost] : byKind) {
        state.counters[name + "_B"] = cost.first;
        state.counters[name + "_per_text"] = cost.first / cost.second;
    }
}
BENCHMARK(BM_ElementMemoryByKind)->Iterations(1);

void BM_SaveProject(benchmark::State& state) {
    const fs::path& file = ProjectOf(static_cast<std::size_t>(state.range(0)));
    SetRig rig;
    if (!rig.set.LoadFromFile(file.string())) state.SkipWithError("load failed");
    const fs::path copy = file.string() + ".saved";
    for (auto _ : state)
        if (!rig.set.SaveToFile(copy.string())) state.SkipWithError("save failed");
    fs::remove(copy);
    const auto loaded = static_cast<double>(rig.set.Elements.size());
    state.counters["elements"] = loaded;
    state.counters["us_per_element"] = benchmark::Counter(
        loaded * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveProject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    const int result = RunBenchmarksOffscreen(argc, argv);
    sampleproject::RemoveSampleProjects();
    return result;
}
