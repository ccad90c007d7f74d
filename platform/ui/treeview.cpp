/*
 * Keeps a tree of owned nodes, a flat set of the pointers now in it and one selection, and reports
 * changes in two ways. Edits that alter nodes, selection or visibility end in Changed, which runs
 * OnChange, while the optional watcher hears beforehand which node or parent is concerned.
 * Pointers passed in are looked up in the set before they are followed, so additions and deletions
 * must keep the set and the sibling indexes in step with the tree.
 */
#include "treeview.h"

namespace {

// Visits the nodes in display order until visit returns true; returns that node or null.
template <class Visit> TTreeNode* Walk(const TTreeView& tree, Visit visit) {
    // An explicit stack replaces recursion. Siblings are pushed last to first, so the first is
    // popped next: with top nodes A (children A1, A2) and B, the visits run A, A1, A2, B.
    std::vector<TTreeNode*> stack;
    for (int i = tree.TopCount() - 1; i >= 0; --i)
        stack.push_back(tree.TopItem(i));
    while (!stack.empty()) {
        TTreeNode* node = stack.back();
        stack.pop_back();
        if (visit(node)) return node;
        for (int k = node->Count() - 1; k >= 0; --k)
            stack.push_back(node->Item(k));
    }
    return nullptr;
}

} // namespace

void TTreeNode::SetText(std::string text) {
    // Compared before the move below overwrites the old text. An equal text still reaches OnChange
    // through Tell, but not the watcher.
    const bool differs = text != text_;
    text_ = std::move(text);
    tree_->Tell(*this, differs);
}

void TTreeNode::SetImageIndex(int index) {
    const bool differs = index != imageIndex_;
    imageIndex_ = index;
    tree_->Tell(*this, differs);
}

void TTreeNode::SetSelectedIndex(int index) {
    const bool differs = index != selectedIndex_;
    selectedIndex_ = index;
    tree_->Tell(*this, differs);
}

void TTreeNode::SetStateIndex(int index) {
    const bool differs = index != stateIndex_;
    stateIndex_ = index;
    tree_->Tell(*this, differs);
}

TTreeNode* TTreeNode::Item(int index) const {
    return index < 0 || index >= Count() ? nullptr : (*children_)[static_cast<std::size_t>(index)].get();
}

int TTreeNode::AbsoluteIndex() const {
    // Starts at -1 because the visitor counts a node before testing it, so the first top node gets
    // 0. The cost grows with the node's position.
    int index = -1;
    Walk(*tree_, [&](TTreeNode* node) {
        ++index;
        return node == this;
    });
    return index;
}

bool TTreeNode::Selected() const {
    return tree_->Selected() == this;
}

TTreeView::TTreeView() = default;
TTreeView::~TTreeView() = default;

std::vector<std::unique_ptr<TTreeNode>>& TTreeView::SiblingsOf(TTreeNode* parent) {
    if (!parent) return top_;
    if (!parent->children_) parent->children_ = std::make_unique<std::vector<std::unique_ptr<TTreeNode>>>();
    return *parent->children_;
}

TTreeNode* TTreeView::Add(TTreeNode* sibling, std::string text) {
    // Contains runs before Parent, so a sibling that has left the tree is never dereferenced; the
    // new node then goes to the top level.
    return AddChild(sibling && Contains(sibling) ? sibling->Parent() : nullptr, std::move(text));
}

TTreeNode* TTreeView::AddChild(TTreeNode* parent, std::string text) {
    if (parent && !Contains(parent)) parent = nullptr;
    auto& siblings = SiblingsOf(parent);
    siblings.push_back(std::unique_ptr<TTreeNode>(new TTreeNode(this, parent, std::move(text))));
    TTreeNode* node = siblings.back().get();
    node->index_ = static_cast<int>(siblings.size()) - 1;
    nodes_.Insert(node);
    if (watcher_) watcher_->NodeAdded(parent);
    Changed();
    return node;
}

void TTreeView::Delete(TTreeNode* node) {
    if (!Contains(node)) return;
    if (watcher_) watcher_->NodesLeaving();
    // Climbs from the selection to the root, so deleting any ancestor of the selected node clears
    // the selection too.
    for (TTreeNode* n = selected_; n; n = n->Parent())
        if (n == node) selected_ = nullptr;
    // Must precede the erase, which destroys the node and the child lists Forget walks.
    Forget(node);
    auto& siblings = SiblingsOf(node->Parent());
    const auto at = siblings.begin() + node->Index();
    // Later siblings move down one place: erasing index 1 of four turns 2 and 3 into 1 and 2.
    for (auto later = siblings.erase(at); later != siblings.end(); ++later)
        --(*later)->index_;
    if (watcher_) watcher_->NodesLeft();
    Changed();
}

void TTreeView::Reserve(std::size_t topNodes) {
    top_.reserve(top_.size() + topNodes);
    nodes_.Reserve(nodes_.Size() + topNodes);
}

void TTreeView::Clear() {
    if (watcher_) watcher_->NodesLeaving();
    selected_ = nullptr;
    top_.clear();
    nodes_.Clear();
    if (watcher_) watcher_->NodesLeft();
    Changed();
}

bool TTreeView::Contains(const TTreeNode* node) const {
    return nodes_.Contains(node);
}

// A node and its children leave the set of nodes before they are deleted.
void TTreeView::Forget(const TTreeNode* node) {
    nodes_.Erase(node);
    if (node->children_)
        for (const auto& child : *node->children_)
            Forget(child.get());
}

int TTreeView::Count() const {
    return static_cast<int>(nodes_.Size());
}

TTreeNode* TTreeView::Item(int absoluteIndex) const {
    if (absoluteIndex < 0) return nullptr;
    int index = -1;
    return Walk(*this, [&](TTreeNode*) { return ++index == absoluteIndex; });
}

TTreeNode* TTreeView::TopItem(int index) const {
    return index < 0 || index >= TopCount() ? nullptr : top_[static_cast<std::size_t>(index)].get();
}

void TTreeView::SetSelected(TTreeNode* node) {
    if (node && !Contains(node)) return;
    // Each shows its selected picture or its own one now.
    if (watcher_ && node != selected_)
        for (const TTreeNode* shown : {selected_, node})
            if (shown) watcher_->NodeChanged(*shown);
    selected_ = node;
    Changed();
}

void TTreeView::Hide() {
    visible_ = false;
    Changed();
}

void TTreeView::Show() {
    visible_ = true;
    Changed();
}

void TTreeView::Tell(const TTreeNode& node, bool differs) {
    if (watcher_ && differs) watcher_->NodeChanged(node);
    Changed();
}

void TTreeView::Changed() {
    if (OnChange) OnChange();
}
