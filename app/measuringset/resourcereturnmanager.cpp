/*
 * Keeps groups of elements with their places as a stack: Push adds a group, and Pop appends the
 * newest to the caller's vectors.
 */
#include "resourcereturnmanager.h"

#include <iterator>

void TResourceReturnManager::Push(TResourceVector group, std::vector<int> places) {
    // Pads missing places with -1 and cuts surplus ones, so each element has one.
    places.resize(group.size(), -1);
    Groups.push_back({std::move(group), std::move(places)});
}

bool TResourceReturnManager::Pop(TResourceVector& group, std::vector<int>* places) {
    if (Groups.empty()) return false;
    TGroup& newest = Groups.back();
    group.insert(group.end(), std::make_move_iterator(newest.Elements.begin()),
                 std::make_move_iterator(newest.Elements.end()));
    if (places) places->insert(places->end(), newest.Places.begin(), newest.Places.end());
    Groups.pop_back();
    return true;
}

void TResourceReturnManager::Clear() {
    Groups.clear();
}
