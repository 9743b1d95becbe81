#pragma once
// Drives the spawners (trees, details, objects) over a composed result. This is the part the
// composer calls; the scattering itself arrives with the spawner types, so for now nothing is
// spawned and no work is ever left pending: InitSystem marks the processor busy and the next
// CheckDone finds it done.
#include <vector>

#include "terrain/core/invalidate_type.hpp"

namespace engine {
class TerrainTile;
}

namespace rivlo {

struct DataCache;

class SpawnProcessor {
public:
    // A spawn pass or its background work is running (process-wide, like the composer's
    // instance).
    static bool IsModifyingTerrain;

    void InitSystem() { IsModifyingTerrain = true; }
    // May ask for curvature and flow maps for the tile.
    void InitTerrain(engine::TerrainTile* terrain, InvalidateType invalidateType, bool& needCurvatureMap,
                     bool& needFlowMap) {
        (void)terrain, (void)invalidateType, (void)needCurvatureMap, (void)needFlowMap;
    }
    void GenerateSpawnables(const std::vector<engine::TerrainTile*>& terrains, DataCache& dataCache) {
        (void)terrains, (void)dataCache;
    }
    void ApplyTrees() {}
    void ApplyDetails() {}
    void ApplyObjects() {}
    // Clears IsModifyingTerrain once nothing is pending.
    void CheckDone() { IsModifyingTerrain = false; }
    // Abandons the work started on `dataCache` (may be null before the first composition).
    void Cancel(DataCache* dataCache) { (void)dataCache; }
};

}  // namespace rivlo
