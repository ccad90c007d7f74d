#pragma once
// A set of addresses in one flat table (open addressing): a pointer a slot, no block per entry.
// The element trees keep one entry per node to answer, for any pointer (one to a node deleted
// long ago included), whether it is a node of the tree now; with a node an element, a node per
// heap block and bucket cost more than the node's own text.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavro {

class TPointerSet {
public:
    // Null is never held.
    bool Insert(const void* address);
    bool Erase(const void* address);
    bool Contains(const void* address) const;
    std::size_t Size() const { return size_; }
    void Clear();
    // Room for count addresses in all without a rebuild.
    void Reserve(std::size_t count);

private:
    // A slot once used by an address erased since: a search goes on past it.
    static const void* Erased() { return reinterpret_cast<const void*>(std::uintptr_t{1}); }
    std::size_t SlotOf(const void* address) const;
    // A table of at least this many slots (a power of two), the addresses held placed anew.
    void Rebuild(std::size_t capacity);
    // Whether count entries, erased slots included, fit below the fill the search needs.
    bool Fits(std::size_t count, std::size_t capacity) const { return count * 4 <= capacity * 3; }

    std::vector<const void*> slots_;
    std::size_t size_ = 0;
    // Held and erased slots together.
    std::size_t used_ = 0;
};

} // namespace tavro
