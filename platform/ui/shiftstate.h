#pragma once
// The keys and mouse buttons held during a mouse event, as the platform's mouse handlers receive
// them, and the Shift key as the keyboard holds it right now.

#include <cstdint>
#include <functional>

enum TShiftFlag : std::uint8_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};

// The button of a mouse press or release, numbered as the platform numbers them.
enum TMouseButton : std::uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

struct TShiftState {
    std::uint8_t Flags = 0;

    TShiftState() = default;
    TShiftState(TShiftFlag flag) : Flags(flag) {}
    bool Contains(TShiftFlag flag) const { return (Flags & flag) != 0; }
    TShiftState operator|(TShiftFlag flag) const {
        TShiftState state = *this;
        state.Flags = static_cast<std::uint8_t>(state.Flags | flag);
        return state;
    }
};

namespace tavro {

// Whether the Shift key is held at this moment, read from the keyboard (not from an event's
// shift argument). Qt answers by default; tests install their own answer.
using ShiftKeyHandler = std::function<bool()>;
bool ShiftKeyDown();
// Installs a handler; returns the previous one. An empty handler restores the default.
ShiftKeyHandler SetShiftKeyHandler(ShiftKeyHandler handler);

// Holds the Shift key up or down while alive, then restores the previous handler.
class ShiftKeyOverride {
public:
    explicit ShiftKeyOverride(bool down = false);
    ~ShiftKeyOverride();
    ShiftKeyOverride(const ShiftKeyOverride&) = delete;
    ShiftKeyOverride& operator=(const ShiftKeyOverride&) = delete;
    void Set(bool down) { down_ = down; }

private:
    bool down_;
    ShiftKeyHandler previous_;
};

} // namespace tavro
