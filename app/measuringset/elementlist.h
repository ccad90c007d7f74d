#pragma once
// The part's element list: the elements in order, with two change counts that what is kept from
// the list (the culling's boxes, the tolerance dialog's reference boxes) compares with the count
// it was made at, in place of a walk over the list:
// - Revision: raised by every change of the list or of an element in it;
// - ReshapeRevision: raised by every change but an element added at the end (removals,
//   insertions, reordering, an element changed where it stands).
// An element changed in place is told by whoever changes it (ElementChanged); the list's own
// changes raise the counts themselves.

#include "resourcereturnmanager.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class TElementList : public TResourceVector {
public:
    TElementList() = default;
    TElementList(const TElementList&) = delete;
    TElementList& operator=(const TElementList&) = delete;
    TElementList& operator=(TResourceVector&& elements) {
        TResourceVector::operator=(std::move(elements));
        Reshaped();
        return *this;
    }

    std::uint64_t Revision() const { return revision_; }
    std::uint64_t ReshapeRevision() const { return reshape_; }

    // The list as it stands, kept by what is made from it: compared later, it tells whether the
    // list is as it was, or only grew at its end. The length is kept too, so that a list cut or
    // grown through the plain vector, past the counts, is not taken for the same.
    struct TMark {
        const TElementList* List = nullptr;
        std::uint64_t Revision = 0;
        std::uint64_t Reshape = 0;
        std::size_t Count = 0;
    };
    TMark Mark() const { return {this, revision_, reshape_, size()}; }
    bool UnchangedSince(const TMark& mark) const {
        return mark.List == this && mark.Revision == revision_ && mark.Count == size();
    }
    bool OnlyGrewSince(const TMark& mark) const {
        return mark.List == this && mark.Reshape == reshape_ && size() >= mark.Count;
    }
    // An element's geometry or its drawing changed where it stands.
    void ElementChanged() { Reshaped(); }

    // Growth at the end.
    void push_back(std::unique_ptr<TElement> element) {
        TResourceVector::push_back(std::move(element));
        ++revision_;
    }
    template <class... Args> decltype(auto) emplace_back(Args&&... args) {
        ++revision_;
        return TResourceVector::emplace_back(std::forward<Args>(args)...);
    }

    // An element is read and changed through its place, never replaced there: a replacement goes
    // through Replace or Swap, which the counts see.
    const std::unique_ptr<TElement>& operator[](size_type index) const {
        return TResourceVector::operator[](index);
    }
    const std::unique_ptr<TElement>& back() const { return TResourceVector::back(); }
    const std::unique_ptr<TElement>& front() const { return TResourceVector::front(); }
    void Replace(size_type index, std::unique_ptr<TElement> element) {
        Reshaped();
        TResourceVector::operator[](index) = std::move(element);
    }
    // The element out of its place, which stays empty until it is erased.
    std::unique_ptr<TElement> Take(size_type index) {
        Reshaped();
        return std::move(TResourceVector::operator[](index));
    }
    void Swap(size_type a, size_type b) {
        Reshaped();
        std::swap(TResourceVector::operator[](a), TResourceVector::operator[](b));
    }

    // Every other change.
    template <class... Args> auto erase(Args&&... args) {
        Reshaped();
        return TResourceVector::erase(std::forward<Args>(args)...);
    }
    template <class... Args> auto insert(Args&&... args) {
        Reshaped();
        return TResourceVector::insert(std::forward<Args>(args)...);
    }
    void clear() {
        Reshaped();
        TResourceVector::clear();
    }
    void pop_back() {
        Reshaped();
        TResourceVector::pop_back();
    }
    void resize(size_type count) {
        Reshaped();
        TResourceVector::resize(count);
    }
    void swap(TResourceVector& other) {
        Reshaped();
        TResourceVector::swap(other);
    }

private:
    void Reshaped() {
        ++revision_;
        ++reshape_;
    }
    std::uint64_t revision_ = 0;
    std::uint64_t reshape_ = 0;
};
