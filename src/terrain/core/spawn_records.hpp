#pragma once
// Per-tile records of the spawn processor, kept in the composer's data cache for one
// composition. The map references point at the composer's maps of the tile (the composer owns
// them); curveMap and flowMap are null when no modifier asked for them. The clear maps belong to
// the record: the spawn processor releases the tree and detail ones at the end of the spawn pass,
// the composer's frame loop (or a cancel) the object one.
//
// layerIndex is the clear layer a spawner sees: −1 after the clear pass, raised by one for every
// clear stamp met in spawner order (docs/gpu-conventions.md, "Clear maps").
#include "terrain/core/stamp_data.hpp"

namespace rivlo {

struct DataCache;

struct TreeData : StampData {
    TreeData(engine::TerrainTile* tile, engine::RenderTexture* height, engine::RenderTexture* normal,
             engine::RenderTexture* curve, engine::RenderTexture* flow, engine::RenderTexture* clearMap,
             DataCache* cache)
        : StampData(tile),
          heightMap(height),
          normalMap(normal),
          curveMap(curve),
          flowMap(flow),
          treeClearMap(clearMap),
          dataCache(cache) {}

    engine::RenderTexture* heightMap = nullptr;
    engine::RenderTexture* normalMap = nullptr;
    engine::RenderTexture* curveMap = nullptr;
    engine::RenderTexture* flowMap = nullptr;
    engine::RenderTexture* treeClearMap = nullptr;
    DataCache* dataCache = nullptr;
    int layerIndex = 0;
};

struct DetailData : StampData {
    DetailData(engine::TerrainTile* tile, engine::RenderTexture* height, engine::RenderTexture* normal,
               engine::RenderTexture* curve, engine::RenderTexture* flow, engine::RenderTexture* clear,
               DataCache* cache)
        : StampData(tile),
          heightMap(height),
          normalMap(normal),
          curveMap(curve),
          flowMap(flow),
          clearMap(clear),
          dataCache(cache) {}

    engine::RenderTexture* heightMap = nullptr;
    engine::RenderTexture* normalMap = nullptr;
    engine::RenderTexture* curveMap = nullptr;
    engine::RenderTexture* flowMap = nullptr;
    engine::RenderTexture* clearMap = nullptr;
    DataCache* dataCache = nullptr;
    int layerIndex = 0;
};

struct ObjectData : StampData {
    ObjectData(engine::TerrainTile* tile, engine::RenderTexture* height, engine::RenderTexture* normal,
               engine::RenderTexture* curve, engine::RenderTexture* flow, engine::RenderTexture* index,
               engine::RenderTexture* weight, engine::RenderTexture* clear)
        : StampData(tile),
          heightMap(height),
          normalMap(normal),
          curveMap(curve),
          flowMap(flow),
          indexMap(index),
          weightMap(weight),
          clearMap(clear) {}

    engine::RenderTexture* heightMap = nullptr;
    engine::RenderTexture* normalMap = nullptr;
    engine::RenderTexture* curveMap = nullptr;
    engine::RenderTexture* flowMap = nullptr;
    engine::RenderTexture* indexMap = nullptr;
    engine::RenderTexture* weightMap = nullptr;
    engine::RenderTexture* clearMap = nullptr;
    int layerIndex = 0;
};

}  // namespace rivlo
