// The composer's splat steps. Painting index and weight maps, rasterising them into the tiles'
// alpha maps and sanitising layer lists arrive with the texture stamps; until then a
// composition gives no tile index or weight maps, leaves alpha maps as they are, and layer
// sanitising only announces the (empty) shared list.
#include "terrain/core/geoloom.hpp"

#include "engine/terrain/terrain_layer.hpp"

namespace rivlo {

void Geoloom::GenerateSplatmaps(TextureData& splatmapData, const std::vector<ITextureModifier*>& modifiers,
                                const engine::Bounds& terrainBounds, OcclusionData& od) {
    (void)modifiers, (void)terrainBounds, (void)od;
    splatmapData.indexMap = nullptr;
    splatmapData.weightMap = nullptr;
}

void Geoloom::RasterizeSplatMaps(engine::TerrainTile* terrain, engine::RenderTexture* indexMap,
                                 engine::RenderTexture* weightMap, bool writeToCPU) {
    (void)terrain, (void)indexMap, (void)weightMap, (void)writeToCPU;
}

void Geoloom::SanatizeTerrainLayers(const std::vector<ITextureModifier*>& modifiers,
                                    const std::vector<engine::TerrainTile*>& allTerrains) {
    (void)modifiers, (void)allTerrains;
    layerScratch_.clear();
    OnTerrainLayersChanged.Invoke(layerScratch_);
}

bool Geoloom::DoTerrainLayersMatch(const TerrainLayerList& a, const TerrainLayerList& b) { return a == b; }

}  // namespace rivlo
