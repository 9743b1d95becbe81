/*
 * Allocates aligned native memory and keeps a live count and byte total for each allocator kind.
 * Allocate and Free update the counters through Track and Untrack, which also serve buffers that
 * own their memory. The counters use relaxed atomics, so updates from several threads are not
 * lost, but they order no other memory.
 */
#include "engine/jobs/allocator.hpp"

#include <new>
#include <stdexcept>

namespace engine {

const char* AllocatorName(Allocator allocator) {
    switch (allocator) {
        case Allocator::Temp: return "Temp";
        case Allocator::TempJob: return "TempJob";
        case Allocator::Persistent: return "Persistent";
        case Allocator::Invalid: break;
    }
    return "Invalid";
}

// The enum value is itself the index, so Persistent uses element 3 and element 0 stays unused.
int AllocationTracker::Slot(Allocator allocator) {
    int slot = static_cast<int>(allocator);
    if (slot < 1 || slot > 3) throw std::invalid_argument("native allocation needs a valid allocator");
    return slot;
}

int AllocationTracker::LiveAllocations(Allocator allocator) const {
    return live_[static_cast<std::size_t>(Slot(allocator))].load(std::memory_order_relaxed);
}

// Three separate loads, so the sum is not a snapshot while other threads allocate or free.
int AllocationTracker::LiveAllocations() const {
    return LiveAllocations(Allocator::Temp) + LiveAllocations(Allocator::TempJob) +
           LiveAllocations(Allocator::Persistent);
}

std::size_t AllocationTracker::LiveBytes(Allocator allocator) const {
    return bytes_[static_cast<std::size_t>(Slot(allocator))].load(std::memory_order_relaxed);
}

void AllocationTracker::Track(Allocator allocator, std::size_t bytes) {
    auto slot = static_cast<std::size_t>(Slot(allocator));
    live_[slot].fetch_add(1, std::memory_order_relaxed);
    bytes_[slot].fetch_add(bytes, std::memory_order_relaxed);
}

// Pass the same kind and byte count as the matching Track, since the unsigned byte total wraps if
// more is subtracted than was added.
void AllocationTracker::Untrack(Allocator allocator, std::size_t bytes) {
    auto slot = static_cast<std::size_t>(Slot(allocator));
    live_[slot].fetch_sub(1, std::memory_order_relaxed);
    bytes_[slot].fetch_sub(bytes, std::memory_order_relaxed);
}

void* AllocationTracker::Allocate(std::size_t bytes, std::size_t alignment, Allocator allocator) {
    Slot(allocator);  // reject an invalid kind before allocating
    if (alignment < alignof(std::max_align_t)) alignment = alignof(std::max_align_t);
    // Zero-length buffers still get a distinct block, so "allocated" never depends on the length.
    void* memory = ::operator new(bytes == 0 ? 1 : bytes, std::align_val_t(alignment));
    // Counted after operator new, so a throwing allocation leaves the counters unchanged. A
    // zero-length buffer adds one allocation and 0 bytes.
    Track(allocator, bytes);
    return memory;
}

void AllocationTracker::Free(void* memory, std::size_t bytes, std::size_t alignment, Allocator allocator) {
    if (!memory) return;
    // Repeats the adjustment in Allocate, because aligned delete must receive the alignment used
    // for new.
    if (alignment < alignof(std::max_align_t)) alignment = alignof(std::max_align_t);
    ::operator delete(memory, std::align_val_t(alignment));
    Untrack(allocator, bytes);
}

}  // namespace engine
