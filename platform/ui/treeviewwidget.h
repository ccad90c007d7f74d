#pragma once
// Shows a TTreeView in a window: the widget follows the tree after every change (batched until
// the event loop runs), shows state index 1 and 2 as an empty and a ticked box, and hands the
// operator's selection and box clicks back to the tree. The tree must outlive the widget.
//
// Filling costs what the nodes cost: new items are made whole before they join the view, in one
// insert, and a refresh of the items already shown changes only what differs, so a part of
// 100,000 elements is listed in a fraction of its load (each change the view sees lays its row
// out; rows above it were summed for each one before).

#include "treeview.h"

#include <QIcon>
#include <QTreeWidget>
#include <unordered_map>
#include <vector>

class TTreeViewWidget : public QTreeWidget {
public:
    explicit TTreeViewWidget(TTreeView* tree, QWidget* parent = nullptr);
    ~TTreeViewWidget() override;

    TTreeView* Tree() const { return tree_; }
    // The pictures that image indexes choose.
    void SetImages(std::vector<QIcon> images);
    // Shows the tree's content now.
    void Refresh();
    TTreeNode* NodeOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(const TTreeNode* node) const;

protected:
    // Shows the node's state index in its item; the platform's check box unless a derived widget
    // draws the state itself. Sets only what differs: each change is a row the view lays out.
    virtual void ShowState(QTreeWidgetItem* item, const TTreeNode* node);

private:
    // The node and its children as items not yet in the view.
    QTreeWidgetItem* MakeItems(TTreeNode* node);
    void ShowNode(QTreeWidgetItem* item, const TTreeNode* node);
    // How the shown items stand to the tree's nodes.
    enum class TShown { Same, Grown, Other };
    TShown CompareWithTree();
    // The top-level nodes from index on as new items, in one insert.
    void AppendTopItems(int from);
    void Rebuild();

    TTreeView* tree_;
    std::vector<QIcon> images_;
    std::unordered_map<const TTreeNode*, QTreeWidgetItem*> items_;
    bool pending_ = false;
    bool applying_ = false;
    bool hiddenByTree_ = false;
};
