#pragma once
// A texture that passes draw into. Made by the device (owned by the caller, destroyed with
// it) or taken from the device's temporary pool (owned by the pool, given back with
// ReleaseTemporary).
#include "engine/gpu/texture.hpp"

namespace engine {

class RenderTexturePool;

class RenderTexture : public Texture {
public:
    explicit RenderTexture(const TextureDesc& desc, std::string name = {}) : Texture(desc, std::move(name)) {}

    bool IsPooled() const { return pooled_; }

private:
    friend class RenderTexturePool;
    bool pooled_ = false;
};

}  // namespace engine
