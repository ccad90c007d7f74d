#pragma once
// The simulated machine the program runs on by default: the process's machine answers like a real
// one (scale boards, motion boards, the LED controller, pedal and joystick boxes on their serial
// ports), its zoom motor starts where the first-start calibration was taken, and the machine
// simulator window stands beside the main window as the operator's hands.

#include <memory>
#include <vector>

#include "deviceio.h"

class QWidget;

namespace tavro::sim {
class Camera;
class Machine;
class MotionBoard;
class SerialBoxes;
class SimulatorWindow;
} // namespace tavro::sim

namespace tavro::vendor {
class SimulatedScaleBoards;
}

// The zoom motor's position at start: the first-start calibration holds there.
inline constexpr int kStartZoomPulses = 1000;

// The program's start puts the process's stage over a hole of the test part, so the first live
// picture shows a feature of it (before the windows read the scales).
void PlaceStageAtFirstSight();

class TSimulatedMachine {
public:
    // Registers the boards and opens the serial boxes of the machine; sets its zoom.
    explicit TSimulatedMachine(tavro::sim::Machine& machine);
    // Closes the window and takes the boards and boxes away again.
    ~TSimulatedMachine();
    TSimulatedMachine(const TSimulatedMachine&) = delete;
    TSimulatedMachine& operator=(const TSimulatedMachine&) = delete;

    tavro::sim::Machine& Machine() { return machine_; }
    // The simulator window, made on first use; closing it only hides it, and it never keeps the
    // program running after the main window closed.
    tavro::sim::SimulatorWindow& Window();
    // Shows the window to the right of the main window's frame.
    void ShowBeside(const QWidget& mainWindow);

private:
    tavro::sim::Machine& machine_;
    std::unique_ptr<tavro::vendor::SimulatedScaleBoards> scales_;
    std::vector<std::shared_ptr<tavro::sim::MotionBoard>> boards_;
    std::vector<tavro::deviceio::DeviceId> boardIds_;
    std::unique_ptr<tavro::sim::SerialBoxes> boxes_;
    std::unique_ptr<tavro::sim::Camera> camera_;
    std::unique_ptr<tavro::sim::SimulatorWindow> window_;
};
