#include "windowplace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

class TCentreOnFirstShow : public QObject {
public:
    explicit TCentreOnFirstShow(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            window_.removeEventFilter(this);
            Centre();
            deleteLater();
        }
        return false;
    }

private:
    void Centre() {
        const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect room = screen->availableGeometry();
        // The frame around the client area, where the window system already drew one.
        const QSize frame = window_.frameGeometry().size().expandedTo(window_.size());
        QPoint corner = room.center() - QPoint(frame.width() / 2, frame.height() / 2);
        // A window larger than the screen keeps its title bar on it.
        corner.setX(std::max(room.left(), corner.x()));
        corner.setY(std::max(room.top(), corner.y()));
        window_.move(corner);
    }
    QWidget& window_;
};

} // namespace

void CentreOnScreenWhenShown(QWidget& window) {
    new TCentreOnFirstShow(window);
}
