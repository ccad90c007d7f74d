#pragma once
// Placement tests: the windows on the screens the programs must fit. tavro_screen_tests runs a
// test program's "OnTheScreens" tests on the offscreen platform at 1366 x 768 and 1920 x 1200
// (TAVRO_SCREEN names the size); in the ordinary run they skip.

#include "eventually.h"

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

#define TAVRO_SKIP_UNLESS_ON_A_SCREEN_SIZE()                                                                 \
    if (!std::getenv("TAVRO_SCREEN")) GTEST_SKIP() << "runs at the screen sizes only (tavro_screen_tests)"

// Shown, placed (the placement waits for the frame) and wholly within the screen's free area,
// title bar and all.
inline bool ShownWholeOnTheScreen(const QWidget& window) {
    return Eventually([&] {
        QApplication::processEvents();
        return window.isVisible() && window.screen() &&
               window.screen()->availableGeometry().contains(window.frameGeometry());
    });
}

// Two windows that do not cover each other.
inline bool Apart(const QWidget& a, const QWidget& b) {
    return !a.frameGeometry().intersects(b.frameGeometry());
}
