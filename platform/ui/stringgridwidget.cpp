#include "stringgridwidget.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <vector>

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
    FitColumns();
}

void TStringGridWidget::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    FitColumns();
}

// Each shown column as wide as its design width and its widest text. When that is more than the
// view holds, the columns with room beyond their texts narrow (an empty one keeps its width), then
// captions of the first row that are their column's widest text wrap onto a second line, then the
// texts of the other rows do, each broken at a blank; a row with a wrapped text is two lines high.
void TStringGridWidget::FitColumns() {
    const int count = grid_->ColCount();
    std::vector<int> widths(static_cast<std::size_t>(count), 0), texts(widths), captions(widths),
        cells(widths);
    int total = 0;
    for (int col = 0; col < count; ++col) {
        const int width = grid_->ColWidth(col);
        setColumnHidden(col, width <= 0);
        if (width <= 0) continue;
        const auto c = static_cast<std::size_t>(col);
        texts[c] = WidestText(col);
        widths[c] = std::max(width, texts[c]);
        total += widths[c] + (showGrid() ? 1 : 0);
    }
    NoteNaturalWidth(total);
    int excess = total - viewport()->width();
    const auto narrow = [&](const std::vector<int>& floor) {
        for (int col = 0; col < count && excess > 0; ++col) {
            const auto c = static_cast<std::size_t>(col);
            if (texts[c] == 0) continue;
            const int spare = std::min(widths[c] - floor[c], excess);
            if (spare <= 0) continue;
            widths[c] -= spare;
            excess -= spare;
        }
    };
    narrow(texts);
    // Each further floor only where the one before left the columns wider than the view.
    for (const bool captionOnly : {true, false}) {
        if (excess <= 0) break;
        std::vector<int>& floor = captionOnly ? captions : cells;
        for (std::size_t c = 0; c < widths.size(); ++c)
            if (widths[c] > 0) floor[c] = Wrapped(static_cast<int>(c), captionOnly);
        narrow(floor);
    }
    for (std::size_t c = 0; c < widths.size(); ++c)
        if (widths[c] > 0) setColumnWidth(static_cast<int>(c), widths[c]);
    const QFontMetrics metrics(font());
    const int lines = metrics.lineSpacing() * 2 + kTextMargin / 2;
    for (int row = 0; row < rowCount(); ++row) {
        if (isRowHidden(row)) continue;
        bool wrapped = false;
        for (int col = 0; col < count && !wrapped; ++col) {
            const QTableWidgetItem* cell = item(row, col);
            const auto c = static_cast<std::size_t>(col);
            wrapped = widths[c] > 0 && cell && !cell->text().isEmpty() &&
                      metrics.horizontalAdvance(cell->text()) + kTextMargin > widths[c];
        }
        const int height = std::max(grid_->RowHeight(row), wrapped ? lines : 0);
        if (rowHeight(row) != height) setRowHeight(row, height);
    }
}

void TStringGridWidget::NoteNaturalWidth(int columns) {
    const bool rowsScroll = verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                            verticalHeader()->length() > viewport()->height();
    const int natural =
        columns + 2 * frameWidth() + (rowsScroll ? verticalScrollBar()->sizeHint().width() : 0);
    if (natural == natural_) return;
    natural_ = natural;
    if (OnNaturalWidth) OnNaturalWidth();
}

// The narrowest a text can be on two lines broken at a blank, with the cell's margins.
int TStringGridWidget::TwoLines(const QString& shown) const {
    const QFontMetrics metrics(font());
    const QString text = shown.trimmed();
    int lines = text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + kTextMargin;
    for (int at = text.indexOf(' '); at > 0; at = text.indexOf(' ', at + 1))
        lines = std::min(lines, std::max(metrics.horizontalAdvance(text.left(at)),
                                         metrics.horizontalAdvance(text.mid(at + 1))) +
                                    kTextMargin);
    return lines;
}

// The narrowest the column can be with its first-row caption (captionOnly) or every text of it
// on two lines, broken at a blank; the texts that stay on one line keep their width.
int TStringGridWidget::Wrapped(int col, bool captionOnly) const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem* cell = item(row, col);
        if (isRowHidden(row) || !cell || cell->text().isEmpty()) continue;
        const bool wraps = row == 0 || !captionOnly;
        widest = std::max(widest, wraps ? TwoLines(cell->text())
                                        : metrics.horizontalAdvance(cell->text()) + kTextMargin);
    }
    return widest;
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
