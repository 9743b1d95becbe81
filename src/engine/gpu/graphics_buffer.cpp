/*
 * Allocates the zeroed bytes from the already clamped count_ and stride_, so both must stay
 * declared before bytes_.
 */
#include "engine/gpu/graphics_buffer.hpp"

#include <algorithm>
#include <utility>

namespace engine {

GraphicsBuffer::GraphicsBuffer(int count, int stride, std::string name)
    : count_(std::max(0, count)), stride_(std::max(1, stride)), name_(std::move(name)),
      bytes_(static_cast<std::size_t>(count_) * static_cast<std::size_t>(stride_), std::byte{0}) {}

}  // namespace engine
