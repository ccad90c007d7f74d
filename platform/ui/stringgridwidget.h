#pragma once
// Shows a TStringGrid in a window: the table follows the grid after every change (batched until
// the event loop runs); rows of height 0 or -1 and columns of width 0 or less are hidden, and a
// shown column widens to its widest text. Where the columns are wider than the view, those wider
// than their texts give back the room, then the first row's captions wrap at a blank, then the
// other rows' texts do, so the view shows every text whole wherever its words allow.
// The grid must outlive the widget.

#include "stringgrid.h"

#include <QTableWidget>
#include <functional>

class TStringGridWidget : public QTableWidget {
public:
    explicit TStringGridWidget(TStringGrid* grid, QWidget* parent = nullptr);
    ~TStringGridWidget() override;

    TStringGrid* Grid() const { return grid_; }
    // Shows the grid's content now.
    void Refresh();
    // What a cell needs besides its text: the style's margins on both sides.
    static constexpr int kTextMargin = 12;
    // The width that shows every column with its texts on one line, frame and the vertical scroll
    // bar the rows need included, as of the last fit; OnNaturalWidth tells of a change.
    int NaturalWidth() const { return natural_; }
    std::function<void()> OnNaturalWidth;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int WidestText(int col) const;
    int TwoLines(const QString& text) const;
    int Wrapped(int col, bool captionOnly) const;
    void FitColumns();
    void NoteNaturalWidth(int columns);
    TStringGrid* grid_;
    bool pending_ = false;
    int natural_ = 0;
};
