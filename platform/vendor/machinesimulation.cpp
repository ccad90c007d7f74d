#include "machinesimulation.h"

#include "camera.h"
#include "counterboards.h"
#include "machine.h"
#include "motionboard.h"
#include "serialboxes.h"
#include "simulatorwindow.h"
#include "windowplacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace tavro::vendor {

MachineSimulation::MachineSimulation(sim::Machine& machine)
    : machine_(machine), scales_(std::make_unique<SimulatedScaleBoards>(machine)),
      boxes_(std::make_unique<sim::SerialBoxes>(machine)) {
    for (int id : machine.Settings().motionBoardIds) {
        boards_.push_back(std::make_shared<sim::MotionBoard>(machine, id));
        boardIds_.push_back(sim::InstallMotionBoard(boards_.back()));
    }
}

MachineSimulation::~MachineSimulation() {
    window_.reset();
    for (deviceio::DeviceId id : boardIds_)
        deviceio::Unregister(id);
}

sim::SimulatorWindow& MachineSimulation::Window() {
    if (!window_) {
        camera_ = std::make_unique<sim::Camera>(machine_);
        window_ = std::make_unique<sim::SimulatorWindow>(machine_, camera_.get(),
                                                         boards_.empty() ? nullptr : boards_.front().get());
        // A top-level window that is only hidden when closed must not keep the program alive.
        window_->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return *window_;
}

void MachineSimulation::ShowBeside(const QWidget& programWindow) {
    sim::SimulatorWindow& window = Window();
    const QRect frame = programWindow.frameGeometry();
    // Not yet shown, the simulator has no frame: the program window's decoration stands for it.
    const QSize decoration = frame.size() - programWindow.size();
    const QScreen* screen = programWindow.screen();
    const QRect room = screen ? screen->availableGeometry() : frame;
    // In the room right of the program window, its picture smaller on a small screen; where even
    // that does not fit, within the screen, clear of the program window where it has room.
    const QSize beside(room.right() - frame.right() - decoration.width(),
                       room.height() - decoration.height());
    if (!window.FitWithin(beside)) window.FitWithin(room.size() - decoration);
    const std::array<QRect, 1> clear{frame};
    PlaceClearOf(window, {frame.right() + 1, frame.top()}, clear, decoration);
    window.show();
    KeepOnScreenWhenShown(window);
}

void MachineSimulation::ShowBesideWhenShown(QWidget& programWindow) {
    // Once the program window is framed, so its title bar is on the screen and its frame is where
    // the simulator goes beside.
    PlaceWhenFramed(programWindow, [this](QWidget& shown) {
        KeepOnScreen(shown);
        MakeRoomBeside(shown);
        ShowBeside(shown);
    });
}

void MachineSimulation::MakeRoomBeside(QWidget& programWindow) {
    const QScreen* screen = programWindow.screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry(), frame = programWindow.frameGeometry();
    sim::SimulatorWindow& window = Window();
    window.FitWithin(room.size() * 4); // as large as it gets
    const int over = frame.right() + window.width() + (frame.width() - programWindow.width()) - room.right();
    if (over > 0) programWindow.move(std::max(room.left(), frame.left() - over), frame.top());
}

} // namespace tavro::vendor
