#include "simulatedmachine.h"

#include "camera.h"
#include "counterboards.h"
#include "machine.h"
#include "motionboard.h"
#include "scenes.h"
#include "serialboxes.h"
#include "simulatorwindow.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

TSimulatedMachine::TSimulatedMachine(tavro::sim::Machine& machine)
    : machine_(machine), scales_(std::make_unique<tavro::vendor::SimulatedScaleBoards>(machine)),
      boxes_(std::make_unique<tavro::sim::SerialBoxes>(machine)) {
    for (int id : machine.Settings().motionBoardIds) {
        boards_.push_back(std::make_shared<tavro::sim::MotionBoard>(machine, id));
        boardIds_.push_back(tavro::sim::InstallMotionBoard(boards_.back()));
    }
    machine.SetZoom(kStartZoomPulses);
}

// The bare plate fills the whole field at the table origin, a uniform dark picture that tells a new
// user nothing: the stage starts over the small hole, which the live image then shows whole.
void PlaceStageAtFirstSight() {
    using tavro::sim::Axis;
    tavro::sim::Machine& machine = tavro::sim::TheMachine();
    machine.PlaceAt(Axis::X, tavro::sim::TestPartLayout::smallHole.x);
    machine.PlaceAt(Axis::Y, tavro::sim::TestPartLayout::smallHole.y);
}

TSimulatedMachine::~TSimulatedMachine() {
    window_.reset();
    for (tavro::deviceio::DeviceId id : boardIds_)
        tavro::deviceio::Unregister(id);
}

tavro::sim::SimulatorWindow& TSimulatedMachine::Window() {
    if (!window_) {
        camera_ = std::make_unique<tavro::sim::Camera>(machine_);
        window_ = std::make_unique<tavro::sim::SimulatorWindow>(
            machine_, camera_.get(), boards_.empty() ? nullptr : boards_.front().get());
        // A top-level window that is only hidden when closed must not keep the program alive.
        window_->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return *window_;
}

void TSimulatedMachine::ShowBeside(const QWidget& mainWindow) {
    tavro::sim::SimulatorWindow& window = Window();
    window.adjustSize();
    const QRect frame = mainWindow.frameGeometry();
    int left = frame.right() + 1;
    // On a narrow screen it keeps to the screen's right edge rather than leaving the screen.
    if (const QScreen* screen = mainWindow.screen()) {
        const QRect room = screen->availableGeometry();
        if (left + window.width() > room.right() + 1)
            left = std::max(room.left(), room.right() + 1 - window.width());
    }
    window.move(left, frame.top());
    window.show();
}
