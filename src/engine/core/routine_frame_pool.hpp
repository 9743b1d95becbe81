#pragma once
// Recycled memory for the coroutine frames of routines, so that starting and finishing a routine
// allocates nothing once a world has warmed up. Each scheduler (one per world) owns one pool.
// Frames are grouped by size class (powers of two); a freed frame goes back to the free list of
// its class in the pool it came from, found through a small header in front of the frame.
//
// A frame may be freed after its scheduler is gone (a routine created but never started, kept
// beyond its world). The pool counts the frames it has handed out: when the scheduler ends with
// frames still out, the pool is orphaned and deletes itself when the last one comes back.
//
// Main thread only: routines are created, run and destroyed on the thread that runs the world.
#include <array>
#include <concepts>
#include <cstddef>

namespace engine {

class RoutineFramePool {
public:
    RoutineFramePool() = default;
    RoutineFramePool(const RoutineFramePool&) = delete;
    RoutineFramePool& operator=(const RoutineFramePool&) = delete;

    // Memory for a frame of `bytes`, from this pool's free lists or, while warming up, the heap.
    void* Allocate(std::size_t bytes);
    // Heap memory for a frame that belongs to no pool (free functions and lambdas).
    static void* AllocateUnpooled(std::size_t bytes);
    // Returns a frame from either Allocate or AllocateUnpooled to where it came from.
    static void Free(void* frame) noexcept;

    // Called once by the owner instead of deleting: deletes the pool now when no frame is out,
    // otherwise when the last outstanding frame is freed.
    void Release() noexcept;

    std::size_t outstanding() const { return outstanding_; }

private:
    ~RoutineFramePool();
    void Return(void* block, unsigned sizeClass) noexcept;
    void DropFreeBlocks() noexcept;

    static constexpr unsigned kClassCount = 12;  // 64 B ... 128 KiB blocks, header included
    struct FreeBlock {
        FreeBlock* next;
    };
    std::array<FreeBlock*, kClassCount> free_{};
    std::size_t outstanding_ = 0;
    bool orphaned_ = false;
};

// An object whose member routines take their frames from a pool (components, via their world).
template <typename T>
concept RoutineFrameSource = requires(T& self) {
    { self.routineFrames() } -> std::same_as<RoutineFramePool&>;
};

}  // namespace engine
