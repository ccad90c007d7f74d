#include "resourcereturnmanager.h"

#include <iterator>

void TResourceReturnManager::Push(TResourceVector group) {
    Groups.push_back(std::move(group));
}

bool TResourceReturnManager::Pop(TResourceVector& group) {
    if (Groups.empty()) return false;
    TResourceVector& newest = Groups.back();
    group.insert(group.end(), std::make_move_iterator(newest.begin()), std::make_move_iterator(newest.end()));
    Groups.pop_back();
    return true;
}

void TResourceReturnManager::Clear() {
    Groups.clear();
}
