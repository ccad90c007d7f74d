/*
 * Shows a string grid in a scroll area and edits its current cell through one line editor laid
 * over it. Typing goes into the model, and the model's OnChange runs ModelChanged, which brings
 * the editor, scroll range and picture up to date. Keys reach HandleKey from the editor or the
 * grid and are offered to the hooks before they move or type. A negative col_ or row_ means that
 * no cell is current. The model must outlive this widget, whose destructor still writes to it.
 */
#include "editablegrid.h"

#include "filterededit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kLine = 1;

// The platform's virtual key of a Qt key; 0 for keys it has none for here.
std::uint16_t VirtualKey(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    // Both directions give 9, so OnKeyDown cannot tell them apart; HandleKey does so from the Qt
    // key.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    // Qt's codes for digits and letters are their ASCII codes, as are the platform's, so they pass
    // unchanged: A is 65 in both.
    const int key = event.key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<std::uint16_t>(key);
    return 0;
}

} // namespace

// The grid's own key handling comes first: its events, moves, and the key-press event.
class TEditableGrid::TInplaceEditor : public TFilteredEdit {
public:
    // As a child of the viewport the editor shares the coordinates of CellRect and is clipped to
    // the visible area.
    explicit TInplaceEditor(TEditableGrid* grid) : TFilteredEdit(grid->viewport()), grid_(grid) {
        setFrame(false);
    }

protected:
    // Tab moves between cells rather than to the next control.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                keyPressEvent(key);
                return true;
            }
        }
        return TFilteredEdit::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        char replaced = 0;
        // False from HandleKey leaves the key to the editor, with replaced holding the character
        // to type instead, or 0 for none.
        if (!grid_->HandleKey(event, true, replaced)) TypeKey(event, replaced);
    }
    // A cell holds one number: a double-click takes it whole, so what is typed next replaces it
    // rather than a part of it (a word of "-0.005" is "005").
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        TFilteredEdit::mouseDoubleClickEvent(event);
        selectAll();
    }

private:
    TEditableGrid* grid_;
};

TEditableGrid::TEditableGrid(TStringGrid* grid, QWidget* parent)
    : QAbstractScrollArea(parent), grid_(grid), editor_(new TInplaceEditor(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    editor_->hide();
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (col_ < 0 || row_ < 0) return;
        // Must be set before SetCell: if the change notification refreshes the editor, a cell just
        // cleared by the user would otherwise show the OnShownText text again.
        edited_ = true;
        grid_->SetCell(col_, row_, text.toStdString());
    });
    grid_->OnChange = [this] { ModelChanged(); };
    UpdateScrollRange();
}

TEditableGrid::~TEditableGrid() {
    // The handler captured this widget and must not be called after it is gone.
    grid_->OnChange = nullptr;
}

QLineEdit* TEditableGrid::Editor() const {
    return editor_;
}

int TEditableGrid::TopRow() const {
    return verticalScrollBar()->value();
}

// Gives viewport coordinates, with the top row at y 0 and rows above it at negative y. Each column
// or row also takes one line pixel: after widths 20 and 30, column 2 starts at 21 + 31 = 52.
QRect TEditableGrid::CellRect(int col, int row) const {
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += std::max(0, grid_->ColWidth(c)) + kLine;
    int y = 0;
    if (row >= TopRow()) {
        for (int r = TopRow(); r < row; ++r)
            y += std::max(0, grid_->RowHeight(r)) + kLine;
    } else {
        for (int r = row; r < TopRow(); ++r)
            y -= std::max(0, grid_->RowHeight(r)) + kLine;
    }
    return QRect(x, y, std::max(0, grid_->ColWidth(col)), std::max(0, grid_->RowHeight(row)));
}

// A position on a grid line belongs to no cell and gives false, with col and row unchanged.
bool TEditableGrid::CellAt(const QPoint& position, int& col, int& row) const {
    for (int r = TopRow(); r < grid_->RowCount(); ++r)
        for (int c = 0; c < grid_->ColCount(); ++c)
            if (CellRect(c, r).contains(position)) {
                col = c;
                row = r;
                return true;
            }
    return false;
}

void TEditableGrid::Invalidate() {
    viewport()->update();
}

// Takes the first row's height for all rows. With a viewport of 200 and rows of 19 + 1, 10 rows
// fit, so 25 rows scroll from 0 to 15.
void TEditableGrid::UpdateScrollRange() {
    const int height = std::max(1, grid_->DefaultRowHeight);
    int rowHeight = grid_->RowCount() > 0 ? std::max(1, grid_->RowHeight(0)) + kLine : height;
    const int visible = std::max(1, viewport()->height() / rowHeight);
    verticalScrollBar()->setRange(0, std::max(0, grid_->RowCount() - visible));
    verticalScrollBar()->setPageStep(visible);
}

void TEditableGrid::ModelChanged() {
    // A refresh may take the current cell away.
    if (row_ >= grid_->RowCount() || col_ >= grid_->ColCount()) {
        col_ = row_ = -1;
        editor_->hide();
    }
    if (col_ >= 0 && row_ >= 0) {
        const QString text = EditorText(col_, row_);
        // Setting equal text would still move the cursor to the end, which would disturb typing in
        // the middle of a number.
        if (editor_->text() != text) editor_->setText(text);
    }
    // The new range can change the top row, so the editor is placed after it.
    UpdateScrollRange();
    PlaceEditor();
    Invalidate();
}

// The cell's own text wins. OnShownText fills in only while the cell is empty and has not been
// edited since it was selected.
QString TEditableGrid::EditorText(int col, int row) const {
    const std::string& typed = grid_->Cell(col, row);
    if (edited_ || !typed.empty() || !OnShownText) return QString::fromStdString(typed);
    return QString::fromStdString(OnShownText(col, row));
}

// Forgets the edit, so an empty cell shows its OnShownText text again, all selected for
// overtyping.
void TEditableGrid::RestartEditor() {
    edited_ = false;
    if (col_ < 0 || row_ < 0) return;
    editor_->setText(EditorText(col_, row_));
    editor_->selectAll();
}

void TEditableGrid::PlaceEditor() {
    if (col_ < 0 || row_ < 0) return;
    const QRect box = CellRect(col_, row_);
    editor_->setGeometry(box);
    // A cell scrolled out of view stays current; only its editor is hidden.
    editor_->setVisible(box.bottom() >= 0 && box.top() < viewport()->height());
}

// A position outside the grid, or a refusal by OnSelectCell, returns false and leaves the old cell
// current.
bool TEditableGrid::SelectCell(int col, int row) {
    if (col < 0 || row < 0 || col >= grid_->ColCount() || row >= grid_->RowCount()) return false;
    bool canSelect = true;
    if (OnSelectCell) OnSelectCell(col, row, canSelect);
    if (!canSelect) return false;
    col_ = col;
    row_ = row;
    edited_ = false;
    // Keep the new cell in view.
    if (row < TopRow()) verticalScrollBar()->setValue(row);
    // Scrolls a row at a time, and CellRect follows the new top row. The limit at the maximum ends
    // the loop for a row too tall to fit.
    while (CellRect(col, row).bottom() >= viewport()->height() && TopRow() < verticalScrollBar()->maximum())
        verticalScrollBar()->setValue(TopRow() + 1);
    editor_->setText(EditorText(col, row));
    editor_->selectAll();
    PlaceEditor();
    editor_->setFocus();
    Invalidate();
    return true;
}

// At an edge SelectCell refuses the position, so moves stop there and do not wrap to the next row.
void TEditableGrid::MoveBy(int dcol, int drow) {
    if (col_ < 0 || row_ < 0) return;
    SelectCell(col_ + dcol, row_ + drow);
}

// True means the key is dealt with; false hands it to the editor.
bool TEditableGrid::HandleKey(QKeyEvent* event, bool inEditor, char& replaced) {
    replaced = 0;
    std::uint16_t key = VirtualKey(*event);
    if (key != 0 && OnKeyDown) {
        // The handler gets the key by reference and swallows it by setting it to 0.
        OnKeyDown(key);
        if (key == 0) return true;
    }
    // Left and Right change cells only from the end of the text or while all of it is selected, as
    // it is after SelectCell; otherwise they move the cursor. An empty text counts as both ends.
    const bool editorAtStart = !inEditor || editor_->selectedText() == editor_->text() ||
                               (editor_->cursorPosition() == 0 && !editor_->hasSelectedText());
    const bool editorAtEnd =
        !inEditor || editor_->selectedText() == editor_->text() ||
        (editor_->cursorPosition() == editor_->text().size() && !editor_->hasSelectedText());
    switch (event->key()) {
    case Qt::Key_Up:
        MoveBy(0, -1);
        return true;
    case Qt::Key_Down:
        MoveBy(0, 1);
        return true;
    case Qt::Key_Left:
        if (!editorAtStart) return false;
        MoveBy(-1, 0);
        return true;
    case Qt::Key_Right:
        if (!editorAtEnd) return false;
        MoveBy(1, 0);
        return true;
    case Qt::Key_Tab:
        MoveBy(1, 0);
        return true;
    case Qt::Key_Backtab:
        MoveBy(-1, 0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    char typed = TypedCharacter(*event);
    // Keys that type nothing, such as Home, go to the editor, or are dropped when the grid itself
    // has the focus.
    if (typed == 0) return !inEditor;
    const char original = typed;
    const std::string before = col_ >= 0 && row_ >= 0 ? grid_->Cell(col_, row_) : std::string();
    if (OnKeyPress) OnKeyPress(typed);
    // A handler that wrote the cell itself has typed the character already.
    if (col_ >= 0 && row_ >= 0 && grid_->Cell(col_, row_) != before) {
        edited_ = true;
        return true;
    }
    // OnKeyPress refuses a character by setting it to 0. One it changes, say ',' into '.', goes
    // back through replaced.
    if (typed == 0 || !inEditor) return true;
    if (typed != original) replaced = typed;
    return false;
}

void TEditableGrid::keyPressEvent(QKeyEvent* event) {
    char replaced = 0;
    HandleKey(event, false, replaced);
}

void TEditableGrid::mousePressEvent(QMouseEvent* event) {
    int col = 0, row = 0;
    if (!CellAt(event->position().toPoint(), col, row)) return;
    SelectCell(col, row);
    // Runs even when OnSelectCell refused the cell. It may move the focus, so the editor takes it
    // back afterwards.
    if (OnClick) OnClick();
    if (editor_->isVisible()) editor_->setFocus();
}

void TEditableGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
    PlaceEditor();
}

void TEditableGrid::scrollContentsBy(int, int) {
    // The editor's place depends on the top row, so it has to follow each scroll.
    PlaceEditor();
    Invalidate();
}

void TEditableGrid::PaintCells(TCanvas& canvas) const {
    for (int row = TopRow(); row < grid_->RowCount(); ++row) {
        if (CellRect(0, row).top() >= canvas.Height()) break;
        for (int col = 0; col < grid_->ColCount(); ++col) {
            const QRect box = CellRect(col, row);
            if (box.isEmpty()) continue;
            // QRect's right and bottom are the last pixels inside, while this rectangle ends one
            // past them, hence the + 1.
            const TRect rect{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
            // The grid lines right of and below the cell.
            canvas.Brush = TBrush{LineColor, bsSolid};
            // Filled one pixel larger in the line colour and then covered by the cell colour,
            // which leaves the lines showing.
            canvas.FillRect(TRect{rect.Left, rect.Top, rect.Right + kLine, rect.Bottom + kLine});
            canvas.Brush = TBrush{Color, bsSolid};
            canvas.FillRect(rect);
            if (OnDrawCell)
                OnDrawCell(canvas, col, row, rect);
            else
                canvas.TextOut(rect.Left + 2, rect.Top + 2, grid_->Cell(col, row));
        }
    }
}

void TEditableGrid::paintEvent(QPaintEvent*) {
    // The cells are painted into an image because OnDrawCell draws on a TCanvas; the inner scope
    // ends the canvas before the image is copied to the viewport.
    QImage image(viewport()->size(), QImage::Format_RGB32);
    image.fill(tavro::RgbFromColor(Color));
    {
        TCanvas canvas(&image);
        PaintCells(canvas);
    }
    QPainter painter(viewport());
    painter.drawImage(0, 0, image);
}
