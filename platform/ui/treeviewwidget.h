#pragma once
// Shows a TTreeView in a window: the widget follows the tree after every change (batched until
// the event loop runs), shows state index 1 and 2 as an empty and a ticked box, and hands the
// operator's selection and box clicks back to the tree. The tree must outlive the widget.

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

private:
    void AddItems(TTreeNode* node, QTreeWidgetItem* parent);
    void ShowNode(QTreeWidgetItem* item, const TTreeNode* node);
    // The widget's items stand for the tree's nodes, one for one, in the tree's order.
    bool ShowsTheTreesNodes();

    TTreeView* tree_;
    std::vector<QIcon> images_;
    std::unordered_map<QTreeWidgetItem*, TTreeNode*> nodes_;
    bool pending_ = false;
    bool applying_ = false;
    bool hiddenByTree_ = false;
};
