#pragma once
// The items of the user-interface set-up window, in the order of its file: each tick shows or
// hides one named command of the main window.

#include <span>

struct TUISetupItem {
    const char* List;    // the check list that holds it
    int Item;            // its place in that list
    const char* Control; // the main window's action or widget
    bool HideOnly;       // a tick hides the control; a clear tick leaves it as it is
};

std::span<const TUISetupItem> UISetupItems();
