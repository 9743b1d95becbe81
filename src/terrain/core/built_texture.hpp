#pragma once
// A texture built on demand from other data (a curve, a mask's saved bytes) and never saved.
// A copy of its owner starts without one and builds its own, so painting on a copy can never
// reach the original's texels.
#include <memory>
#include <utility>

#include "engine/gpu/texture_2d.hpp"

namespace rivlo {

class BuiltTexture {
public:
    BuiltTexture() = default;
    BuiltTexture(const BuiltTexture&) {}
    BuiltTexture& operator=(const BuiltTexture&) {
        texture_.reset();
        return *this;
    }
    BuiltTexture(BuiltTexture&&) noexcept = default;
    BuiltTexture& operator=(BuiltTexture&&) noexcept = default;

    engine::Texture2D* get() const { return texture_.get(); }
    engine::Texture2D* operator->() const { return texture_.get(); }
    engine::Texture2D& operator*() const { return *texture_; }
    explicit operator bool() const { return texture_ != nullptr; }
    void reset(std::unique_ptr<engine::Texture2D> t = nullptr) { texture_ = std::move(t); }

private:
    std::unique_ptr<engine::Texture2D> texture_;
};

}  // namespace rivlo
