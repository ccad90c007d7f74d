// File > Open of projects of 10,000 and 100,000 elements through the whole main window (started
// as the entry starts it on the simulated machine, offscreen unless DISPLAY names an X server),
// against BM_LoadProject's load of the same files into a part bound to its drawing, trees and grid
// alone (bench_project), measured in the same run. Each open counts until the window has shown
// what it opened: the element trees list every element and the events the open posted are done.
// Then the process's resident memory grown by the open, against the file's size, and what a view
// over the element tree holds for its rows.

#include "boundset.h"
#include "filechoice.h"
#include "geometricset.h"
#include "mainform.h"
#include "runningbackup.h"
#include "sampleproject.h"
#include "services.h"
#include "wholeprogram.h"
#include "xtreeview.h"

#include <QApplication>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using sampleproject::ProjectOf;

// What the process holds in memory now, in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// The heap's blocks in use now, in bytes.
double HeapInUse() {
    return static_cast<double>(::mallinfo2().uordblks);
}

// Until the element tree lists the part's every element and the events that posted are run.
void UntilShown() {
    const auto count = static_cast<int>(MainForm->GeometricSet.Elements.size());
    do
        QCoreApplication::processEvents();
    while (MainForm->ObjectXTreeView->model()->rowCount() != count);
    QCoreApplication::processEvents();
}

// File > New: the part the last open left goes, with what the window held for it.
void EmptyPart() {
    MainForm->NewClick();
    UntilShown();
    ::malloc_trim(0);
}

bool Open(const std::string& file, std::size_t elements) {
    {
        tavro::FileChoiceRecorder choices;
        choices.Answer(file);
        MainForm->OpenClick();
    }
    UntilShown();
    return MainForm->GeometricSet.Elements.size() == elements;
}

std::size_t ElementsOf(std::size_t size) {
    return size / sampleproject::Sample().count * sampleproject::Sample().count;
}

// The load alone, as bench_project's BM_LoadProject takes it.
void BM_LoadProject(benchmark::State& state) {
    const std::string file = ProjectOf(static_cast<std::size_t>(state.range(0))).string();
    for (auto _ : state) {
        auto rig = std::make_unique<TBoundSet>(160, 120);
        if (!rig->set.LoadFromFile(file)) state.SkipWithError("load failed");
        state.PauseTiming(); // the rig's end is no part of the load
        rig.reset();
        state.ResumeTiming();
    }
}

void BM_OpenProject(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string file = ProjectOf(size).string();
    for (auto _ : state) {
        state.PauseTiming();
        EmptyPart();
        state.ResumeTiming();
        if (!Open(file, ElementsOf(size))) state.SkipWithError("open failed");
    }
    state.counters["elements"] = static_cast<double>(MainForm->GeometricSet.Elements.size());
}

// The growth of what the process holds from an empty part to the part opened and shown.
void BM_OpenProjectResident(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string file = ProjectOf(size).string();
    double grown = 0, grownChecked = 0, heap = 0, treeView = 0;
    // The first open of a process also fills what the program keeps once (label rasters, fonts,
    // tables): the part's cost is what an open takes after that.
    EmptyPart();
    if (!Open(file, ElementsOf(size))) state.SkipWithError("open failed");
    for (auto _ : state) {
        EmptyPart();
        const double before = ResidentBytes();
        const double heapBefore = HeapInUse();
        if (!Open(file, ElementsOf(size))) state.SkipWithError("open failed");
        RunEvents(2000); // the live loop and the running backup on the part opened
        grown = ResidentBytes() - before;
        heap = HeapInUse() - heapBefore;
        // The running backup checks the opened part against its file a slice a tick (a minute at
        // 100,000 elements): what it keeps once the whole part is checked, the check done at once.
        if (MainForm->RunningBackup) MainForm->RunningBackup->Flush(MainForm->GeometricSet, {});
        RunEvents(500);
        grownChecked = ResidentBytes() - before;
        // What a view over the element tree holds for its rows: a second view of the same
        // model, its rows laid out as the tree's own.
        const double withoutProbe = HeapInUse();
        {
            QTreeView probe;
            probe.setUniformRowHeights(true);
            probe.setModel(MainForm->ObjectXTreeView->model());
            probe.doItemsLayout();
            treeView = HeapInUse() - withoutProbe;
        }
    }
    state.counters["heap_MB"] = heap / 1e6;
    state.counters["tree_view_MB"] = treeView / 1e6;
    const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["grown_MB"] = grown / 1e6;
    state.counters["grown_per_file"] = grown / fileBytes;
    state.counters["checked_per_file"] = grownChecked / fileBytes;
}

// Each size: the load, then the open.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
}
// The resident growth first, smaller size first: after a larger part the process re-uses pages the
// allocator could not give back, and a smaller open would seem to grow by nothing.
BENCHMARK(BM_OpenProjectResident)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadProject)->Apply(Sizes);
BENCHMARK(BM_OpenProject)->Apply(Sizes);

// Prints each open over the load of its size in the same run, and each open's resident growth
// over its file.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            const std::string kind = name.substr(0, slash);
            const std::string size = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
            if (kind == "BM_LoadProject") loads_[size] = run.GetAdjustedRealTime();
            if (kind == "BM_OpenProject" && loads_.count(size))
                GetOutputStream() << "open / load at " << size << ": "
                                  << run.GetAdjustedRealTime() / loads_[size] << " (target 1.5)\n";
            if (const auto grown = run.counters.find("grown_per_file");
                kind == "BM_OpenProjectResident" && grown != run.counters.end())
                GetOutputStream() << "resident growth / file at " << size << ": " << grown->second.value
                                  << ", the part checked by the backup "
                                  << run.counters.at("checked_per_file").value << " (target 3)\n";
        }
    }

private:
    std::map<std::string, double> loads_;
};

} // namespace

int main(int argc, char** argv) {
    // A question the open or the new may ask (save the part?) is answered no: nothing is written.
    const int result = RunWholeProgram(argc, argv, tavro::MsgResult::No, [](const QString&) {
        TRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        return 0;
    });
    sampleproject::RemoveSampleProjects();
    return result;
}
