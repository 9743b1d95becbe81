#pragma once
// Per-tile records that carry one tile's maps between the composer and the stamps. They live
// for one composition and are never reused. A record must be made for a tile with terrain
// data: the composer drops tiles without data before it builds any.
#include "engine/core/matrix4x4.hpp"
#include "engine/core/vector.hpp"

namespace engine {
class RenderTexture;
class TerrainTile;
}  // namespace engine

namespace rivlo {

class StampData {
public:
    explicit StampData(engine::TerrainTile* tile) : terrain(tile) {}
    virtual ~StampData() = default;

    engine::TerrainTile* terrain = nullptr;

    // The world height a stored height of 1.0 stands for: twice the tile's height range, so
    // stored heights use 0 … 0.5 for the range.
    float RealHeight() const;
    // (height-map scale x × resolution, height-map scale z × resolution): the normaliser of
    // height-map stamp matrices.
    engine::Vector2 RealSize() const;
    // The tile's world-to-local matrix.
    engine::Matrix4x4 WorldToTerrainMatrix() const;
};

class HeightmapData : public StampData {
public:
    explicit HeightmapData(engine::TerrainTile* tile) : StampData(tile) {}
};

// The maps a texture modifier reads; indexMap and weightMap receive splat generation's result.
class TextureData : public StampData {
public:
    // The alpha-map index is not used.
    TextureData(engine::TerrainTile* tile, int alphamapIndex, engine::RenderTexture* height,
                engine::RenderTexture* normal, engine::RenderTexture* curve, engine::RenderTexture* flow)
        : StampData(tile), heightMap(height), normalMap(normal), curveMap(curve), flowMap(flow) {
        (void)alphamapIndex;
    }

    engine::RenderTexture* heightMap = nullptr;
    engine::RenderTexture* normalMap = nullptr;
    engine::RenderTexture* curveMap = nullptr;
    engine::RenderTexture* flowMap = nullptr;
    engine::RenderTexture* placementMask = nullptr;
    engine::RenderTexture* indexMap = nullptr;
    engine::RenderTexture* weightMap = nullptr;
};

// The maps a hole modifier reads; placementMask stays null.
class HoleData : public StampData {
public:
    HoleData(engine::TerrainTile* tile, engine::RenderTexture* height, engine::RenderTexture* normal,
             engine::RenderTexture* curve, engine::RenderTexture* flow, engine::RenderTexture* index,
             engine::RenderTexture* weight)
        : StampData(tile),
          heightMap(height),
          normalMap(normal),
          curveMap(curve),
          flowMap(flow),
          indexMap(index),
          weightMap(weight) {}

    engine::RenderTexture* heightMap = nullptr;
    engine::RenderTexture* normalMap = nullptr;
    engine::RenderTexture* curveMap = nullptr;
    engine::RenderTexture* flowMap = nullptr;
    engine::RenderTexture* placementMask = nullptr;
    engine::RenderTexture* indexMap = nullptr;
    engine::RenderTexture* weightMap = nullptr;
};

}  // namespace rivlo
