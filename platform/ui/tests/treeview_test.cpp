#include "treeview.h"
#include "treeviewwidget.h"

#include <gtest/gtest.h>

namespace {

TEST(TreeView, NodesKeepTheirIndexesAndTheSelection) {
    TTreeView tree;
    TTreeNode* first = tree.Add(nullptr, "[ 1 ] Point ");
    first->SetImageIndex(1);
    first->SetSelectedIndex(1);
    first->SetStateIndex(2);
    TTreeNode* child = tree.AddChild(first, "child");
    TTreeNode* second = tree.Add(first, "[ 2 ] Line ");
    tree.SetSelected(child);
    EXPECT_EQ(tree.Count(), 3);
    EXPECT_EQ(tree.TopCount(), 2);
    EXPECT_EQ(tree.Item(1), child);
    EXPECT_EQ(tree.Item(3), nullptr);
    EXPECT_EQ(second->AbsoluteIndex(), 2);
    EXPECT_EQ(second->Index(), 1);
    EXPECT_EQ(child->Parent(), first);
    EXPECT_EQ(first->StateIndex(), 2);
    EXPECT_EQ(second->StateIndex(), -1);
    EXPECT_TRUE(child->Selected());

    // Deleting a node deletes its children and a selection inside it; stale and foreign nodes
    // are ignored.
    tree.Delete(first);
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Selected(), nullptr);
    tree.Delete(first);
    TTreeView other;
    TTreeNode* foreign = other.Add(nullptr, "x");
    tree.SetSelected(foreign);
    tree.Delete(foreign);
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_EQ(other.Count(), 1);

    tree.Hide();
    tree.Clear();
    EXPECT_FALSE(tree.Visible());
    tree.Show();
    EXPECT_TRUE(tree.Visible());
    EXPECT_EQ(tree.Count(), 0);
}

// A window's own tree reacts to changes before the listener does.
class CountingTree : public TTreeView {
public:
    int changes = 0;

protected:
    void Changed() override {
        ++changes;
        TTreeView::Changed();
    }
};

TEST(TreeViewWidget, MirrorsTheTreeAndHandsBoxClicksBack) {
    CountingTree tree;
    TTreeViewWidget widget(&tree);
    TTreeNode* node = tree.Add(nullptr, "[ 1 ] Point ");
    node->SetStateIndex(2);
    tree.Add(nullptr, "[ 2 ] Line ")->SetStateIndex(1);
    tree.SetSelected(node);
    EXPECT_EQ(tree.changes, 5);
    widget.Refresh();
    ASSERT_EQ(widget.topLevelItemCount(), 2);
    EXPECT_EQ(widget.topLevelItem(0)->text(0), "[ 1 ] Point ");
    EXPECT_EQ(widget.topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(widget.topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(widget.currentItem(), widget.topLevelItem(0));

    widget.topLevelItem(0)->setCheckState(0, Qt::Unchecked); // the operator clicks the box
    EXPECT_EQ(node->StateIndex(), 1);
    widget.Refresh();
    widget.setCurrentItem(widget.topLevelItem(1));
    EXPECT_EQ(tree.Selected(), tree.TopItem(1));
}

} // namespace
