/*
 * Saves a frame as a PNG by way of a temporary file, reporting any failure as text.
 */
#include "engine/render/gl/frame_image.hpp"

#include <stb_image_write.h>

#include <system_error>

namespace engine {

bool WritePng(const FrameImage& image, const std::filesystem::path& file, std::string& error) {
    const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    // The sizes are tested before the product is trusted; a 2 x 2 picture needs 16 bytes.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) {
        error = file.string() + ": no picture to write";
        return false;
    }
    std::filesystem::path temp = file;
    temp += ".partial";
    if (!stbi_write_png(temp.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        // Removal has its own error code, so a failing clean-up neither throws nor hides the
        // message.
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        error = file.string() + ": cannot write the picture";
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = file.string() + ": cannot write the picture";
        return false;
    }
    return true;
}

}  // namespace engine
