/*
 * Derives a tile's measures from its current terrain data at each call, caching nothing.
 */
#include "terrain/core/stamp_data.hpp"

#include "engine/terrain/terrain_tile.hpp"

namespace rivlo {

// With a height range of 600 this gives 1200, so a stored 0.5 is the full 600.
float StampData::RealHeight() const { return 2.0f * terrain->terrainData->heightmapScale().y; }

engine::Vector2 StampData::RealSize() const {
    const engine::TerrainData& d = *terrain->terrainData;
    const engine::Vector3 scale = d.heightmapScale();
    const float res = static_cast<float>(d.heightmapResolution);
    return {scale.x * res, scale.z * res};
}

engine::Matrix4x4 StampData::WorldToTerrainMatrix() const { return terrain->transform().worldToLocalMatrix(); }

}  // namespace rivlo
