#pragma once
// Keys held right now, by the platform's virtual-key codes, and whether a window is the active
// one: the live loop reads them on every frame. Qt answers by default; tests install their own.

#include <functional>
#include <initializer_list>
#include <set>

class QWidget;

namespace tavro {

inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_EXECUTE = 0x2B;

// Whether the key with this virtual-key code is held. The default follows the key presses and
// releases the application receives (Space and Execute); any other code reads as up.
using KeyStateHandler = std::function<bool(int virtualKey)>;
bool KeyDown(int virtualKey);
// Installs a handler; returns the previous one. An empty handler restores the default.
KeyStateHandler SetKeyStateHandler(KeyStateHandler handler);

// Holds the given keys down (all others up) while alive, then restores the previous handler.
class KeyStateOverride {
public:
    explicit KeyStateOverride(std::initializer_list<int> down = {});
    ~KeyStateOverride();
    KeyStateOverride(const KeyStateOverride&) = delete;
    KeyStateOverride& operator=(const KeyStateOverride&) = delete;
    void Set(std::initializer_list<int> down) { down_ = down; }

private:
    std::set<int> down_;
    KeyStateHandler previous_;
};

// Whether the window is the one the desktop has made active (receives the keys). By default the
// application's active window is the widget's own top-level window.
using ActiveWindowHandler = std::function<bool(const QWidget* window)>;
bool WindowActive(const QWidget* window);
ActiveWindowHandler SetActiveWindowHandler(ActiveWindowHandler handler);

// Makes every window active (true) or none (false) while alive.
class ActiveWindowOverride {
public:
    explicit ActiveWindowOverride(bool active = true);
    ~ActiveWindowOverride();
    ActiveWindowOverride(const ActiveWindowOverride&) = delete;
    ActiveWindowOverride& operator=(const ActiveWindowOverride&) = delete;
    void Set(bool active) { active_ = active; }

private:
    bool active_;
    ActiveWindowHandler previous_;
};

} // namespace tavro
