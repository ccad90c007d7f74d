// The on-screen joystick.

#include "flightjoystick.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Delivers one left-button event straight to the widget. sendEvent returns only once the widget
// has handled it, so a test can check the result on its next line.
void Mouse(QWidget& w, QEvent::Type type, QPoint at) {
    // Qt gives the buttons still held after the event: the left one for a press, none for a
    // release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}
void Click(QWidget& w, QPoint at) {
    Mouse(w, QEvent::MouseButtonPress, at);
    Mouse(w, QEvent::MouseButtonRelease, at);
}

class FakeJoystick : public TJoystickSource {
public:
    bool Capabilities(int& x, int& y, int& z) override {
        // With a range of 1000 on each axis, a raw 0 is one end, 500 the middle and 1000 the other
        // end.
        x = y = z = 1000;
        return true;
    }
    // A test moves the device by assigning the reading; nothing is sent to the stick.
    Reading Read() override { return reading; }
    Reading reading;
};

TEST(FlightJoyStick, LaysOutItsAreas) {
    TFlightJoyStick stick;
    EXPECT_EQ(stick.size(), QSize(120, 80));
    // Button strip from x 16 (beside the Z ruler) to 116, rows 68 to 78; gap (100 - 32) / 3 = 22.
    EXPECT_EQ(stick.ButtonRect(1), QRect(16, 68, 8, 10));
    // Each button starts its width plus the gap after the last, 8 + 22 = 30: x 16, 46, 76 and 106.
    EXPECT_EQ(stick.ButtonRect(2), QRect(46, 68, 8, 10));
    EXPECT_EQ(stick.ButtonRect(4), QRect(106, 68, 8, 10));
    EXPECT_EQ(stick.XRuler(), QRect(12, 2, 106, 10));
    // Centred on the stick area: 12 + 106 / 2 - 6 / 2 = 62.
    EXPECT_EQ(stick.YRuler(), QRect(62, 16, 6, 48));
    EXPECT_EQ(stick.StickArea(), QRect(12, 16, 106, 48));
    EXPECT_EQ(stick.ZArea(), QRect(2, 12, 10, 62));
    // The switch fills the area's bottom right corner: 110 + 8 = 12 + 106 and 56 + 8 = 16 + 48.
    EXPECT_EQ(stick.EnableSwitch(), QRect(110, 56, 8, 8));
    stick.SetShowZAxis(false);
    EXPECT_EQ(stick.XRuler().x(), 2);
    EXPECT_EQ(stick.ButtonRect(1).x(), 2);
    stick.SetShowButtons(false);
    EXPECT_EQ(stick.ButtonRect(1).height(), 0);
    // A spacing of 1 is raised to 2.
    stick.SetSpacing(1);
    EXPECT_EQ(stick.Spacing(), 2);
}

TEST(FlightJoyStick, EnablesOnlyWithAJoystickAndReadsItsRange) {
    TFlightJoyStick stick;
    stick.SetStickEnabled(true);
    EXPECT_FALSE(stick.StickEnabled()) << "no joystick installed";
    Click(stick, stick.EnableSwitch().center());
    EXPECT_FALSE(stick.StickEnabled());

    FakeJoystick joystick;
    // The source is shared by all sticks and this one is a local object, so the previous source is
    // put back before the test ends.
    TJoystickSource* previous = SetJoystickSource(&joystick);
    Click(stick, stick.EnableSwitch().center());
    EXPECT_TRUE(stick.StickEnabled());
    int xyChanges = 0;
    stick.OnXYChange = [&](TFlightJoyStick*, const TJoyStickInfo&) { ++xyChanges; };
    // Lowest X and Y, highest Z: the top left of the stick and the top of the Z ruler.
    stick.JoyMove(0, 0);
    // The Z move must not count as an X or Y change, so the counter stays at 1.
    stick.JoyZMove(0);
    EXPECT_EQ(xyChanges, 1);
    EXPECT_FLOAT_EQ(stick.GetXAxis(), -1);
    EXPECT_FLOAT_EQ(stick.GetYAxis(), -1);
    EXPECT_FLOAT_EQ(stick.GetZAxis(), 1);
    EXPECT_EQ(stick.XPointer(), stick.XRuler().x());
    EXPECT_EQ(stick.YPointer(), stick.YRuler().y());
    // For a height of 62 this is 12 + 62 - 2 * 31 = 12, the top of the area; an odd height would
    // give one pixel lower.
    EXPECT_EQ(stick.ZPointer(), stick.ZArea().y() + stick.ZArea().height() - 2 * (stick.ZArea().height() / 2));
    stick.JoyMove(1000, 1000);
    EXPECT_GT(stick.YPointer(), stick.YRuler().y()) << "Y grows downward";
    // Polling reads the device on every get.
    stick.SetAutoPolling(false);
    // The last move left X at its end, so a 0 from the getter can only come from this reading.
    // Bits 0 and 2 are buttons 1 and 3.
    joystick.reading = {500, 1000, 1000, 0b0101};
    EXPECT_FLOAT_EQ(stick.GetXAxis(), 0);
    EXPECT_FLOAT_EQ(stick.GetZAxis(), -1);
    EXPECT_TRUE(stick.GetButton(1));
    EXPECT_FALSE(stick.GetButton(2));
    EXPECT_TRUE(stick.GetButton(3));
    SetJoystickSource(previous);
}

TEST(FlightJoyStick, ButtonsHoldOrToggle) {
    for (const bool sticky : {false, true}) {
        SCOPED_TRACE(sticky);
        TFlightJoyStick stick;
        stick.Stickybuttons = sticky;
        std::vector<std::string> events;
        // The handler arrays count from 0 and GetButton and ButtonRect from 1, so index 1 belongs
        // to button 2.
        stick.OnButtonDown[1] = [&](TFlightJoyStick*) { events.push_back("down"); };
        stick.OnButtonUp[1] = [&](TFlightJoyStick*) { events.push_back("up"); };
        const QPoint button2 = stick.ButtonRect(2).center();
        Mouse(stick, QEvent::MouseButtonPress, button2);
        EXPECT_TRUE(stick.GetButton(2));
        Mouse(stick, QEvent::MouseButtonRelease, button2);
        EXPECT_EQ(stick.GetButton(2), sticky) << "a sticky button stays down after its release";
        // A sticky button, still down here, is let up by this second click; a plain one goes down
        // and up again.
        Click(stick, button2);
        EXPECT_FALSE(stick.GetButton(2));
        // The device's buttons: pressed bits, then change bits.
        stick.JoyButtonDown(0x2);
        // 0x200 is bit 9, the change bit of button 2 (bit 1 moved up by 8), with no pressed bit
        // set: button 2 has changed and is now up.
        stick.JoyButtonUp(0x200);
        EXPECT_EQ(stick.GetButton(2), sticky);
        const std::vector<std::string> expected =
            sticky ? std::vector<std::string>{"down", "up", "down", "down"}
                   : std::vector<std::string>{"down", "up", "down", "up", "down", "up"};
        EXPECT_EQ(events, expected);
    }
}

} // namespace
