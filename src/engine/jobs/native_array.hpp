#pragma once
// Fixed-length buffer of plain values in memory counted by an AllocationTracker.
//
// A NativeArray owns its block: it is moved, never copied, and freed by Dispose() or by its
// destructor. Dispose() on an array that is not allocated (default-made, moved from or already
// disposed) does nothing, so holders may free "each buffer when allocated" without tracking
// who freed it first. Jobs receive AsSpan() / AsReadOnly() views, never the array itself; the
// holder disposes the array only after the job's handle has completed.
//
// The tracker must outlive every array allocated from it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <stdexcept>

#include "engine/jobs/allocator.hpp"
#include "engine/jobs/native_block.hpp"

namespace engine {

enum class NativeArrayOptions { ClearMemory, UninitializedMemory };

template <class T>
class NativeArray : public NativeBlock<NativeArray<T>, T> {
    using Block = NativeBlock<NativeArray<T>, T>;

public:
    NativeArray() = default;
    // ClearMemory sets every byte to zero (a rotation reads as (0, 0, 0, 0), not identity).
    NativeArray(int length, Allocator allocator, AllocationTracker& tracker,
                NativeArrayOptions options = NativeArrayOptions::ClearMemory)
        : Block(CheckedLength(length), allocator, tracker) {
        if (options == NativeArrayOptions::ClearMemory && length > 0)
            std::memset(static_cast<void*>(this->data_), 0, Block::Bytes(length));
    }
    NativeArray(std::span<const T> source, Allocator allocator, AllocationTracker& tracker)
        : NativeArray(static_cast<int>(source.size()), allocator, tracker, NativeArrayOptions::UninitializedMemory) {
        if (!source.empty()) std::memcpy(this->data_, source.data(), source.size_bytes());
    }
    NativeArray(NativeArray&&) noexcept = default;
    NativeArray& operator=(NativeArray&& o) noexcept {
        if (this != &o) {
            this->FreeBlock();
            this->TakeBlock(o);
        }
        return *this;
    }

    int Length() const { return this->capacity_; }
    void Dispose() { this->FreeBlock(); }

    // Copies min(Length, source size) values from the start of `source`.
    void CopyFrom(std::span<const T> source) {
        const std::size_t n = std::min(source.size(), static_cast<std::size_t>(Length()));
        if (n) std::memcpy(this->data_, source.data(), n * sizeof(T));
    }

private:
    static int CheckedLength(int length) {
        if (length < 0) throw std::invalid_argument("native array length must not be negative");
        return length;
    }
};

}  // namespace engine
