#include "windowplacement.h"

#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

// Whatever place a window is asked for, it lands wholly on its screen's free area.
TEST(WindowPlacement, EveryWindowLandsOnTheScreen) {
    QWidget probe;
    const QRect room = probe.screen()->availableGeometry();
    struct Case {
        const char* name;
        QSize size;
        QPoint asked;
        QRect placed;
    };
    const Case cases[] = {
        {"inside: kept", {300, 200}, {40, 50}, {40, 50, 300, 200}},
        {"below the bottom edge",
         {300, 200},
         {40, room.bottom() - 50},
         {40, room.bottom() + 1 - 200, 300, 200}},
        {"past the right edge", {300, 200}, {room.right(), 10}, {room.right() + 1 - 300, 10, 300, 200}},
        {"above and left of the screen", {300, 200}, {-500, -80}, {room.left(), room.top(), 300, 200}},
        {"taller than the screen",
         {300, room.height() + 300},
         {10, 10},
         {10, room.top(), 300, room.height()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(c.size);
        tavro::PlaceOnScreen(window, c.asked);
        EXPECT_EQ(window.geometry(), c.placed);
    }
    QWidget centred;
    centred.resize(200, 100);
    tavro::CentreOnScreen(centred);
    EXPECT_EQ(centred.geometry().center(), room.center());
}
