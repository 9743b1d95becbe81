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
#include <cassert>
#include <cstring>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/jobs/allocator.hpp"
#include "engine/jobs/native_elements.hpp"

namespace engine {

enum class NativeArrayOptions { ClearMemory, UninitializedMemory };

template <class T>
class NativeArray : public NativeElements<NativeArray<T>, T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "native buffers hold plain values only");

public:
    NativeArray() = default;
    // ClearMemory sets every byte to zero (a rotation reads as (0, 0, 0, 0), not identity).
    NativeArray(int length, Allocator allocator, AllocationTracker& tracker,
                NativeArrayOptions options = NativeArrayOptions::ClearMemory) {
        if (length < 0) throw std::invalid_argument("native array length must not be negative");
        data_ = static_cast<T*>(tracker.Allocate(Bytes(length), alignof(T), allocator));
        tracker_ = &tracker;
        allocator_ = allocator;
        length_ = length;
        if (options == NativeArrayOptions::ClearMemory && length > 0) std::memset(static_cast<void*>(data_), 0, Bytes(length));
    }
    NativeArray(std::span<const T> source, Allocator allocator, AllocationTracker& tracker)
        : NativeArray(static_cast<int>(source.size()), allocator, tracker, NativeArrayOptions::UninitializedMemory) {
        if (!source.empty()) std::memcpy(data_, source.data(), source.size_bytes());
    }
    ~NativeArray() { Dispose(); }

    NativeArray(const NativeArray&) = delete;
    NativeArray& operator=(const NativeArray&) = delete;
    NativeArray(NativeArray&& o) noexcept { Take(o); }
    NativeArray& operator=(NativeArray&& o) noexcept {
        if (this != &o) {
            Dispose();
            Take(o);
        }
        return *this;
    }

    bool IsCreated() const { return tracker_ != nullptr; }
    int Length() const { return length_; }
    Allocator GetAllocator() const { return allocator_; }

    void Dispose() {
        if (!tracker_) return;
        tracker_->Free(data_, Bytes(length_), alignof(T), allocator_);
        data_ = nullptr;
        tracker_ = nullptr;
        length_ = 0;
        allocator_ = Allocator::Invalid;
    }


    // Copies min(Length, source size) values from the start of `source`.
    void CopyFrom(std::span<const T> source) {
        std::size_t n = source.size() < static_cast<std::size_t>(length_) ? source.size() : static_cast<std::size_t>(length_);
        if (n) std::memcpy(data_, source.data(), n * sizeof(T));
    }

private:
    friend class NativeElements<NativeArray<T>, T>;
    static std::size_t Bytes(int length) { return static_cast<std::size_t>(length) * sizeof(T); }
    void Take(NativeArray& o) {
        data_ = std::exchange(o.data_, nullptr);
        tracker_ = std::exchange(o.tracker_, nullptr);
        length_ = std::exchange(o.length_, 0);
        allocator_ = std::exchange(o.allocator_, Allocator::Invalid);
    }

    T* data_ = nullptr;
    AllocationTracker* tracker_ = nullptr;
    int length_ = 0;
    Allocator allocator_ = Allocator::Invalid;
};

}  // namespace engine
