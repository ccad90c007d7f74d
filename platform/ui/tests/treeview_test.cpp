/*
 * Checks the node tree on its own, then the Qt widget that shows it. Changes to the tree are
 * marked at once but reach the widget's item model only at Refresh(), so each check of the rows
 * comes after one. In the other direction, a clicked box or a new current row goes straight back
 * into the tree. ModelTalk counts the model's signals, which lets the last test tell a small
 * update from a full reset while a recursive walk compares every shown row with its node.
 */
#include "treeview.h"
#include "treeviewwidget.h"

#include <QAbstractItemModel>
#include <QPixmap>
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
    // The node passed to Add names the level, not the parent: the new node becomes a sibling of
    // first, while AddChild puts one below it. With nullptr the node goes to the top level.
    TTreeNode* second = tree.Add(first, "[ 2 ] Line ");
    tree.SetSelected(child);
    EXPECT_EQ(tree.Count(), 3);
    EXPECT_EQ(tree.TopCount(), 2);
    EXPECT_EQ(tree.Item(1), child);
    EXPECT_EQ(tree.Item(3), nullptr);
    // The absolute index counts nodes depth first, children included: first is 0, child 1, second
    // 2. Index() counts siblings only, so second is 1 there, and 0 once first is gone.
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
    EXPECT_EQ(second->Index(), 0);
    EXPECT_EQ(tree.Selected(), nullptr);
    tree.Delete(first);
    TTreeView other;
    TTreeNode* foreign = other.Add(nullptr, "x");
    tree.SetSelected(foreign);
    tree.Delete(foreign);
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_EQ(other.Count(), 1);

    // Visibility is kept apart from the nodes: clearing a hidden tree does not show it, and
    // showing it brings no nodes back.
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
        // An override has to call the base, which passes the change on to the listener.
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
    // Each call counts once: two Add, two SetStateIndex and one SetSelected make 5. Attaching the
    // widget to the tree adds none.
    EXPECT_EQ(tree.changes, 5);
    widget.Refresh();
    QAbstractItemModel* model = widget.model();
    const auto row = [&](int i) { return model->index(i, 0); };
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(row(0).data().toString(), "[ 1 ] Point ");
    // State index 2 is a ticked box and 1 an empty one; the click simulated below therefore has to
    // turn the node's 2 into 1.
    EXPECT_EQ(row(0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(row(1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(row(0).flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(widget.currentIndex(), row(0));
    EXPECT_EQ(widget.NodeOf(row(1)), tree.TopItem(1));
    EXPECT_EQ(widget.IndexOf(tree.TopItem(1)), row(1));

    model->setData(row(0), Qt::Unchecked, Qt::CheckStateRole); // the operator clicks the box
    EXPECT_EQ(node->StateIndex(), 1);
    widget.Refresh();
    widget.setCurrentIndex(row(1));
    EXPECT_EQ(tree.Selected(), tree.TopItem(1));

    // The pictures follow the image indexes, the selected node its selected picture.
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    // Image indexes are positions in this list: 0 is red, 1 is blue. Row 1 is selected, so it
    // shows its selected picture, blue, and falls back to red once the selection moves to node.
    // Index 7 lies past the end and yields no decoration at all.
    widget.SetImages({QIcon(red), QIcon(blue)});
    tree.TopItem(1)->SetImageIndex(0);
    tree.TopItem(1)->SetSelectedIndex(1);
    node->SetImageIndex(7); // no such picture
    widget.Refresh();
    const auto colour = [&](int i) {
        return row(i).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage().pixel(8, 8);
    };
    EXPECT_EQ(colour(1), QColor(Qt::blue).rgb());
    EXPECT_FALSE(row(0).data(Qt::DecorationRole).isValid());
    tree.SetSelected(node);
    widget.Refresh();
    EXPECT_EQ(colour(1), QColor(Qt::red).rgb());
}

// What the view is told by the model: each insert, reset and changed row is work the view does.
struct ModelTalk {
    // The lambdas capture this, so the object must stay where it is while the model can emit: a
    // copy's counters would stand still.
    explicit ModelTalk(QAbstractItemModel* model) {
        QObject::connect(model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             ++inserts;
                             rowsInserted += last - first + 1;
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             ++changes;
                             // Both ends of the range belong to it, hence the + 1: a signal from
                             // row 30 to row 30 is one changed row.
                             changedRows += to.row() - from.row() + 1;
                         });
    }
    void Reset() { inserts = rowsInserted = resets = changes = changedRows = 0; }
    int inserts = 0;
    int rowsInserted = 0;
    int resets = 0;
    int changes = 0;
    int changedRows = 0;
};

TEST(TreeViewWidget, ListsNodesInOneInsertAndTellsOnlyTheRowsThatChanged) {
    TTreeView tree;
    TTreeViewWidget widget(&tree);
    widget.resize(200, 300);
    widget.show();
    QAbstractItemModel* model = widget.model();
    ModelTalk talk(model);
    const auto addNodes = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // The number is taken before Add raises the count, so the node at index i reads i + 1.
            // The check after the deletions relies on this.
            TTreeNode* node = tree.Add(nullptr, "[ " + std::to_string(tree.TopCount() + 1) + " ] Circle ");
            node->SetStateIndex(2);
        }
    };
    // The rows as the view reads them, children included.
    const auto showsTheTree = [&] {
        // Walks the subtree under one index and compares node, text, box and child count, then
        // asks each child index for its parent, so that both directions of the model agree. It is
        // a std::function because a lambda cannot call itself by name.
        const std::function<bool(const QModelIndex&, const TTreeNode*)> same = [&](const QModelIndex& at,
                                                                                   const TTreeNode* node) {
            if (!at.isValid() || widget.NodeOf(at) != node ||
                at.data().toString() != QString::fromStdString(node->Text()) ||
                at.data(Qt::CheckStateRole).toInt() !=
                    (node->StateIndex() == 2 ? Qt::Checked : Qt::Unchecked) ||
                model->rowCount(at) != node->Count())
                return false;
            for (int k = 0; k < node->Count(); ++k)
                if (!same(model->index(k, 0, at), node->Item(k)) ||
                    model->parent(model->index(k, 0, at)) != at)
                    return false;
            return true;
        };
        for (int i = 0; i < tree.TopCount(); ++i)
            if (!same(model->index(i, 0), tree.TopItem(i))) return false;
        // The loop visits only rows the tree has; this comparison catches rows the model has too
        // many.
        return model->rowCount() == tree.TopCount();
    };
    addNodes(2000);
    TTreeNode* parent = tree.TopItem(7);
    // The child is added before the first refresh, so it arrives with its parent in the single
    // insert counted below.
    tree.AddChild(parent, "child")->SetStateIndex(1);
    EXPECT_EQ(model->rowCount(), 0) << "the view learns of new rows at the refresh";
    widget.Refresh();
    EXPECT_TRUE(showsTheTree());
    EXPECT_EQ(talk.inserts, 1) << "shown in one insert";
    EXPECT_EQ(talk.changedRows, 0);
    EXPECT_TRUE(widget.isExpanded(widget.IndexOf(parent)));
    EXPECT_FALSE(widget.isExpanded(widget.IndexOf(tree.TopItem(8)))) << "a leaf is not expanded";

    struct Step {
        const char* what;
        std::function<void()> change;
        int inserts;
        int resets;
        int changes;
        int changedRows;
    };
    // The steps build on each other and must run in this order: the 50 added nodes make the 2050
    // rows of the last step. That count includes row 1500, whose box was already cleared.
    // Selecting row 5 tells one row because the test has selected no other before.
    const Step steps[] = {
        {"nothing changed", [] {}, 0, 0, 0, 0},
        {"nodes added at the end", [&] { addNodes(50); }, 1, 0, 0, 0},
        {"one box cleared", [&] { tree.TopItem(1500)->SetStateIndex(1); }, 0, 0, 1, 1},
        {"one text changed", [&] { tree.TopItem(3)->SetText("[ 4 ] Line "); }, 0, 0, 1, 1},
        {"a value set again", [&] { tree.TopItem(3)->SetText("[ 4 ] Line "); }, 0, 0, 0, 0},
        {"two rows changed twice",
         [&] {
             // Each box goes 2, 1, 2 and ends as it began, yet both rows are told, once each. Rows
             // 30 and 40 are not neighbours, so they take two signals.
             for (int i : {40, 30, 40, 30})
                 tree.TopItem(i)->SetStateIndex(tree.TopItem(i)->StateIndex() == 2 ? 1 : 2);
         },
         0, 0, 2, 2},
        {"a node selected", [&] { tree.SetSelected(tree.TopItem(5)); }, 0, 0, 1, 1},
        {"every box cleared",
         [&] {
             for (int i = 0; i < tree.TopCount(); ++i)
                 tree.TopItem(i)->SetStateIndex(1);
         },
         0, 0, 1, 2050},
    };
    for (const Step& step : steps) {
        // A model reset would invalidate a persistent index, so its still matching row 1000 after
        // the refresh shows that the rows were kept and not listed anew.
        const QPersistentModelIndex kept = model->index(1000, 0);
        talk.Reset();
        step.change();
        widget.Refresh();
        EXPECT_TRUE(showsTheTree()) << step.what;
        EXPECT_EQ(talk.inserts, step.inserts) << step.what;
        EXPECT_EQ(talk.resets, step.resets) << step.what;
        EXPECT_EQ(talk.changes, step.changes) << step.what;
        EXPECT_EQ(talk.changedRows, step.changedRows) << step.what;
        EXPECT_EQ(kept, model->index(1000, 0)) << step.what << ": the shown rows stay";
    }

    // Rows other than at the end: the tree is listed anew, as a whole, its parents expanded
    // again. A node is let go of before it is deleted: the view paints before it is refreshed.
    struct Restructure {
        const char* what;
        std::function<void()> change;
    };
    // The order matters here too: the last step deletes the child that the one before it added to
    // row 20.
    const Restructure restructures[] = {
        {"a node gone from the middle", [&] { tree.Delete(tree.TopItem(10)); }},
        {"a child added to a shown row", [&] { tree.AddChild(tree.TopItem(20), "child"); }},
        {"a child gone", [&] { tree.Delete(tree.TopItem(20)->Item(0)); }},
    };
    for (const Restructure& step : restructures) {
        talk.Reset();
        step.change();
        // Forces a paint while the model has not yet been refreshed, when the view still holds
        // rows laid out for the tree as it was.
        widget.viewport()->grab();
        widget.Refresh();
        EXPECT_TRUE(showsTheTree()) << step.what;
        EXPECT_EQ(talk.resets, 1) << step.what;
        EXPECT_EQ(talk.inserts + talk.changes, 0) << step.what;
        EXPECT_TRUE(widget.isExpanded(widget.IndexOf(parent))) << step.what;
    }
    // Row 10 held "[ 11 ]" until it was deleted, so the next node, "[ 12 ]", has moved up into its
    // place.
    EXPECT_EQ(widget.IndexOf(tree.TopItem(10)).data().toString(), "[ 12 ] Circle ");
    EXPECT_EQ(widget.currentIndex(), widget.IndexOf(tree.TopItem(5))) << "the selection stays shown";

    // An index kept from before its node went stands for no node.
    const QModelIndex stale = widget.IndexOf(tree.TopItem(30));
    // No refresh follows, so the plain index still carries its old row; the model has to notice by
    // itself that the node is gone.
    tree.Delete(tree.TopItem(30));
    EXPECT_EQ(widget.NodeOf(stale), nullptr);
    EXPECT_EQ(model->rowCount(stale), 0);
    tree.Clear();
    widget.viewport()->grab();
    widget.Refresh();
    EXPECT_EQ(model->rowCount(), 0);
}

} // namespace
