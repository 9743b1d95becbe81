#pragma once
// 16-bit greyscale PNG files through libpng (stb writes 8-bit PNGs only).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace stamps {

// Writes size x size samples, row 0 first; an empty string or the problem.
std::string WriteGray16(const std::filesystem::path& file, int width, int height, const std::vector<std::uint16_t>& samples);

struct Gray16 {
    int width = 0, height = 0;
    std::vector<std::uint16_t> samples;
    std::string error;  // empty when read
};
// Reads a 16-bit greyscale PNG (no other kind).
Gray16 ReadGray16(const std::filesystem::path& file);

}  // namespace stamps
