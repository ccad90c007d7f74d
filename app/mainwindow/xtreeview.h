#pragma once
// The element tree with a check box per node: a node's check state is its state index (none -1,
// unchecked 1, checked 2, greyed 3), shown as a picture cut from a 64 x 16 strip; a click on the
// picture cycles the state and reports it. The measuring set fills it through TTreeView; the
// main window shows it with TXTreeViewWidget.

#include "treeview.h"
#include "treeviewwidget.h"

#include <QImage>
#include <functional>
#include <vector>

enum TCheckState { csNone = 0, csUnchecked = 1, csChecked = 2, csGrayed = 3 };

// The strip of the four states, drawn by our code: cell 0 blank, 1 an empty 11 x 11 box framed
// grey, 2 the box with a black tick, 3 with a silver tick, each 16 x 16 on white.
QImage CheckStatesBitmap();

class TXTreeView : public TTreeView {
public:
    static constexpr int CellSize = 16;

    TXTreeView();

    // The click cycle includes csGrayed.
    bool ThreeState = false;
    // Reported after a click on a state picture with the node's new state.
    std::function<void(TCheckState)> OnStateClick;

    bool CheckBoxes() const { return checkBoxes_; }
    // Off hides every box and leaves the nodes' states as they are.
    void FWriteCheckBoxes(bool on);

    const QImage& CheckBitmap() const { return checkBitmap_; }
    // A copy of the bitmap given; null reloads our own strip. The pictures are cut again.
    void FWriteCheckBitmap(const QImage* bitmap);
    // The state pictures cut from the bitmap, 16 pixels wide each.
    const std::vector<QImage>& CheckImages() const { return checkImages_; }

    // csNone for an index outside 0 .. Count() - 1 and for a node without a state picture.
    TCheckState FReadCheckState(int index) const;
    // Indexes outside 0 .. Count() - 1 are ignored.
    void FWriteCheckState(int index, TCheckState state);

    // unchecked -> checked -> (greyed when ThreeState) -> unchecked; none and greyed -> unchecked.
    virtual void ChangeCheckState(TTreeNode* node);
    // What a click on the node's state picture does: the cycle, then OnStateClick.
    void StateClick(TTreeNode* node);

private:
    void CutImages();
    QImage checkBitmap_;
    std::vector<QImage> checkImages_;
    bool checkBoxes_ = true;
};

// Shows a TXTreeView: the state picture left of each node's text, drawn from the tree's strip, in
// place of the platform's check box. A press on the picture is the tree's StateClick; the press
// then goes on to the usual selection.
class TXTreeViewWidget : public TTreeViewWidget {
public:
    explicit TXTreeViewWidget(TXTreeView* tree, QWidget* parent = nullptr);

    TXTreeView* XTree() const { return xtree_; }
    // Shows the tree's content now.
    void Refresh() override;
    // The place of a node's state picture in the viewport; empty while the tree shows no boxes.
    QRect StateRect(const TTreeNode* node) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TXTreeView* xtree_;
};
