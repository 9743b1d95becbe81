#pragma once
// Temporary render textures by exact descriptor. GetTemporary hands out a free texture whose
// descriptor equals the request (size, format, mips, random write, sRGB), or makes one; it
// comes zero-filled with the default sampler state (bilinear, clamp) and the given name,
// which is a label only. A leak scope lists the textures taken since it began that are still
// out when it ends.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gpu/render_texture.hpp"

namespace engine {

class RenderTexturePool {
public:
    RenderTexture* GetTemporary(const TextureDesc& desc, std::string_view name = {});
    // False when the texture is not one of this pool's textures in use (a double release).
    bool ReleaseTemporary(RenderTexture* texture);

    // Marks the start of a scope; scopes nest.
    using ScopeMark = std::uint64_t;
    ScopeMark BeginScope() const { return serial_; }
    // Names ("<name> <descriptor>") of textures taken since `mark` and not yet released.
    std::vector<std::string> Outstanding(ScopeMark mark) const;

    int InUseCount() const;
    int FreeCount() const;
    // Destroys every free texture.
    void Trim();

private:
    struct Slot {
        std::unique_ptr<RenderTexture> texture;
        bool inUse = false;
        std::uint64_t serial = 0;  // acquisition order, for leak scopes
    };
    std::vector<Slot> slots_;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
