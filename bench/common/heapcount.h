#pragma once
// Every block a benchmark program takes from the heap through operator new, counted by its usable
// size, with the peak: for the programs that report the memory an operation needs. Include it in
// one source file of a program: it replaces the global operator new and delete.

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace heapcount {

inline std::atomic<long long> held{0}, peak{0};

// What the heap holds now, the peak starting from it.
inline long long Mark() {
    const long long now = held.load();
    peak = now;
    return now;
}

inline void Took(void* block) {
    const long long now = held += static_cast<long long>(::malloc_usable_size(block));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

} // namespace heapcount

void* operator new(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    heapcount::Took(block);
    return block;
}
void operator delete(void* block) noexcept {
    if (!block) return;
    heapcount::held -= static_cast<long long>(::malloc_usable_size(block));
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
