#include "terrain/core/paint_mask.hpp"

#include "engine/gpu/gpu_device.hpp"

namespace rivlo {

using engine::EnumEntry;
using engine::TextureDesc;
using engine::TextureFormat;

namespace {

constexpr EnumEntry kSizes[] = {
    {64, "k64"}, {128, "k128"}, {256, "k256"}, {512, "k512"}, {1024, "k1024"}};
constexpr EnumEntry kUpdateModes[] = {{0, "EveryChange"}, {1, "EndStroke"}};

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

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
    std::vector<std::byte> out;
    if (bytes.size() % 4 != 0) return out;
    out.reserve(bytes.size() / 4 * 3);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Only the last group may end in padding: "xx==" or "xxx=".
        int padding = 0;
        if (i + 4 == bytes.size() && bytes[i + 3] == '=') padding = bytes[i + 2] == '=' ? 2 : 1;
        unsigned triple = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int v = k < 4 - static_cast<std::size_t>(padding) ? Base64Value(bytes[i + k]) : 0;
            if (v < 0) return {};
            triple = triple << 6 | static_cast<unsigned>(v);
        }
        out.push_back(static_cast<std::byte>(triple >> 16));
        if (padding < 2) out.push_back(static_cast<std::byte>(triple >> 8 & 0xFF));
        if (padding < 1) out.push_back(static_cast<std::byte>(triple & 0xFF));
    }
    return out;
}

void PaintMask::EncodeBytes(std::span<const std::byte> raw) {
    bytes.clear();
    bytes.reserve((raw.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < raw.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, raw.size() - i);
        unsigned triple = static_cast<unsigned>(raw[i]) << 16;
        if (n > 1) triple |= static_cast<unsigned>(raw[i + 1]) << 8;
        if (n > 2) triple |= static_cast<unsigned>(raw[i + 2]);
        bytes += kBase64[triple >> 18 & 63];
        bytes += kBase64[triple >> 12 & 63];
        bytes += n > 1 ? kBase64[triple >> 6 & 63] : '=';
        bytes += n > 2 ? kBase64[triple & 63] : '=';
    }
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
    const std::vector<std::byte> raw = DecodeBytes();
    if (!raw.empty() && raw.size() == texture->ByteSize()) {
        texture->LoadRawData(raw);
        texture->Apply(false);
        return;
    }
    Fill(1);
}

void PaintMask::Pack() {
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
