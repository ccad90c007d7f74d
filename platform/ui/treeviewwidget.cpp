#include "treeviewwidget.h"

#include "hourglass.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// From this many new rows on, the busy cursor shows while the view lists them.
constexpr int kBusyItems = 10000;
// Beyond this many changed rows in one refresh, the view is told of all rows at once: each row
// told alone is searched for among the rows the view has laid out.
constexpr std::size_t kManyChanged = 256;

const TTreeNode& TopOf(const TTreeNode& node) {
    const TTreeNode* top = &node;
    while (top->Parent())
        top = top->Parent();
    return *top;
}

} // namespace

// The view's model: the tree's own nodes, each index pointing at its node. The top-level rows
// the view has been told of are counted, so rows the tree appended since wait for one insert; a
// node is never read before the tree says it is still its own.
class TTreeViewWidget::TModel : public QAbstractItemModel, public TTreeViewWatcher {
public:
    TModel(TTreeView* tree, TStateLook look, QObject* parent)
        : QAbstractItemModel(parent), tree_(tree), look_(look) {}

    std::vector<QIcon> Images;

    TTreeNode* NodeOf(const QModelIndex& index) const {
        if (!index.isValid() || index.model() != this) return nullptr;
        auto* node = static_cast<TTreeNode*>(index.internalPointer());
        return tree_->Contains(node) ? node : nullptr;
    }

    QModelIndex IndexOf(const TTreeNode* node) const {
        if (!tree_->Contains(node) || !Shown(*node)) return {};
        return createIndex(node->Index(), 0, const_cast<TTreeNode*>(node));
    }

    // Top-level rows the tree holds and the view has not been told of.
    int Unlisted() const { return restructured_ ? tree_->TopCount() : tree_->TopCount() - shownTop_; }

    // Every row's picture may have changed.
    void AllChanged() {
        allChanged_ = true;
        changed_.clear();
    }

    // Tells the view what changed since the last time; returns the first top-level row whose
    // nodes are new to the view (-1 none).
    int Tell() {
        int fresh = std::exchange(freshFrom_, -1);
        if (restructured_) {
            beginResetModel();
            Forget();
            endResetModel();
            return 0;
        }
        TellChangedRows();
        const int top = tree_->TopCount();
        if (top > shownTop_) {
            if (fresh < 0) fresh = shownTop_;
            beginInsertRows(QModelIndex(), shownTop_, top - 1);
            shownTop_ = top;
            endInsertRows();
        }
        return fresh;
    }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (column != 0 || row < 0) return {};
        TTreeNode* node = nullptr;
        if (!parent.isValid())
            node = row < shownTop_ ? tree_->TopItem(row) : nullptr;
        else if (const TTreeNode* up = NodeOf(parent))
            node = up->Item(row);
        return node ? createIndex(row, 0, node) : QModelIndex();
    }

    QModelIndex parent(const QModelIndex& child) const override {
        const TTreeNode* node = NodeOf(child);
        TTreeNode* up = node ? node->Parent() : nullptr;
        return up ? createIndex(up->Index(), 0, up) : QModelIndex();
    }

    int rowCount(const QModelIndex& parent) const override {
        if (!parent.isValid()) return shownTop_;
        const TTreeNode* node = parent.column() == 0 ? NodeOf(parent) : nullptr;
        return node ? node->Count() : 0;
    }

    int columnCount(const QModelIndex&) const override { return 1; }

    QVariant data(const QModelIndex& index, int role) const override {
        const TTreeNode* node = NodeOf(index);
        if (!node) return {};
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(node->Text());
        case Qt::DecorationRole: {
            const int image = node->Selected() ? node->SelectedIndex() : node->ImageIndex();
            if (image < 0 || image >= static_cast<int>(Images.size())) return {};
            const QIcon& icon = Images[static_cast<std::size_t>(image)];
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        case Qt::CheckStateRole:
            if (const auto check = CheckBoxOf(*node)) return *check;
            return {};
        case StateRole:
            return node->StateIndex();
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const TTreeNode* node = NodeOf(index);
        if (!node) return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (CheckBoxOf(*node)) flags |= Qt::ItemIsUserCheckable;
        return flags;
    }

    // The operator's click on a platform check box.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        TTreeNode* node = NodeOf(index);
        if (role != Qt::CheckStateRole || !node || !CheckBoxOf(*node)) return false;
        node->SetStateIndex(value.toInt() == Qt::Checked ? 2 : 1);
        return true;
    }

    // TTreeViewWatcher
    void NodeChanged(const TTreeNode& node) override {
        // A row not yet told of is shown with its values when it is.
        if (allChanged_ || restructured_ || !Shown(node)) return;
        if (changed_.size() >= kManyChanged)
            AllChanged();
        else
            changed_.push_back(&node);
    }

    void NodeAdded(const TTreeNode* parent) override {
        // Top-level nodes join at the end, in the next insert; a child of a shown row changes
        // rows the view has laid out.
        if (parent && Shown(*parent)) restructured_ = true;
    }

    // The view lets go of every node before any is deleted.
    void NodesLeaving() override { beginResetModel(); }
    void NodesLeft() override {
        Forget();
        freshFrom_ = 0;
        endResetModel();
    }

private:
    // Whether the view has been told of the node's row.
    bool Shown(const TTreeNode& node) const { return TopOf(node).Index() < shownTop_; }

    std::optional<Qt::CheckState> CheckBoxOf(const TTreeNode& node) const {
        if (look_ != TStateLook::CheckBox) return std::nullopt;
        switch (node.StateIndex()) {
        case 1:
            return Qt::Unchecked;
        case 2:
            return Qt::Checked;
        case 3:
            return Qt::PartiallyChecked;
        default:
            return std::nullopt;
        }
    }

    // Inside a reset: the view is told of the tree as it is now.
    void Forget() {
        shownTop_ = tree_->TopCount();
        changed_.clear();
        allChanged_ = false;
        restructured_ = false;
    }

    void TellChangedRows() {
        if (allChanged_) {
            allChanged_ = false;
            if (shownTop_ > 0) emit dataChanged(index(0, 0, {}), index(shownTop_ - 1, 0, {}));
            return;
        }
        // In the view's order, each once: the view finds a row from the last one it was told.
        std::sort(changed_.begin(), changed_.end(), [](const TTreeNode* a, const TTreeNode* b) {
            const int ra = TopOf(*a).Index(), rb = TopOf(*b).Index();
            return ra != rb ? ra < rb : std::less<const TTreeNode*>()(a, b);
        });
        changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
        for (const TTreeNode* node : std::exchange(changed_, {})) {
            const QModelIndex at = IndexOf(node);
            if (at.isValid()) emit dataChanged(at, at);
        }
    }

    TTreeView* tree_;
    TStateLook look_;
    int shownTop_ = 0;
    // Shown rows whose values changed since the view was last told, each a node of the tree.
    std::vector<const TTreeNode*> changed_;
    bool allChanged_ = false;
    // A change to the shown rows other than appended top-level nodes: told as a reset.
    bool restructured_ = false;
    // The first top-level row the view learnt of in a reset since the last refresh (-1 none).
    int freshFrom_ = -1;
};

TTreeViewWidget::TTreeViewWidget(TTreeView* tree, QWidget* parent)
    : TTreeViewWidget(tree, TStateLook::CheckBox, parent) {}

TTreeViewWidget::TTreeViewWidget(TTreeView* tree, TStateLook look, QWidget* parent)
    : QTreeView(parent), tree_(tree), model_(new TModel(tree, look, this)) {
    setHeaderHidden(true);
    // Every row shows one text and one 16-pixel picture: the view places a row without measuring
    // the rows above it.
    setUniformRowHeights(true);
    setModel(model_);
    Follow(tree);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (applying_) return;
        if (TTreeNode* node = NodeOf(current)) tree_->SetSelected(node);
    });
    Refresh();
}

TTreeViewWidget::~TTreeViewWidget() {
    tree_->OnChange = nullptr;
    tree_->Watch(nullptr);
}

void TTreeViewWidget::Follow(TTreeView* tree) {
    tree->Watch(model_);
    tree->OnChange = [this] {
        if (pending_ || applying_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] { Refresh(); });
    };
}

void TTreeViewWidget::SetImages(std::vector<QIcon> images) {
    model_->Images = std::move(images);
    model_->AllChanged();
    Refresh();
}

TTreeNode* TTreeViewWidget::NodeOf(const QModelIndex& index) const {
    return model_->NodeOf(index);
}

QModelIndex TTreeViewWidget::IndexOf(const TTreeNode* node) const {
    return model_->IndexOf(node);
}

void TTreeViewWidget::ExpandParents(int from) {
    std::vector<const TTreeNode*> parents;
    for (int i = from; i < tree_->TopCount(); ++i)
        if (const TTreeNode* node = tree_->TopItem(i); node->Count() > 0) parents.push_back(node);
    while (!parents.empty()) {
        const TTreeNode* node = parents.back();
        parents.pop_back();
        setExpanded(IndexOf(node), true);
        for (int k = 0; k < node->Count(); ++k)
            if (const TTreeNode* child = node->Item(k); child->Count() > 0) parents.push_back(child);
    }
}

void TTreeViewWidget::Refresh() {
    pending_ = false;
    applying_ = true;
    {
        // A large part takes a moment to list after its open's own hourglass went.
        std::optional<THourglass> busy;
        if (model_->Unlisted() >= kBusyItems) busy.emplace();
        if (const int fresh = model_->Tell(); fresh >= 0) ExpandParents(fresh);
        if (busy) executeDelayedItemsLayout();
    }
    setCurrentIndex(IndexOf(tree_->Selected()));
    applying_ = false;
    if (!tree_->Visible() && !isHidden()) {
        hide();
        hiddenByTree_ = true;
    } else if (tree_->Visible() && hiddenByTree_) {
        show();
        hiddenByTree_ = false;
    }
}
