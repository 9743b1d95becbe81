#pragma once
// A texture filled from the CPU (raw bytes or pixels) and sampled by passes. Apply with
// `makeNoLongerReadable` drops CPU access: raw reads then fail, as on a GPU-only upload.
#include "engine/core/color.hpp"
#include "engine/gpu/texture.hpp"

namespace engine {

class Texture2D : public Texture {
public:
    explicit Texture2D(const TextureDesc& desc, std::string name = {}) : Texture(desc, std::move(name)) {}

    bool IsReadable() const { return readable_; }
    // Uploads the CPU data; with updateMips the chain (if the descriptor has one) is rebuilt
    // from level 0.
    void Apply(bool updateMips = true, bool makeNoLongerReadable = false) {
        if (updateMips) GenerateMips();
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
    // Every texel from colours in row order, quantised; false (unchanged) on a size mismatch.
    bool SetPixels(std::span<const Color> colours) {
        if (!readable_ || colours.size() != static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height())) return false;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) {
                const Color& c = colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) + static_cast<std::size_t>(x)];
                Store(x, y, Vector4{c.r, c.g, c.b, c.a});
            }
        return true;
    }

private:
    bool readable_ = true;
};

}  // namespace engine
