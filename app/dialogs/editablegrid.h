#pragma once
// The platform's editable string grid over a TStringGrid model: the owner paints every cell on a
// canvas, an in-place editor stays on the current cell and writes what is typed into the model,
// and the grid raises the platform's events. Keys reach OnKeyDown before anything moves (so Enter
// and the arrows can commit the cell being left) and typed characters reach OnKeyPress before
// the editor takes them (so it can replace or drop them). A click raises OnSelectCell for the
// clicked cell, moves there only when allowed, then raises OnClick. The model must outlive the
// widget.

#include "canvas.h"
#include "stringgrid.h"

#include <QAbstractScrollArea>
#include <cstdint>
#include <functional>
#include <string>

class QLineEdit;

class TEditableGrid : public QAbstractScrollArea {
public:
    explicit TEditableGrid(TStringGrid* grid, QWidget* parent = nullptr);
    ~TEditableGrid() override;

    TStringGrid* Grid() const { return grid_; }
    // The current cell; -1 before any selection was allowed.
    int Col() const { return col_; }
    int Row() const { return row_; }
    QLineEdit* Editor() const;
    // The cell's box on the viewport, grid lines left out.
    QRect CellRect(int col, int row) const;
    // Paints every cell again from the owner.
    void Invalidate();
    // The cells in view as the viewport shows them, painted on the canvas (the viewport's size).
    void PaintCells(TCanvas& canvas) const;
    // Asks OnSelectCell, and makes the cell current when it may be selected.
    bool SelectCell(int col, int row);
    // Whether the operator changed the current cell's text since the editor came to it.
    bool Edited() const { return edited_; }
    // The editor starts over on the current cell, as on arriving there: the cell's text, or what
    // the owner shows in a cell with none, selected. The owner runs it once it took in what was
    // typed, and after a refresh.
    void RestartEditor();

    // Background of every cell before the owner paints it.
    TColor Color = clWhite;
    TColor LineColor = clSilver;

    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(TCanvas& canvas, int col, int row, const TRect& rect)> OnDrawCell;
    // The platform's virtual key (13 Enter, 37 to 40 the arrows, letters and digits as their
    // upper-case character); 0 stops the key.
    std::function<void(std::uint16_t& key)> OnKeyDown;
    // The typed character (8 for backspace); 0 drops it, another character replaces it.
    std::function<void(char& key)> OnKeyPress;
    std::function<void()> OnClick;
    // What the owner paints in a cell whose own text is empty: the editor shows it there, so the
    // editor never hides a value behind an empty box. Without it the editor shows the cell's text.
    std::function<std::string(int col, int row)> OnShownText;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class TInplaceEditor;
    friend class TInplaceEditor;

    // The key through the grid's events; true when it was used up here, false when the editor
    // should take it as typed.
    bool HandleKey(QKeyEvent* event, bool inEditor, char& replaced);
    void MoveBy(int dcol, int drow);
    void ModelChanged();
    void PlaceEditor();
    // What the editor shows on the cell: the text typed there, or what the owner shows.
    QString EditorText(int col, int row) const;
    void UpdateScrollRange();
    int TopRow() const;
    // The cell under a viewport position; false off the cells.
    bool CellAt(const QPoint& position, int& col, int& row) const;

    TStringGrid* grid_;
    TInplaceEditor* editor_;
    int col_ = -1;
    int row_ = -1;
    bool edited_ = false;
};
