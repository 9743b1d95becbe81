#pragma once
// Helpers for the layer and hole tests: named layers, texture and hole stamps below the
// composer, and the tile's alpha codes.
#include <memory>
#include <string>

#include "engine/terrain/terrain_layer.hpp"
#include "terrain/core/composer_world.hpp"
#include "terrain/core/splat_stamps.hpp"

namespace rivlo::test {

inline std::shared_ptr<engine::TerrainLayer> Layer(const std::string& name) {
    auto l = std::make_shared<engine::TerrainLayer>();
    l->name = name;
    return l;
}

// 8-bit code of layer `layer` at alpha texel (x, y).
inline int AlphaCode(const engine::TerrainTile& t, int x, int y, int layer) {
    const engine::RenderTexture& a = t.terrainData->alphamapTexture(layer / 4);
    return static_cast<int>(a.LoadChannel(x, y, layer % 4) * 255.0f + 0.5f);
}

inline TextureStamp& AddTextureStamp(ComposerWorld& w, const std::string& name,
                                     std::shared_ptr<engine::TerrainLayer> layer) {
    TextureStamp& s = w.AddModifier<TextureStamp>(name);
    s.layer = std::move(layer);
    return s;
}

}  // namespace rivlo::test
