#pragma once
// Lets the window's events run for a while, as the program's own loop would.

#include <QCoreApplication>
#include <QThread>

#include <chrono>

inline void RunEventsFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
