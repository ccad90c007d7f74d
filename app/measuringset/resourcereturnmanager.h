#pragma once
// The element list type and the undo stack: each deletion command pushes one group holding the
// elements it removed with the places they had, and an undo pops the newest group back into the
// list at those places.

#include "element.h"

#include <memory>
#include <vector>

// The part's element list, and each undo group: it owns its elements.
using TResourceVector = std::vector<std::unique_ptr<TElement>>;

class TResourceReturnManager {
public:
    TResourceReturnManager() = default;
    TResourceReturnManager(const TResourceReturnManager&) = delete;
    TResourceReturnManager& operator=(const TResourceReturnManager&) = delete;

    // The group becomes the newest one, also when it is empty (an empty deletion still undoes).
    // places: the list index each element had before the deletion, ascending; without them the
    // group returns at the end of the list.
    void Push(TResourceVector group, std::vector<int> places = {});
    // False for an empty stack; otherwise the newest group's elements move, in order, to the end
    // of group (which keeps what it held), their places to the end of places (-1 where none was
    // kept), and the group leaves the stack.
    bool Pop(TResourceVector& group, std::vector<int>* places = nullptr);
    // Deletes the elements of every group and empties the stack.
    void Clear();

    int Count() const { return static_cast<int>(Groups.size()); }
    bool Empty() const { return Groups.empty(); }
    // Every element held, oldest group first (null entries skipped): whole-list conversions must
    // reach the deleted elements too, so an undo brings them back in the list's unit.
    template <class F> void ForEachElement(F&& visit) {
        for (TGroup& group : Groups)
            for (std::unique_ptr<TElement>& element : group.Elements)
                if (element) visit(*element);
    }

private:
    struct TGroup {
        TResourceVector Elements;
        std::vector<int> Places;
    };
    std::vector<TGroup> Groups;
};
