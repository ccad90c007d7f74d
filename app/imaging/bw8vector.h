#pragma once
// Growable array of plain elements that holds gray profiles. It starts 256 elements long (all 0)
// with room for 512; every growth leaves 256 elements of room, and it never shrinks.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

template <class T> class KzVectorTemplate {
    static_assert(std::is_trivially_copyable_v<T>, "KzVectorTemplate holds plain elements");

public:
    explicit KzVectorTemplate(std::uint32_t /*initialSize*/ = 0) : block_(512, T{}), size_(256) {}

    void SetSize(std::uint32_t n) {
        if (n >= Capacity()) Grow(n);
        size_ = n;
    }
    void PushBack(T value) {
        if (size_ + 1 > Capacity()) Grow(size_ + 1);
        block_[size_++] = value;
    }
    void ZeroAll() { std::fill(block_.begin(), block_.end(), T{}); }
    std::uint32_t GetSize() const { return size_; }
    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(block_.size()); }
    void Clear() { size_ = 0; }
    T* GetData() { return block_.data(); }
    const T* GetData() const { return block_.data(); }
    // No bounds test: callers stay below GetSize.
    T* At(std::uint32_t i) { return block_.data() + i; }
    const T* At(std::uint32_t i) const { return block_.data() + i; }
    T& operator[](std::uint32_t i) { return block_[i]; }
    const T& operator[](std::uint32_t i) const { return block_[i]; }

    static constexpr std::uint32_t elementSize = sizeof(T);

private:
    // New bytes are zero, so nothing uninitialised is ever read.
    void Grow(std::uint32_t needed) { block_.resize(static_cast<std::size_t>(needed) + 256, T{}); }

    std::vector<T> block_;
    std::uint32_t size_;
};

using KzBW8Vector = KzVectorTemplate<unsigned char>;
