#pragma once
// A grid of terrain tiles below a parent, for composer tests and benchmarks: tile (x, z) is
// named "tile x,z", sits at origin + (x · size x, 0, z · size z) and has an alpha map one texel
// smaller than its height map. Tiles are listed row by row (z outer).
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo::test {

inline engine::TerrainTile& AddTile(engine::World& world, engine::Transform& parent, const std::string& name,
                                    engine::Vector3 corner, engine::Vector3 size, int resolution, bool withData = true) {
    engine::SceneObject& o = world.CreateObject(name, &parent);
    o.transform().SetPosition(corner);
    std::shared_ptr<engine::TerrainData> data;
    if (withData) {
        data = std::make_shared<engine::TerrainData>();
        data->size = size;
        data->heightmapResolution = resolution;
        data->alphamapResolution = resolution - 1;
    }
    return o.AddComponent<engine::TerrainTile>(data);
}

inline std::vector<engine::TerrainTile*> AddTileGrid(engine::World& world, engine::Transform& parent, int n, int m,
                                                     engine::Vector3 size, int resolution, engine::Vector3 origin = {}) {
    std::vector<engine::TerrainTile*> tiles;
    for (int z = 0; z < m; ++z)
        for (int x = 0; x < n; ++x)
            tiles.push_back(&AddTile(world, parent, "tile " + std::to_string(x) + "," + std::to_string(z),
                                     origin + engine::Vector3(size.x * static_cast<float>(x), 0, size.z * static_cast<float>(z)),
                                     size, resolution));
    return tiles;
}

}  // namespace rivlo::test
