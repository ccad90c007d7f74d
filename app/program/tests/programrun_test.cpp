// A run stopped stays stopped, whatever call the stop came in (a construction's box, the zoom
// motor's wait of a retry), and a zoom or a drive that did not arrive fails its step as a feature
// not found does: the run on a machine of its own, whose calls the test scripts.
#include "programrun.h"

#include "toolbench.h"

#include "autoinspection.h"
#include "circle.h"
#include "services.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

// The machine under the run: every drive arrives (unless told), the tool finds the taught circle
// where the event points, and the live image shows a new frame at every look.
struct RunBench : ToolBench, TRunHost {
    RunBench() {
        doc.MeasuringSet = &set;
        set.Document = &doc;
        set.DistanceDialog = &dialog;
    }

    bool Motorised() const override { return true; }
    void StagePosition(double& x, double& y, double& z) override {
        x = stageX;
        y = stageY;
        z = 0;
    }
    bool DriveTo(double x, double y, double) override {
        drives.push_back({x, y});
        if (driveFailures > 0 && driveFailures--) return false;
        stageX = x;
        stageY = y;
        return true;
    }
    bool SetZoomAndLights(const TAutoMethodInspection&) override {
        if (duringZoom) duringZoom();
        return !(zoomFailures > 0 && zoomFailures--);
    }
    std::uint64_t FramesShown() const override { return ++frames; }
    void ViewSize(double& width, double& height) override {
        width = 5;
        height = 4;
    }
    void BeginReplay(const TAutoMethodInspection&) override {}
    bool ReplayEvent(const TAutoMethodInspection& step, const TStepEvent&, double x, double y) override {
        replayedAt.push_back({x, y});
        if (replayFailures > 0 && replayFailures--) return false;
        Circle(x, y, dynamic_cast<const TCircle&>(*step.FirstProduct).Radius);
        return true;
    }
    void EndReplay(const TAutoMethodInspection&) override {}
    bool LocateCircle(double x, double y, double, double& foundX, double& foundY, bool& whole) override {
        foundX = x;
        foundY = y;
        whole = true;
        return true;
    }
    void BuildPartFrame(int, int, int) override {}
    void ShowGuidance(bool, double, double, bool) override {}
    void ShowProgress(int, int, const std::string&) override {}
    void RunEnded(const std::string& text, int) override {
        ++ended;
        verdict = text;
    }

    // A circle measured with one click at its centre, the stage standing there.
    void CircleStep(double x, double y, double radius) {
        Circle(x, y, radius);
        TAutoMethodInspection step;
        step.Kind = 3;
        step.ElementIndex = Last();
        step.FirstProduct = TAutoInspection::CopyElement(*set.Elements.back());
        TStepEvent click;
        click.RealX = click.StageX = x;
        click.RealY = click.StageY = y;
        step.Gesture = {click};
        doc.Steps.push_back(step);
    }
    // The crossing points of two circles of the part (by their places).
    void IntersectionStep(int first, int second) {
        TAutoMethodInspection step;
        step.Kind = 43;
        step.PointTable = {{first, -1}, {second, -1}};
        step.ElementIndex = Count() + 1;
        doc.Steps.push_back(step);
    }
    // The live loop's ticks until the run ends (or gives up waiting).
    void TickToEnd() {
        for (int i = 0; i < 1000 && run.Active(); ++i)
            run.Tick();
    }

    DistanceDialog dialog;
    TAutoInspection doc;
    TProgramRun run{doc, set, *this};
    double stageX = 0, stageY = 0;
    mutable std::uint64_t frames = 0;
    int driveFailures = 0, zoomFailures = 0, replayFailures = 0;
    std::function<void()> duringZoom;
    std::vector<std::pair<double, double>> drives, replayedAt;
    int ended = 0;
    std::string verdict;
};

// A box that a step's work opens, answered with Esc: the run's stop comes from inside the call.
class EscInTheBox {
public:
    EscInTheBox(TProgramRun& run, std::vector<std::string>& texts) {
        previous_ = tavro::SetMessageBoxHandler(
            [&run, &texts](const std::string& text, const std::string&, tavro::MsgButtons) {
                texts.push_back(text);
                run.Stop();
                return tavro::MsgResult::Ok;
            });
    }
    ~EscInTheBox() { tavro::SetMessageBoxHandler(previous_); }
    EscInTheBox(const EscInTheBox&) = delete;
    EscInTheBox& operator=(const EscInTheBox&) = delete;

private:
    tavro::MessageBoxHandler previous_;
};

TEST(ProgramRunStop, EscInAConstructionsBoxEndsTheRunWithNoDriveAfterIt) {
    RunBench bench;
    bench.CircleStep(0, 0, 1);
    bench.CircleStep(10, 0, 1);
    // Two circles apart: their crossing tells the operator there is none.
    bench.IntersectionStep(0, 1);
    bench.CircleStep(40, 25, 1);
    std::vector<std::string> boxes;
    const EscInTheBox esc(bench.run, boxes);
    ASSERT_TRUE(bench.run.Start(TFailureMethod::Skip));
    bench.TickToEnd();

    ASSERT_EQ(boxes.size(), 1u) << "the construction told of no crossing";
    EXPECT_FALSE(bench.run.Active());
    // Driven to the first two steps only: the stage stays where the Esc found it.
    const std::vector<std::pair<double, double>> drives{{0, 0}, {10, 0}};
    EXPECT_EQ(bench.drives, drives);
    EXPECT_EQ(bench.replayedAt.size(), 2u);
    EXPECT_EQ(bench.ended, 1);
    EXPECT_TRUE(bench.run.Result().Stopped);
    EXPECT_EQ(bench.run.Result().StoppedAt, 2);
    // Ticks after the end revive nothing.
    bench.run.Tick();
    bench.run.Go();
    EXPECT_FALSE(bench.run.Active());
    EXPECT_EQ(bench.drives.size(), 2u);
}

TEST(ProgramRunStop, EscInTheRetrysZoomWaitEndsTheRunWithNoDriveAfterIt) {
    RunBench bench;
    bench.CircleStep(0, 0, 1);
    bench.CircleStep(10, 0, 1);
    // The first look finds nothing: the run waits for the operator.
    bench.replayFailures = 1;
    ASSERT_TRUE(bench.run.Start(TFailureMethod::Retry));
    bench.TickToEnd();
    ASSERT_TRUE(bench.run.WaitingForOperator());
    ASSERT_EQ(bench.drives.size(), 1u);

    // The pedal tries again; Esc comes while the zoom motor drives.
    bench.duringZoom = [&bench] { bench.run.Stop(); };
    bench.run.Go();
    bench.TickToEnd();
    EXPECT_FALSE(bench.run.Active());
    EXPECT_FALSE(bench.run.WaitingForOperator());
    EXPECT_EQ(bench.drives.size(), 1u);
    EXPECT_EQ(bench.replayedAt.size(), 1u) << "no tool played after the stop";
    EXPECT_EQ(bench.ended, 1);
    EXPECT_TRUE(bench.run.Result().Stopped);
}

TEST(ProgramRunStop, AZoomOrADriveThatDidNotArriveFailsItsStep) {
    struct Case {
        const char* what;
        int zoomFailures, driveFailures;
    };
    for (const Case& c : {Case{"the zoom", 1, 0}, Case{"the drive", 0, 1}}) {
        SCOPED_TRACE(c.what);
        RunBench bench;
        bench.CircleStep(0, 0, 1);
        bench.CircleStep(10, 0, 1);
        bench.stageX = 5;
        bench.zoomFailures = c.zoomFailures;
        bench.driveFailures = c.driveFailures;
        ASSERT_TRUE(bench.run.Start(TFailureMethod::Skip));
        bench.TickToEnd();
        EXPECT_FALSE(bench.run.Active());
        EXPECT_EQ(bench.run.Result().Skipped, 1);
        // The tool played only where the stage stood at its step's place.
        const std::vector<std::pair<double, double>> played{{10, 0}};
        EXPECT_EQ(bench.replayedAt, played);
        ASSERT_EQ(bench.set.Elements.size(), 1u);
        EXPECT_EQ(bench.ended, 1);
    }
}

// A taught copy that does not lie where its step was measured (a program made from outside data)
// aligns nothing: its step fails, and the next step is driven to its own place, not 3 m off.
TEST(ProgramRunAlignment, ACopyFarFromItsStationsFailsItsStepAndMovesNoTarget) {
    for (const double off : {3000.0, 1e300}) {
        SCOPED_TRACE(off);
        RunBench bench;
        bench.CircleStep(0, 0, 1);
        bench.CircleStep(10, 0, 1);
        std::shared_ptr<TElement> far = TAutoInspection::CopyElement(*bench.doc.Steps[0].FirstProduct);
        auto& circle = dynamic_cast<TCircle&>(*far);
        circle.Center.GlobalX += off;
        bench.doc.Steps[0].FirstProduct = far;
        ASSERT_TRUE(bench.run.Start(TFailureMethod::Skip));
        bench.TickToEnd();
        EXPECT_FALSE(bench.run.Active());
        EXPECT_EQ(bench.run.Result().Skipped, 1);
        const std::vector<std::pair<double, double>> drives{{0, 0}, {10, 0}};
        EXPECT_EQ(bench.drives, drives);
    }
}

} // namespace
