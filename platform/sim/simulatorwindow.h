#pragma once
// The machine simulator window: the operator's hands on the simulated machine. It shows the stage
// readouts and a camera thumbnail, moves the stage with the arrow keys (X, Y), Page Up/Down (Z),
// scaled to the field of view (keyjog.h; Shift for fast travel), and by dragging the thumbnail, sets the
// zoom, holds the pedal and probe while their buttons are pressed, deflects the joystick with a pad (and
// switches its power), chooses the scene, lays the test part at another place and turn, sets the ring and
// ambient light, and sets the input signals of a motion board. It drives the machine model and the board
// only through their public calls.

#include "camera.h"
#include "keyjog.h"
#include "machine.h"
#include "motionboard.h"

#include <QImage>
#include <QWidget>

#include <array>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class QTabWidget;
class QTimer;

namespace tavro::sim {

// A square pad: pressing or dragging deflects the joystick's X and Y by the pointer's offset
// from the centre (-1..1, Y up); releasing springs it back to rest.
class JoystickPad : public QWidget {
public:
    explicit JoystickPad(Machine& machine, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

public:
    // Springs back to rest, as a stick does when the hand leaves it.
    void LetGo();

private:
    void Deflect(QPointF at);
    Machine& machine_;
    QPointF knob_;
};

class SimulatorWindow : public QWidget {
public:
    // The camera and the board may be null: their parts of the window are then left out.
    SimulatorWindow(Machine& machine, Camera* camera, MotionBoard* board = nullptr,
                    QWidget* parent = nullptr);
    ~SimulatorWindow() override;

    // Refreshes the readouts and the thumbnail (the timers call these).
    void RefreshReadouts();
    void RefreshThumbnail();
    // Sized to fit room (the window without its frame): the picture shrinks, down to half its
    // width, and in a narrow room the stick, lights and board inputs go under it. False when even
    // that does not fit (the window is then as small as it gets).
    bool FitWithin(QSize room);
    // The hand leaves the keys, the pad and the Z knob: held keys stop their jogs, the pad and the
    // knob spring back. Runs when the window loses the keyboard or is blocked by a modal window,
    // whose release events it would never see.
    void LetGo();
    // Only the held keys: their jogs stop.
    void LetGoOfKeys();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void AddBoardInputs(QTabWidget* tabs);
    void AddPartPlacement(QBoxLayout* layout);
    // The stage and zoom keys reach the stage whichever control has the focus; only a field being
    // typed in keeps them (Esc hands them back). False for any other key.
    void TakeStageKeysFromControls();
    bool StageKeyPress(QKeyEvent* event);
    bool StageKeyRelease(QKeyEvent* event);
    // Whether the event is the release (or press) of a stage key whose jog runs.
    bool HoldsStageKey(const QKeyEvent* event) const;
    // Moves the controls to what the model holds now (the zoom keys, LED packets from the
    // program), without writing back, and never under the operator's hand.
    void FollowModel();

    Machine& machine_;
    Camera* camera_;
    MotionBoard* board_;
    QBoxLayout* layout_ = nullptr;
    QLabel* readout_ = nullptr;
    QLabel* thumbnail_ = nullptr;
    // The camera's frame for the thumbnail, grabbed into the same picture each refresh.
    QImage thumbnailFrame_;
    QSlider* zoom_ = nullptr;
    std::array<QSlider*, 5> rings_{};
    QSlider* ambient_ = nullptr;
    QCheckBox* power_ = nullptr;
    QComboBox* scene_ = nullptr;
    QDoubleSpinBox* partX_ = nullptr;
    QDoubleSpinBox* partY_ = nullptr;
    QDoubleSpinBox* partAngle_ = nullptr;
    // The pose fields the operator has changed since the last "Lay down" or "Back": the refresh
    // leaves them as typed.
    std::array<bool, 3> partEdited_{};
    QPoint dragFrom_;
    bool dragging_ = false;
    // Per axis, the key held down: where it was pressed, its direction (0 when none) and its jog.
    struct HeldKey {
        double from = 0;
        int direction = 0;
        KeyJog jog;
    };
    std::array<HeldKey, 3> held_{};
    JoystickPad* pad_ = nullptr;
    // The stick's Z knob, deflected only while held.
    QSlider* joystickZ_ = nullptr;
    QMetaObject::Connection focusWatch_;
};

} // namespace tavro::sim
