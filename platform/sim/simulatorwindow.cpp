/*
 * Shows the simulated machine and lets a person work it by hand. Controls write to the machine as
 * they change, while a 100 ms timer reads the machine back into the readout and the controls with
 * their signals blocked, so changes made elsewhere show up without being written again. A second
 * timer draws the camera picture, which can be dragged to move the stage. An event filter on the
 * child widgets takes the stage keys before the controls see them, and a jog is tracked per axis
 * from press to release. Losing the focus, the activation or the mouse's release ends what was
 * held, so that nothing keeps moving.
 */
#include "simulatorwindow.h"

#include "keyjog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavro::sim {

JoystickPad::JoystickPad(Machine& machine, QWidget* parent) : QWidget(parent), machine_(machine) {
    setObjectName("joystickPad");
    setMinimumSize(100, 100);
}

// Turns a point on the widget into a deflection from the centre, with half the shorter side as
// full scale and y pointing up. On a pad of 200 by 100, half is 50, so the point (125, 25) gives x
// = 25 / 50 = 0.5 and y = (50 - 25) / 50 = 0.5. Points outside the square are clamped to -1..1.
void JoystickPad::Deflect(QPointF at) {
    const double half = std::min(width(), height()) / 2.0;
    const double x = std::clamp((at.x() - width() / 2.0) / half, -1.0, 1.0);
    const double y = std::clamp((height() / 2.0 - at.y()) / half, -1.0, 1.0);
    knob_ = {x, y};
    // SetJoystick takes three axes at once, so the Z deflection, which belongs to the slider, is
    // read and passed back unchanged.
    const std::array<double, 3> now = machine_.Joystick();
    machine_.SetJoystick(x, y, now[2]);
    update();
}

void JoystickPad::mousePressEvent(QMouseEvent* event) {
    Deflect(event->position());
}

void JoystickPad::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) Deflect(event->position());
}

void JoystickPad::mouseReleaseEvent(QMouseEvent*) {
    LetGo();
}

void JoystickPad::LetGo() {
    // A knob at rest has nothing to release; returning here keeps a deflection set by other means
    // from being zeroed.
    if (knob_.isNull()) return;
    knob_ = {};
    const std::array<double, 3> now = machine_.Joystick();
    machine_.SetJoystick(0, 0, now[2]);
    update();
}

void JoystickPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double half = std::min(width(), height()) / 2.0;
    const QPointF centre(width() / 2.0, height() / 2.0);
    p.drawRect(QRectF(centre.x() - half, centre.y() - half, 2 * half - 1, 2 * half - 1));
    p.drawLine(QPointF(centre.x() - half, centre.y()), QPointF(centre.x() + half, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - half), QPointF(centre.x(), centre.y() + half));
    p.setBrush(Qt::darkGray);
    // The knob's y points up and the widget's down, hence the minus.
    p.drawEllipse(QPointF(centre.x() + knob_.x() * half, centre.y() - knob_.y() * half), 8, 8);
}

namespace {

// The value is set before the caller connects to valueChanged, so building a slider does not write
// to the machine.
QSlider* MakeSlider(QWidget* parent, const QString& name, Qt::Orientation orientation, int minimum,
                    int maximum, int value) {
    auto* slider = new QSlider(orientation, parent);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    return slider;
}

constexpr int kThumbWidth = 384;
// Below this the holes of the test part are hard to tell apart.
constexpr int kSmallestThumbWidth = 192;

} // namespace

SimulatorWindow::SimulatorWindow(Machine& machine, Camera* camera, MotionBoard* board, QWidget* parent)
    : QWidget(parent), machine_(machine), camera_(camera), board_(board) {
    setObjectName("SimulatorWindow");
    setWindowTitle("Machine simulator");
    setFocusPolicy(Qt::StrongFocus);

    // The direction is not fixed: FitWithin may stack the two columns, so the layout is kept as a
    // member.
    auto* layout = layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    layout->addLayout(left);
    layout->addLayout(right);
    // The part, the stick, the lights and the board's inputs on tabs, so the window also fits a
    // narrow room with them under the picture.
    auto* hands = new QTabWidget(this);
    hands->setObjectName("hands");
    right->addWidget(hands);

    readout_ = new QLabel(this);
    readout_->setObjectName("readout");
    readout_->setTextFormat(Qt::PlainText);
    readout_->setFont(QFont("monospace"));
    left->addWidget(readout_);

    thumbnail_ = new QLabel(this);
    thumbnail_->setObjectName("thumbnail");
    thumbnail_->setFixedSize(kThumbWidth, kThumbWidth * 3 / 4);
    left->addWidget(thumbnail_);
    auto* keys = new QLabel("Arrows, Page Up/Down: move the stage,\n"
                            "a field a second (Shift: fast); + and -:\n"
                            "zoom. A field being typed in keeps them\n"
                            "(Esc leaves it). Drag the picture to\n"
                            "move the part under the camera.",
                            this);
    keys->setObjectName("keys");
    left->addWidget(keys);

    auto* partPage = new QWidget(hands);
    auto* partLayout = new QVBoxLayout(partPage);
    auto* sceneBox = scene_ = new QComboBox(partPage);
    sceneBox->setObjectName("scene");
    sceneBox->addItems({"Test part", "Calibration plate"});
    // Index 0 is the test part and 1 the plate, here, in the handler below and in FollowModel; the
    // order of the items must agree. The index is set before connecting, so opening the window
    // does not lay the scene again.
    sceneBox->setCurrentIndex(machine_.Scene() == SceneKind::CalibrationPlate ? 1 : 0);
    connect(sceneBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        machine_.SetScene(index == 1 ? SceneKind::CalibrationPlate : SceneKind::TestPart);
    });
    partLayout->addWidget(sceneBox);
    AddPartPlacement(partLayout);
    partLayout->addStretch();
    hands->addTab(partPage, "Part");

    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(new QLabel("Zoom", this));
    auto* zoom = zoom_ =
        MakeSlider(this, "zoom", Qt::Horizontal, 0, machine_.Settings().zoomMaximum, machine_.Zoom());
    // The slider stops at the zoom steps only, each of which has its calibration.
    const int step = std::max(1, machine_.Settings().zoomStep);
    zoom->setSingleStep(step);
    zoom->setPageStep(step);
    zoom->setTickInterval(step);
    zoom->setTickPosition(QSlider::TicksBelow);
    connect(zoom, &QSlider::valueChanged, this, [this, zoom, step](int v) {
        // Rounds to the nearest stop: with a step of 10, 37 becomes (37 + 5) / 10 * 10 = 40.
        // Setting the slider to 40 runs this handler again, where value and stop agree and the
        // zoom is set once.
        const int stop = (v + step / 2) / step * step;
        if (stop != v) return zoom->setValue(stop);
        machine_.SetZoom(v);
    });
    zoomRow->addWidget(zoom);
    left->addLayout(zoomRow);

    // Pedal and probe: held while the button is held.
    auto* inputs = new QHBoxLayout;
    auto* pedal = new QPushButton("Pedal", this);
    pedal->setObjectName("pedal");
    connect(pedal, &QPushButton::pressed, this, [this] { machine_.SetPedal(true); });
    connect(pedal, &QPushButton::released, this, [this] { machine_.SetPedal(false); });
    auto* probe = new QPushButton("Probe", this);
    probe->setObjectName("probe");
    connect(probe, &QPushButton::pressed, this, [this] { machine_.SetProbe(true); });
    connect(probe, &QPushButton::released, this, [this] { machine_.SetProbe(false); });
    inputs->addWidget(pedal);
    inputs->addWidget(probe);
    left->addLayout(inputs);

    auto* joystickBox = new QWidget(hands);
    auto* joystickLayout = new QHBoxLayout(joystickBox);
    joystickLayout->addWidget(pad_ = new JoystickPad(machine_, joystickBox));
    auto* joystickSide = new QVBoxLayout;
    auto* power = power_ = new QCheckBox("Power", joystickBox);
    power->setObjectName("joystickPower");
    power->setChecked(machine_.JoystickPowered());
    connect(power, &QCheckBox::toggled, this, [this](bool on) { machine_.SetJoystickPower(on); });
    joystickSide->addWidget(power);
    auto* joystickZ = joystickZ_ = MakeSlider(joystickBox, "joystickZ", Qt::Vertical, -100, 100, 0);
    connect(joystickZ, &QSlider::valueChanged, this, [this, joystickZ](int v) {
        // Only a hand on the knob deflects it: a wheel turn or a key (Home, End, the page keys)
        // leaves no hand there, and the knob springs back at once as the stick's does.
        if (v != 0 && !joystickZ->isSliderDown()) return joystickZ->setValue(0);
        // X and Y belong to the pad and are passed back as they are; the slider's -100..100
        // becomes -1..1.
        const std::array<double, 3> now = machine_.Joystick();
        machine_.SetJoystick(now[0], now[1], v / 100.0);
    });
    // The slider is no longer down when this fires, and the value 0 passes the check above, so the
    // machine's Z deflection returns to rest.
    connect(joystickZ, &QSlider::sliderReleased, joystickZ, [joystickZ] { joystickZ->setValue(0); });
    joystickSide->addWidget(joystickZ);
    joystickLayout->addLayout(joystickSide);
    hands->addTab(joystickBox, "Joystick");

    auto* lights = new QWidget(hands);
    auto* lightGrid = new QGridLayout(lights);
    for (int i = 0; i < 5; ++i) {
        lightGrid->addWidget(new QLabel(QString("Ring %1").arg(i), lights), i, 0);
        auto* level = rings_[i] = MakeSlider(lights, QString("ring%1").arg(i), Qt::Horizontal, 0, 255,
                                             static_cast<int>(machine_.Led(i)));
        connect(level, &QSlider::valueChanged, this, [this, i](int v) { machine_.SetLed(i, v); });
        lightGrid->addWidget(level, i, 1);
    }
    lightGrid->addWidget(new QLabel("Ambient", lights), 5, 0);
    auto* ambient = ambient_ = MakeSlider(lights, "ambient", Qt::Horizontal, 0, 255,
                                          static_cast<int>(std::lround(machine_.Ambient())));
    connect(ambient, &QSlider::valueChanged, this, [this](int v) { machine_.SetAmbient(v); });
    lightGrid->addWidget(ambient, 5, 1);
    hands->addTab(lights, "Lights");
    // Without a board there is no tab for its inputs.
    if (board_) AddBoardInputs(hands);
    right->addStretch();

    auto* readoutTimer = new QTimer(this);
    connect(readoutTimer, &QTimer::timeout, this, &SimulatorWindow::RefreshReadouts);
    readoutTimer->start(100);
    auto* thumbTimer = new QTimer(this);
    connect(thumbTimer, &QTimer::timeout, this, &SimulatorWindow::RefreshThumbnail);
    thumbTimer->start(200);
    // Fills the readout now instead of leaving it empty until the first tick.
    RefreshReadouts();
    // Must come after the controls are built, as the filter goes on the children that exist at
    // this point.
    TakeStageKeysFromControls();
    // A key held while the focus moves (a click into a field, Tab, a list opening) has its release
    // go where the focus went: the jog ends with the move, as a keyboard's does when let go.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        const auto mine = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        // Reacts when the focus leaves or enters this window or one of its children, and also when
        // it moves between them; moves elsewhere in the program are ignored.
        if (mine(from) || mine(to)) LetGoOfKeys();
    });
    // A fresh window shows the focus on no control: the keys are the stage's.
    setFocus();
}

// The base class deletes the children after this class's members are gone, and a focus change in
// between would still call the handler that uses them.
SimulatorWindow::~SimulatorWindow() {
    // The controls going with the window move the focus; the window is no longer there to care.
    disconnect(focusWatch_);
}

namespace {

// A spin box contains a line edit that the recursive child search finds as well, so both kinds
// count as fields.
bool TypedIn(const QObject* widget) {
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget);
}

} // namespace

void SimulatorWindow::TakeStageKeysFromControls() {
    // The search is recursive, so controls inside the tabs and group boxes are covered too.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
}

// The input byte of each board axis (IN0 to IN3 in bits 0-3, in-position 6, alarm 7); 0xFF is
// every input open.
void SimulatorWindow::AddPartPlacement(QBoxLayout* layout) {
    // Where the next part is laid: its origin on the table and its turn, as the hands lay it.
    auto* box = new QGroupBox("Part on the table", layout->parentWidget());
    box->setObjectName("partPlacement");
    auto* grid = new QGridLayout(box);
    const auto spin = [box](const char* name, double low, double high, double step, const char* suffix) {
        auto* field = new QDoubleSpinBox(box);
        field->setObjectName(name);
        field->setRange(low, high);
        field->setDecimals(3);
        field->setSingleStep(step);
        field->setSuffix(suffix);
        // Without tracking, valueChanged comes when the entry is finished and not at every digit,
        // so a half-typed number is not taken for an edit.
        field->setKeyboardTracking(false);
        return field;
    };
    partX_ = spin("partX", -100, 100, 0.1, " mm");
    partY_ = spin("partY", -75, 75, 0.1, " mm");
    partAngle_ = spin("partAngle", -180, 180, 0.5, " \u00b0");
    grid->addWidget(new QLabel("X", box), 0, 0);
    grid->addWidget(partX_, 0, 1);
    grid->addWidget(new QLabel("Y", box), 1, 0);
    grid->addWidget(partY_, 1, 1);
    grid->addWidget(new QLabel("Turn", box), 2, 0);
    grid->addWidget(partAngle_, 2, 1);
    auto* lay = new QPushButton("Lay down", box);
    lay->setObjectName("layPart");
    auto* home = new QPushButton("Back", box);
    home->setObjectName("partHome");
    grid->addWidget(lay, 3, 0);
    grid->addWidget(home, 3, 1);
    // Marks a field the operator has changed, so FollowModel leaves it alone until the part is
    // laid down or sent back. FollowModel's own updates are signal-blocked and do not set the
    // mark.
    for (std::size_t i = 0; i < partEdited_.size(); ++i)
        connect(std::array{partX_, partY_, partAngle_}[i], &QDoubleSpinBox::valueChanged, this,
                [this, i] { partEdited_[i] = true; });
    // The field holds degrees and the machine radians: 90 becomes about 1.5708. With the marks
    // cleared, the fields follow the machine again.
    connect(lay, &QPushButton::clicked, this, [this] {
        machine_.LayPart({partX_->value(), partY_->value(), partAngle_->value() * std::numbers::pi / 180.0});
        partEdited_ = {};
    });
    connect(home, &QPushButton::clicked, this, [this] {
        machine_.LayPart({});
        // The marks must be cleared before FollowModel, which skips marked fields and would
        // otherwise leave the old numbers standing.
        partEdited_ = {};
        FollowModel();
    });
    layout->addWidget(box);
}

void SimulatorWindow::AddBoardInputs(QTabWidget* tabs) {
    auto* box = new QWidget(tabs);
    auto* grid = new QGridLayout(box);
    static const char* names[] = {"X", "Y", "Z", "U"};
    std::array<QSpinBox*, 4> bytes{};
    const MotionBoardRegisters now = board_->Registers();
    // Two axes share a register, the first in the low byte: rr4 = 0x12FF shows X as FF and Y as
    // 12. The boxes are filled before they are connected, so opening the window leaves the inputs
    // as they are.
    const int initial[4] = {now.rr4 & 0xFF, now.rr4 >> 8, now.rr5 & 0xFF, now.rr5 >> 8};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(names[i], box), i / 2, 2 * (i % 2));
        bytes[i] = new QSpinBox(box);
        bytes[i]->setObjectName(QString("input%1").arg(names[i]));
        bytes[i]->setRange(0, 255);
        bytes[i]->setDisplayIntegerBase(16);
        bytes[i]->setValue(initial[i]);
        grid->addWidget(bytes[i], i / 2, 2 * (i % 2) + 1);
    }
    // The board takes the inputs of the four axes together, so a change in one box sends them all.
    // The array of pointers is captured by copy because it is local to this function.
    for (QSpinBox* byte : bytes)
        connect(byte, &QSpinBox::valueChanged, this, [this, bytes] {
            // The reverse of the split above: X = 0xFF and Y = 0x12 give 0xFF | 0x12 << 8 =
            // 0x12FF.
            board_->SetInputs(static_cast<std::uint16_t>(bytes[0]->value() | bytes[1]->value() << 8),
                              static_cast<std::uint16_t>(bytes[2]->value() | bytes[3]->value() << 8));
        });
    tabs->addTab(box, "Board");
}

bool SimulatorWindow::FitWithin(QSize room) {
    // Side by side first, then the hands under the picture; each with the picture as large as fits.
    for (const auto direction : {QBoxLayout::LeftToRight, QBoxLayout::TopToBottom}) {
        layout_->setDirection(direction);
        // Tries 384, 368 and so on down to 192. The direction is the outer loop, so side by side
        // with the smallest picture is preferred to stacked with a large one.
        for (int width = kThumbWidth; width >= kSmallestThumbWidth; width -= 16) {
            thumbnail_->setFixedSize(width, width * 3 / 4);
            // Applies the new picture size and direction to the layout, so that the sizes read
            // next belong to this attempt.
            layout_->activate();
            const QSize needed = layout_->totalMinimumSize().expandedTo(sizeHint());
            if (needed.width() <= room.width() && needed.height() <= room.height()) {
                resize(needed);
                return true;
            }
        }
    }
    // No room at all: the smallest picture side by side, which the screen's edges then cut.
    layout_->setDirection(QBoxLayout::LeftToRight);
    // The loops end with the picture at 192, which is kept here. The false result tells the caller
    // that the window is larger than the room.
    layout_->activate();
    adjustSize();
    return false;
}

void SimulatorWindow::RefreshReadouts() {
    QString text;
    static const char* names[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        const auto axis = static_cast<Axis>(i);
        // The numbers are padded to fixed widths, so in the monospaced font the columns hold still
        // while the stage moves.
        text += QString("%1 %2 mm  %3%4\n")
                    .arg(names[i])
                    .arg(machine_.Position(axis), 10, 'f', 4)
                    .arg(machine_.Count(axis), 9)
                    .arg(machine_.Busy(axis) ? "  moving" : "");
    }
    text += QString("Zoom %1").arg(machine_.Zoom());
    readout_->setText(text);
    FollowModel();
}

namespace {

// Brings a slider to the machine's value. One being dragged is left to the hand, and the signals
// are blocked so that the value is not written back and a zoom between two steps is not pulled to
// a stop.
void Follow(QSlider* slider, int value) {
    if (!slider || slider->isSliderDown() || slider->value() == value) return;
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}

} // namespace

// Copies the machine's state into the controls on each readout tick, so changes made by the
// program or by keys show here. The stick and its Z slider are not followed; they show the hand.
void SimulatorWindow::FollowModel() {
    Follow(zoom_, machine_.Zoom());
    for (int i = 0; i < 5; ++i)
        Follow(rings_[i], static_cast<int>(std::lround(machine_.Led(i))));
    Follow(ambient_, static_cast<int>(std::lround(machine_.Ambient())));
    // The signal is blocked so that a power change made elsewhere is shown without being sent to
    // the machine again.
    if (power_ && power_->isChecked() != machine_.JoystickPowered()) {
        const QSignalBlocker quiet(power_);
        power_->setChecked(machine_.JoystickPowered());
    }
    const int scene = machine_.Scene() == SceneKind::CalibrationPlate ? 1 : 0;
    if (scene_ && scene_->currentIndex() != scene) {
        const QSignalBlocker quiet(scene_);
        scene_->setCurrentIndex(scene);
    }
    // The part's place, unless the operator is typing a new one or has typed it.
    const PartPose part = machine_.Part();
    // The machine's angle is in radians and the field's in degrees, the reverse of the conversion
    // made when the part is laid.
    const std::pair<QDoubleSpinBox*, double> fields[] = {
        {partX_, part.x}, {partY_, part.y}, {partAngle_, part.angle * 180.0 / std::numbers::pi}};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const auto [field, value] = fields[i];
        // The tolerance absorbs the rounding of the conversion between radians and degrees. The
        // edited mark protects a finished entry after the focus has left the field.
        if (field && !field->hasFocus() && !partEdited_[i] && std::abs(field->value() - value) > 1e-9) {
            const QSignalBlocker quiet(field);
            field->setValue(value);
        }
    }
}

void SimulatorWindow::RefreshThumbnail() {
    // A hidden window asks for no pictures, which saves the camera's work.
    if (!camera_ || !isVisible()) return;
    // The buffer is reused from tick to tick and made anew when the camera's picture size changes.
    if (thumbnailFrame_.width() != camera_->Width() || thumbnailFrame_.height() != camera_->Height())
        thumbnailFrame_ = QImage(camera_->Width(), camera_->Height(), QImage::Format_Grayscale8);
    // QImage pads its rows to a multiple of four bytes, so the row length is passed along with the
    // buffer. If no picture is delivered, the last one stays.
    if (!camera_->GrabGray(thumbnailFrame_.bits(), thumbnailFrame_.bytesPerLine())) return;
    thumbnail_->setPixmap(QPixmap::fromImage(
        thumbnailFrame_.scaled(thumbnail_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

namespace {

// Maps a key to an axis and a direction. For other keys it returns false and leaves both outputs
// unset, so callers must read them only after true.
bool StageKey(int key, Axis* axis, int* direction) {
    switch (key) {
    case Qt::Key_Left:
        *axis = Axis::X, *direction = -1;
        return true;
    case Qt::Key_Right:
        *axis = Axis::X, *direction = 1;
        return true;
    case Qt::Key_Up:
        *axis = Axis::Y, *direction = 1;
        return true;
    case Qt::Key_Down:
        *axis = Axis::Y, *direction = -1;
        return true;
    case Qt::Key_PageUp:
        *axis = Axis::Z, *direction = 1;
        return true;
    case Qt::Key_PageDown:
        *axis = Axis::Z, *direction = -1;
        return true;
    default:
        return false;
    }
}

} // namespace

// Reached when the window itself has the focus; keys that go to a child come through eventFilter
// to the same functions.
void SimulatorWindow::keyPressEvent(QKeyEvent* event) {
    if (!StageKeyPress(event)) QWidget::keyPressEvent(event);
}

void SimulatorWindow::keyReleaseEvent(QKeyEvent* event) {
    if (!StageKeyRelease(event)) QWidget::keyReleaseEvent(event);
}

bool SimulatorWindow::StageKeyPress(QKeyEvent* event) {
    Axis axis;
    int direction;
    // Repeats are let through here, unlike for the stage keys, so holding the key keeps zooming
    // step by step.
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus) {
        const int step = std::max(1, machine_.Settings().zoomStep);
        machine_.SetZoom(machine_.Zoom() + (event->key() == Qt::Key_Plus ? step : -step));
        return true;
    }
    if (!StageKey(event->key(), &axis, &direction)) return false;
    // Held keys repeat: the jog started by the first press goes on until the release.
    if (event->isAutoRepeat()) return true;
    const bool fast = event->modifiers() & Qt::ShiftModifier;
    // There is one entry per axis, so pressing the opposite key replaces the first one's. The
    // start position is taken before the jog begins, because the release measures the tap from it,
    // and the profile is kept so that both use the same speed.
    HeldKey& held = held_[static_cast<int>(axis)];
    held = {machine_.Position(axis), direction, KeyJogFor(machine_.Settings(), machine_.Zoom(), axis, fast)};
    machine_.Jog(axis, direction, held.jog.profile);
    return true;
}

// True for the real release of a stage key whose axis has a jog running from the keys; auto-repeat
// releases do not count.
bool SimulatorWindow::HoldsStageKey(const QKeyEvent* event) const {
    Axis axis;
    int direction;
    return !event->isAutoRepeat() && StageKey(event->key(), &axis, &direction) &&
           held_[static_cast<std::size_t>(axis)].direction != 0;
}

bool SimulatorWindow::StageKeyRelease(QKeyEvent* event) {
    Axis axis;
    int direction;
    // The press was taken here, so its release is too, though it has nothing to do.
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus) return true;
    if (!StageKey(event->key(), &axis, &direction)) return false;
    if (event->isAutoRepeat()) return true;
    const HeldKey& held = held_[static_cast<int>(axis)];
    // A tap moves its step however briefly the key was down; a longer press stops where it is.
    const double target = held.from + held.direction * held.jog.tapMm;
    // Multiplying by the direction makes the test work both ways. From 10 mm with direction -1 and
    // a tap of 0.5 mm the target is 9.5: released at 9.8, (9.8 - 9.5) * -1 is negative and the
    // stage moves on to 9.5; at 9.2 it is positive and the jog stops. Without a recorded press the
    // axis is just stopped.
    if (held.direction != 0 && (machine_.Position(axis) - target) * held.direction < 0)
        machine_.MoveTo(axis, target, held.jog.profile);
    else
        machine_.StopJog(axis);
    // Cleared last, since held refers to this entry and is read above.
    held_[static_cast<int>(axis)] = {};
    return true;
}

// ActivationChange comes on gaining activation as well as on losing it, hence the check that the
// window is no longer active.
bool SimulatorWindow::event(QEvent* event) {
    // The releases of what the hand held would go to the window that took the keyboard or the
    // mouse.
    const bool handLeaves = event->type() == QEvent::WindowBlocked ||
                            (event->type() == QEvent::ActivationChange && !isActiveWindow());
    if (handLeaves) LetGo();
    return QWidget::event(event);
}

void SimulatorWindow::LetGo() {
    LetGoOfKeys();
    if (pad_) pad_->LetGo();
    if (joystickZ_) {
        // Its release went elsewhere: the knob is no longer held, and springs back.
        joystickZ_->setSliderDown(false);
        joystickZ_->setValue(0);
    }
}

// Stops the axes a key is moving and leaves the others alone, so a move started elsewhere goes on.
// Unlike a real release, this does not complete the tap's step.
void SimulatorWindow::LetGoOfKeys() {
    for (int a = 0; a < static_cast<int>(held_.size()); ++a) {
        if (held_[static_cast<std::size_t>(a)].direction == 0) continue;
        machine_.StopJog(static_cast<Axis>(a));
        held_[static_cast<std::size_t>(a)] = {};
    }
}

// Dragging the thumbnail drags the part: the stage moves against the pointer by the distance it
// covers on the table.
bool SimulatorWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees a child's events before the child does: returning true keeps the event from
    // it, false lets it through.
    const bool press = event->type() == QEvent::KeyPress, release = event->type() == QEvent::KeyRelease;
    if (press || release) {
        // An open list (the scene box's) is a window of its own and keeps its keys.
        if (static_cast<QWidget*>(watched)->window() != window()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // On controls that take no typing the stage keys win, so an arrow moves the stage and not
        // the slider that has the focus. Other keys return false and reach the control.
        if (!TypedIn(watched)) return press ? StageKeyPress(key) : StageKeyRelease(key);
        // A field keeps its keys, but the release of a key that jogs the stage ends the jog
        // wherever it arrives; the field sees it too.
        if (release && HoldsStageKey(key)) StageKeyRelease(key);
        if (press && key->key() == Qt::Key_Escape) {
            // Moving the focus to the window finishes the entry in the field and makes the keys
            // the stage's again.
            setFocus();
            return true;
        }
        return false;
    }
    if (watched != thumbnail_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragging_ = true;
        dragFrom_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        return true;
    case QEvent::MouseMove: {
        if (!dragging_) return false;
        const QPoint to = static_cast<QMouseEvent*>(event)->position().toPoint();
        // One picture pixel covers several camera pixels. With a camera width of 1280 and a
        // picture of 320 that is 4; at 0.005 mm per camera pixel, mm is 0.02, and a drag of 10
        // pixels to the right moves X by -0.2 mm.
        const double cameraPixels = static_cast<double>(machine_.Settings().width) / thumbnail_->width();
        const double mm = Camera::MmPerPixelAt(machine_.Settings(), machine_.Zoom()) * cameraPixels;
        machine_.PlaceAt(Axis::X, machine_.Position(Axis::X) - (to.x() - dragFrom_.x()) * mm);
        // Screen y grows downwards and table Y upwards, so the sign is the opposite of X's.
        machine_.PlaceAt(Axis::Y, machine_.Position(Axis::Y) + (to.y() - dragFrom_.y()) * mm);
        // The next move is measured from here, so each event adds just its own distance and a zoom
        // change during the drag applies from then on.
        dragFrom_ = to;
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
    default:
        return false;
    }
}

} // namespace tavro::sim
