#include "windowplacement.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tavro {

namespace {

// The window's frame; before the window is shown the desktop has not framed it yet, and its
// geometry stands for the frame.
QRect Frame(const QWidget& window) {
    return window.isVisible() ? window.frameGeometry() : window.geometry();
}

class TCentreOnFirstShow : public QObject {
public:
    explicit TCentreOnFirstShow(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            window_.removeEventFilter(this);
            // Once the shown window's layout has given it its size.
            QTimer::singleShot(0, this, [this] {
                CentreOnScreen(window_);
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

void KeepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    QRect frame = Frame(window);
    const QSize decoration = frame.size() - window.size();
    if (frame.width() > room.width() || frame.height() > room.height()) {
        window.resize(std::min(window.width(), room.width() - decoration.width()),
                      std::min(window.height(), room.height() - decoration.height()));
        frame = Frame(window);
    }
    const int left =
        std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width()));
    const int top =
        std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height()));
    window.move(left, top);
}

void PlaceOnScreen(QWidget& window, QPoint topLeft) {
    window.move(topLeft);
    KeepOnScreen(window);
}

void CentreOnScreenWhenShown(QWidget& window) {
    new TCentreOnFirstShow(window);
}

void CentreOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - QRect(QPoint(), Frame(window).size()).center());
    KeepOnScreen(window);
}

} // namespace tavro
