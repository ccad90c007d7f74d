// tavro-simulator: the machine simulator window on the process's machine, with its camera and
// serial boxes, until the main window hosts it.

#include "camera.h"
#include "machine.h"
#include "motionboard.h"
#include "serialboxes.h"
#include "simulatorwindow.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tavro::sim::Machine& machine = tavro::sim::TheMachine();
    tavro::sim::Camera camera(machine);
    tavro::sim::SerialBoxes boxes(machine);
    const auto boards = tavro::sim::InstallMotionBoards(machine);
    for (const auto& port :
         {machine.Settings().ledPort, machine.Settings().pedalPort, machine.Settings().joystickPort})
        if (const auto path = tavro::sim::ports::PathOf(port))
            std::printf("%s on %s\n", port.c_str(), path->c_str());
    std::fflush(stdout);
    tavro::sim::SimulatorWindow window(machine, &camera, boards.empty() ? nullptr : boards.front().get());
    window.show();
    return app.exec();
}
