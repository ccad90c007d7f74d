// A 50-step part program run on the part laid down again, as a motorised machine runs it: 20
// holes measured with the interactive circle tool (each found by the locator first), 20 centre
// distances and 10 SPC postings. The stage moves and the camera's pictures (the simulator's
// work) are left out of the time; what remains is the program's own work per run.

#include "autoinspection.h"
#include "camera.h"
#include "geometricset.h"
#include "measureui.h"
#include "offscreenmain.h"
#include "programrun.h"
#include "scenes.h"
#include "services.h"
#include "shiftstate.h"
#include "spcseam.h"
#include "tooltest.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

namespace sim = tavro::sim;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kMmPerPixel = 0.005;
// The test part's holes: the two large ones and the point pattern.
struct THole {
    sim::Vec2 centre;
    double radius;
};
std::vector<THole> Holes() {
    std::vector<THole> holes{{{-4.0, -1.8}, 0.6}, {{-4.0, 2.0}, 1.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            holes.push_back({{2.6 + 0.5 * i, -2.6 + 0.5 * j}, 0.12});
    return holes;
}

class TNoSpc : public TSpcSeam {
public:
    std::vector<TSpcStatistic> Items{1};
    int ItemCount() const override { return 1; }
    bool AddValue(int item, double value) override { return Items.at(std::size_t(item)).AddValue(value); }
    void ShowAnalysis(int) override {}
    void ShowDataGrid() override {}
    void ShowItemRow(int) override {}
    const TSpcStatistic* ItemRecord(int item) const override { return item == 0 ? &Items[0] : nullptr; }
};

// The machine under the run: a camera over the part at its pose; a move places the stage and
// takes the picture there with the clock stopped.
class TBenchMachine : public TRunHost {
public:
    tooltest::Camera camera{kWidth, kHeight, kMmPerPixel};
    sim::PartPose pose;
    benchmark::State* state = nullptr;
    std::uint64_t frames = 0;

    void Look(double x, double y) {
        camera.MoveStage({x, y});
        const sim::View table = camera.scene;
        camera.scene = sim::PartView(table, pose);
        camera.Render(sim::TestPartScene(), {0.6, 1.5, frames + 1});
        camera.scene = table;
    }
    bool Motorised() const override { return true; }
    void StagePosition(double& x, double& y, double& z) override {
        x = camera.scene.centre.x;
        y = camera.scene.centre.y;
        z = 0;
    }
    bool DriveTo(double x, double y, double) override {
        if (state) state->PauseTiming();
        Look(x, y);
        if (state) state->ResumeTiming();
        return true;
    }
    bool SetZoomAndLights(const TAutoMethodInspection&) override { return true; }
    std::uint64_t FramesShown() const override { return frames; }
    void ViewSize(double& width, double& height) override {
        width = kWidth * kMmPerPixel;
        height = kHeight * kMmPerPixel;
    }
    TMeasureUI* ui = nullptr;
    void BeginReplay(const TAutoMethodInspection& step) override { ui->BeginReplay(step); }
    bool ReplayEvent(const TAutoMethodInspection&, const TStepEvent& event, double x, double y) override {
        return ui->ReplayEvent(event, x, y);
    }
    void EndReplay(const TAutoMethodInspection&) override { ui->EndReplay(); }
    bool LocateCircle(double x, double y, double r, double& fx, double& fy, bool& whole) override {
        return ui->LocateCircle(x, y, r, fx, fy, whole);
    }
    void BuildPartFrame(int, int, int) override {}
    void ShowGuidance(bool, double, double, bool) override {}
    void ShowProgress(int, int, const std::string&) override {}
    void RunEnded(const std::string&, int) override {}
};

struct TBench {
    TBenchMachine machine;
    TImage drawing{495, 414};
    TImage hitMap{495, 414};
    TGeometricSet set;
    TAutoInspection document;
    TMeasureUI ui;
    TNoSpc spc;
    KzImageBW8 grey;
    TCursor cursor = crDefault;

    TBench() {
        tavro::SetBeepHandler([](int, int) {});
        set.Init(nullptr, &drawing, &hitMap, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        set.Document = &document;
        set.SpcItems = &spc;
        document.MeasuringSet = &set;
        ui.SetLiveImage(&machine.camera.view);
        ui.SetImages(&machine.camera.frame, &grey);
        ui.AttachTools(&machine.camera.calibration, &cursor);
        ui.SetGeometricSet(&set);
        set.ImageSteps = &ui;
        machine.ui = &ui;
        Teach();
    }

    static void Click(TMeasureUI& ui, sim::Vec2 pixel, TMouseButton button) {
        const int x = static_cast<int>(std::lround(pixel.x)), y = static_cast<int>(std::lround(pixel.y));
        const TShiftState shift = button == mbLeft ? TShiftState(ssLeft) : TShiftState(ssRight);
        ui.TakeStagePoint(x, y, shift, button);
        ui.FinishImageTool(x, y, shift, button);
    }

    // The centre distance of two holes.
    void Distance(int first, int second) {
        set.SetMeasureMode(6);
        for (int pick : {first, second}) {
            PickedIndex = pick;
            set.RunMeasureMode(1, 0, 0);
        }
    }
    void Posting() {
        TAutoMethodInspection posting;
        posting.Kind = 1015;
        posting.Spc.ItemName = "distance";
        posting.Spc.QuantityName = "Line_Length";
        posting.Spc.ElementNumber = static_cast<int>(set.Elements.size());
        posting.SpcIndex = 0;
        document.CommitStep(posting);
    }

    // The program taught on the part where it lies first: 20 holes (the part's holes over and
    // over), each hole's distance to the one before and the last one's to the first, and an SPC
    // posting of every second distance.
    void Teach() {
        tavro::ShiftKeyOverride shiftUp(false);
        document.Learning = 1;
        document.Mode = 1;
        const std::vector<THole> holes = Holes();
        int previous = -1;
        for (int k = 0; k < 20; ++k) {
            const THole& hole = holes[static_cast<std::size_t>(k) % holes.size()];
            machine.Look(hole.centre.x + 0.05, hole.centre.y - 0.05);
            ui.SelectToolOfCircleMeasuring();
            for (double degrees : {30.0, 150.0, 270.0}) {
                const double a = degrees * std::numbers::pi / 180.0;
                Click(ui,
                      machine.camera.Pixel({hole.centre.x + hole.radius * std::cos(a),
                                            hole.centre.y + hole.radius * std::sin(a)}),
                      mbLeft);
            }
            Click(ui, machine.camera.Pixel(hole.centre), mbRight);
            const int measured = static_cast<int>(set.Elements.size()) - 1;
            if (k > 0) {
                Distance(previous, measured);
                if (k % 2 == 1) Posting();
            }
            previous = measured;
        }
        Distance(previous, 0);
        document.Learning = 0;
        document.Mode = 0;
    }
};

// One run of the program on the part laid 1.5 mm right, 0.8 mm down and turned 3 degrees.
void BM_RunFiftySteps(benchmark::State& state) {
    static TBench bench;
    bench.machine.pose = {1.5, -0.8, 3.0 * std::numbers::pi / 180.0};
    const std::size_t steps = bench.document.Steps.size();
    TProgramRun run(bench.document, bench.set, bench.machine);
    bench.machine.state = &state;
    tavro::ShiftKeyOverride shiftUp(false);
    for (auto _ : state) {
        run.Start(TFailureMethod::Stop);
        // One live frame a tick, as the live loop shows them.
        while (run.Active()) {
            ++bench.machine.frames;
            run.Tick();
        }
        if (run.Result().Stopped) state.SkipWithError("the run stopped");
    }
    bench.machine.state = nullptr;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["per_step"] =
        benchmark::Counter(static_cast<double>(steps),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunFiftySteps)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOffscreen(argc, argv);
}
