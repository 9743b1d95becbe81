/*
 * Encodes a texture's bytes as base64 text and rebuilds a texture from such text. Encoding copies
 * the bytes out, reorders them if asked and converts them; building checks the size, decodes,
 * checks the byte count, restores the order and uploads. The argb flag must be the same in both
 * directions, or the channels come back rotated. Failures on the way back end in a null texture,
 * with a message if there is a log.
 */
#include "terrain/copy/copy_texels.hpp"

#include <optional>

#include "engine/core/base64.hpp"
#include "engine/core/log.hpp"

namespace rivlo {

namespace {

// The engine keeps RGBA; stored 4-byte texels are A, R, G, B.
void ArgbToRgba(std::vector<std::byte>& bytes) {
    // Rotates each texel one byte to the left, so 255, 10, 20, 30 becomes 10, 20, 30, 255. The
    // first byte is saved because the next line overwrites it.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const std::byte a = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = bytes[i + 2];
        bytes[i + 2] = bytes[i + 3];
        bytes[i + 3] = a;
    }
}

void RgbaToArgb(std::vector<std::byte>& bytes) {
    // The reverse rotation, working from the last byte down so that each byte is read before it is
    // replaced.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const std::byte a = bytes[i + 3];
        bytes[i + 3] = bytes[i + 2];
        bytes[i + 2] = bytes[i + 1];
        bytes[i + 1] = bytes[i];
        bytes[i] = a;
    }
}

}  // namespace

// Ask for argb only with 4-byte texels: the swap works on groups of four bytes whatever the format
// is.
std::string EncodeCopyTexels(const engine::Texture& t, bool argb) {
    std::vector<std::byte> bytes(t.ByteSize());
    t.CopyBytesTo(bytes);
    if (argb) RgbaToArgb(bytes);
    return engine::EncodeBase64(bytes);
}

std::shared_ptr<engine::Texture2D> BuildCopyTexture(const std::string& text, TexelSize size, engine::TextureFormat format,
                                                    const char* name, const std::string& field, bool argb,
                                                    engine::Log* log) {
    const auto fail = [&](const std::string& problem) -> std::shared_ptr<engine::Texture2D> {
        if (log) log->Error("CopyStamp: " + field + ": " + problem);
        return nullptr;
    };
    // Checked before decoding, and it bounds the product below: 8192 x 8192 texels of 8 bytes are
    // 536,870,912 bytes.
    if (size.x < 1 || size.y < 1 || size.x > kMaxCopySize || size.y > kMaxCopySize)
        return fail("size " + std::to_string(size.x) + " x " + std::to_string(size.y) + " is outside 1 … " +
                    std::to_string(kMaxCopySize));
    std::optional<std::vector<std::byte>> bytes = engine::DecodeBase64(text);
    if (!bytes) return fail("is not base64 text");
    const std::size_t expected = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) *
                                 static_cast<std::size_t>(engine::BytesPerTexel(format));
    // The match must be exact, so text that is too long fails too. A 4 x 2 R16 texture needs 16
    // bytes.
    if (bytes->size() != expected)
        return fail("holds " + std::to_string(bytes->size()) + " bytes, " + std::to_string(expected) + " expected");
    if (argb) ArgbToRgba(*bytes);
    auto t = std::make_shared<engine::Texture2D>(engine::TextureDesc{size.x, size.y, format}, name);
    t->LoadRawData(*bytes);
    t->SetWrap(engine::WrapMode::Clamp);
    // Comes last because it gives up the readable copy of the data that was just loaded.
    t->Apply(false, true);
    return t;
}

}  // namespace rivlo
