/*
 * Keeps a mask in two forms, a base64 string and a texture, and moves the data between them.
 * Unpack goes from string to texture and Pack goes back. Fill and Resize finish with Pack once
 * they have changed texels, so the string follows the texture.
 */
#include "terrain/core/paint_mask.hpp"

#include "engine/core/base64.hpp"
#include "engine/gpu/gpu_device.hpp"

namespace rivlo {

using engine::EnumEntry;
using engine::TextureDesc;
using engine::TextureFormat;

namespace {

constexpr EnumEntry kSizes[] = {
    {64, "k64"}, {128, "k128"}, {256, "k256"}, {512, "k512"}, {1024, "k1024"}};
constexpr EnumEntry kUpdateModes[] = {{0, "EveryChange"}, {1, "EndStroke"}};

TextureDesc MaskDesc(int width) {
    return {width, width, TextureFormat::R16, false, false, false};
}

}  // namespace

std::span<const EnumEntry> EnumEntries(PaintMask::Size*) {
    return kSizes;
}
std::span<const EnumEntry> EnumEntries(PaintMask::UpdateMode*) {
    return kUpdateModes;
}

void PaintMask::Reflect(engine::Reflector<PaintMask>& r) {
    r.Field("bytes", &PaintMask::bytes)
        .Field("size", &PaintMask::size)
        .Field("painting", &PaintMask::painting)
        .Field("updateMode", &PaintMask::updateMode);
}

std::vector<std::byte> PaintMask::DecodeBytes() const {
    return engine::DecodeBase64(bytes).value_or(std::vector<std::byte>{});
}

void PaintMask::EncodeBytes(std::span<const std::byte> raw) {
    bytes = engine::EncodeBase64(raw);
}

void PaintMask::Clear() {
    texture.reset();
    bytes.clear();
}

void PaintMask::Unpack() {
    const int w = Width();
    if (!texture || texture->Width() != w) {
        auto t = std::make_unique<engine::Texture2D>(MaskDesc(w), "PaintMask");
        t->SetWrap(engine::WrapMode::Clamp);
        texture.reset(std::move(t));
    }
    // The byte count must match exactly: a 256 mask needs 256 × 256 × 2 = 131072 bytes, so a
    // string saved at 128 (32768 bytes) is refused.
    const std::vector<std::byte> raw = DecodeBytes();
    if (!raw.empty() && raw.size() == texture->ByteSize()) {
        texture->LoadRawData(raw);
        texture->Apply(false);
        return;
    }
    // Fill calls Unpack when the texture is absent or of the wrong width, but here it already
    // fits, so the two do not recurse. Fill also packs, which replaces the unusable string.
    Fill(1);
}

void PaintMask::Pack() {
    // Without a texture the saved string stays as it is.
    if (!texture) return;
    std::vector<std::byte> raw(texture->ByteSize());
    if (texture->GetRawData(raw)) EncodeBytes(raw);
}

void PaintMask::Fill(float val) {
    if (!texture || texture->Width() != Width()) Unpack();
    texture->Fill({val, 0, 0, 0});
    texture->Apply(false);
    Pack();
}

void PaintMask::Resize(engine::GpuDevice& gpu, Size newSize) {
    if (newSize == size) return;
    if (!texture) {
        size = newSize;
        return;
    }
    size = newSize;
    const int w = Width();
    // The old texels must be copied to the pooled target before Clear destroys their texture.
    // Clear also empties the string, so Unpack builds a full mask at the new width, which the
    // read-back then overwrites.
    engine::RenderTexture* rt = gpu.GetTemporary(MaskDesc(w), "PaintMask::Resize");
    gpu.Blit(*texture, *rt);
    Clear();
    Unpack();
    gpu.ReadPixels(*rt, {0, 0, w, w}, *texture, 0, 0);
    texture->Apply(false);
    gpu.ReleaseTemporary(rt);
    Pack();
}

}  // namespace rivlo
