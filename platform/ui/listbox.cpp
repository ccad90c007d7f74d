/*
 * Keeps lines and a selected index, and calls Changed, if set, once the new state is in place, so
 * the callback can read it.
 */
#include "listbox.h"

int TListBox::Add(std::string line) {
    lines_.push_back(std::move(line));
    if (Changed) Changed();
    return Count() - 1;
}

void TListBox::Clear() {
    lines_.clear();
    itemIndex_ = -1;
    if (Changed) Changed();
}

const std::string& TListBox::Line(int index) const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    return index >= 0 && index < Count() ? lines_[static_cast<std::size_t>(index)] : none;
}

void TListBox::SetItemIndex(int index) {
    itemIndex_ = index >= 0 && index < Count() ? index : -1;
    if (Changed) Changed();
}
