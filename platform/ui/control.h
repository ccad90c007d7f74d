#pragma once
// A control that shows one caption text (the result table's heading label); it needs no window.

#include <functional>
#include <string>

class TControl {
public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) {
        caption_ = std::move(caption);
        if (OnChange) OnChange();
    }
    // Called after every change (the widget that shows the caption listens here).
    std::function<void()> OnChange;

private:
    std::string caption_;
};
