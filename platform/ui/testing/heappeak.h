#pragma once
// The most heap memory a piece of work held at once, for the tests and fuzz entries that bound
// what a reader allocates. Counted through the sanitizers' allocation hooks, so only in the
// sanitizer builds (the ci and fuzz presets); elsewhere there is no figure.

#include <atomic>
#include <cstddef>
#include <optional>

extern "C" {
// The sanitizer runtime's allocator interface; weak, so builds without it still link.
__attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*,
                                                                             std::size_t),
                                                                    void (*)(const volatile void*));
__attribute__((weak)) std::size_t __sanitizer_get_allocated_size(const volatile void*);
}

namespace heappeak {

namespace detail {
inline std::atomic<bool> counting{false};
inline std::atomic<long long> held{0};
inline std::atomic<long long> peak{0};

inline void OnAllocate(const volatile void*, std::size_t size) {
    if (!counting.load(std::memory_order_relaxed)) return;
    const long long now = held.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}
inline void OnFree(const volatile void* block) {
    if (!counting.load(std::memory_order_relaxed) || !block) return;
    held.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(block)));
}
// The hooks once per process: the runtime keeps only a few.
inline bool Installed() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                  __sanitizer_get_allocated_size &&
                                  __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    return installed;
}
} // namespace detail

// Bytes the work held beyond what it had freed, at the most, or none without a sanitizer. Blocks
// the work frees that were allocated before it lower the figure; one work is measured at a time.
template <class Work> std::optional<long long> PeakBytes(Work&& work) {
    if (!detail::Installed()) {
        work();
        return std::nullopt;
    }
    detail::held = 0;
    detail::peak = 0;
    detail::counting = true;
    work();
    detail::counting = false;
    return detail::peak.load();
}

} // namespace heappeak
