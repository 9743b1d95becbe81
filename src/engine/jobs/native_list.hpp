#pragma once
// Growable buffer of plain values in memory counted by an AllocationTracker. One list is one
// live allocation whatever its capacity; growing moves the values to a block twice as large.
// Ownership and disposal follow NativeArray: moved, never copied; Dispose() is safe to repeat.
//
// A job may add to a list it owns for the duration of the job; the list must not be read
// elsewhere until the job's handle has completed.
#include <cassert>
#include <cstring>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/jobs/allocator.hpp"
#include "engine/jobs/native_elements.hpp"

namespace engine {

template <class T>
class NativeList : public NativeElements<NativeList<T>, T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "native buffers hold plain values only");

public:
    NativeList() = default;
    NativeList(int initialCapacity, Allocator allocator, AllocationTracker& tracker) {
        if (initialCapacity < 0) throw std::invalid_argument("native list capacity must not be negative");
        data_ = static_cast<T*>(tracker.Allocate(Bytes(initialCapacity), alignof(T), allocator));
        tracker_ = &tracker;
        allocator_ = allocator;
        capacity_ = initialCapacity;
    }
    ~NativeList() { Dispose(); }

    NativeList(const NativeList&) = delete;
    NativeList& operator=(const NativeList&) = delete;
    NativeList(NativeList&& o) noexcept { Take(o); }
    NativeList& operator=(NativeList&& o) noexcept {
        if (this != &o) {
            Dispose();
            Take(o);
        }
        return *this;
    }

    bool IsCreated() const { return tracker_ != nullptr; }
    int Length() const { return length_; }
    int Capacity() const { return capacity_; }
    bool IsEmpty() const { return length_ == 0; }
    Allocator GetAllocator() const { return allocator_; }

    void Dispose() {
        if (!tracker_) return;
        tracker_->Free(data_, Bytes(capacity_), alignof(T), allocator_);
        data_ = nullptr;
        tracker_ = nullptr;
        length_ = capacity_ = 0;
        allocator_ = Allocator::Invalid;
    }

    void Add(const T& value) {
        RequireCreated();
        if (length_ == capacity_) Reserve(capacity_ < 4 ? 4 : capacity_ * 2);
        data_[length_++] = value;
    }
    void AddRange(std::span<const T> values) {
        RequireCreated();
        int n = static_cast<int>(values.size());
        if (length_ + n > capacity_) Reserve(length_ + n > capacity_ * 2 ? length_ + n : capacity_ * 2);
        if (n) std::memcpy(data_ + length_, values.data(), values.size_bytes());
        length_ += n;
    }
    // Removes element i by moving the last element into its place.
    void RemoveAtSwapBack(int i) {
        assert(i >= 0 && i < length_);
        data_[i] = data_[length_ - 1];
        --length_;
    }
    void Clear() { length_ = 0; }
    // New elements are zero-filled.
    void Resize(int length) {
        RequireCreated();
        if (length < 0) throw std::invalid_argument("native list length must not be negative");
        if (length > capacity_) Reserve(length);
        if (length > length_) std::memset(static_cast<void*>(data_ + length_), 0, Bytes(length - length_));
        length_ = length;
    }
    void Reserve(int capacity) {
        RequireCreated();
        if (capacity <= capacity_) return;
        T* grown = static_cast<T*>(tracker_->Allocate(Bytes(capacity), alignof(T), allocator_));
        if (length_) std::memcpy(grown, data_, Bytes(length_));
        tracker_->Free(data_, Bytes(capacity_), alignof(T), allocator_);
        data_ = grown;
        capacity_ = capacity;
    }


private:
    friend class NativeElements<NativeList<T>, T>;
    static std::size_t Bytes(int n) { return static_cast<std::size_t>(n) * sizeof(T); }
    void RequireCreated() const {
        if (!tracker_) throw std::logic_error("native list used after it was disposed");
    }
    void Take(NativeList& o) {
        data_ = std::exchange(o.data_, nullptr);
        tracker_ = std::exchange(o.tracker_, nullptr);
        length_ = std::exchange(o.length_, 0);
        capacity_ = std::exchange(o.capacity_, 0);
        allocator_ = std::exchange(o.allocator_, Allocator::Invalid);
    }

    T* data_ = nullptr;
    AllocationTracker* tracker_ = nullptr;
    int length_ = 0;
    int capacity_ = 0;
    Allocator allocator_ = Allocator::Invalid;
};

}  // namespace engine
