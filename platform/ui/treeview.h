#pragma once
// The element trees: nodes with a text, an image index, a selected-image index and a state index
// (1 unchecked, 2 checked box), one selected node, and hide/show of the whole tree. It needs no
// window; TTreeViewWidget shows one. Windows derive their own trees from it.

#include "pointerset.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TTreeView;
class TTreeNode;

// What a view over the nodes is told as each change happens (beside OnChange, which is called
// after every change): enough to tell its window only the rows that changed, and to let go of
// nodes before they are deleted.
class TTreeViewWatcher {
public:
    // The node's text, picture index, state index or selection changed to another value.
    virtual void NodeChanged(const TTreeNode& node) = 0;
    // A node was appended as the last child of parent (null: at the top level).
    virtual void NodeAdded(const TTreeNode* parent) = 0;
    // Nodes are about to be deleted, and have been.
    virtual void NodesLeaving() = 0;
    virtual void NodesLeft() = 0;

protected:
    ~TTreeViewWatcher() = default;
};

class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    // -1 no state image.
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int index);

    TTreeView* TreeView() const { return tree_; }
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return children_ ? static_cast<int>(children_->size()) : 0; }
    // The child at index, or null.
    TTreeNode* Item(int index) const;
    // Position among its siblings.
    int Index() const { return index_; }
    // Position in the whole tree, counting every node before it in display order.
    int AbsoluteIndex() const;
    bool Selected() const;

private:
    friend class TTreeView;
    TTreeNode(TTreeView* tree, TTreeNode* parent, std::string text)
        : tree_(tree), parent_(parent), text_(std::move(text)) {}

    TTreeView* tree_;
    TTreeNode* parent_;
    std::string text_;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    int stateIndex_ = -1;
    int index_ = 0;
    // Made with the first child: most nodes (one an element) have none.
    std::unique_ptr<std::vector<std::unique_ptr<TTreeNode>>> children_;
};

class TTreeView {
public:
    TTreeView();
    virtual ~TTreeView();
    TTreeView(const TTreeView&) = delete;
    TTreeView& operator=(const TTreeView&) = delete;

    // A node appended as the last sibling of sibling (at the top level for null).
    TTreeNode* Add(TTreeNode* sibling, std::string text);
    // A node appended as the last child of parent (at the top level for null).
    TTreeNode* AddChild(TTreeNode* parent, std::string text);
    // Deletes a node of this tree with its children; a node of another tree, or one already
    // deleted, is ignored.
    void Delete(TTreeNode* node);
    void Clear();
    // Room for this many top-level nodes more, made at once.
    void Reserve(std::size_t topNodes);
    // Whether node is a node of this tree now.
    bool Contains(const TTreeNode* node) const;

    // Every node, in display order.
    int Count() const;
    TTreeNode* Item(int absoluteIndex) const;
    int TopCount() const { return static_cast<int>(top_.size()); }
    TTreeNode* TopItem(int index) const;

    TTreeNode* Selected() const { return selected_; }
    // Null clears the selection; a node of another tree is ignored.
    void SetSelected(TTreeNode* node);

    bool Visible() const { return visible_; }
    void Hide();
    void Show();

    // Called after every change (the widget that shows the tree listens here).
    std::function<void()> OnChange;
    // One watcher at a time; null for none. It must outlive the tree or be unset first.
    void Watch(TTreeViewWatcher* watcher) { watcher_ = watcher; }

protected:
    // Every change ends here; a derived tree may react before the listener does.
    virtual void Changed();

private:
    friend class TTreeNode;
    std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* parent);
    void Forget(const TTreeNode* node);
    // Tells the watcher of a node's value that changed.
    void Tell(const TTreeNode& node, bool differs);
    TTreeViewWatcher* watcher_ = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> top_;
    // Every node of the tree now: Contains answers in constant time, so adding a node per element
    // costs the same however large the tree is.
    tavro::TPointerSet nodes_;
    TTreeNode* selected_ = nullptr;
    bool visible_ = true;
};
