#include "engine/physics/bullet_memory.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace engine::physics_detail {

namespace {

// Blocks of 32 bytes to 128 KiB in powers of two; larger ones go to the heap each time.
constexpr int kClasses = 13;
constexpr std::size_t kSmallest = 32;
constexpr std::uint32_t kDirect = 0xffffffffu;
constexpr std::size_t kLargestSlab = std::size_t{1} << 20;

// In front of every block, keeping the block itself aligned as malloc's are.
struct alignas(std::max_align_t) Header {
    std::uint32_t sizeClass;
};

struct FreeBlock {
    FreeBlock* next;
};

class BlockPool {
public:
    void* Allocate(std::size_t size) {
        const std::uint32_t c = ClassOf(size);
        if (c == kDirect) return Wrap(std::malloc(sizeof(Header) + size), c);
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_[c] == nullptr && !Refill(c)) return nullptr;
        FreeBlock* b = free_[c];
        free_[c] = b->next;
        return b;
    }

    void Free(void* block) {
        if (block == nullptr) return;
        Header* h = static_cast<Header*>(block) - 1;
        if (h->sizeClass == kDirect) {
            std::free(h);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        auto* b = static_cast<FreeBlock*>(block);
        b->next = free_[h->sizeClass];
        free_[h->sizeClass] = b;
    }

private:
    // Blocks of a class come in slabs that double with every refill (up to kLargestSlab bytes),
    // so that a use that keeps growing slowly, such as more and more bodies touching, reaches
    // the heap a few times in all rather than once per new block.
    bool Refill(std::uint32_t c) {
        const std::size_t stride = sizeof(Header) + (kSmallest << c);
        const std::size_t count =
            std::max<std::size_t>(1, std::min(slabBlocks_[c], kLargestSlab / stride));
        auto* slab = static_cast<unsigned char*>(std::malloc(stride * count));
        if (slab == nullptr) return false;
        slabBlocks_[c] = count * 2;
        for (std::size_t i = count; i-- > 0;) {
            auto* b = static_cast<FreeBlock*>(Wrap(slab + i * stride, c));
            b->next = free_[c];
            free_[c] = b;
        }
        return true;
    }
    static std::uint32_t ClassOf(std::size_t size) {
        std::uint32_t c = 0;
        for (std::size_t s = kSmallest; s < size; s <<= 1)
            if (++c == kClasses) return kDirect;
        return c;
    }
    static void* Wrap(void* raw, std::uint32_t sizeClass) {
        if (raw == nullptr) return nullptr;
        Header* h = static_cast<Header*>(raw);
        h->sizeClass = sizeClass;
        return h + 1;
    }

    std::mutex mutex_;
    std::array<FreeBlock*, kClasses> free_{};
    std::array<std::size_t, kClasses> slabBlocks_ = [] {
        std::array<std::size_t, kClasses> a{};
        a.fill(16);
        return a;
    }();
};

// Never destroyed: Bullet objects may be freed during the process's exit, after any static
// destructor would have run. Its free blocks stay reachable from here until the end.
BlockPool& Pool() {
    static BlockPool* pool = new BlockPool();
    return *pool;
}

void* AllocateForBullet(std::size_t size) {
    return Pool().Allocate(size);
}
void FreeForBullet(void* block) {
    Pool().Free(block);
}

}  // namespace

bool InstallBulletBlockPool() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(AllocateForBullet, FreeForBullet);
        return true;
    }();
    return installed;
}

}  // namespace engine::physics_detail
