#pragma once
// Recipes of the demo's terrain layer textures: tileable 256 × 256 RGB images of grass, rock,
// sand and dirt, made from periodic value noise (integer hashing and basic arithmetic only, so
// every machine makes the same bytes).
#include <cstdint>
#include <string>
#include <vector>

namespace media {

inline constexpr int kLayerTextureSize = 256;

struct LayerTexture {
    std::string name;               // file stem: assets/textures/<name>.png
    std::vector<std::uint8_t> rgb;  // kLayerTextureSize² texels, rows from y = 0
};

std::vector<LayerTexture> MakeLayerTextures();

}  // namespace media
