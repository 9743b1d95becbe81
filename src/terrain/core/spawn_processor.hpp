#pragma once
// The scatter half of the composer. In a composition it gathers the spawners below the composer,
// installs on every tile the tree and detail prototypes they place, lets clear stamps paint their
// clear maps, lets every spawner render its placement tile by tile (tree, detail, object, in
// hierarchy order) and builds the distance fields between them. In the frames that follow, the
// composer polls it: finished readbacks become tree instances, detail layers and objects on the
// tiles. A new composition cancels the old one's jobs first; canceled jobs never write and are
// disposed once their readbacks are in.
//
// Everything runs on the main thread except the unpack and widening jobs of the holders.
#include <memory>
#include <stack>
#include <vector>

#include "terrain/core/invalidate_type.hpp"
#include "terrain/core/spawner.hpp"
#include "terrain/core/tile_dictionary.hpp"

namespace engine {
class SceneObject;
class Template;
class TerrainTile;
class Transform;
}  // namespace engine

namespace rivlo {

struct DataCache;
class Geoloom;

class SpawnProcessor {
public:
    // Pooled instances of one template. Nothing fills pools; ClearPools empties them.
    struct Pool {
        std::shared_ptr<engine::Template> templateObject;
        std::stack<engine::SceneObject*> instances;
    };

    ObjectJobs objectJobHolders;
    static std::vector<Pool> pools;
    std::vector<engine::TerrainTile*> finishedObjects;
    TreeJobs treeJobHolders;
    DetailJobs detailJobHolders;
    std::vector<engine::TerrainTile*> finishedTrees;
    std::vector<engine::TerrainTile*> finishedDetails;
    std::vector<ISpawner*> spawners;
    // From InitSystem until CheckDone finds no job list left (shared with the composer).
    static bool IsModifyingTerrain;
    std::vector<TreePrototypeSerializable> treePrototypes;      // scratch of one tile
    std::vector<DetailPrototypeSerializable> detailPrototypes;  // scratch of one tile

    // `composer` is the object below which spawners are searched; null means the recorded
    // composer instance.
    explicit SpawnProcessor(Geoloom* composer = nullptr);
    ~SpawnProcessor();
    SpawnProcessor(const SpawnProcessor&) = delete;
    SpawnProcessor& operator=(const SpawnProcessor&) = delete;

    // Sets IsModifyingTerrain and collects the enabled spawners below the composer.
    void InitSystem();
    // ORs the spawners' map needs into the flags and installs the tile's prototypes.
    void InitTerrain(engine::TerrainTile* terrain, InvalidateType invalidateType, bool& needCurvatureMap,
                     bool& needFlowMap);
    // Replaces the tile's prototype arrays by these when they differ (a changed tree array
    // removes the tile's trees first).
    void InitTerrainVegetation(engine::TerrainTile* terrain, const std::vector<TreePrototypeSerializable>& trees,
                               const std::vector<DetailPrototypeSerializable>& details);
    // The spawn pass of a composition.
    void GenerateSpawnables(const std::vector<engine::TerrainTile*>& terrains, DataCache& dataCache);
    void RenderVegetationClearLayers(const std::vector<engine::TerrainTile*>& terrains, DataCache& dataCache);
    void RenderObjectClearLayers(const std::vector<engine::TerrainTile*>& terrains, DataCache& dataCache);
    void RenderTreeStamp(const std::vector<engine::TerrainTile*>& terrains, ITreeModifier& m, DataCache& dataCache,
                         bool allSDF, bool enableTreeSDF);
    void RenderObjectStamp(const std::vector<engine::TerrainTile*>& terrains, IObjectModifier& m, DataCache& dataCache,
                           bool allSDF, bool enableSDF);
    void RenderDetailStamp(const std::vector<engine::TerrainTile*>& terrains, IDetailModifier& m, DataCache& dataCache,
                           DetailResultBuffers& resultBuffers);
    // Releases the vegetation clear maps and turns the detail buffers into detail jobs.
    void FinishedRendereringVegetation(DataCache& dataCache, DetailResultBuffers& resultBuffers);

    // Per-frame completion of each kind.
    void ApplyTrees();
    void ApplyDetails();
    void ApplyObjects();
    // Clears IsModifyingTerrain when no tile has jobs left.
    void CheckDone();
    // Marks every job canceled and releases the clear maps of `dataCache` (may be null).
    void Cancel(DataCache* dataCache);
    void CancelVegetationJobs(DataCache* dataCache);
    void CancelObjectJobs(DataCache* dataCache);

    // Instantiates `go` under `parent` (t and asTemplate are not used).
    static engine::SceneObject* Spawn(engine::TerrainTile* t, const engine::Template& go, engine::Transform* parent,
                                      bool asTemplate);
    // Destroys the object at once.
    static void Despawn(engine::SceneObject* instance);
    // Destroys every pooled instance and forgets the pools.
    static void ClearPools();

    // Objects ApplyObjects places at most in one frame while readbacks are asynchronous.
    static constexpr int kObjectsPerFrame = 1501;

private:
    // Places the job's objects from its unpack index on; true when the frame's budget ran out
    // (the job resumes there next frame).
    bool PlaceObjects(engine::TerrainTile& tile, ObjectJobHolder& job, bool budgeted, int& placed);
    // Turns the merged detail layers into detail jobs (the detail scatter fills it in).
    void AddDetailJobs(DataCache& dataCache, DetailResultBuffers& resultBuffers);
    // A composed tile that this processor gave trees before and that gets no tree job now loses
    // them: disabling or moving the last stamp over a tile must remove its trees.
    void ClearTilesWithoutTreeResults(const std::vector<engine::TerrainTile*>& terrains);

    Geoloom* composer_ = nullptr;
    std::vector<engine::TerrainTile*> treeTiles_;  // tiles whose trees this processor wrote
};

// The box test of spawners against tiles: closed intervals on all three axes.
bool SpawnerOverlaps(const IModifier& spawner, const engine::TerrainTile* tile);

}  // namespace rivlo
