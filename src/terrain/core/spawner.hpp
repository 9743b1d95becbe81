#pragma once
// The part of the spawner contract that filter sets use: a spawner's distance field over a
// tile, which the stamps below it keep their distance from. The scattering steps add the rest
// of the contract.
namespace engine {
class RenderTexture;
class TerrainTile;
}  // namespace engine

namespace rivlo {

class ISpawner {
public:
    virtual ~ISpawner() = default;
    // Null when the spawner has no field for this tile.
    virtual engine::RenderTexture* GetSDF(engine::TerrainTile* terrain) = 0;
};

}  // namespace rivlo
