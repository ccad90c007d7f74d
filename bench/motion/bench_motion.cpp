// A 50-step program on the motorised simulated machine (Orvane card, USB scales, the real clock):
// the stage driven to each step's place as a run drives it, with the window's events running
// beside it (the live loop's 150 ms timer and an idle 5 ms one). Each step's wall time is split
// into its travel (until the card last reports the axes stopped), the configured settle time and
// the rest: the run's own work and waiting, which should stay within 100 ms a step.

#include "cnc.h"
#include "counterboards.h"
#include "countercard.h"
#include "countercards.h"
#include "deviceio.h"
#include "inifile.h"
#include "machine.h"
#include "motionboard.h"
#include "motioncard.h"
#include "offscreenmain.h"

#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

namespace sim = tavro::sim;
using Clock = std::chrono::steady_clock;

constexpr int kSteps = 50;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void FiftyStepRun(benchmark::State& state) {
    sim::Machine machine(sim::MachineSettings{}, std::make_shared<sim::RealClock>());
    auto board = std::make_shared<sim::MotionBoard>(machine, 0);
    auto box = std::make_shared<tavro::vendor::UsbScaleBox>(machine);
    const std::vector<tavro::deviceio::DeviceId> ids{sim::InstallMotionBoard(board),
                                                     tavro::vendor::InstallUsbScaleBox(box, 0)};
    QTemporaryDir folder;
    tavro::TIniFile config(folder.path().toStdString() + "/TAVROPAR.ini");
    config.WriteInteger("KERNEL", "Motorized", 1);
    config.WriteInteger("KERNEL", "CounterCardType", 0);
    for (const char* sign : {"RulerSignX", "RulerSignY", "RulerSignZ"})
        config.WriteInteger("KERNEL", sign, 0);
    RegisterCounterCardMakers();
    TCNC cnc;
    std::unique_ptr<TCounterCard> reader = CreateCounterCard(config, folder.path().toStdString()).Card;
    std::unique_ptr<TMotionCard> card = CreateMotionCard(config, cnc);
    cnc.CounterCard = reader.get();
    cnc.ClockMicroseconds = [&] { return machine.NowMicroseconds(); };
    if (!reader || !card || !cnc.OpenDevices()) {
        state.SkipWithError("the simulated machine did not open");
        return;
    }

    // The window's timers beside the run; the travel's end seen within a millisecond.
    QTimer live, idle, watch;
    live.start(TCNC::kLiveTickMs);
    idle.start(5);
    Clock::time_point travelEnd;
    bool wasStopped = true;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool stopped = card->IsAllStopped();
        if (stopped && !wasStopped) travelEnd = Clock::now();
        wasStopped = stopped;
    });
    watch.start(1);

    double travel = 0, own = 0;
    const double settle = cnc.SettleCount * TCNC::kSettleSampleMs;
    for (auto _ : state) {
        travel = own = 0;
        for (int step = 0; step < kSteps; ++step) {
            // The steps' places on a ring of 4 mm: about 0.5 mm apart.
            const double a = 2 * std::numbers::pi * step / kSteps;
            const auto start = Clock::now();
            travelEnd = start;
            wasStopped = false;
            if (!cnc.MoveTo(static_cast<float>(4 * std::cos(a)), static_cast<float>(4 * std::sin(a)), 0, 3,
                            0.005)) {
                state.SkipWithError("a move did not arrive");
                break;
            }
            const auto end = Clock::now();
            travel += Ms(travelEnd - start);
            own += Ms(end - travelEnd) - settle;
        }
    }
    state.counters["travel_ms_per_step"] = travel / kSteps;
    state.counters["settle_ms_per_step"] = settle;
    state.counters["own_ms_per_step"] = own / kSteps;

    card.reset();
    reader.reset();
    for (tavro::deviceio::DeviceId id : ids)
        tavro::deviceio::Unregister(id);
}

} // namespace

BENCHMARK(FiftyStepRun)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv) {
    return RunBenchmarksOffscreen(argc, argv);
}
