#pragma once
// Geometry shared by the composer and its stamps: a stamp's footprint, the matrix that takes
// a tile's normalised coordinates to a stamp's, and the boxes and sizes of terrain tiles.
#include <memory>

#include "engine/core/bounds.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

namespace engine {
class Template;
class TerrainTile;
class Transform;
struct TerrainLayer;
}  // namespace engine

namespace rivlo {

struct TerrainUtil {
    // Half height of a stamp footprint: footprints reach through every tile's height range.
    static constexpr float kFootprintHalfHeight = 99999;

    // The box a stamp covers: a square of the larger of its world scales x and z about its
    // position, grown to hold the square rotated by the stamp's rotation, with the vertical
    // range −99999 … 99999.
    static engine::Bounds GetBounds(const engine::Transform& transform);
    // The smallest axis-aligned box about b's centre that holds b rotated by rot (all eight
    // rotated corners).
    static engine::Bounds AdjustForRotation(engine::Bounds b, engine::Quaternion rot);
    // Maps a tile's normalised coordinate (u, v, 0, 1), u and v 0 … 1 across the tile, to the
    // stamp's normalised coordinate, 0 … 1 across the footprint with 0.5 at the stamp. A height
    // stamp normalises by the tile's RealSize (scale × height-map resolution), others by its
    // size. The offsets are added to the stamp's world scale in x and z.
    static engine::Matrix4x4 ComputeStampMatrix(const engine::TerrainTile& terrain,
                                                const engine::Transform& transform,
                                                bool heightStamp, float sizeXOffset = 0,
                                                float sizeZOffset = 0);
    // Centre (x + size x / 2, y, z + size z / 2) of the tile's corner, extents those of the
    // tile data's bounds; the empty box at the origin without a tile or data.
    static engine::Bounds ComputeTerrainBounds(const engine::TerrainTile* terrain);
    // (scale x × height-map resolution, 2 × size y, scale z × height-map resolution); zero
    // without data.
    static engine::Vector3 ComputeTerrainSize(const engine::TerrainTile& terrain);
    // Position of the layer (the same object) in the tile's layers, or −1.
    static int FindTextureChannelIndex(const engine::TerrainTile& terrain,
                                       const std::shared_ptr<engine::TerrainLayer>& layer);
    // The first index of the tile's tree prototypes whose template is that very template, or −1.
    static int FindTreeIndex(const engine::TerrainTile& terrain, const std::shared_ptr<engine::Template>& templateObject);
};

}  // namespace rivlo
