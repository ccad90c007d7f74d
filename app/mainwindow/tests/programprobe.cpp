// The whole program in a process of its own, for the tests that end it as a machine ends: killed,
// or its X server gone. It starts as the entry starts it, measures a hole of the test part through
// the window's controls, prints the circle with every digit, and once the running backup holds it
// prints "kept" and runs on until it is ended. Boxes are printed and answered Yes.
#include "wholeprogram.h"

#include "eventguard.h"
#include "files.h"
#include "runningbackup.h"
#include "services.h"

#include <cstdio>

namespace {

bool RunningBackupHoldsOneElement() {
    const std::filesystem::path file = TRunningBackup::PartFile(tavro::MachineFolder() / "TAVROTEMP");
    const std::string text = ReadText(file);
    std::size_t circles = 0;
    for (std::size_t at = text.find("Circle\n"); at != std::string::npos; at = text.find("Circle\n", at + 1))
        ++circles;
    return circles == 1;
}

} // namespace

int main(int argc, char** argv) {
    TTavroApplication app(argc, argv);
    tavro::SetMessageBoxHandler([](const std::string& text, const std::string& caption, tavro::MsgButtons) {
        std::printf("box: %s|%s\n", text.c_str(), caption.c_str());
        std::fflush(stdout);
        return tavro::MsgResult::Yes;
    });
    TProgram program(10);
    if (!program.Start()) return 1;
    if (!WaitFor([] { return MainForm->timerLive->isActive() && MainForm->P_Camera->isChecked(); })) return 2;
    const tavro::ShiftKeyOverride shiftUp{false};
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
