#include "treeviewwidget.h"

#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <functional>

TTreeViewWidget::TTreeViewWidget(TTreeView* tree, QWidget* parent) : QTreeWidget(parent), tree_(tree) {
    setColumnCount(1);
    setHeaderHidden(true);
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
    Refresh();
}

TTreeNode* TTreeViewWidget::NodeOf(QTreeWidgetItem* item) const {
    const auto it = nodes_.find(item);
    return it == nodes_.end() ? nullptr : it->second;
}

QTreeWidgetItem* TTreeViewWidget::ItemOf(const TTreeNode* node) const {
    for (const auto& [item, n] : nodes_)
        if (n == node) return item;
    return nullptr;
}

void TTreeViewWidget::ShowNode(QTreeWidgetItem* item, const TTreeNode* node) {
    item->setText(0, QString::fromStdString(node->Text()));
    const int image = node->Selected() ? node->SelectedIndex() : node->ImageIndex();
    item->setIcon(0, image >= 0 && image < static_cast<int>(images_.size())
                         ? images_[static_cast<std::size_t>(image)]
                         : QIcon());
    if (node->StateIndex() == 1 || node->StateIndex() == 2 || node->StateIndex() == 3) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, node->StateIndex() == 2   ? Qt::Checked
                               : node->StateIndex() == 3 ? Qt::PartiallyChecked
                                                         : Qt::Unchecked);
    } else {
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

void TTreeViewWidget::AddItems(TTreeNode* node, QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    nodes_[item] = node;
    ShowNode(item, node);
    for (int i = 0; i < node->Count(); ++i)
        AddItems(node->Item(i), item);
    item->setExpanded(true);
}

bool TTreeViewWidget::ShowsTheTreesNodes() {
    // The items' nodes may be gone from the tree: they are compared, never read.
    using TPlace = std::pair<const TTreeNode*, const TTreeNode*>; // node, parent
    std::vector<TPlace> shown;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QTreeWidgetItem* parent = (*it)->parent();
        shown.emplace_back(NodeOf(*it), parent ? NodeOf(parent) : nullptr);
    }
    std::vector<TPlace> tree;
    const std::function<void(const TTreeNode*)> walk = [&](const TTreeNode* node) {
        tree.emplace_back(node, node->Parent());
        for (int i = 0; i < node->Count(); ++i)
            walk(node->Item(i));
    };
    for (int i = 0; i < tree_->TopCount(); ++i)
        walk(tree_->TopItem(i));
    return shown == tree;
}

void TTreeViewWidget::Refresh() {
    pending_ = false;
    applying_ = true;
    // The same nodes are shown again in their items: a press whose release is still to come
    // keeps its item, so the release is still the click on it.
    if (ShowsTheTreesNodes()) {
        for (const auto& [item, node] : nodes_)
            ShowNode(item, node);
    } else {
        clear();
        nodes_.clear();
        for (int i = 0; i < tree_->TopCount(); ++i)
            AddItems(tree_->TopItem(i), nullptr);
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
