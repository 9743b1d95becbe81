#pragma once
// A texture filled from the CPU (raw bytes or pixels) and sampled by passes. Apply with
// `makeNoLongerReadable` drops CPU access: raw reads then fail, as on a GPU-only upload.
#include "engine/render/texture.hpp"

namespace engine {

class Texture2D : public Texture {
public:
    explicit Texture2D(const TextureDesc& desc, std::string name = {}) : Texture(desc, std::move(name)) {}

    bool IsReadable() const { return readable_; }
    // Uploads the CPU data; mip generation is a no-op while textures keep mip 0 only.
    void Apply(bool /*updateMips*/ = true, bool makeNoLongerReadable = false) {
        if (makeNoLongerReadable) readable_ = false;
    }
    // Raw bytes (the format's layout) or false when the texture is no longer readable or
    // `out` has the wrong size.
    bool GetRawData(std::span<std::byte> out) const {
        if (!readable_ || out.size() != ByteSize()) return false;
        CopyBytesTo(out);
        return true;
    }
    bool LoadRawData(std::span<const std::byte> bytes) { return readable_ && SetBytes(bytes); }

private:
    bool readable_ = true;
};

}  // namespace engine
