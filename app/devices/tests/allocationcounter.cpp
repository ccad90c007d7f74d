/*
 * Replaces the global allocation operators and counts the calls to operator new made while a
 * counter is alive on the thread. The throwing and the nothrow forms both end in Allocate, which
 * does the counting; the delete forms call free and leave the count alone.
 */
#include "allocationcounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// Every form of the global operator new and delete goes to malloc and free here, so the address
// sanitizer sees matching pairs whichever form a library uses.

namespace {

// Per thread, so allocations on other threads neither disturb the count nor need a lock.
thread_local bool counting = false;
thread_local long allocations = 0;

void* Allocate(std::size_t size, std::size_t alignment = 0) {
    if (counting) ++allocations;
    void* p = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 128. A size of 0
        // rounds to 0 and takes one full alignment instead.
        const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
        p = std::aligned_alloc(alignment, rounded ? rounded : alignment);
    } else {
        // malloc(0) may return null, which AllocateOrThrow would take for exhausted memory.
        p = std::malloc(size ? size : 1);
    }
    return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = 0) {
    if (void* p = Allocate(size, alignment)) return p;
    throw std::bad_alloc();
}

} // namespace

AllocationCounter::AllocationCounter() {
    // The state belongs to the thread, not the object: a second counter on the same thread
    // restarts the count, and the end of either stops it.
    allocations = 0;
    counting = true;
}
AllocationCounter::~AllocationCounter() {
    counting = false;
}
long AllocationCounter::Count() const {
    return allocations;
}

void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
// The nothrow forms call Allocate directly, so a failure comes back as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return AllocateOrThrow(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return AllocateOrThrow(size, std::size_t(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, std::size_t(a));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
