#pragma once
// The keys and mouse buttons held during a mouse event, as the platform's mouse handlers receive
// them.

#include <cstdint>

enum TShiftFlag : std::uint8_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};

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
