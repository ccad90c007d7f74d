#pragma once
// The scroll box around the element drawing: its scroll positions and its visible client size.
// It needs no window; a window that shows the drawing follows OnChange.

#include <algorithm>
#include <functional>

class TScrollBox {
public:
    explicit TScrollBox(int clientWidth = 0, int clientHeight = 0)
        : clientWidth_(std::max(clientWidth, 0)), clientHeight_(std::max(clientHeight, 0)) {}
    TScrollBox(const TScrollBox&) = delete;
    TScrollBox& operator=(const TScrollBox&) = delete;

    // Pixels of the scrolled content left of and above the visible area; negative counts as 0.
    int HorzPosition() const { return horz_; }
    int VertPosition() const { return vert_; }
    void SetHorzPosition(int position) { Set(horz_, position); }
    void SetVertPosition(int position) { Set(vert_, position); }

    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientSize(int width, int height) {
        clientWidth_ = std::max(width, 0);
        clientHeight_ = std::max(height, 0);
        if (OnChange) OnChange();
    }

    // Called after every change.
    std::function<void()> OnChange;

private:
    void Set(int& field, int position) {
        field = std::max(position, 0);
        if (OnChange) OnChange();
    }
    int horz_ = 0;
    int vert_ = 0;
    int clientWidth_;
    int clientHeight_;
};
