#pragma once
// Tests that answer a modal window: the act runs once a modal window of the class is up (it is
// then the active modal widget), from the event loop that window's exec runs.

#include <QApplication>
#include <QTimer>

#include <functional>

template <class Window> void WhenShown(std::function<void(Window&)> act) {
    QTimer::singleShot(0, [act] {
        if (auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget())) {
            act(*window);
            return;
        }
        WhenShown<Window>(act);
    });
}
