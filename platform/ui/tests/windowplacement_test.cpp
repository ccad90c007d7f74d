/*
 * Checks window placement against the real screen's free area, then the search for an uncovered
 * place on fixed rectangles. PlaceOnScreen and CentreOnScreen act on a widget that already has its
 * size, and the result is read from its geometry. ClearPlace works on rectangles alone, so its
 * cases can give exact coordinates whatever the screen.
 */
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
    // QRect's bottom() and right() are the last pixels inside, so the edge is one further: a
    // window 200 high sits at bottom() + 1 - 200. One that is too tall is cut to the free height.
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

// A window opened beside a program's window and the simulator beside that covers neither where
// the screen has room: it takes the free place nearest to where it was asked for.
TEST(WindowPlacement, AClearPlaceIsTheFreeOneNearestTheAskedPlace) {
    const QRect room(0, 0, 1920, 1170);
    const QRect program(0, 0, 380, 330), simulator(388, 0, 700, 800);
    const QRect both[] = {program, simulator};
    struct Case {
        const char* name;
        QSize frame;
        QPoint asked;
        std::optional<QPoint> place;
    };
    // The simulator covers x 388 to 1087, so 1088 is the first free column. A frame 900 wide would
    // end at 1988 there, past 1920, and goes below, at y 800. The tall frame goes to (8, 330),
    // about 503 from the asked place in a straight line, where (1088, 0) is 700 away.
    const Case cases[] = {
        {"asked over the simulator: beside it", {600, 500}, {388, 0}, QPoint(1088, 0)},
        {"asked lower: beside it at that height", {600, 500}, {416, 56}, QPoint(1088, 56)},
        {"too wide beside it: below it", {900, 300}, {388, 0}, QPoint(388, 800)},
        {"tall: under the program window, against the simulator", {380, 700}, {388, 0}, QPoint(8, 330)},
        {"asked where it is free: kept", {300, 200}, {1200, 900}, QPoint(1200, 900)},
        {"asked past the edge: kept within the room", {300, 200}, {1800, 1100}, QPoint(1620, 970)},
        {"no free place of that size", {1900, 1000}, {388, 0}, std::nullopt},
        {"larger than the room", {2000, 300}, {0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QPoint> place = tavro::ClearPlace(room, c.frame, c.asked, both);
        EXPECT_EQ(place, c.place);
        if (place) {
            const QRect frame(*place, c.frame);
            EXPECT_TRUE(room.contains(frame));
            EXPECT_FALSE(frame.intersects(program) || frame.intersects(simulator));
        }
    }
    // With nothing to avoid, the asked place is kept.
    EXPECT_EQ(tavro::ClearPlace(room, {600, 500}, {388, 0}, {}), QPoint(388, 0));
}
