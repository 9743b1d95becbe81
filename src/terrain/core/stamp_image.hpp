#pragma once
// Height-stamp images: a greyscale PNG of 16 or 8 bits per sample, or a shape generated in code.
// Either becomes an R16 texture (bilinear, clamp, no mips) whose row 0 is the image's first row
// and the stamp's −z edge; sample 0 is the stamp's bottom, the largest sample its top.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/gpu/texture_2d.hpp"

namespace rivlo {

struct StampImage {
    std::unique_ptr<engine::Texture2D> texture;
    std::string error;  // names the file and the problem; empty on success
    explicit operator bool() const { return texture != nullptr; }
};

// Images larger than this a side are refused (a stamp image is a brush, not a world).
inline constexpr int kMaxStampImageSize = 8192;

// A PNG with one channel (or grey + alpha, or colour: the first channel is used), 8 or 16 bits.
StampImage LoadStampImage(const std::filesystem::path& file);

// size × size texels, texel (i, j) = shape(u, v) at its centre, u, v in 0 … 1.
std::unique_ptr<engine::Texture2D> GenerateStampImage(int size, const std::function<float(float u, float v)>& shape,
                                                      std::string name = "GeneratedStamp");

}  // namespace rivlo
