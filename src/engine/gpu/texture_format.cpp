/*
 * Names texel formats and works out what a store would keep, by encoding a value and decoding it
 * again with the header's helpers.
 */
#include "engine/gpu/texture_format.hpp"

#include "engine/gpu/half.hpp"

namespace engine {

std::string_view FormatName(TextureFormat f) {
    switch (f) {
        case TextureFormat::R8: return "R8";
        case TextureFormat::RG8: return "RG8";
        case TextureFormat::RGBA8: return "RGBA8";
        case TextureFormat::R16: return "R16";
        case TextureFormat::R16F: return "R16F";
        case TextureFormat::RG16F: return "RG16F";
        case TextureFormat::RGBA16F: return "RGBA16F";
        case TextureFormat::R32F: return "R32F";
        case TextureFormat::RGBA32F: return "RGBA32F";
    }
    // Reached only for a value outside the enumeration, since the switch names each format.
    return "?";
}

float QuantizeChannel(TextureFormat f, float v) {
    switch (EncodingOf(f)) {
        // For v = 0.5 the code is 127.5 + 0.5 = 128, which reads back as 128 / 255, about 0.502.
        case ChannelEncoding::UNorm8: return DecodeUNorm8(EncodeUNorm8(v));
        case ChannelEncoding::UNorm16: return DecodeUNorm16(EncodeUNorm16(v));
        case ChannelEncoding::Half: return QuantizeHalf(v);
        case ChannelEncoding::Float: return v;
    }
    return v;
}

}  // namespace engine
