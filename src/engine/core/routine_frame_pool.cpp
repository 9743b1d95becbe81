/*
 * Hands out blocks rounded up to a power of two, each starting with a header that records the pool
 * and the size class, so Free needs nothing but the frame pointer. Allocate pops a block from the
 * free list of its class or asks the heap; Free steps back to the header and passes the block to
 * Return, which pushes it onto that same list. Once Release has orphaned the pool, Return gives
 * blocks to the heap instead, and the last one deletes the pool.
 */
#include "engine/core/routine_frame_pool.hpp"

#include <new>

namespace engine {

namespace {

// In front of every frame. Its size keeps the frame behind it aligned as the heap would.
struct alignas(std::max_align_t) FrameHeader {
    RoutineFramePool* pool;  // null for frames from the heap alone
    unsigned sizeClass;
};

constexpr std::size_t kSmallestBlock = 64;
constexpr unsigned kUnpooled = ~0u;

FrameHeader* HeaderOf(void* frame) { return static_cast<FrameHeader*>(frame) - 1; }
void* FrameOf(FrameHeader* header) { return header + 1; }
std::size_t BlockSize(unsigned sizeClass) { return kSmallestBlock << sizeClass; }

// Doubles 64 until the block fits, header included: 200 bytes give class 2, a block of 256.
unsigned SizeClassFor(std::size_t blockBytes) {
    unsigned c = 0;
    while (BlockSize(c) < blockBytes) ++c;
    return c;
}

}  // namespace

void* RoutineFramePool::Allocate(std::size_t bytes) {
    const std::size_t blockBytes = bytes + sizeof(FrameHeader);
    const unsigned c = SizeClassFor(blockBytes);
    if (c >= kClassCount) return AllocateUnpooled(bytes);
    void* block;
    if (FreeBlock* b = free_[c]) {
        free_[c] = b->next;
        block = b;
    } else {
        block = ::operator new(BlockSize(c));
    }
    auto* header = ::new (block) FrameHeader{this, c};
    ++outstanding_;
    return FrameOf(header);
}

void* RoutineFramePool::AllocateUnpooled(std::size_t bytes) {
    auto* header = ::new (::operator new(bytes + sizeof(FrameHeader))) FrameHeader{nullptr, kUnpooled};
    return FrameOf(header);
}

void RoutineFramePool::Free(void* frame) noexcept {
    if (frame == nullptr) return;
    FrameHeader* header = HeaderOf(frame);
    // Pool and class are copied out first, because Return reuses the header's bytes for the
    // free-list link.
    RoutineFramePool* pool = header->pool;
    const unsigned c = header->sizeClass;
    if (pool == nullptr) {
        ::operator delete(static_cast<void*>(header));
        return;
    }
    pool->Return(header, c);
}

void RoutineFramePool::Return(void* block, unsigned sizeClass) noexcept {
    --outstanding_;
    if (orphaned_) {
        ::operator delete(block);
        // The pool may be gone after this, so no member may be touched.
        if (outstanding_ == 0) delete this;
        return;
    }
    auto* b = ::new (block) FreeBlock{free_[sizeClass]};
    free_[sizeClass] = b;
}

void RoutineFramePool::Release() noexcept {
    if (outstanding_ == 0) {
        delete this;
        return;
    }
    orphaned_ = true;
    // Nothing will be allocated from here on; the free lists are of no further use.
    DropFreeBlocks();
}

void RoutineFramePool::DropFreeBlocks() noexcept {
    for (FreeBlock*& head : free_) {
        while (head != nullptr) {
            FreeBlock* next = head->next;
            ::operator delete(static_cast<void*>(head));
            head = next;
        }
    }
}

RoutineFramePool::~RoutineFramePool() { DropFreeBlocks(); }

}  // namespace engine
