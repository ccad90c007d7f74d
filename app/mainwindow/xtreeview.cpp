/*
 * Draws the check pictures of the tree's nodes and moves a node's state on when its picture is
 * pressed. The node's state index holds the state: it picks the image the delegate paints, and
 * StateClick changes it. The images are cut when a bitmap is set, so painting only looks them up.
 * The delegate's picture position and StateRect use the same arithmetic and must change together,
 * or presses would miss the picture.
 */
#include "xtreeview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int StateRole = TTreeViewWidget::StateRole;
// The picture and a pixel of air before the text.
constexpr int StateColumnWidth = TXTreeView::CellSize + 2;

void DrawBox(QPainter& painter, int cell) {
    const int left = cell * TXTreeView::CellSize + 2;
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(left, 2, 10, 10); // 11 x 11 pixels with the end pixels
}

// Two strokes one pixel apart give the tick its thickness; in cell 2, left is 34 and the tick runs
// from x 36 over 38 to 42, inside the box.
void DrawTick(QPainter& painter, int cell, QColor colour) {
    const int left = cell * TXTreeView::CellSize + 2;
    painter.setPen(colour);
    for (int thick = 0; thick < 2; ++thick) {
        painter.drawLine(left + 2, 5 + thick, left + 4, 7 + thick);
        painter.drawLine(left + 4, 7 + thick, left + 8, 3 + thick);
    }
}

// Paints the node's state picture left of its text, then the text and icon as usual.
class TStateDelegate : public QStyledItemDelegate {
public:
    TStateDelegate(const TXTreeView* tree, QObject* parent) : QStyledItemDelegate(parent), tree_(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!tree_->CheckBoxes()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int state = index.data(StateRole).toInt();
        const auto& images = tree_->CheckImages();
        // An index outside 1 to 3, such as -1 for no state, takes blank cell 0; the test comes
        // before the cast, which would turn -1 into a huge number.
        const std::size_t cell =
            state >= csUnchecked && state <= csGrayed ? static_cast<std::size_t>(state) : 0;
        // A bitmap given by the caller may hold fewer than four cells; a state beyond them draws
        // no picture.
        if (cell < images.size())
            painter->drawImage(QPoint(option.rect.left() + 1,
                                      option.rect.top() + (option.rect.height() - TXTreeView::CellSize) / 2),
                               images[cell]);
        // The text moves 18 pixels right even when no picture was drawn, so texts of one level
        // stay aligned.
        QStyleOptionViewItem rest(option);
        rest.rect.adjust(StateColumnWidth, 0, 0, 0);
        QStyledItemDelegate::paint(painter, rest, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Reserves the same 18 pixels that paint takes from the text, and at least the picture's
        // height.
        if (tree_->CheckBoxes())
            size = QSize(size.width() + StateColumnWidth, std::max(size.height(), TXTreeView::CellSize));
        return size;
    }

private:
    const TXTreeView* tree_;
};

} // namespace

QImage CheckStatesBitmap() {
    QImage strip(4 * TXTreeView::CellSize, TXTreeView::CellSize, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    for (int cell = 1; cell <= 3; ++cell)
        DrawBox(painter, cell);
    DrawTick(painter, 2, Qt::black);
    DrawTick(painter, 3, QColor(0xC0, 0xC0, 0xC0));
    return strip;
}

TXTreeView::TXTreeView() {
    FWriteCheckBitmap(nullptr);
}

void TXTreeView::FWriteCheckBoxes(bool on) {
    checkBoxes_ = on;
    Changed();
}

void TXTreeView::FWriteCheckBitmap(const QImage* bitmap) {
    checkBitmap_ = bitmap ? bitmap->copy() : CheckStatesBitmap();
    CutImages();
    Changed();
}

void TXTreeView::CutImages() {
    checkImages_.clear();
    // Takes whole cells only: a width of 40 gives two pictures and the last 8 pixels are dropped.
    for (int left = 0; left + CellSize <= checkBitmap_.width(); left += CellSize)
        checkImages_.push_back(checkBitmap_.copy(left, 0, CellSize, CellSize));
}

TCheckState TXTreeView::FReadCheckState(int index) const {
    if (index < 0 || index >= Count()) return csNone;
    const int state = Item(index)->StateIndex();
    return state >= csUnchecked && state <= csGrayed ? static_cast<TCheckState>(state) : csNone;
}

void TXTreeView::FWriteCheckState(int index, TCheckState state) {
    if (index < 0 || index >= Count()) return;
    Item(index)->SetStateIndex(state == csNone ? -1 : static_cast<int>(state));
}

void TXTreeView::ChangeCheckState(TTreeNode* node) {
    if (!node) return;
    const TCheckState now = FReadCheckState(node->AbsoluteIndex());
    // This start value also serves none and greyed, so a greyed node leaves that state even after
    // ThreeState is turned off.
    TCheckState next = csUnchecked;
    if (now == csUnchecked)
        next = csChecked;
    else if (now == csChecked)
        next = ThreeState ? csGrayed : csUnchecked;
    node->SetStateIndex(next);
}

void TXTreeView::StateClick(TTreeNode* node) {
    if (!node || !Contains(node)) return;
    ChangeCheckState(node);
    // Reads the state back from the node because ChangeCheckState is virtual and an override may
    // choose another one.
    if (OnStateClick) OnStateClick(FReadCheckState(node->AbsoluteIndex()));
}

TXTreeViewWidget::TXTreeViewWidget(TXTreeView* tree, QWidget* parent)
    : TTreeViewWidget(tree, TStateLook::OwnPicture, parent), xtree_(tree) {
    // The tree's own pictures in place of the platform check boxes.
    setItemDelegate(new TStateDelegate(tree, this));
    Refresh();
}

void TXTreeViewWidget::Refresh() {
    TTreeViewWidget::Refresh();
    // The pictures' strip or the boxes' showing may have changed with no item's data.
    viewport()->update();
}

QRect TXTreeViewWidget::StateRect(const TTreeNode* node) const {
    const QModelIndex index = xtree_->CheckBoxes() ? IndexOf(node) : QModelIndex();
    // The empty rectangle contains no point, so with the boxes hidden a press changes no state.
    if (!index.isValid()) return {};
    const QRect row = visualRect(index);
    return {row.left() + 1, row.top() + (row.height() - TXTreeView::CellSize) / 2, TXTreeView::CellSize,
            TXTreeView::CellSize};
}

void TXTreeViewWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Any mouse button counts. The node is not used after StateClick, whose handler is free to
    // change the tree.
    if (TTreeNode* node = NodeOf(indexAt(at)); node && StateRect(node).contains(at)) xtree_->StateClick(node);
    TTreeViewWidget::mousePressEvent(event);
}
