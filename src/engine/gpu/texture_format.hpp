#pragma once
// Texel formats of textures and render textures, and how a store quantises a value.
// UNorm8 keeps round(clamp(v, 0, 1) * 255), UNorm16 round(clamp(v, 0, 1) * 65535), half floats
// the nearest half (ties to even), 32-bit floats the value itself. NaN stores 0 in UNorm formats.
#include <cstdint>
#include <string_view>

namespace engine {

enum class TextureFormat : std::uint8_t {
    R8,       // UNorm8, 1 channel
    RG8,      // UNorm8, 2 channels
    RGBA8,    // UNorm8, 4 channels
    R16,      // UNorm16, 1 channel
    R16F,     // half, 1 channel
    RG16F,    // half, 2 channels
    RGBA16F,  // half, 4 channels
    R32F,     // float, 1 channel
    RGBA32F,  // float, 4 channels
};

// How a channel is held in memory.
enum class ChannelEncoding : std::uint8_t { UNorm8, UNorm16, Half, Float };

constexpr int ChannelCount(TextureFormat f) {
    switch (f) {
        case TextureFormat::R8: case TextureFormat::R16: case TextureFormat::R16F:
        case TextureFormat::R32F: return 1;
        case TextureFormat::RG8: case TextureFormat::RG16F: return 2;
        case TextureFormat::RGBA8: case TextureFormat::RGBA16F: case TextureFormat::RGBA32F: return 4;
    }
    return 1;
}

constexpr ChannelEncoding EncodingOf(TextureFormat f) {
    switch (f) {
        case TextureFormat::R8: case TextureFormat::RG8: case TextureFormat::RGBA8:
            return ChannelEncoding::UNorm8;
        case TextureFormat::R16: return ChannelEncoding::UNorm16;
        case TextureFormat::R16F: case TextureFormat::RG16F: case TextureFormat::RGBA16F:
            return ChannelEncoding::Half;
        case TextureFormat::R32F: case TextureFormat::RGBA32F: return ChannelEncoding::Float;
    }
    return ChannelEncoding::Float;
}

constexpr int BytesPerChannel(ChannelEncoding e) {
    switch (e) {
        case ChannelEncoding::UNorm8: return 1;
        case ChannelEncoding::UNorm16: case ChannelEncoding::Half: return 2;
        case ChannelEncoding::Float: return 4;
    }
    return 4;
}

constexpr int BytesPerTexel(TextureFormat f) { return ChannelCount(f) * BytesPerChannel(EncodingOf(f)); }

std::string_view FormatName(TextureFormat f);

// Clamp to 0..1 that sends NaN to 0.
constexpr float SaturateOrZero(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Exact round(clamp(v) * 255): the product and the +0.5 are exact in double.
constexpr std::uint8_t EncodeUNorm8(float v) {
    return static_cast<std::uint8_t>(static_cast<double>(SaturateOrZero(v)) * 255.0 + 0.5);
}
constexpr std::uint16_t EncodeUNorm16(float v) {
    return static_cast<std::uint16_t>(static_cast<double>(SaturateOrZero(v)) * 65535.0 + 0.5);
}
constexpr float DecodeUNorm8(std::uint8_t k) { return static_cast<float>(k) * (1.0f / 255.0f); }
constexpr float DecodeUNorm16(std::uint16_t k) { return static_cast<float>(k) * (1.0f / 65535.0f); }

// The value a store of v into a channel of this format keeps.
float QuantizeChannel(TextureFormat f, float v);

}  // namespace engine
