#include "windowplacement.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace tavro {

namespace {

// The window's frame; before the window is shown the desktop has not framed it yet, and its
// geometry stands for the frame.
QRect Frame(const QWidget& window) {
    return window.isVisible() ? window.frameGeometry() : window.geometry();
}

// Runs a placement once the window is first shown and the desktop has framed it: before that, a
// window already made native takes a move for its inside, and its title bar lands above the place.
// A desktop that gives no frame (or is slow to) has it after a short while all the same.
class TPlaceWhenFramed : public QObject {
public:
    TPlaceWhenFramed(QWidget& window, std::function<void(QWidget&)> place)
        : QObject(&window), window_(window), place_(std::move(place)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            window_.removeEventFilter(this);
            // Once the shown window's layout has given it its size.
            QTimer::singleShot(0, this, [this] { WaitForFrame(); });
        }
        return false;
    }

private:
    static constexpr int kPollMs = 20;
    static constexpr int kMostPolls = 25;

    void WaitForFrame() {
        if (Frame(window_) == window_.geometry() && ++polls_ < kMostPolls) {
            QTimer::singleShot(kPollMs, this, [this] { WaitForFrame(); });
            return;
        }
        place_(window_);
        deleteLater();
    }

    QWidget& window_;
    std::function<void(QWidget&)> place_;
    int polls_ = 0;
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

void PlaceWhenFramed(QWidget& window, std::function<void(QWidget&)> place) {
    new TPlaceWhenFramed(window, std::move(place));
}

void CentreOnScreenWhenShown(QWidget& window) {
    PlaceWhenFramed(window, [](QWidget& shown) { CentreOnScreen(shown); });
}

void KeepOnScreenWhenShown(QWidget& window) {
    PlaceWhenFramed(window, [](QWidget& shown) { KeepOnScreen(shown); });
}

void CentreOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - QRect(QPoint(), Frame(window).size()).center());
    KeepOnScreen(window);
}

std::optional<QPoint> ClearPlace(const QRect& room, QSize frame, QPoint topLeft,
                                 std::span<const QRect> clearOf) {
    if (frame.width() > room.width() || frame.height() > room.height()) return std::nullopt;
    // Corners worth trying: where the caller asked, against the room's edges, and against each
    // side of each frame to keep clear.
    std::vector<int> xs{topLeft.x(), room.left(), room.right() + 1 - frame.width()};
    std::vector<int> ys{topLeft.y(), room.top(), room.bottom() + 1 - frame.height()};
    for (const QRect& r : clearOf) {
        xs.insert(xs.end(), {r.left(), r.right() + 1, r.left() - frame.width()});
        ys.insert(ys.end(), {r.top(), r.bottom() + 1, r.top() - frame.height()});
    }
    const auto clear = [&](const QRect& place) {
        return room.contains(place) && std::none_of(clearOf.begin(), clearOf.end(),
                                                    [&](const QRect& r) { return r.intersects(place); });
    };
    std::optional<QPoint> best;
    long long bestDistance = 0;
    for (const int x : xs)
        for (const int y : ys) {
            const QPoint corner(std::clamp(x, room.left(), room.right() + 1 - frame.width()),
                                std::clamp(y, room.top(), room.bottom() + 1 - frame.height()));
            if (!clear(QRect(corner, frame))) continue;
            const long long dx = corner.x() - topLeft.x(), dy = corner.y() - topLeft.y();
            if (!best || dx * dx + dy * dy < bestDistance) {
                best = corner;
                bestDistance = dx * dx + dy * dy;
            }
        }
    return best;
}

std::optional<QPoint> ClearPlace(const QWidget& window, QPoint topLeft, std::span<const QRect> clearOf,
                                 QSize decoration) {
    const QScreen* screen = window.screen();
    if (!screen) return std::nullopt;
    return ClearPlace(screen->availableGeometry(), window.size() + decoration, topLeft, clearOf);
}

void PlaceClearOf(QWidget& window, QPoint topLeft, std::span<const QRect> clearOf, QSize decoration) {
    PlaceOnScreen(window, ClearPlace(window, topLeft, clearOf, decoration).value_or(topLeft));
}

} // namespace tavro
