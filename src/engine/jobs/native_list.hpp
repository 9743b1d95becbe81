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
#include <utility>

#include "engine/jobs/allocator.hpp"
#include "engine/jobs/native_block.hpp"

namespace engine {

template <class T>
class NativeList : public NativeBlock<NativeList<T>, T> {
    using Block = NativeBlock<NativeList<T>, T>;

public:
    NativeList() = default;
    NativeList(int initialCapacity, Allocator allocator, AllocationTracker& tracker)
        : Block(CheckedCapacity(initialCapacity), allocator, tracker) {}
    NativeList(NativeList&& o) noexcept : Block(std::move(o)), length_(std::exchange(o.length_, 0)) {}
    NativeList& operator=(NativeList&& o) noexcept {
        if (this != &o) {
            Dispose();
            this->TakeBlock(o);
            length_ = std::exchange(o.length_, 0);
        }
        return *this;
    }

    int Length() const { return length_; }
    int Capacity() const { return this->capacity_; }
    bool IsEmpty() const { return length_ == 0; }

    void Dispose() {
        this->FreeBlock();
        length_ = 0;
    }

    void Add(const T& value) {
        RequireCreated();
        if (length_ == Capacity()) Reserve(Capacity() < 4 ? 4 : Capacity() * 2);
        this->data_[length_++] = value;
    }
    void AddRange(std::span<const T> values) {
        RequireCreated();
        const int n = static_cast<int>(values.size());
        if (length_ + n > Capacity()) Reserve(length_ + n > Capacity() * 2 ? length_ + n : Capacity() * 2);
        if (n) std::memcpy(this->data_ + length_, values.data(), values.size_bytes());
        length_ += n;
    }
    // Removes element i by moving the last element into its place.
    void RemoveAtSwapBack(int i) {
        assert(i >= 0 && i < length_);
        this->data_[i] = this->data_[length_ - 1];
        --length_;
    }
    void Clear() { length_ = 0; }
    // New elements are zero-filled.
    void Resize(int length) {
        RequireCreated();
        if (length < 0) throw std::invalid_argument("native list length must not be negative");
        if (length > Capacity()) Reserve(length);
        if (length > length_) std::memset(static_cast<void*>(this->data_ + length_), 0, Block::Bytes(length - length_));
        length_ = length;
    }
    void Reserve(int capacity) {
        RequireCreated();
        if (capacity > Capacity()) this->GrowBlock(capacity, length_);
    }

private:
    static int CheckedCapacity(int capacity) {
        if (capacity < 0) throw std::invalid_argument("native list capacity must not be negative");
        return capacity;
    }
    void RequireCreated() const {
        if (!this->IsCreated()) throw std::logic_error("native list used after it was disposed");
    }

    int length_ = 0;
};

}  // namespace engine
