#pragma once
// What a texture is: size, format and the flags a pool matches on. Sampler state (wrap and
// filter) is not part of it: it belongs to the texture object and is reset on pool acquire.
#include <string>

#include "engine/gpu/texture_format.hpp"

namespace engine {

enum class WrapMode : std::uint8_t { Clamp, Repeat };
enum class FilterMode : std::uint8_t { Point, Bilinear };

struct TextureDesc {
    int width = 0;                              // texels, >= 1
    int height = 0;                             // texels, >= 1
    TextureFormat format = TextureFormat::RGBA8;
    bool mips = false;                          // a mip chain is declared
    bool randomWrite = false;                   // bindable for writes from compute kernels
    bool srgb = false;                          // colour-converted; false = linear
    bool operator==(const TextureDesc&) const = default;
};

// "513x513 R16 mips=0 rw=1 srgb=0", as the command trace prints it.
std::string Describe(const TextureDesc& d);

}  // namespace engine
