/*
 * Turns a pattern's source string into a texture, either by generating it or by decoding an image
 * file. Each refusal returns null with a message that starts with the owner and the source; on
 * success `error` is left as it was, so callers should test the pointer.
 */
#include "terrain/trees/poisson_source.hpp"

#include <stb/stb_image.h>

#include <charconv>
#include <filesystem>
#include <span>
#include <string_view>

#include "engine/scene/assets.hpp"
#include "engine/scene/world.hpp"
#include "terrain/trees/poisson_disc.hpp"

namespace rivlo {

std::unique_ptr<engine::Texture2D> LoadPoissonPattern(engine::World& world, const std::string& source,
                                                      std::uint32_t seed, const std::string& owner, std::string& error) {
    const std::string label = owner + ": poissonDiskImage \"" + source + "\"";
    constexpr std::string_view kGenerated = "generated:";
    if (source.starts_with(kGenerated)) {
        const char* first = source.data() + kGenerated.size();
        const char* last = source.data() + source.size();
        int size = 0;
        const auto [end, ec] = std::from_chars(first, last, size);
        // from_chars stops at the first character that is not part of the number, so end != last
        // rejects "generated:64x"; an empty size fails through ec.
        if (ec != std::errc() || end != last || size < 1 || size > 1024) {
            error = label + " needs a size of 1 to 1024";
            return nullptr;
        }
        return GeneratePoissonDisc(size, seed);
    }
    std::filesystem::path file;
    std::string why;
    if (!world.assets().ResolveFile(source, file, why)) {
        error = label + ": " + why;
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb deliver four bytes per pixel whatever the file holds, which the byte
    // count w * h * 4 below relies on; `channels` merely receives the file's own count.
    stbi_uc* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        error = label + ": " + file.string() + " is not a readable Poisson-disc image (" + stbi_failure_reason() + ")";
        return nullptr;
    }
    engine::TextureDesc d;
    d.width = w;
    d.height = h;
    d.format = engine::TextureFormat::RGBA8;
    auto t = std::make_unique<engine::Texture2D>(d, file.stem().string());
    t->LoadRawData(std::as_bytes(std::span<const stbi_uc>(pixels, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)));
    // The pixel buffer is stb's allocation and must be released with stbi_image_free, after the
    // upload has read it.
    stbi_image_free(pixels);
    t->Apply(false);
    return t;
}

}  // namespace rivlo
