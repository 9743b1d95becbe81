#pragma once
// A paint layer of terrain tiles: what one alpha-map channel stands for. Tiles hold layers by
// shared reference and compare them by identity, so two tiles name the same layer when they
// hold the same object (the same layer file, or the same object set in code).
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

struct TerrainLayer {
    static constexpr const char* kTypeName = "TerrainLayer";
    std::string name;
    Color color = Color::White();   // tint, and the flat colour drawn when there is no texture
    std::string texture;            // diffuse texture file, relative to the asset root; may be empty
    Vector2 tileSize{10, 10};       // metres covered by one repetition of the texture
    Vector2 tileOffset{0, 0};       // metres the repetition is shifted by; it starts at the world origin

    static void Reflect(Reflector<TerrainLayer>& r) {
        r.Field("name", &TerrainLayer::name)
            .Field("color", &TerrainLayer::color)
            .Field("texture", &TerrainLayer::texture)
            .Field("tileSize", &TerrainLayer::tileSize)
            .Field("tileOffset", &TerrainLayer::tileOffset);
    }
};

}  // namespace engine
