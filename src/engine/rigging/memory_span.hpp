#pragma once
// A block of memory a rig's frame reads: the rig system fetches the blocks of the next
// character ahead of posing it, since a thousand characters outgrow the caches.
#include <cstddef>

namespace engine {

struct MemorySpan {
    const void* begin = nullptr;
    std::size_t bytes = 0;
};

}  // namespace engine
