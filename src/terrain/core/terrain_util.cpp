/*
 * Computes where stamps and tiles lie relative to each other, without keeping any state. A stamp's
 * footprint is a box grown for rotation, while the stamp matrix works in the flat, normalised
 * coordinates of one tile. The remaining functions measure a tile or search its data, and answer
 * an empty result or −1 when the tile has no data.
 */
#include "terrain/core/terrain_util.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo {

using engine::Bounds;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

Bounds TerrainUtil::GetBounds(const engine::Transform& transform) {
    const Vector3 scale = transform.lossyScale();
    const float s = std::max(scale.x, scale.z);
    Bounds b(transform.position(), Vector3(s, s, s));
    b = AdjustForRotation(b, transform.rotation());
    // The vertical range is set after the rotation because a tilted stamp would otherwise spread
    // the huge half height into x and z.
    b.center.y = 0;
    b.extents.y = kFootprintHalfHeight;
    return b;
}

Bounds TerrainUtil::AdjustForRotation(Bounds b, Quaternion rot) {
    // Each rotated axis contributes |R| · e to the extents: the box then holds every corner.
    const Matrix4x4 r = Matrix4x4::Rotate(rot);
    const Vector3 e = b.extents;
    Vector3 grown;
    // With extents of 50 on each axis and a yaw of 45 degrees, x and z both grow to about 70.7
    // while y stays 50.
    for (int row = 0; row < 3; ++row) {
        const float extent = std::fabs(r.m[row][0]) * e.x + std::fabs(r.m[row][1]) * e.y +
                             std::fabs(r.m[row][2]) * e.z;
        (row == 0 ? grown.x : row == 1 ? grown.y : grown.z) = extent;
    }
    b.extents = grown;
    return b;
}

Matrix4x4 TerrainUtil::ComputeStampMatrix(const engine::TerrainTile& terrain,
                                          const engine::Transform& transform, bool heightStamp,
                                          float sizeXOffset, float sizeZOffset) {
    const engine::TerrainData& data = *terrain.terrainData;
    const Vector3 size = data.size;
    float nx = size.x, nz = size.z;
    if (heightStamp) {
        const Vector3 scale = data.heightmapScale();
        nx = scale.x * static_cast<float>(data.heightmapResolution);
        nz = scale.z * static_cast<float>(data.heightmapResolution);
    }
    const Vector3 local = terrain.transform().InverseTransformPoint(transform.position());
    // Only the turn about the vertical axis counts. It is applied about the forward axis because
    // the matrix works on (u, v), where v runs along the tile's z.
    const float yaw = transform.rotation().EulerAngles().y;
    const Vector3 worldScale = transform.lossyScale();
    // Read from right to left: move the stamp to the origin, turn, scale to the footprint, shift
    // to 0.5. On a tile 1000 wide, an unrotated stamp that is not a height stamp, 200 wide at
    // local x 250, takes u 0.25 to 0.5 and u 0.35 to 1.
    const Matrix4x4 m = Matrix4x4::Translate({0.5f, 0.5f, 0}) *
                        Matrix4x4::Scale({size.x / (worldScale.x + sizeXOffset),
                                          size.z / (worldScale.z + sizeZOffset), 0}) *
                        Matrix4x4::Rotate(Quaternion::AngleAxis(yaw, Vector3::Forward())) *
                        Matrix4x4::Translate({-local.x / nx, -local.z / nz, 0});
    return m;
}

Bounds TerrainUtil::ComputeTerrainBounds(const engine::TerrainTile* terrain) {
    if (!terrain || !terrain->terrainData) return {};
    const Vector3 corner = terrain->GetPosition();
    const Vector3 size = terrain->terrainData->size;
    Bounds b;
    b.center = {corner.x + size.x * 0.5f, corner.y, corner.z + size.z * 0.5f};
    b.extents = terrain->terrainData->bounds().extents;
    return b;
}

Vector3 TerrainUtil::ComputeTerrainSize(const engine::TerrainTile& terrain) {
    if (!terrain.terrainData) return {};
    const engine::TerrainData& data = *terrain.terrainData;
    const Vector3 scale = data.heightmapScale();
    const float res = static_cast<float>(data.heightmapResolution);
    // x and z agree with StampData::RealSize, and y with StampData::RealHeight.
    return {scale.x * res, 2 * scale.y, scale.z * res};
}

int TerrainUtil::FindTextureChannelIndex(const engine::TerrainTile& terrain,
                                         const std::shared_ptr<engine::TerrainLayer>& layer) {
    if (!terrain.terrainData) return -1;
    const auto& layers = terrain.terrainData->terrainLayers();
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == layer) return static_cast<int>(i);
    return -1;
}

int TerrainUtil::FindTreeIndex(const engine::TerrainTile& terrain, const std::shared_ptr<engine::Template>& templateObject) {
    // A null template is refused first, so a prototype with no prefab cannot match it.
    if (!terrain.terrainData || !templateObject) return -1;
    const auto& prototypes = terrain.terrainData->treePrototypes;
    for (std::size_t i = 0; i < prototypes.size(); ++i)
        if (prototypes[i].prefab == templateObject) return static_cast<int>(i);
    return -1;
}

}  // namespace rivlo
