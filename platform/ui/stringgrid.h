#pragma once
// The string grid that result tables are written into: cells by column and row, row heights kept
// exactly as written (24 shown, 0 and -1 hidden, as the element code writes them) and column
// widths. It needs no window; TStringGridWidget shows one.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TStringGrid {
public:
    static constexpr int DefaultRowHeight = 24;
    static constexpr int DefaultColWidth = 64;

    TStringGrid(int colCount = 5, int rowCount = 5);
    TStringGrid(const TStringGrid&) = delete;
    TStringGrid& operator=(const TStringGrid&) = delete;

    int ColCount() const { return colCount_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Growing adds empty cells of the default size; shrinking drops the cells beyond. Negative
    // counts count as 0.
    void SetColCount(int count);
    void SetRowCount(int count);

    // Cells off the grid read as empty and ignore writes.
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);
    // Heights and widths off the grid read as 0 and ignore writes.
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    // Empties every cell; counts and sizes stay.
    void ClearCells();

    // Cells[col][row], RowHeights[row], ColWidths[col], as on the platform's grid.
    class CellRef {
    public:
        CellRef(TStringGrid* grid, int col, int row) : grid_(grid), col_(col), row_(row) {}
        operator const std::string&() const { return grid_->Cell(col_, row_); }
        CellRef& operator=(std::string text) {
            grid_->SetCell(col_, row_, std::move(text));
            return *this;
        }
        CellRef& operator=(const CellRef& other) { return *this = std::string(other); }
        friend bool operator==(const CellRef& cell, std::string_view text) {
            return std::string_view(static_cast<const std::string&>(cell)) == text;
        }

    private:
        TStringGrid* grid_;
        int col_, row_;
    };
    class CellColumn {
    public:
        CellColumn(TStringGrid* grid, int col) : grid_(grid), col_(col) {}
        CellRef operator[](int row) const { return CellRef(grid_, col_, row); }

    private:
        TStringGrid* grid_;
        int col_;
    };
    struct CellsProperty {
        TStringGrid* grid;
        CellColumn operator[](int col) const { return CellColumn(grid, col); }
    };
    template <int (TStringGrid::*Get)(int) const, void (TStringGrid::*Set)(int, int)> class SizeRef {
    public:
        SizeRef(TStringGrid* grid, int index) : grid_(grid), index_(index) {}
        operator int() const { return (grid_->*Get)(index_); }
        SizeRef& operator=(int value) {
            (grid_->*Set)(index_, value);
            return *this;
        }
        SizeRef& operator=(const SizeRef& other) { return *this = int(other); }

    private:
        TStringGrid* grid_;
        int index_;
    };
    template <int (TStringGrid::*Get)(int) const, void (TStringGrid::*Set)(int, int)> struct SizesProperty {
        TStringGrid* grid;
        SizeRef<Get, Set> operator[](int index) const { return SizeRef<Get, Set>(grid, index); }
    };

    CellsProperty Cells{this};
    SizesProperty<&TStringGrid::RowHeight, &TStringGrid::SetRowHeight> RowHeights{this};
    SizesProperty<&TStringGrid::ColWidth, &TStringGrid::SetColWidth> ColWidths{this};

    // Called after every change (the widget that shows the grid listens here).
    std::function<void()> OnChange;

private:
    struct Row {
        std::vector<std::string> cells;
        int height = DefaultRowHeight;
    };
    void Changed() {
        if (OnChange) OnChange();
    }
    int colCount_;
    std::vector<Row> rows_;
    std::vector<int> colWidths_;
};
