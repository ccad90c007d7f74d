/*
 * Stores the grid as rows of cells plus a separate list of column widths, and reports through
 * Changed after each accepted write. The resizing methods keep every row at colCount_ cells and
 * colWidths_ at the same length, which lets the accessors check an index against the counts alone.
 */
#include "stringgrid.h"

#include <algorithm>

namespace {
// Cell returns a reference, so reads off the grid need a string that outlives the call.
const std::string kEmpty;
}

TStringGrid::TStringGrid(int colCount, int rowCount) : colCount_(0) {
    // Columns come first because SetRowCount builds its new rows with colCount_ cells.
    SetColCount(colCount);
    SetRowCount(rowCount);
}

void TStringGrid::SetColCount(int count) {
    colCount_ = std::max(count, 0);
    for (Row& row : rows_)
        row.cells.resize(static_cast<std::size_t>(colCount_));
    // Only added columns get the default: going from 5 columns to 3 and back resets the last two
    // to 64.
    colWidths_.resize(static_cast<std::size_t>(colCount_), DefaultColWidth);
    Changed();
}

void TStringGrid::SetRowCount(int count) {
    rows_.resize(static_cast<std::size_t>(std::max(count, 0)), Row{std::vector<std::string>(colCount_)});
    Changed();
}

const std::string& TStringGrid::Cell(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return kEmpty;
    return rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(col)];
}

void TStringGrid::SetCell(int col, int row, std::string text) {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return;
    rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(col)] = std::move(text);
    Changed();
}

int TStringGrid::RowHeight(int row) const {
    return row < 0 || row >= RowCount() ? 0 : rows_[static_cast<std::size_t>(row)].height;
}

void TStringGrid::SetRowHeight(int row, int height) {
    if (row < 0 || row >= RowCount()) return;
    rows_[static_cast<std::size_t>(row)].height = height;
    Changed();
}

int TStringGrid::ColWidth(int col) const {
    return col < 0 || col >= colCount_ ? 0 : colWidths_[static_cast<std::size_t>(col)];
}

void TStringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= colCount_) return;
    colWidths_[static_cast<std::size_t>(col)] = width;
    Changed();
}

void TStringGrid::ClearCells() {
    for (Row& row : rows_)
        std::fill(row.cells.begin(), row.cells.end(), std::string());
    Changed();
}
