#pragma once
// A rendered frame read back to the CPU: 8-bit RGBA, rows from the top of the picture down.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/color.hpp"

namespace engine {

struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The pixel at column x, row y counted from the top; the caller keeps them inside.
    Color32 At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// Writes a PNG beside the destination and renames it over, so a failed write never leaves a
// partial file. False with the reason (naming the file) in `error`.
bool WritePng(const FrameImage& image, const std::filesystem::path& file, std::string& error);

}  // namespace engine
