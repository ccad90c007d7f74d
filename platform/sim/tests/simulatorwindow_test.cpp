#include "serialboxes.h"
#include "simulatorwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <array>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <poll.h>
#include <unistd.h>

using namespace tavro::sim;

namespace {

void Key(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(w, &event);
}

// A pseudo-terminal may hand over a written frame in pieces: read until n bytes arrived or a
// second passed.
ssize_t ReadBytes(int fd, std::uint8_t* into, std::size_t n) {
    std::size_t got = 0;
    for (int waits = 0; got < n && waits < 100; ++waits) {
        const ssize_t r = ::read(fd, into + got, n - got);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 10);
    }
    return static_cast<ssize_t>(got);
}

void Mouse(QWidget* w, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(SimulatorWindow, DrivesTheModelAndTheJoystickTerminalFollows) {
    auto clock = std::make_shared<ManualClock>();
    Machine machine({}, clock);
    Camera camera(machine);
    SerialBoxes boxes(machine);
    MotionBoard board(machine, 0);
    SimulatorWindow window(machine, &camera, &board);
    window.show();

    // Arrow keys jog while held.
    Key(&window, QEvent::KeyPress, Qt::Key_Right);
    clock->Advance(200);
    EXPECT_GT(machine.Position(Axis::X), 0);
    EXPECT_TRUE(machine.Busy(Axis::X));
    Key(&window, QEvent::KeyRelease, Qt::Key_Right);
    clock->Advance(500);
    EXPECT_FALSE(machine.Busy(Axis::X));
    const double x = machine.Position(Axis::X);
    Key(&window, QEvent::KeyPress, Qt::Key_PageDown);
    clock->Advance(50);
    Key(&window, QEvent::KeyRelease, Qt::Key_PageDown);
    clock->Advance(500);
    EXPECT_LT(machine.Position(Axis::Z), 0);
    EXPECT_EQ(machine.Position(Axis::X), x);

    // Pedal and probe are down while their buttons are.
    auto* pedal = window.findChild<QPushButton*>("pedal");
    ASSERT_TRUE(pedal);
    emit pedal->pressed();
    EXPECT_TRUE(machine.Pedal().down);
    emit pedal->released();
    EXPECT_FALSE(machine.Pedal().down);
    EXPECT_EQ(machine.Pedal().presses, 1);
    auto* probe = window.findChild<QPushButton*>("probe");
    emit probe->pressed();
    EXPECT_TRUE(machine.Probe().down);

    // Zoom, scene and lights.
    window.findChild<QSlider*>("zoom")->setValue(1500);
    clock->Advance(2000);
    EXPECT_EQ(machine.Zoom(), 1500);
    window.findChild<QComboBox*>("scene")->setCurrentIndex(1);
    EXPECT_EQ(machine.Scene(), SceneKind::CalibrationPlate);
    window.findChild<QSlider*>("ring3")->setValue(77);
    EXPECT_EQ(machine.Led(3), 77);
    EXPECT_EQ(board.Registers().rr4, 0xFFFF);
    window.findChild<QSpinBox*>("inputY")->setValue(0x3C);
    window.findChild<QSpinBox*>("inputU")->setValue(0x80);
    EXPECT_EQ(board.Registers().rr4, 0x3CFF);
    EXPECT_EQ(board.Registers().rr5, 0x80FF);

    // The pad deflects the joystick; the box sends it and its power shows on CTS and DSR.
    auto* pad = window.findChild<JoystickPad*>("joystickPad");
    ASSERT_TRUE(pad);
    const int fd = ::open(ports::PathOf("COM3")->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    boxes.Pump(); // the frames due so far, at rest
    std::uint8_t junk[4096];
    while (::read(fd, junk, sizeof junk) > 0) {
    }
    Mouse(pad, QEvent::MouseButtonPress, QPointF(pad->width(), 0)); // top right corner
    EXPECT_DOUBLE_EQ(machine.Joystick()[0], 1.0);
    EXPECT_DOUBLE_EQ(machine.Joystick()[1], 1.0);
    clock->Advance(10);
    boxes.Pump();
    std::uint8_t frame[8];
    ASSERT_EQ(ReadBytes(fd, frame, sizeof frame), 8);
    EXPECT_EQ(frame[1], 255);
    EXPECT_EQ(frame[2], 255);
    Mouse(pad, QEvent::MouseButtonRelease, QPointF(pad->width(), 0));
    EXPECT_EQ(machine.Joystick()[0], 0.0);
    window.findChild<QCheckBox*>("joystickPower")->setChecked(false);
    boxes.Pump();
    EXPECT_FALSE(ports::Lines("COM3")->cts);
    emit pedal->pressed();
    boxes.Pump();
    EXPECT_TRUE(ports::Lines("COM2")->dsr);
    ::close(fd);

    // Dragging the thumbnail moves the stage against the pointer.
    auto* thumb = window.findChild<QLabel*>("thumbnail");
    const double y = machine.Position(Axis::Y);
    Mouse(thumb, QEvent::MouseButtonPress, QPointF(100, 100));
    Mouse(thumb, QEvent::MouseMove, QPointF(100, 110));
    Mouse(thumb, QEvent::MouseButtonRelease, QPointF(100, 110));
    EXPECT_GT(machine.Position(Axis::Y), y);
    window.RefreshThumbnail();
    window.RefreshReadouts();
    EXPECT_TRUE(window.findChild<QLabel*>("readout")->text().startsWith("X"));
}

// The stage keys scale with the field of view: a held key crosses about a field a second, a tap
// moves a fiftieth of it whatever its time down, Shift travels fast; at any zoom.
TEST(SimulatorWindow, StageKeysMoveAboutAFieldASecond) {
    struct Case {
        int zoom;
        int key;
        Qt::KeyboardModifiers modifiers;
        int heldMs;
        Axis axis;
        double leastFields, mostFields;
    };
    const Case cases[] = {
        {1000, Qt::Key_Right, Qt::NoModifier, 0, Axis::X, 0.02, 0.02},
        {1000, Qt::Key_Right, Qt::NoModifier, 30, Axis::X, 0.02, 0.02},
        {1000, Qt::Key_Left, Qt::NoModifier, 1000, Axis::X, -1.0, -0.8},
        {1000, Qt::Key_Up, Qt::NoModifier, 1000, Axis::Y, 0.8, 1.0},
        {1000, Qt::Key_Down, Qt::NoModifier, 100, Axis::Y, -0.1, -0.02},
        {0, Qt::Key_Right, Qt::NoModifier, 1000, Axis::X, 0.8, 1.0},
        {2000, Qt::Key_Right, Qt::NoModifier, 1000, Axis::X, 0.8, 1.0},
        {1000, Qt::Key_Right, Qt::ShiftModifier, 0, Axis::X, 1.0, 1.0},
        {1000, Qt::Key_Right, Qt::ShiftModifier, 1000, Axis::X, 4.0, 6.0},
        {1000, Qt::Key_PageUp, Qt::NoModifier, 0, Axis::Z, 0.02, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " key " << c.key << " held " << c.heldMs);
        auto clock = std::make_shared<ManualClock>();
        Machine machine({}, clock);
        machine.SetZoom(c.zoom);
        clock->Advance(2000);
        ASSERT_EQ(machine.Zoom(), c.zoom);
        SimulatorWindow window(machine, nullptr);
        const double field = FieldOfViewMm(machine.Settings(), c.zoom, c.axis);
        const double from = machine.Position(c.axis);
        Key(&window, QEvent::KeyPress, c.key, c.modifiers);
        clock->Advance(c.heldMs);
        Key(&window, QEvent::KeyRelease, c.key, c.modifiers);
        clock->Advance(2000);
        EXPECT_FALSE(machine.Busy(c.axis));
        const double moved = (machine.Position(c.axis) - from) / field;
        EXPECT_GE(moved, c.leastFields - 1e-6);
        EXPECT_LE(moved, c.mostFields + 1e-6);
    }
}

TEST(SimulatorWindow, ControlsFollowTheModelButNotUnderTheOperatorsHand) {
    auto clock = std::make_shared<ManualClock>();
    Machine machine({}, clock);
    SerialBoxes boxes(machine);
    SimulatorWindow window(machine, nullptr);
    window.show();
    auto* zoom = window.findChild<QSlider*>("zoom");
    auto* ring0 = window.findChild<QSlider*>("ring0");
    auto* ring4 = window.findChild<QSlider*>("ring4");
    ASSERT_TRUE(zoom && ring0 && ring4);

    // The zoom keys and an LED packet from the program.
    for (int press = 0; press < 2; ++press) {
        Key(&window, QEvent::KeyPress, Qt::Key_Plus);
        clock->Advance(1000);
    }
    const int fd = ::open(ports::PathOf("COM1")->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const LedPacket packet = MakeLedPacket(0x1F, {10, 20, 30, 40, 50});
    ASSERT_EQ(::write(fd, packet.data(), packet.size()), static_cast<ssize_t>(packet.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (machine.Led(4) != 50 && std::chrono::steady_clock::now() < deadline)
        boxes.Pump();
    ::close(fd);
    ASSERT_EQ(machine.Led(4), 50);
    machine.SetJoystickPower(false);
    machine.SetScene(SceneKind::CalibrationPlate);

    ring0->setSliderDown(true); // the operator holds this one
    window.RefreshReadouts();
    EXPECT_EQ(zoom->value(), 200);
    EXPECT_EQ(ring4->value(), 50);
    EXPECT_EQ(ring0->value(), 0);
    EXPECT_FALSE(window.findChild<QCheckBox*>("joystickPower")->isChecked());
    EXPECT_EQ(window.findChild<QComboBox*>("scene")->currentIndex(), 1);
    // Following wrote nothing back.
    EXPECT_EQ(machine.Led(0), 10);
    ring0->setSliderDown(false);
    window.RefreshReadouts();
    EXPECT_EQ(ring0->value(), 10);
}

// A modal window that opens while a key is held and the pad is dragged takes their releases: the
// hand lets go all the same, as a spring-centred stick does.
TEST(SimulatorWindow, HeldKeysAndThePadLetGoWhenAModalWindowOpens) {
    auto clock = std::make_shared<ManualClock>();
    Machine machine({}, clock);
    SimulatorWindow window(machine, nullptr);
    window.show();
    auto* pad = window.findChild<QWidget*>("joystickPad");
    ASSERT_NE(pad, nullptr);
    Key(&window, QEvent::KeyPress, Qt::Key_Right);
    Key(&window, QEvent::KeyPress, Qt::Key_Up);
    Mouse(pad, QEvent::MouseButtonPress, QPointF(pad->width() * 0.9, pad->height() / 2.0));
    clock->Advance(300);
    ASSERT_TRUE(machine.Busy(Axis::X));
    ASSERT_GT(machine.Joystick()[0], 0.5);

    QDialog box;
    QTimer::singleShot(0, &box, &QDialog::accept);
    box.exec();

    EXPECT_EQ(machine.Joystick()[0], 0.0);
    EXPECT_EQ(machine.Joystick()[1], 0.0);
    clock->Advance(2000);
    const double x = machine.Position(Axis::X), y = machine.Position(Axis::Y);
    EXPECT_FALSE(machine.Busy(Axis::X));
    EXPECT_FALSE(machine.Busy(Axis::Y));
    clock->Advance(2000);
    EXPECT_EQ(machine.Position(Axis::X), x);
    EXPECT_EQ(machine.Position(Axis::Y), y);
}

// The simulator window, fresh and in front, as the operator finds it; keys go through the focus.
class SimulatorInFront : public testing::Test {
protected:
    void SetUp() override {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Machine machine{{}, clock};
    SimulatorWindow window{machine, nullptr};
};

// The stage keys move the stage whichever control has the focus, from a fresh start on; the scene
// list changes only by the mouse. A field being typed in keeps its keys until Esc.
TEST_F(SimulatorInFront, StageKeysReachTheStageFromEveryControl) {
    EXPECT_EQ(QApplication::focusWidget(), &window);

    const auto tapped = [&](int key) {
        const double x = machine.Position(Axis::X), y = machine.Position(Axis::Y);
        const int zoom = machine.Zoom();
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
        clock->Advance(2000);
        return std::array<double, 3>{machine.Position(Axis::X) - x, machine.Position(Axis::Y) - y,
                                     double(machine.Zoom() - zoom)};
    };
    for (const char* name : {"scene", "zoom", "ring2", "ambient", "joystickPower", "pedal", "layPart"}) {
        SCOPED_TRACE(name);
        auto* control = window.findChild<QWidget*>(name);
        ASSERT_TRUE(control);
        auto* tabs = window.findChild<QTabWidget*>("hands");
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(control)) tabs->setCurrentIndex(page);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const int zoom = window.findChild<QSlider*>("zoom")->value();
        const int ring = window.findChild<QSlider*>("ring2")->value();
        EXPECT_LT(tapped(Qt::Key_Down)[1], 0);
        EXPECT_GT(tapped(Qt::Key_Up)[1], 0);
        EXPECT_GT(tapped(Qt::Key_Right)[0], 0);
        EXPECT_GT(tapped(Qt::Key_Plus)[2], 0);
        EXPECT_LT(tapped(Qt::Key_Minus)[2], 0);
        EXPECT_EQ(machine.Scene(), SceneKind::TestPart);
        EXPECT_EQ(window.findChild<QComboBox*>("scene")->currentIndex(), 0);
        EXPECT_EQ(window.findChild<QSlider*>("ring2")->value(), ring);
        EXPECT_EQ(window.findChild<QSlider*>("zoom")->value(), zoom);
    }

    // A pose field takes a minus sign and its cursor keys; Esc gives the keys back to the stage.
    auto* turn = window.findChild<QDoubleSpinBox*>("partAngle");
    turn->setFocus(Qt::MouseFocusReason);
    turn->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "-7");
    EXPECT_EQ(tapped(Qt::Key_Left), (std::array<double, 3>{0, 0, 0}));
    EXPECT_TRUE(turn->text().startsWith("-7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), &window);
    EXPECT_GT(tapped(Qt::Key_Right)[0], 0);
}

// Fields typed one after another keep what was typed through the refreshes, until "Lay down"
// lays the part there; then they follow the model again.
TEST_F(SimulatorInFront, PoseFieldsKeepWhatIsTypedUntilLaidDown) {
    const std::pair<const char*, const char*> typed[] = {
        {"partX", "2.5"}, {"partY", "-1.25"}, {"partAngle", "-7"}};
    for (const auto& [name, text] : typed) {
        auto* field = window.findChild<QDoubleSpinBox*>(name);
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClicks(field, text);
        window.RefreshReadouts();
    }
    window.findChild<QWidget*>("layPart")->setFocus(Qt::MouseFocusReason); // the typing ends
    for (int refresh = 0; refresh < 3; ++refresh)
        window.RefreshReadouts();
    EXPECT_DOUBLE_EQ(window.findChild<QDoubleSpinBox*>("partX")->value(), 2.5);
    EXPECT_DOUBLE_EQ(window.findChild<QDoubleSpinBox*>("partY")->value(), -1.25);
    EXPECT_DOUBLE_EQ(window.findChild<QDoubleSpinBox*>("partAngle")->value(), -7);
    EXPECT_DOUBLE_EQ(machine.Part().x, 0);

    QTest::mouseClick(window.findChild<QPushButton*>("layPart"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(machine.Part().x, 2.5);
    EXPECT_DOUBLE_EQ(machine.Part().y, -1.25);
    EXPECT_NEAR(machine.Part().angle, -7 * std::numbers::pi / 180, 1e-12);

    // Laid elsewhere (a program laying the next part): the fields follow.
    machine.LayPart({1, 2, 0});
    window.RefreshReadouts();
    EXPECT_DOUBLE_EQ(window.findChild<QDoubleSpinBox*>("partX")->value(), 1);
    EXPECT_DOUBLE_EQ(window.findChild<QDoubleSpinBox*>("partAngle")->value(), 0);
}

namespace {

// The program's stick polling in small: every 200 ms it jogs Z while the knob stands off its
// centre and stops Z when the knob is at rest. Runs the machine's clock on by ms.
void PollTheStick(Machine& machine, ManualClock& clock, int ms) {
    for (int t = 0; t < ms; t += 200) {
        const double z = machine.Joystick()[2];
        if (std::abs(z) < 0.05)
            machine.StopJog(Axis::Z);
        else if (!machine.Busy(Axis::Z))
            machine.Jog(Axis::Z, z > 0 ? 1 : -1);
        clock.Advance(200);
    }
}

// Once the hand has let go: the stage and Z at rest within half a second, and still there over
// the next three.
void ExpectAtRestAfterLettingGo(Machine& machine, ManualClock& clock) {
    PollTheStick(machine, clock, 600);
    std::array<double, 3> at{};
    for (int a = 0; a < 3; ++a)
        at[a] = machine.Position(static_cast<Axis>(a));
    PollTheStick(machine, clock, 3000);
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(testing::Message() << "axis " << a);
        EXPECT_FALSE(machine.Busy(static_cast<Axis>(a)));
        EXPECT_LT(std::abs(machine.Position(static_cast<Axis>(a)) - at[a]), 0.01);
    }
}

} // namespace

// The Z knob is a spring-centred stick's: it stands off its centre only while the hand holds it,
// however the hand's release gets lost or whatever moves it without a hand on it.
TEST_F(SimulatorInFront, TheZKnobSpringsBackWhenTheHandLetsGo) {
    auto* knob = window.findChild<QSlider*>("joystickZ");
    ASSERT_TRUE(knob);
    auto* tabs = window.findChild<QTabWidget*>("hands");
    tabs->setCurrentIndex(tabs->indexOf(knob->parentWidget()));
    ASSERT_TRUE(knob->isVisible());
    const QPointF centre(knob->width() / 2.0, knob->height() / 2.0);
    const auto grab = [&] { // the handle rests at the centre; dragged to the top end
        Mouse(knob, QEvent::MouseButtonPress, centre);
        Mouse(knob, QEvent::MouseMove, QPointF(centre.x(), 0));
        ASSERT_GT(machine.Joystick()[2], 0.5) << "the held knob deflects Z";
    };
    const auto wheel = [&] {
        QWheelEvent turn(centre, knob->mapToGlobal(centre), {}, QPoint(0, 120 * 5), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(knob, &turn);
    };
    struct Case {
        const char* how;
        std::function<void()> hand;
    };
    const Case cases[] = {
        {"released over the knob",
         [&] {
             grab();
             Mouse(knob, QEvent::MouseButtonRelease, QPointF(centre.x(), 0));
         }},
        {"its release lost to a message box",
         [&] {
             grab();
             QDialog box;
             QTimer::singleShot(0, &box, &QDialog::accept);
             box.exec();
         }},
        {"a wheel turn", wheel},
        {"its release lost to another window taking the keyboard and the mouse",
         [&] {
             grab();
             QWidget other;
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
        {"End", [&] { QTest::keyClick(knob, Qt::Key_End); }},
        {"Home", [&] { QTest::keyClick(knob, Qt::Key_Home); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        window.activateWindow(); // as the hand's press on the knob makes it
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        knob->setFocus(Qt::MouseFocusReason);
        c.hand();
        EXPECT_EQ(machine.Joystick()[2], 0.0);
        EXPECT_EQ(knob->value(), 0);
        ExpectAtRestAfterLettingGo(machine, *clock);
    }
}

// A stage key's release ends its jog wherever it arrives, and a move of the focus while the key
// is held ends the jog as a release does.
TEST_F(SimulatorInFront, AStageKeyLetGoAnywhereInTheSimulatorEndsItsJog) {
    auto* field = window.findChild<QDoubleSpinBox*>("partX");
    ASSERT_TRUE(field);
    struct Case {
        const char* how;
        std::function<void()> away; // while Up is held
        std::function<void()> release;
    };
    const Case cases[] = {
        {"a click into a pose field, released there", [&] { QTest::mouseClick(field, Qt::LeftButton); },
         [&] { QTest::keyRelease(field, Qt::Key_Up); }},
        {"the field given the focus, the release lost", [&] { field->setFocus(Qt::TabFocusReason); }, [] {}},
        {"Tab to the next control", [&] { QTest::keyClick(&window, Qt::Key_Tab); },
         [&] { QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Up); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        window.setFocus();
        ASSERT_EQ(QApplication::focusWidget(), &window);
        QTest::keyPress(&window, Qt::Key_Up);
        clock->Advance(300);
        ASSERT_TRUE(machine.Busy(Axis::Y));
        c.away();
        ASSERT_NE(QApplication::focusWidget(), &window);
        c.release();
        ExpectAtRestAfterLettingGo(machine, *clock);
    }
}
