#pragma once
// A tile's map together with the maps of the same kind of the tiles around it. Map generators
// and combinations read neighbours through these, so that they work on plain textures (tests,
// tools) as well as on the composer's per-tile dictionaries. A missing side is null.
#include "engine/gpu/render_texture.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/tile_dictionary.hpp"

namespace rivlo {

enum class TileSide { Left, Right, Top, Bottom };  // −x, +x, +z, −z

struct EdgeMaps {
    engine::Texture* self = nullptr;
    engine::Texture* right = nullptr;   // +x
    engine::Texture* top = nullptr;     // +z
    engine::Texture* left = nullptr;    // −x
    engine::Texture* bottom = nullptr;  // −z
};

// The edge neighbours plus the four corner tiles, which are reached through the top and bottom
// neighbours (the top neighbour's left and right, the bottom neighbour's left and right).
struct NineMaps {
    EdgeMaps edges;
    engine::Texture* topLeft = nullptr;
    engine::Texture* topRight = nullptr;
    engine::Texture* bottomLeft = nullptr;
    engine::Texture* bottomRight = nullptr;
};

// `lookup(tile)` answers a tile's map or null (it is called with null for a missing side).
template <class Lookup>
EdgeMaps GatherEdgeMaps(const engine::TerrainTile& t, Lookup&& lookup) {
    EdgeMaps m;
    m.self = lookup(&t);
    m.right = t.right() ? lookup(t.right()) : nullptr;
    m.top = t.top() ? lookup(t.top()) : nullptr;
    m.left = t.left() ? lookup(t.left()) : nullptr;
    m.bottom = t.bottom() ? lookup(t.bottom()) : nullptr;
    return m;
}

template <class Lookup>
NineMaps GatherNineMaps(const engine::TerrainTile& t, Lookup&& lookup) {
    NineMaps m;
    m.edges = GatherEdgeMaps(t, lookup);
    const auto side = [&](const engine::TerrainTile* tile) { return tile ? lookup(tile) : nullptr; };
    if (m.edges.top) {
        m.topLeft = side(t.top()->left());
        m.topRight = side(t.top()->right());
    }
    if (m.edges.bottom) {
        m.bottomLeft = side(t.bottom()->left());
        m.bottomRight = side(t.bottom()->right());
    }
    return m;
}

// The same over the composer's dictionaries of maps by tile.
inline EdgeMaps FindEdgeMaps(const engine::TerrainTile& t, const TileDictionary<engine::RenderTexture*>& maps) {
    return GatherEdgeMaps(t, [&](const engine::TerrainTile* tile) -> engine::Texture* { return maps.Get(tile); });
}
inline NineMaps FindNineMaps(const engine::TerrainTile& t, const TileDictionary<engine::RenderTexture*>& maps) {
    return GatherNineMaps(t, [&](const engine::TerrainTile* tile) -> engine::Texture* { return maps.Get(tile); });
}

}  // namespace rivlo
