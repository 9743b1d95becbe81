#pragma once
// The per-tile maps of one composition. The composer owns every render texture of the first
// eight dictionaries (pooled temporaries released at write-back); a curvature or flow entry is
// null when no modifier asked for that map. The last three are filled by the spawn processor.
#include <memory>

#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/spawn_records.hpp"
#include "terrain/core/tile_dictionary.hpp"

namespace engine {
class RenderTexture;
}

namespace rivlo {

struct DataCache {
    TileDictionary<engine::RenderTexture*> heightMaps;
    TileDictionary<engine::RenderTexture*> normalMaps;
    TileDictionary<OcclusionData*> occlusionDatas;  // owned by `occlusionStore`
    TileDictionary<engine::RenderTexture*> indexMaps;
    TileDictionary<engine::RenderTexture*> weightMaps;
    TileDictionary<engine::RenderTexture*> curvatureMaps;
    TileDictionary<engine::RenderTexture*> flowMaps;
    TileDictionary<engine::RenderTexture*> holeMaps;
    TileDictionary<std::shared_ptr<TreeData>> treeDatas;
    TileDictionary<std::shared_ptr<DetailData>> detailDatas;
    TileDictionary<std::shared_ptr<ObjectData>> objectDatas;

    // The occlusion records of this composition, in the order they were made.
    std::vector<std::unique_ptr<OcclusionData>> occlusionStore;
    OcclusionData& AddOcclusionData(engine::TerrainTile* tile, int maskSize) {
        occlusionStore.push_back(std::make_unique<OcclusionData>(tile, maskSize));
        occlusionDatas[tile] = occlusionStore.back().get();
        return *occlusionStore.back();
    }
};

}  // namespace rivlo
