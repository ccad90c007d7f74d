#pragma once
// A list box without a window: its lines and its selected line. The measurement program keeps
// its step list here; a window shows it the way the string grid's widget shows a grid.

#include <functional>
#include <string>
#include <vector>

class TListBox {
public:
    // Appends a line; returns its index.
    int Add(std::string line);
    // Empties the list; no line stays selected.
    void Clear();
    int Count() const { return static_cast<int>(lines_.size()); }
    // The line at index; empty for an index that names no line.
    const std::string& Line(int index) const;
    const std::vector<std::string>& Lines() const { return lines_; }

    // The selected line, -1 for none.
    int ItemIndex() const { return itemIndex_; }
    // Selects a line; an index that names no line selects none.
    void SetItemIndex(int index);

    // Called after every change of the lines or the selection (the window that shows the list).
    std::function<void()> Changed;

private:
    std::vector<std::string> lines_;
    int itemIndex_ = -1;
};
