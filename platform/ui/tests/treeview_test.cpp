#include "treeview.h"
#include "treeviewwidget.h"

#include <QAbstractItemModel>
#include <functional>
#include <gtest/gtest.h>
#include <string>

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

// What the view is told by the model: each insert and each changed row is one the view lays out.
struct ModelTalk {
    explicit ModelTalk(QAbstractItemModel* model) {
        QObject::connect(model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             ++inserts;
                             rowsInserted += last - first + 1;
                         });
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             changedRows += to.row() - from.row() + 1;
                         });
    }
    void Reset() { inserts = rowsInserted = changedRows = 0; }
    int inserts = 0;
    int rowsInserted = 0;
    int changedRows = 0;
};

TEST(TreeViewWidget, ListsNodesInOneInsertAndTellsOnlyTheRowsThatChanged) {
    TTreeView tree;
    TTreeViewWidget widget(&tree);
    widget.resize(200, 300);
    widget.show();
    ModelTalk talk(widget.model());
    const auto addNodes = [&](int count) {
        for (int i = 0; i < count; ++i) {
            TTreeNode* node = tree.Add(nullptr, "[ " + std::to_string(tree.TopCount() + 1) + " ] Circle ");
            node->SetStateIndex(2);
        }
    };
    const auto showsTheTree = [&] {
        for (int i = 0; i < tree.TopCount(); ++i) {
            const QTreeWidgetItem* item = widget.topLevelItem(i);
            if (!item || item->text(0) != QString::fromStdString(tree.TopItem(i)->Text()) ||
                item->checkState(0) != (tree.TopItem(i)->StateIndex() == 2 ? Qt::Checked : Qt::Unchecked))
                return false;
        }
        return widget.topLevelItemCount() == tree.TopCount();
    };
    addNodes(2000);
    TTreeNode* parent = tree.TopItem(7);
    tree.AddChild(parent, "child");
    widget.Refresh();
    EXPECT_TRUE(showsTheTree());
    EXPECT_EQ(talk.inserts, 1) << "made whole, then shown in one insert";
    EXPECT_EQ(talk.changedRows, 0);
    EXPECT_TRUE(widget.ItemOf(parent)->isExpanded());

    struct Step {
        const char* what;
        std::function<void()> change;
        int inserts;
        int changedRows;
    };
    const Step steps[] = {
        {"nothing changed", [] {}, 0, 0},
        {"nodes added at the end", [&] { addNodes(50); }, 1, 0},
        {"one box cleared", [&] { tree.TopItem(1500)->SetStateIndex(1); }, 0, 1},
        {"one text changed", [&] { tree.TopItem(3)->SetText("[ 4 ] Line "); }, 0, 1},
    };
    for (const Step& step : steps) {
        QTreeWidgetItem* kept = widget.topLevelItem(1000);
        talk.Reset();
        step.change();
        widget.Refresh();
        EXPECT_TRUE(showsTheTree()) << step.what;
        EXPECT_EQ(talk.inserts, step.inserts) << step.what;
        EXPECT_EQ(talk.changedRows, step.changedRows) << step.what;
        EXPECT_EQ(widget.topLevelItem(1000), kept) << step.what << ": the shown items stay";
    }

    // A node gone from the middle: the tree is listed anew, as a whole.
    tree.Delete(tree.TopItem(10));
    talk.Reset();
    widget.Refresh();
    EXPECT_TRUE(showsTheTree());
    EXPECT_EQ(talk.inserts, 1);
    EXPECT_EQ(talk.changedRows, 0);
    EXPECT_EQ(widget.ItemOf(tree.TopItem(10))->text(0), "[ 12 ] Circle ");
}

} // namespace
