#pragma once
// Shows a TStringGrid in a window: the table follows the grid after every change (batched until
// the event loop runs); rows of height 0 or -1 and columns of width 0 or less are hidden.
// The grid must outlive the widget.

#include "stringgrid.h"

#include <QTableWidget>

class TStringGridWidget : public QTableWidget {
public:
    explicit TStringGridWidget(TStringGrid* grid, QWidget* parent = nullptr);
    ~TStringGridWidget() override;

    TStringGrid* Grid() const { return grid_; }
    // Shows the grid's content now.
    void Refresh();

private:
    TStringGrid* grid_;
    bool pending_ = false;
};
