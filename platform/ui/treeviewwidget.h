#pragma once
// Shows a TTreeView in a window: the widget follows the tree after every change (batched until
// the event loop runs), shows state index 1 and 2 as an empty and a ticked box, and hands the
// operator's selection and box clicks back to the tree. The tree must outlive the widget.
//
// The view reads the tree's own nodes through a small model (an index's internal pointer is its
// node): the window keeps no copy of an element's text, picture or state. A refresh tells the
// view only what changed: nodes appended at the end in one insert, the rows whose values changed
// one by one, anything else (a node deleted, a child added) as one reset.

#include "treeview.h"

#include <QIcon>
#include <QTreeView>
#include <vector>

class TTreeViewWidget : public QTreeView {
public:
    // The role in which a node's state index is shown (-1 none).
    static constexpr int StateRole = Qt::UserRole + 7;

    explicit TTreeViewWidget(TTreeView* tree, QWidget* parent = nullptr);
    ~TTreeViewWidget() override;

    TTreeView* Tree() const { return tree_; }
    // The pictures that image indexes choose.
    void SetImages(std::vector<QIcon> images);
    // Shows the tree's content now.
    virtual void Refresh();
    // The node an index of this view stands for; null for any other index.
    TTreeNode* NodeOf(const QModelIndex& index) const;
    // The node's index in this view; invalid for a node not shown.
    QModelIndex IndexOf(const TTreeNode* node) const;

protected:
    // How a node's state index looks: the platform's check box, or a picture a derived widget
    // draws itself from StateRole.
    enum class TStateLook { CheckBox, OwnPicture };
    TTreeViewWidget(TTreeView* tree, TStateLook look, QWidget* parent);

private:
    class TModel;
    // Expands the nodes with children among the top-level rows from index on: a leaf expanded
    // would be remembered by the view for nothing, one entry a row.
    void ExpandParents(int from);
    void Follow(TTreeView* tree);

    TTreeView* tree_;
    TModel* model_; // a child of the widget: it outlives the view's own end
    bool pending_ = false;
    bool applying_ = false;
    bool hiddenByTree_ = false;
};
