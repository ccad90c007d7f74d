#pragma once
// The simulated machine a program of the tree runs on by default: the process's machine answers
// like a real one (the scale boards, the motion boards, the LED controller, pedal and joystick
// boxes on their serial ports), and the machine simulator window stands beside the program's
// window as the operator's hands. The main program and every tool that talks to a board use it,
// so they share the ports and the machine folder.

#include "deviceio.h"

#include <memory>
#include <vector>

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

class MachineSimulation {
public:
    // Registers the boards and opens the serial boxes of the machine.
    explicit MachineSimulation(sim::Machine& machine);
    // Closes the window and takes the boards and boxes away again.
    ~MachineSimulation();
    MachineSimulation(const MachineSimulation&) = delete;
    MachineSimulation& operator=(const MachineSimulation&) = delete;

    sim::Machine& Machine() { return machine_; }
    // The simulator window, made on first use; closing it only hides it, and it never keeps the
    // program running after the program's own window closed.
    sim::SimulatorWindow& Window();
    // Shows the window to the right of the program window's frame, its picture smaller (and its
    // hand controls under it) where the room there is small; where even that does not fit, within
    // the screen, clear of the program window where it has room.
    void ShowBeside(const QWidget& programWindow);
    // The same, once, when the program window is first shown and framed, after keeping that window
    // on the screen, title bar and all.
    void ShowBesideWhenShown(QWidget& programWindow);

private:
    // The program window moved left, as far as the screen lets it, so the simulator at its full
    // size has room to its right.
    void MakeRoomBeside(QWidget& programWindow);

    sim::Machine& machine_;
    std::unique_ptr<SimulatedScaleBoards> scales_;
    std::vector<std::shared_ptr<sim::MotionBoard>> boards_;
    std::vector<deviceio::DeviceId> boardIds_;
    std::unique_ptr<sim::SerialBoxes> boxes_;
    std::unique_ptr<sim::Camera> camera_;
    std::unique_ptr<sim::SimulatorWindow> window_;
};

} // namespace tavro::vendor
