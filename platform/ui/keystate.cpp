/*
 * Answers whether a key is held and whether a window is active, each through one replaceable
 * handler. KeyDown and WindowActive call the installed handler; the setters swap it and return the
 * old one, which the override classes hold and put back when they end. By default an event filter
 * on the application gathers the held keys in a set, and the queries read that set. Nested
 * overrides must end in reverse order, since each puts back the handler it found.
 */
#include "keystate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace tavro {
namespace {

int VirtualKeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Execute:
        return VK_EXECUTE;
    default:
        return 0;
    }
}

// Qt cannot ask the keyboard for an ordinary key, so the held keys are followed from the events
// the application dispatches; leaving the application releases them all.
class HeldKeys : public QObject {
public:
    bool IsDown(int virtualKey) const { return held_.count(virtualKey) != 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int code = VirtualKeyOf(key->key());
            // A repeating key can send releases while it is still held; skipping them keeps it
            // down until the real release.
            if (code == 0 || key->isAutoRepeat()) break;
            if (event->type() == QEvent::KeyPress)
                held_.insert(code);
            else
                held_.erase(code);
            break;
        }
        // A key let go while another application has the keyboard may send no release here, and
        // would otherwise stay held.
        case QEvent::ApplicationDeactivate:
            held_.clear();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::set<int> held_;
};

bool QtKeyDown(int virtualKey) {
    // Parented to the application, so it goes with it (and a later application gets its own).
    static QPointer<HeldKeys> keys;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    if (!keys) {
        keys = new HeldKeys;
        keys->setParent(app);
        // On the application the filter sees events for every object, so one press may pass
        // several times on its way up the widgets; the set takes repeats without harm.
        app->installEventFilter(keys);
    }
    return keys->IsDown(virtualKey);
}

KeyStateHandler& CurrentKeyState() {
    static KeyStateHandler handler = QtKeyDown;
    return handler;
}

bool QtWindowActive(const QWidget* window) {
    // Active windows belong to QApplication; with a plainer application object, or none, the
    // answer is false.
    if (!window || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    return QApplication::activeWindow() == window->window();
}

ActiveWindowHandler& CurrentActiveWindow() {
    static ActiveWindowHandler handler = QtWindowActive;
    return handler;
}

} // namespace

bool KeyDown(int virtualKey) {
    return CurrentKeyState()(virtualKey);
}

KeyStateHandler SetKeyStateHandler(KeyStateHandler handler) {
    if (!handler) handler = QtKeyDown;
    return std::exchange(CurrentKeyState(), std::move(handler));
}

KeyStateOverride::KeyStateOverride(std::initializer_list<int> down) : down_(down) {
    // The handler reads down_ through this at each query, so Set shows at the next one.
    previous_ = SetKeyStateHandler([this](int key) { return down_.count(key) != 0; });
}

KeyStateOverride::~KeyStateOverride() {
    SetKeyStateHandler(std::move(previous_));
}

bool WindowActive(const QWidget* window) {
    return CurrentActiveWindow()(window);
}

ActiveWindowHandler SetActiveWindowHandler(ActiveWindowHandler handler) {
    if (!handler) handler = QtWindowActive;
    return std::exchange(CurrentActiveWindow(), std::move(handler));
}

ActiveWindowOverride::ActiveWindowOverride(bool active) : active_(active) {
    previous_ = SetActiveWindowHandler([this](const QWidget*) { return active_; });
}

ActiveWindowOverride::~ActiveWindowOverride() {
    SetActiveWindowHandler(std::move(previous_));
}

} // namespace tavro
