#pragma once
// Derived per-tile maps: normals (Rh², RGBA8 with mips), curvature (Ra², R8 with mips) and
// flow (512², R8). Each result is a pooled render texture that the caller releases.
//
// The derivation kernels arrive with the map-generation step; until then each map is the flat
// value of its encoding (normal straight up, curvature 0.5, no flow), so the pipeline, its
// texture traffic and its releases already have their final shape.
#include "terrain/core/tile_dictionary.hpp"

namespace engine {
class RenderTexture;
class TerrainTile;
}  // namespace engine

namespace rivlo {

class MapGen {
public:
    static constexpr int kFlowMapSize = 512;

    static engine::RenderTexture* GenerateNormalMap(engine::TerrainTile* t,
                                                    TileDictionary<engine::RenderTexture*>& heightMaps, int width,
                                                    int height);
    static engine::RenderTexture* GenerateCurvatureMap(engine::TerrainTile* t,
                                                       TileDictionary<engine::RenderTexture*>& normals, int width,
                                                       int height);
    static engine::RenderTexture* GenerateFlowMap(engine::TerrainTile* t,
                                                  TileDictionary<engine::RenderTexture*>& heights);
};

}  // namespace rivlo
