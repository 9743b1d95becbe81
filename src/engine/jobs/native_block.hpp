#pragma once
// What the native containers share: one block of plain values in memory counted by an
// AllocationTracker (allocated, grown, moved and freed here), and element access over the
// container's `Count()` first elements (indexing checked in debug builds, raw pointers,
// iteration and spans).
#include <cassert>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "engine/jobs/allocator.hpp"

namespace engine {

template <typename Container, typename T>
class NativeBlock {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "native buffers hold plain values only");

public:
    NativeBlock(const NativeBlock&) = delete;
    NativeBlock& operator=(const NativeBlock&) = delete;

    bool IsCreated() const { return tracker_ != nullptr; }
    Allocator GetAllocator() const { return allocator_; }

    T& operator[](int i) {
        assert(i >= 0 && i < Count());
        return data_[i];
    }
    const T& operator[](int i) const {
        assert(i >= 0 && i < Count());
        return data_[i];
    }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + Count(); }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + Count(); }
    std::span<T> AsSpan() { return {data_, static_cast<std::size_t>(Count())}; }
    std::span<const T> AsReadOnly() const { return {data_, static_cast<std::size_t>(Count())}; }

protected:
    NativeBlock() = default;
    NativeBlock(int capacity, Allocator allocator, AllocationTracker& tracker)
        : data_(static_cast<T*>(tracker.Allocate(Bytes(capacity), alignof(T), allocator))),
          tracker_(&tracker),
          allocator_(allocator),
          capacity_(capacity) {}
    NativeBlock(NativeBlock&& o) noexcept { TakeBlock(o); }
    ~NativeBlock() { FreeBlock(); }

    static std::size_t Bytes(int n) { return static_cast<std::size_t>(n) * sizeof(T); }
    // Safe to repeat: a block that is not allocated (default-made, moved from, freed) is left.
    void FreeBlock() {
        if (!tracker_) return;
        tracker_->Free(data_, Bytes(capacity_), alignof(T), allocator_);
        data_ = nullptr;
        tracker_ = nullptr;
        capacity_ = 0;
        allocator_ = Allocator::Invalid;
    }
    void TakeBlock(NativeBlock& o) {
        data_ = std::exchange(o.data_, nullptr);
        tracker_ = std::exchange(o.tracker_, nullptr);
        capacity_ = std::exchange(o.capacity_, 0);
        allocator_ = std::exchange(o.allocator_, Allocator::Invalid);
    }
    // Moves the first `keep` values to a block of `capacity` values.
    void GrowBlock(int capacity, int keep) {
        T* grown = static_cast<T*>(tracker_->Allocate(Bytes(capacity), alignof(T), allocator_));
        if (keep) std::memcpy(grown, data_, Bytes(keep));
        tracker_->Free(data_, Bytes(capacity_), alignof(T), allocator_);
        data_ = grown;
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    AllocationTracker* tracker_ = nullptr;
    Allocator allocator_ = Allocator::Invalid;
    int capacity_ = 0;

private:
    int Count() const { return static_cast<const Container*>(this)->Length(); }
};

}  // namespace engine
