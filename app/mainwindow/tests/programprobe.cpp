// The whole program in a process of its own, for the tests that end it as a machine ends: killed,
// or its X server gone. It starts as the entry starts it, measures a hole of the test part through
// the window's controls, prints the circle with every digit, and once the running backup holds it
// prints "kept" and runs on until it is ended. Boxes are printed and answered Yes.
//
// With "large" it opens a project of 20,000 points through the Open command instead, adds 200
// circles as measured holes are added, prints "added" and runs on; with "large-save" it then waits
// until the running backup holds the 200, prints "saving" and saves the project.
#include "wholeprogram.h"

#include "eventguard.h"
#include "filechoice.h"
#include "files.h"
#include "geometricset.h"
#include "point2d.h"
#include "runningbackup.h"
#include "services.h"

#include "machine.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::size_t CirclesInRunningBackup() {
    const std::filesystem::path file = TRunningBackup::PartFile(tavro::MachineFolder() / "TAVROTEMP");
    const std::string text = ReadText(file);
    std::size_t circles = 0;
    for (std::size_t at = text.find("Circle\n"); at != std::string::npos; at = text.find("Circle\n", at + 1))
        ++circles;
    return circles;
}

bool RunningBackupHoldsOneElement() {
    return CirclesInRunningBackup() == 1;
}

constexpr int kLargePart = 20000;
constexpr int kAdded = 200;

// A project of 20,000 points opened through the Open command, 200 circles added after it.
int OpenLargePartAndAdd(bool save) {
    const std::string project = (tavro::MachineFolder() / "Large.kdp").string();
    {
        TGeometricSet part;
        for (int i = 0; i < kLargePart; ++i) {
            auto point = std::make_unique<TPoint2D>();
            point->GlobalX = (i % 200) * 0.5;
            point->GlobalY = (i / 200) * 0.5;
            part.Elements.push_back(std::move(point));
        }
        if (!part.SaveToFile(project)) return 6;
    }

    {
        tavro::FileChoiceRecorder choices;
        choices.Answer(project);
        MainForm->OpenClick();
    }
    if (MainForm->GeometricSet.Elements.size() != kLargePart) return 7;

    {
        const TGeometricSet::TDrawingBatch batch(MainForm->GeometricSet);
        for (int i = 0; i < kAdded; ++i) {
            auto circle = std::make_unique<TCircle>();
            circle->Center.GlobalX = 1.0 / 3.0 + i;
            circle->Center.GlobalY = -2.0 / 7.0;
            circle->Radius = 0.6;
            circle->Diameter = 1.2;
            MainForm->GeometricSet.AppendNewElement(std::move(circle), nullptr);
        }
    }
    MainForm->GeometricSet.ShowLastResult();
    std::printf("added\n");
    std::fflush(stdout);
    if (!save) return 0;
    if (!WaitFor([] { return CirclesInRunningBackup() == kAdded; })) return 8;
    std::printf("saving\n");
    std::fflush(stdout);
    MainForm->SaveClick();
    std::printf("saved\n");
    std::fflush(stdout);
    return 0;
}

std::array<double, 3> Stage() {
    tavro::sim::Machine& m = tavro::sim::TheMachine();
    return {m.Position(tavro::sim::Axis::X), m.Position(tavro::sim::Axis::Y),
            m.Position(tavro::sim::Axis::Z)};
}

// With TAVRO_PROBE_JOG set, on the motorised folder the test prepared: the stick pushed until the
// stage jogs ("jogging"), then run on until ended. When the stage is stopped, the probe says
// whether it came to rest within the stage's deceleration ("rest 1"): the process may end right
// after (its X server gone), as a real card's jog would run on.
int JogUntilEnded() {
    if (!WaitFor([] { return MainForm->JoyStickTimer->isActive(); })) return 6;
    MainForm->Motion.AddJogEnder([] {
        // The stop is commanded before the enders run: wait for the axes' deceleration to end.
        tavro::sim::Machine& machine = tavro::sim::TheMachine();
        Eventually([&] {
            return !machine.Busy(tavro::sim::Axis::X) && !machine.Busy(tavro::sim::Axis::Y) &&
                   !machine.Busy(tavro::sim::Axis::Z);
        });
        const std::array<double, 3> first = Stage();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::printf("rest %d\n", Stage() == first ? 1 : 0);
        std::fflush(stdout);
    });
    tavro::sim::TheMachine().SetJoystick(0.6, 0, 0);
    const double from = Stage()[0];
    if (!WaitFor([&] { return Stage()[0] > from + 0.5; })) return 7;
    std::printf("jogging\n");
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    TTavroApplication app(argc, argv);
    const bool jog = std::getenv("TAVRO_PROBE_JOG") != nullptr;
    tavro::SetMessageBoxHandler(
        [jog](const std::string& text, const std::string& caption, tavro::MsgButtons) {
            std::printf("box: %s|%s\n", text.c_str(), caption.c_str());
            std::fflush(stdout);
            // The jogging probe leaves the home where it is.
            if (jog && text.find("Search Home!!") != std::string::npos) return tavro::MsgResult::No;
            return tavro::MsgResult::Yes;
        });
    TProgram program(10);
    if (!program.Start()) return 1;
    if (!WaitFor([] { return MainForm->timerLive->isActive() && MainForm->P_Camera->isChecked(); })) return 2;
    if (jog) return JogUntilEnded();
    const tavro::ShiftKeyOverride shiftUp{false};
    if (const std::string mode = argc > 1 ? argv[1] : ""; mode == "large" || mode == "large-save") {
        if (const int failed = OpenLargePartAndAdd(mode == "large-save")) return failed;
        return QApplication::exec();
    }
    if (!wholeprogram::PlaceStage(-3.7, -1.6)) return 3;
    const TCircle* circle = wholeprogram::MeasureHole();
    if (!circle) return 4;
    std::printf("measured %.17g %.17g %.17g\n", circle->GetCenter().GlobalX, circle->GetCenter().GlobalY,
                circle->Diameter);
    std::fflush(stdout);
    if (!WaitFor(RunningBackupHoldsOneElement)) return 5;
    std::printf("kept\n");
    std::fflush(stdout);
    return QApplication::exec();
}
