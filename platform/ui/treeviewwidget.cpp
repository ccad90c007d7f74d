#include "treeviewwidget.h"

#include "hourglass.h"

#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <climits>
#include <functional>
#include <optional>

namespace {

// An item of ours: the node it shows and the image index its icon was chosen by (an icon cannot
// be compared, its index can), held in the item rather than in a map or a data role beside it.
class TNodeItem : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 61;
    explicit TNodeItem(TTreeNode* node) : QTreeWidgetItem(Type), Node(node) {}
    TTreeNode* Node;
    // None chosen yet.
    int Image = INT_MIN;
};

TNodeItem* NodeItem(QTreeWidgetItem* item) {
    return item && item->type() == TNodeItem::Type ? static_cast<TNodeItem*>(item) : nullptr;
}

// Expands every item of these that has children: a leaf expanded would be remembered by the view
// for nothing, one entry a row.
void ExpandParents(const QList<QTreeWidgetItem*>& items) {
    for (QTreeWidgetItem* item : items) {
        if (item->childCount() == 0) continue;
        item->setExpanded(true);
        QList<QTreeWidgetItem*> children;
        for (int i = 0; i < item->childCount(); ++i)
            children.append(item->child(i));
        ExpandParents(children);
    }
}

// From this many new items on, the busy cursor shows while they are made.
constexpr int kBusyItems = 10000;

} // namespace

TTreeViewWidget::TTreeViewWidget(TTreeView* tree, QWidget* parent) : QTreeWidget(parent), tree_(tree) {
    setColumnCount(1);
    setHeaderHidden(true);
    // Every row shows one text and one 16-pixel picture: the view places a row without measuring
    // the rows above it.
    setUniformRowHeights(true);
    tree_->OnChange = [this] {
        if (pending_ || applying_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] { Refresh(); });
    };
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (applying_) return;
        if (TTreeNode* node = NodeOf(item)) tree_->SetSelected(node);
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (applying_) return;
        TTreeNode* node = NodeOf(item);
        if (node && node->StateIndex() >= 0) node->SetStateIndex(item->checkState(0) == Qt::Checked ? 2 : 1);
    });
    Refresh();
}

TTreeViewWidget::~TTreeViewWidget() {
    tree_->OnChange = nullptr;
}

void TTreeViewWidget::SetImages(std::vector<QIcon> images) {
    images_ = std::move(images);
    // Every icon is chosen again.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (TNodeItem* item = NodeItem(*it)) item->Image = INT_MIN;
    Refresh();
}

TTreeNode* TTreeViewWidget::NodeOf(QTreeWidgetItem* item) const {
    const TNodeItem* ours = NodeItem(item);
    return ours ? ours->Node : nullptr;
}

QTreeWidgetItem* TTreeViewWidget::ItemOf(const TTreeNode* node) const {
    const auto it = items_.find(node);
    return it == items_.end() ? nullptr : it->second;
}

void TTreeViewWidget::ShowNode(QTreeWidgetItem* item, const TTreeNode* node) {
    const QString text = QString::fromStdString(node->Text());
    if (item->text(0) != text) item->setText(0, text);
    const int image = node->Selected() ? node->SelectedIndex() : node->ImageIndex();
    TNodeItem* ours = NodeItem(item);
    if (!ours || ours->Image != image) {
        if (ours) ours->Image = image;
        const QIcon icon = image >= 0 && image < static_cast<int>(images_.size())
                               ? images_[static_cast<std::size_t>(image)]
                               : QIcon();
        // No picture stores nothing: an item of a tree without images costs its text and state.
        if (!icon.isNull() || item->data(0, Qt::DecorationRole).isValid()) item->setIcon(0, icon);
    }
    ShowState(item, node);
}

void TTreeViewWidget::ShowState(QTreeWidgetItem* item, const TTreeNode* node) {
    const int state = node->StateIndex();
    if (state == 1 || state == 2 || state == 3) {
        if (!(item->flags() & Qt::ItemIsUserCheckable))
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const Qt::CheckState check = state == 2   ? Qt::Checked
                                     : state == 3 ? Qt::PartiallyChecked
                                                  : Qt::Unchecked;
        if (!item->data(0, Qt::CheckStateRole).isValid() || item->checkState(0) != check)
            item->setCheckState(0, check);
    } else {
        if (item->flags() & Qt::ItemIsUserCheckable) item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        if (item->data(0, Qt::CheckStateRole).isValid()) item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

QTreeWidgetItem* TTreeViewWidget::MakeItems(TTreeNode* node) {
    // Outside the view an item's changes reach no one.
    auto* item = new TNodeItem(node);
    items_[node] = item;
    ShowNode(item, node);
    for (int i = 0; i < node->Count(); ++i)
        item->addChild(MakeItems(node->Item(i)));
    return item;
}

void TTreeViewWidget::AppendTopItems(int from) {
    // A large part takes a moment to list after its open's own hourglass went.
    std::optional<THourglass> busy;
    if (tree_->TopCount() - from >= kBusyItems) busy.emplace();
    QList<QTreeWidgetItem*> made;
    made.reserve(tree_->TopCount() - from);
    for (int i = from; i < tree_->TopCount(); ++i)
        made.append(MakeItems(tree_->TopItem(i)));
    addTopLevelItems(made);
    ExpandParents(made);
}

void TTreeViewWidget::Rebuild() {
    clear();
    items_.clear();
    AppendTopItems(0);
}

TTreeViewWidget::TShown TTreeViewWidget::CompareWithTree() {
    // The items' nodes may be gone from the tree: they are compared, never read.
    using TPlace = std::pair<const TTreeNode*, const TTreeNode*>; // node, parent
    std::vector<TPlace> shown;
    shown.reserve(items_.size());
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QTreeWidgetItem* parent = (*it)->parent();
        shown.emplace_back(NodeOf(*it), parent ? NodeOf(parent) : nullptr);
    }
    std::vector<TPlace> tree;
    tree.reserve(static_cast<std::size_t>(tree_->Count()));
    const std::function<void(const TTreeNode*)> walk = [&](const TTreeNode* node) {
        tree.emplace_back(node, node->Parent());
        for (int i = 0; i < node->Count(); ++i)
            walk(node->Item(i));
    };
    for (int i = 0; i < tree_->TopCount(); ++i)
        walk(tree_->TopItem(i));
    if (shown == tree) return TShown::Same;
    // New top-level nodes after the shown ones, the last shown one's children all shown.
    if (shown.size() < tree.size() && std::equal(shown.begin(), shown.end(), tree.begin()) &&
        tree[shown.size()].second == nullptr)
        return TShown::Grown;
    return TShown::Other;
}

void TTreeViewWidget::Refresh() {
    pending_ = false;
    applying_ = true;
    const TShown shown = CompareWithTree();
    if (shown == TShown::Other) {
        Rebuild();
    } else {
        // The same nodes are shown again in their items, in the view's order (the view finds a
        // changed row from the last one it was told): a press whose release is still to come
        // keeps its item, so the release is still the click on it.
        const int grownFrom = topLevelItemCount();
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            ShowNode(*it, NodeOf(*it));
        if (shown == TShown::Grown) AppendTopItems(grownFrom);
    }
    setCurrentItem(ItemOf(tree_->Selected()));
    applying_ = false;
    if (!tree_->Visible() && !isHidden()) {
        hide();
        hiddenByTree_ = true;
    } else if (tree_->Visible() && hiddenByTree_) {
        show();
        hiddenByTree_ = false;
    }
}
