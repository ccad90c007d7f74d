#include "stringgrid.h"
#include "stringgridwidget.h"

#include <QFontMetrics>
#include <QStyle>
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

// Columns wider than their texts make room for a caption the view would cut; a view with room
// keeps the design widths; a view too narrow for the captions side by side wraps them at a blank.
TEST(StringGridWidget, ColumnsGiveBackRoomSoTheViewShowsTheirTextsWhole) {
    TStringGrid grid(4, 2);
    const char* captions[] = {"Content", "Data", "Standard", "Beyond Tolerance"};
    for (int col = 0; col < 4; ++col)
        grid.Cells[col][0] = captions[col];
    TStringGridWidget widget(&grid);
    widget.show();
    const QFontMetrics metrics(widget.font());
    int texts = 0;
    for (const char* caption : captions)
        texts += metrics.horizontalAdvance(caption) + TStringGridWidget::kTextMargin + 1;
    const auto columns = [&] {
        int sum = 0;
        for (int col = 0; col < 4; ++col) {
            EXPECT_GE(widget.columnWidth(col),
                      metrics.horizontalAdvance(captions[col]) + TStringGridWidget::kTextMargin);
            sum += widget.columnWidth(col) + 1;
        }
        return sum;
    };
    widget.resize(texts + 2 * widget.frameWidth() + 4, 200);
    widget.Refresh();
    EXPECT_LE(columns(), widget.viewport()->width());

    widget.resize(2000, 200);
    EXPECT_EQ(widget.columnWidth(1), 64); // "Data" has its design width again
    // Too narrow for the captions side by side: the two-word caption takes a second line.
    widget.resize(texts - 30, 200);
    EXPECT_GE(widget.rowHeight(0), 2 * metrics.lineSpacing());
    EXPECT_GE(widget.columnWidth(3), metrics.horizontalAdvance("Tolerance") + TStringGridWidget::kTextMargin);
    EXPECT_LT(widget.columnWidth(3), metrics.horizontalAdvance("Beyond Tolerance"));
    for (int col = 0; col < 3; ++col)
        EXPECT_GE(widget.columnWidth(col),
                  metrics.horizontalAdvance(captions[col]) + TStringGridWidget::kTextMargin);
    // With room again it is one line.
    widget.resize(2000, 200);
    EXPECT_EQ(widget.rowHeight(0), TStringGrid::DefaultRowHeight);
}

// Where wrapped captions still leave the columns wider than the view, the other rows' texts wrap
// at a blank too, their rows two lines high; every text still stands whole in its cell.
TEST(StringGridWidget, TextsWrapAtABlankWhenWrappedCaptionsLeaveNoRoom) {
    // The style's own margins of a cell's text fit in what the widget leaves.
    TStringGrid grid(2, 3);
    grid.Cells[0][0] = "Content";
    grid.Cells[1][0] = "Data";
    grid.Cells[0][1] = "Position tolerance";
    grid.Cells[1][1] = "0.000";
    grid.Cells[0][2] = "Radius";
    grid.Cells[1][2] = "0.600";
    TStringGridWidget widget(&grid);
    widget.show();
    EXPECT_LE(2 * (widget.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &widget) + 1),
              TStringGridWidget::kTextMargin);
    const QFontMetrics metrics(widget.font());
    const int label = metrics.horizontalAdvance("Position tolerance") + TStringGridWidget::kTextMargin;
    const int word = metrics.horizontalAdvance("tolerance") + TStringGridWidget::kTextMargin;
    const int data = metrics.horizontalAdvance("0.000") + TStringGridWidget::kTextMargin;
    widget.resize(word + data + 2 + 2 * widget.frameWidth() + 6, 200);
    widget.Refresh();
    EXPECT_GE(widget.columnWidth(0), word);
    EXPECT_LT(widget.columnWidth(0), label);
    EXPECT_GE(widget.columnWidth(1), data);
    EXPECT_LE(widget.columnWidth(0) + widget.columnWidth(1) + 2, widget.viewport()->width());
    EXPECT_GE(widget.rowHeight(1), 2 * metrics.lineSpacing());
    EXPECT_EQ(widget.rowHeight(0), TStringGrid::DefaultRowHeight);
    EXPECT_EQ(widget.rowHeight(2), TStringGrid::DefaultRowHeight);
    // With room again it is one line.
    widget.resize(2000, 200);
    EXPECT_GE(widget.columnWidth(0), label);
    EXPECT_EQ(widget.rowHeight(1), TStringGrid::DefaultRowHeight);
}

} // namespace
