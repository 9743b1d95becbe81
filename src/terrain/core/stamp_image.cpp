/*
 * Turns a file or a shape function into a single-channel 16-bit texture for height stamps. Loading
 * runs from cheap checks to costly ones: size on disk, then the image header, then the full
 * decode, and each failure returns a null texture with a message that starts with the file name.
 * Both routes share one texture set-up and end by applying the texels they stored.
 */
#include "terrain/core/stamp_image.hpp"

#include <stb/stb_image.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace rivlo {

namespace {

// The cap also keeps the byte count within the int that stb_image takes: 256 << 20 is 268435456,
// well under 2^31.
constexpr std::uintmax_t kMaxPngBytes = 256u << 20;

std::unique_ptr<engine::Texture2D> NewStampTexture(int w, int h, std::string name) {
    auto t = std::make_unique<engine::Texture2D>(engine::TextureDesc{w, h, engine::TextureFormat::R16, false, false, false},
                                                 std::move(name));
    t->SetWrap(engine::WrapMode::Clamp);
    t->SetFilter(engine::FilterMode::Bilinear);
    return t;
}

}  // namespace

StampImage LoadStampImage(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    const std::uintmax_t bytesOnDisk = std::filesystem::file_size(file, ec);
    if (ec) return {nullptr, name + ": cannot open the stamp image (" + ec.message() + ")"};
    if (bytesOnDisk > kMaxPngBytes) return {nullptr, name + ": the stamp image is larger than 256 MB"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {nullptr, name + ": cannot open the stamp image"};
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = bytes.data();
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Only the header is parsed here, so an image of excessive dimensions is turned away before
    // its pixels are allocated. An empty file passes the size check and fails at this point.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels))
        return {nullptr, name + ": not a readable image (" + std::string(stbi_failure_reason()) + ")"};
    if (w < 1 || h < 1 || w > kMaxStampImageSize || h > kMaxStampImageSize)
        return {nullptr, name + ": the stamp image is " + std::to_string(w) + " x " + std::to_string(h) +
                             ", at most " + std::to_string(kMaxStampImageSize) + " a side"};
    auto t = NewStampTexture(w, h, file.stem().string());
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Asked separately because the 8-bit loader would reduce 16-bit samples to 8 bits and lose
    // height steps.
    if (stbi_is_16_bit_from_memory(data, length)) {
        stbi_us* pixels = stbi_load_16_from_memory(data, length, &w, &h, &channels, 1);
        if (!pixels) return {nullptr, name + ": the stamp image cannot be decoded (" + std::string(stbi_failure_reason()) + ")"};
        t->LoadRawData(std::as_bytes(std::span<const std::uint16_t>(pixels, n)));
        stbi_image_free(pixels);
    } else {
        stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 1);
        if (!pixels) return {nullptr, name + ": the stamp image cannot be decoded (" + std::string(stbi_failure_reason()) + ")"};
        // 8-bit sample k is k / 255 of the range: code k · 257.
        std::vector<std::uint16_t> codes(n);
        // The factor maps the ends exactly: 0 stays 0, 255 becomes 65535, and 128 becomes 32896.
        for (std::size_t i = 0; i < n; ++i) codes[i] = static_cast<std::uint16_t>(pixels[i] * 257u);
        t->LoadRawData(std::as_bytes(std::span<const std::uint16_t>(codes)));
        stbi_image_free(pixels);
    }
    t->Apply(false);
    return {std::move(t), {}};
}

std::unique_ptr<engine::Texture2D> GenerateStampImage(int size, const std::function<float(float u, float v)>& shape,
                                                      std::string name) {
    auto t = NewStampTexture(size, size, std::move(name));
    // Sampling at texel centres means u and v never reach 0 or 1: with size 4 they are 0.125,
    // 0.375, 0.625 and 0.875.
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            t->StoreChannel(i, j, 0,
                            shape((static_cast<float>(i) + 0.5f) / static_cast<float>(size),
                                  (static_cast<float>(j) + 0.5f) / static_cast<float>(size)));
    t->Apply(false);
    return t;
}

}  // namespace rivlo
