#include "machinesimulation.h"

#include "camera.h"
#include "counterboards.h"
#include "machine.h"
#include "motionboard.h"
#include "serialboxes.h"
#include "simulatorwindow.h"
#include "windowplacement.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace tavro::vendor {

namespace {

// Shows the simulator beside a window the first time that window is shown.
class ShowBesideOnce : public QObject {
public:
    ShowBesideOnce(QWidget& window, MachineSimulation& simulation)
        : QObject(&window), simulation_(simulation) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            QWidget& window = *static_cast<QWidget*>(watched);
            window.removeEventFilter(this);
            // After the show, so the window's frame has its place.
            QTimer::singleShot(0, &window,
                               [&window, &simulation = simulation_] { simulation.ShowBeside(window); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    MachineSimulation& simulation_;
};

} // namespace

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
    window.adjustSize();
    const QRect frame = programWindow.frameGeometry();
    // On a narrow screen it keeps to the screen's edge rather than leaving the screen.
    PlaceOnScreen(window, {frame.right() + 1, frame.top()});
    window.show();
}

void MachineSimulation::ShowBesideWhenShown(QWidget& programWindow) {
    new ShowBesideOnce(programWindow, *this);
}

} // namespace tavro::vendor
