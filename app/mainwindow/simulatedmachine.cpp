#include "simulatedmachine.h"

#include "camera.h"
#include "counterboards.h"
#include "machine.h"
#include "motionboard.h"
#include "serialboxes.h"
#include "simulatorwindow.h"

#include <QWidget>

TSimulatedMachine::TSimulatedMachine(tavro::sim::Machine& machine)
    : machine_(machine), scales_(std::make_unique<tavro::vendor::SimulatedScaleBoards>(machine)),
      boxes_(std::make_unique<tavro::sim::SerialBoxes>(machine)) {
    for (int id : machine.Settings().motionBoardIds) {
        boards_.push_back(std::make_shared<tavro::sim::MotionBoard>(machine, id));
        boardIds_.push_back(tavro::sim::InstallMotionBoard(boards_.back()));
    }
    machine.SetZoom(kStartZoomPulses);
}

TSimulatedMachine::~TSimulatedMachine() {
    window_.reset();
    for (tavro::deviceio::DeviceId id : boardIds_)
        tavro::deviceio::Unregister(id);
}

tavro::sim::SimulatorWindow& TSimulatedMachine::Window() {
    if (!window_) {
        camera_ = std::make_unique<tavro::sim::Camera>(machine_);
        window_ = std::make_unique<tavro::sim::SimulatorWindow>(machine_, camera_.get(),
                                                                 boards_.empty() ? nullptr : boards_.front().get());
        // A top-level window that is only hidden when closed must not keep the program alive.
        window_->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return *window_;
}

void TSimulatedMachine::ShowBeside(const QWidget& mainWindow) {
    tavro::sim::SimulatorWindow& window = Window();
    const QRect frame = mainWindow.frameGeometry();
    window.move(frame.right() + 1, frame.top());
    window.show();
}
