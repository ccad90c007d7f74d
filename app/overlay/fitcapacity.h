#pragma once
// What the live overlay keeps per element is sized by the part, not by how it grew.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace overlay {

// Room for n entries and a sixteenth more, so that elements added one by one reallocate rarely;
// a vector far larger than that (a part that shrank, growth by doubling) is made that size again.
// The first n entries stay.
template <class T> void FitCapacity(std::vector<T>& v, std::size_t n) {
    if (v.capacity() >= n && v.capacity() <= n + n / 4 + 64) return;
    std::vector<T> fitted;
    fitted.reserve(n + n / 16 + 16);
    fitted.assign(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), n)));
    v.swap(fitted);
}

} // namespace overlay
