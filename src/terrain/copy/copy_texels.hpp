#pragma once
// Raw texel bytes as a copy stores them: base64 text of a texture's bytes, rows from y = 0 up,
// texels left to right, no gaps, no mips, and the textures rebuilt from them.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/gpu/texture_2d.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class Log;
}

namespace rivlo {

// Width and height of a stored texture, in texels; 0 × 0 when the copy has none.
struct TexelSize {
    int x = 0;
    int y = 0;
    static void Reflect(engine::Reflector<TexelSize>& r) { r.Field("x", &TexelSize::x).Field("y", &TexelSize::y); }
    bool operator==(const TexelSize&) const = default;
};

// Largest stored texture side.
inline constexpr int kMaxCopySize = 8192;

// The bytes of `t` as stored (4-byte texels in A, R, G, B order when `argb`).
std::string EncodeCopyTexels(const engine::Texture& t, bool argb = false);

// The texture of `size` and `format` holding `text`'s bytes (4-byte texels stored A, R, G, B
// when `argb`): no mips, clamped, no longer readable. Null, reported to `log` (when given) as
// "CopyStamp: FIELD: problem", when the text is not base64 or its bytes do not fit the size.
std::shared_ptr<engine::Texture2D> BuildCopyTexture(const std::string& text, TexelSize size, engine::TextureFormat format,
                                                    const char* name, const std::string& field, bool argb,
                                                    engine::Log* log);

}  // namespace rivlo
