#include "stringgrid.h"
#include "stringgridwidget.h"

#include <gtest/gtest.h>

namespace {

TEST(StringGrid, KeepsCellsAndRowHeightsExactly) {
    TStringGrid grid(4, 1);
    grid.SetRowCount(4);
    EXPECT_EQ(grid.RowHeights[3], TStringGrid::DefaultRowHeight);
    grid.RowHeights[1] = -1;
    grid.RowHeights[2] = 0;
    grid.RowHeights[3] = 24;
    grid.Cells[0][1] = " X ";
    grid.Cells[3][3] = "0.010";
    grid.Cells[2][2] = grid.Cells[0][1]; // copies the text, not the reference
    EXPECT_EQ(grid.RowHeight(1), -1);
    EXPECT_EQ(grid.RowHeight(2), 0);
    EXPECT_EQ(grid.RowHeight(3), 24);
    EXPECT_TRUE(grid.Cells[0][1] == " X ");
    EXPECT_EQ(grid.Cell(2, 2), " X ");
    EXPECT_EQ(grid.Cell(3, 3), "0.010");

    // Off the grid: reads are empty or 0, writes change nothing.
    grid.Cells[4][0] = "x";
    grid.Cells[0][-1] = "x";
    grid.RowHeights[4] = 7;
    grid.ColWidths[-1] = 7;
    EXPECT_EQ(grid.Cell(4, 0), "");
    EXPECT_EQ(grid.RowHeight(4), 0);
    EXPECT_EQ(grid.ColWidth(9), 0);

    grid.SetRowCount(2);
    grid.SetRowCount(4);
    EXPECT_EQ(grid.Cell(3, 3), "");
    EXPECT_EQ(grid.RowHeight(3), TStringGrid::DefaultRowHeight);
    EXPECT_EQ(grid.Cell(0, 1), " X ");
    grid.SetColCount(1);
    EXPECT_EQ(grid.Cell(0, 1), " X ");
    grid.SetRowCount(-3);
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST(StringGridWidget, ShowsTheGridAndHidesRowsOfNoHeight) {
    TStringGrid grid(2, 3);
    TStringGridWidget widget(&grid);
    grid.Cells[1][0] = "value";
    grid.RowHeights[1] = -1;
    grid.RowHeights[2] = 0;
    grid.ColWidths[0] = 120;
    widget.Refresh();
    EXPECT_EQ(widget.rowCount(), 3);
    EXPECT_EQ(widget.item(0, 1)->text(), "value");
    EXPECT_FALSE(widget.isRowHidden(0));
    EXPECT_TRUE(widget.isRowHidden(1));
    EXPECT_TRUE(widget.isRowHidden(2));
    EXPECT_EQ(widget.columnWidth(0), 120);
}

} // namespace
