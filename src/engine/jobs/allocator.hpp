#pragma once
// Allocators for native buffers and the object that counts their live allocations.
//
//  - Persistent: lives as long as its owner wants (caches, buffers kept across frames).
//  - TempJob:    short-lived, handed to a job and freed by its holder once the job is done.
//  - Temp:       short-lived within one frame, freed before the frame ends.
//
// An AllocationTracker is owned by whoever owns the buffers (a world, a test). Each allocation
// is counted under its kind until it is freed, so a test or a debug check can assert that every
// buffer handed to jobs came back.
#include <array>
#include <atomic>
#include <cstddef>

namespace engine {

enum class Allocator { Invalid = 0, Temp = 1, TempJob = 2, Persistent = 3 };

const char* AllocatorName(Allocator allocator);

class AllocationTracker {
public:
    AllocationTracker() = default;
    AllocationTracker(const AllocationTracker&) = delete;
    AllocationTracker& operator=(const AllocationTracker&) = delete;

    // Live allocations of one kind, and of all kinds together.
    int LiveAllocations(Allocator allocator) const;
    int LiveAllocations() const;
    std::size_t LiveBytes(Allocator allocator) const;

    // Raw memory counted under `allocator`; throws std::invalid_argument for Allocator::Invalid.
    void* Allocate(std::size_t bytes, std::size_t alignment, Allocator allocator);
    void Free(void* memory, std::size_t bytes, std::size_t alignment, Allocator allocator);

    // Counting only, for buffers that manage their own memory (native spline copies).
    void Track(Allocator allocator, std::size_t bytes);
    void Untrack(Allocator allocator, std::size_t bytes);

private:
    static int Slot(Allocator allocator);
    std::array<std::atomic<int>, 4> live_{};
    std::array<std::atomic<std::size_t>, 4> bytes_{};
};

}  // namespace engine
