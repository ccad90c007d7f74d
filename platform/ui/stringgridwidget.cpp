#include "stringgridwidget.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTimer>

#include <algorithm>

TStringGridWidget::TStringGridWidget(TStringGrid* grid, QWidget* parent) : QTableWidget(parent), grid_(grid) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->OnChange = [this] {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] { Refresh(); });
    };
    Refresh();
}

TStringGridWidget::~TStringGridWidget() {
    grid_->OnChange = nullptr;
}

void TStringGridWidget::Refresh() {
    pending_ = false;
    setColumnCount(grid_->ColCount());
    setRowCount(grid_->RowCount());
    for (int row = 0; row < grid_->RowCount(); ++row) {
        const int height = grid_->RowHeight(row);
        setRowHidden(row, height <= 0);
        if (height > 0) setRowHeight(row, height);
        for (int col = 0; col < grid_->ColCount(); ++col) {
            const QString text = QString::fromStdString(grid_->Cell(col, row));
            if (QTableWidgetItem* cell = item(row, col))
                cell->setText(text);
            else
                setItem(row, col, new QTableWidgetItem(text));
        }
    }
    for (int col = 0; col < grid_->ColCount(); ++col) {
        const int width = grid_->ColWidth(col);
        setColumnHidden(col, width <= 0);
        if (width > 0) setColumnWidth(col, std::max(width, WidestText(col)));
    }
}

// The widest text of the column's shown rows with the cell's margins: a column never cuts a caption
// or a figure, in whichever language the texts are.
int TStringGridWidget::WidestText(int col) const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (isRowHidden(row)) continue;
        const QTableWidgetItem* cell = item(row, col);
        if (cell && !cell->text().isEmpty())
            widest = std::max(widest, metrics.horizontalAdvance(cell->text()));
    }
    return widest > 0 ? widest + kTextMargin : 0;
}
