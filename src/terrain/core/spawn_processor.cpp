/*
 * Runs the scatter half of a composition, from collecting spawners to queuing their readback jobs.
 * InitSystem fills the spawner list that the later steps walk, InitTerrain installs one tile's
 * prototypes, and GenerateSpawnables paints the clear maps, renders the stamps in list order and
 * closes the detail buffers. Per-tile inputs travel in the DataCache, while results collect in the
 * three job dictionaries, which CheckDone watches and Cancel marks. The order matters: prototypes
 * have to be gathered after InitSystem, and clear maps have to be complete before the first stamp
 * is drawn.
 */
#include "terrain/core/spawn_processor.hpp"

#include <algorithm>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/data_cache.hpp"
#include "terrain/core/detail_job_holder.hpp"
#include "terrain/core/detail_prototype.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/object_job_holder.hpp"
#include "terrain/core/tree_job_holder.hpp"
#include "terrain/core/tree_prototype.hpp"

namespace rivlo {

using engine::RenderTexture;
using engine::TerrainTile;

bool SpawnProcessor::IsModifyingTerrain = false;
std::vector<SpawnProcessor::Pool> SpawnProcessor::pools;

bool SpawnerOverlaps(const IModifier& spawner, const TerrainTile* tile) {
    return spawner.GetBounds().Intersects(Geoloom::TileBox(tile));
}

namespace {

// Distinct entries, the first occurrence kept, order kept.
template <class T>
void KeepDistinct(std::vector<T>& list) {
    // The search runs over the entries already kept, so an entry is compared before it is moved
    // and moved-from values are never looked at. The cost is quadratic, which suits short
    // prototype lists.
    std::vector<T> out;
    out.reserve(list.size());
    for (T& v : list)
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(std::move(v));
    list = std::move(out);
}

// A clear map: a pooled RG8 square cleared to zero.
RenderTexture* TakeClearMap(engine::GpuDevice& gpu, int size) {
    engine::TextureDesc d;
    d.width = d.height = size;
    d.format = engine::TextureFormat::RG8;
    RenderTexture* t = gpu.GetTemporary(d);
    // Zero in both channels is the "nothing cleared" state that ClearAmount expects, so the
    // texture has to be wiped before the first clear stamp paints with a maximum over it.
    gpu.Clear(*t, {0, 0, 0, 0});
    return t;
}

// Takes the pointer by reference and nulls it, which makes a second call on the same map do
// nothing. That matters because the maps can be released at the end of the spawn pass and visited
// again by a later Cancel on the same cache. The device's active target is unset first, so the map
// is not released while still bound.
void ReleaseMap(engine::GpuDevice& gpu, RenderTexture*& t) {
    if (!t) return;
    gpu.SetActive(nullptr);
    gpu.ReleaseTemporary(t);
    t = nullptr;
}

}  // namespace

SpawnProcessor::SpawnProcessor(Geoloom* composer) : composer_(composer) {}

SpawnProcessor::~SpawnProcessor() {
    // Disposes whatever jobs are left, finished or not, since after this no per-frame step will
    // drain them.
    for (auto& [tile, jobs] : treeJobHolders)
        for (auto& j : jobs) j->Dispose();
    for (auto& [tile, jobs] : detailJobHolders)
        for (auto& j : jobs) j->Dispose();
    for (auto& [tile, jobs] : objectJobHolders)
        for (auto& j : jobs) j->Dispose();
}

void SpawnProcessor::InitSystem() {
    // Raised before the composer lookup, so it is also set when there is no composer and the list
    // stays empty; CheckDone then lowers it because no jobs exist.
    IsModifyingTerrain = true;
    spawners.clear();
    Geoloom* composer = composer_ ? composer_ : Geoloom::instance();
    if (!composer) return;
    composer->sceneObject().GetComponentsInChildren<ISpawner>(spawners);
    // Filtering here lets the later steps walk the list without asking about the enabled state
    // again; the pointers are borrowed from the scene.
    std::erase_if(spawners, [](ISpawner* s) { return !s->IsEnabled(); });
}

void SpawnProcessor::InitTerrain(TerrainTile* terrain, InvalidateType invalidateType, bool& needCurvatureMap,
                                 bool& needFlowMap) {
    (void)invalidateType;
    for (ISpawner* s : spawners) {
        // Overlap is tested per spawner and tile, but the kinds use it differently: for trees it
        // gates only the map needs, while for details it gates the prototypes too.
        const bool overlaps = SpawnerOverlaps(*s, terrain);
        if (auto* t = dynamic_cast<ITreeModifier*>(s); t && s->IsEnabled()) {
            if (overlaps) {
                needCurvatureMap |= t->NeedCurvatureMap();
                needFlowMap |= t->NeedFlowMap();
            }
            // Asked outside the overlap test, so the tree array is built from the same spawners
            // whichever tile is being set up. Moving a stamp off a tile therefore does not by
            // itself change that tile's array, which would remove its trees.
            t->InqTreePrototypes(treePrototypes);
        }
        if (auto* d = dynamic_cast<IDetailModifier*>(s); d && overlaps) {
            needCurvatureMap |= d->NeedCurvatureMap();
            needFlowMap |= d->NeedFlowMap();
            d->InqDetailPrototypes(detailPrototypes);
        }
        if (auto* o = dynamic_cast<IObjectModifier*>(s); o && overlaps) needCurvatureMap |= o->NeedCurvatureMap();
    }
    // Several spawners may place the same prototype. Keeping the first occurrence makes the order
    // follow the spawner list, so an unchanged set compares equal in InitTerrainVegetation and
    // nothing is reinstalled.
    KeepDistinct(treePrototypes);
    KeepDistinct(detailPrototypes);
    InitTerrainVegetation(terrain, treePrototypes, detailPrototypes);
    // The scratch lists are members, so without this the next tile would inherit this tile's
    // prototypes.
    treePrototypes.clear();
    detailPrototypes.clear();
}

void SpawnProcessor::InitTerrainVegetation(TerrainTile* terrain, const std::vector<TreePrototypeSerializable>& trees,
                                           const std::vector<DetailPrototypeSerializable>& details) {
    if (!terrain || !terrain->terrainData) return;
    engine::TerrainData& data = *terrain->terrainData;
    std::vector<engine::TreePrototype> treeArray;
    treeArray.reserve(trees.size());
    for (const TreePrototypeSerializable& t : trees) treeArray.push_back(t.GetPrototype());
    std::vector<engine::DetailPrototype> detailArray;
    detailArray.reserve(details.size());
    for (const DetailPrototypeSerializable& d : details) detailArray.push_back(d.GetPrototype());

    // The comparison includes order, so a mere reordering also counts as a change. Existing
    // instances are removed before the new array goes in, so none outlives the list it was placed
    // against.
    if (treeArray != data.treePrototypes) {
        data.SetTreeInstances({}, false);
        data.SetTreePrototypes(std::move(treeArray));
    }
    // A size mismatch decides at once and also skips the loop, which keeps the index inside the
    // tile's array. Jitter and ground alignment are compared on their own so that a change in
    // either one always triggers the reinstall.
    bool detailsDiffer = detailArray.size() != data.detailPrototypes.size();
    for (std::size_t i = 0; !detailsDiffer && i < detailArray.size(); ++i) {
        const engine::DetailPrototype &a = detailArray[i], &b = data.detailPrototypes[i];
        detailsDiffer = !(a == b) || a.positionJitter != b.positionJitter || a.alignToGround != b.alignToGround;
    }
    if (detailsDiffer) data.SetDetailPrototypes(std::move(detailArray));
}

// Both clear passes come first because a spawner is cleared by stamps further down the list, which
// would not have painted yet if clearing and placement shared one loop.
void SpawnProcessor::GenerateSpawnables(const std::vector<TerrainTile*>& terrains, DataCache& dataCache) {
    RenderVegetationClearLayers(terrains, dataCache);
    RenderObjectClearLayers(terrains, dataCache);
    DetailResultBuffers resultBuffers;
    bool otherTrees = false, otherObjects = false;
    // Collected over the whole list before rendering: a spawner near the top has to contribute its
    // distance field when only one further down reads it.
    for (ISpawner* s : spawners) {
        otherTrees |= s->UsesOtherTreeSDF();
        otherObjects |= s->UsesOtherObjectSDF();
    }
    // List order is the hierarchy order and decides who sees whose occlusion. The casts are
    // independent, so a spawner implementing several interfaces is rendered once for each, trees
    // before details before objects.
    for (ISpawner* s : spawners) {
        if (auto* t = dynamic_cast<ITreeModifier*>(s)) RenderTreeStamp(terrains, *t, dataCache, false, otherTrees);
        if (auto* d = dynamic_cast<IDetailModifier*>(s)) RenderDetailStamp(terrains, *d, dataCache, resultBuffers);
        if (auto* o = dynamic_cast<IObjectModifier*>(s)) RenderObjectStamp(terrains, *o, dataCache, false, otherObjects);
    }
    // Detail layers of one tile can come from several stamps, so they are merged only after the
    // last spawner has run.
    FinishedRendereringVegetation(dataCache, resultBuffers);
    ClearTilesWithoutTreeResults(terrains);
}

void SpawnProcessor::RenderVegetationClearLayers(const std::vector<TerrainTile*>& terrains, DataCache& dataCache) {
    // One spawner that needs clearing is enough to give all tiles a map; with none, no map is
    // allocated and the data carries null.
    bool needTreeClear = false, needDetailClear = false;
    for (ISpawner* s : spawners) {
        if (auto* t = dynamic_cast<ITreeModifier*>(s)) needTreeClear |= t->NeedTreeClear();
        if (auto* d = dynamic_cast<IDetailModifier*>(s)) needDetailClear |= d->NeedDetailClear();
    }
    for (TerrainTile* tile : terrains) {
        engine::GpuDevice& gpu = tile->world().gpu();
        engine::TerrainData& data = *tile->terrainData;
        RenderTexture* height = dataCache.heightMaps.Get(tile);
        RenderTexture* normal = dataCache.normalMaps.Get(tile);
        RenderTexture* curve = dataCache.curvatureMaps.Get(tile);
        RenderTexture* flow = dataCache.flowMaps.Get(tile);
        // The two maps differ in size: the tree map follows the alphamap resolution, the detail
        // map the tile's detail width.
        RenderTexture* treeClear = needTreeClear ? TakeClearMap(gpu, data.alphamapResolution) : nullptr;
        RenderTexture* detailClear = needDetailClear ? TakeClearMap(gpu, data.detailWidth()) : nullptr;
        auto treeData = std::make_shared<TreeData>(tile, height, normal, curve, flow, treeClear, &dataCache);
        auto detailData = std::make_shared<DetailData>(tile, height, normal, curve, flow, detailClear, &dataCache);
        // Stored under the tile before the clear stamps run and shared with the cache, so what
        // they change in these objects is what RenderTreeStamp and RenderDetailStamp fetch later.
        dataCache.treeDatas[tile] = treeData;
        dataCache.detailDatas[tile] = detailData;
        for (ISpawner* s : spawners) {
            if (!SpawnerOverlaps(*s, tile)) continue;
            if (auto* t = dynamic_cast<ITreeModifier*>(s)) t->ApplyTreeClear(*treeData);
            if (auto* d = dynamic_cast<IDetailModifier*>(s)) d->ApplyDetailClear(*detailData);
        }
    }
    // Puts the layer counter back to its start after the clear pass, so the placement pass does
    // not begin from where clearing left it.
    for (TerrainTile* tile : terrains) {
        if (auto* t = dataCache.treeDatas.Find(tile); t && *t) (*t)->layerIndex = -1;
        if (auto* d = dataCache.detailDatas.Find(tile); d && *d) (*d)->layerIndex = -1;
    }
}

void SpawnProcessor::RenderObjectClearLayers(const std::vector<TerrainTile*>& terrains, DataCache& dataCache) {
    bool needObjectClear = false;
    for (ISpawner* s : spawners)
        if (auto* o = dynamic_cast<IObjectModifier*>(s)) needObjectClear |= o->NeedObjectClear();
    for (TerrainTile* tile : terrains) {
        engine::GpuDevice& gpu = tile->world().gpu();
        RenderTexture* clear = needObjectClear ? TakeClearMap(gpu, tile->terrainData->alphamapResolution) : nullptr;
        // Unlike the tree and detail data, this also takes the tile's index and weight maps; its
        // clear map uses the alphamap resolution.
        auto objectData = std::make_shared<ObjectData>(
            tile, dataCache.heightMaps.Get(tile), dataCache.normalMaps.Get(tile), dataCache.curvatureMaps.Get(tile),
            dataCache.flowMaps.Get(tile), dataCache.indexMaps.Get(tile), dataCache.weightMaps.Get(tile), clear);
        dataCache.objectDatas[tile] = objectData;
        for (ISpawner* s : spawners)
            if (auto* o = dynamic_cast<IObjectModifier*>(s); o && SpawnerOverlaps(*s, tile)) o->ApplyObjectClear(*objectData);
    }
    for (TerrainTile* tile : terrains)
        if (auto* o = dataCache.objectDatas.Find(tile); o && *o) (*o)->layerIndex = -1;
}

namespace {

// The distance-field step shared by tree and object spawners: build the spawner's own field on
// every overlapped tile (merging it into the accumulated one when asked) and hand a copy to the
// spawner when some spawner below needs it.
template <class Modifier, class RenderField>
void BuildSpawnerFields(const std::vector<TerrainTile*>& overlapped, Modifier& m, DataCache& dataCache, bool allSDF,
                        bool enableSDF, RenderField render, RenderTexture* OcclusionData::*current) {
    // Three reasons to build a field: a spawner below wants a copy, this spawner reads fields
    // itself, or it occludes others and some spawner in the list uses such fields. An occluder
    // alone, with enableSDF false, builds nothing. The last argument of the render call asks for
    // merging and depends only on allSDF or the occluder case, so a field built just for the
    // spawner's own needs stays out of the accumulated one.
    const bool gen = m.NeedToGenerateSDFForChilden();
    const bool need = allSDF || m.NeedSDF();
    const bool occ = m.OccludesOthers();
    if (!(gen || need || (occ && enableSDF))) return;
    for (TerrainTile* tile : overlapped) {
        OcclusionData* od = dataCache.occlusionDatas.Get(tile);
        if (!od) continue;
        (od->*render)(tile, dataCache.occlusionDatas, allSDF || (enableSDF && occ));
        // Read after the render call, since that call is what sets the current field; it may still
        // be null, and then there is nothing to copy.
        RenderTexture* field = od->*current;
        if (!gen || !field) continue;
        engine::GpuDevice& gpu = tile->world().gpu();
        // The spawner gets its own texture because the current field belongs to the tile's
        // occlusion data and is rendered again for the next spawner. The copy is passed on through
        // SetSDF and not released here.
        RenderTexture* copy = gpu.GetTemporary(field->Desc());
        gpu.Blit(*field, *copy);
        m.SetSDF(tile, copy);
    }
}

std::vector<TerrainTile*> Overlapped(const std::vector<TerrainTile*>& terrains, const IModifier& m) {
    std::vector<TerrainTile*> out;
    for (TerrainTile* t : terrains)
        if (SpawnerOverlaps(m, t)) out.push_back(t);
    return out;
}

}  // namespace

void SpawnProcessor::RenderTreeStamp(const std::vector<TerrainTile*>& terrains, ITreeModifier& m, DataCache& dataCache,
                                     bool allSDF, bool enableTreeSDF) {
    // Works in three passes over the overlapped tiles: apply on all of them, then the distance
    // fields, then process. Finishing one pass before the next means that ProcessTreeStamp finds
    // the fields of neighbouring tiles built too. Tiles missing tree or occlusion data are
    // skipped.
    const std::vector<TerrainTile*> tiles = Overlapped(terrains, m);
    for (TerrainTile* tile : tiles) {
        std::shared_ptr<TreeData> td = dataCache.treeDatas.Get(tile);
        OcclusionData* od = dataCache.occlusionDatas.Get(tile);
        if (td && od) m.ApplyTreeStamp(*td, treeJobHolders, *od);
    }
    BuildSpawnerFields(tiles, m, dataCache, allSDF, enableTreeSDF, &OcclusionData::RenderTreeSDF,
                       &OcclusionData::currentTreeSDF);
    for (TerrainTile* tile : tiles) {
        std::shared_ptr<TreeData> td = dataCache.treeDatas.Get(tile);
        OcclusionData* od = dataCache.occlusionDatas.Get(tile);
        if (td && od) m.ProcessTreeStamp(*td, treeJobHolders, *od);
    }
}

void SpawnProcessor::RenderObjectStamp(const std::vector<TerrainTile*>& terrains, IObjectModifier& m,
                                       DataCache& dataCache, bool allSDF, bool enableSDF) {
    // Same three passes as for trees, with the object data, the object job list and the object
    // distance field in place of the tree ones.
    const std::vector<TerrainTile*> tiles = Overlapped(terrains, m);
    for (TerrainTile* tile : tiles) {
        std::shared_ptr<ObjectData> data = dataCache.objectDatas.Get(tile);
        OcclusionData* od = dataCache.occlusionDatas.Get(tile);
        if (data && od) m.ApplyObjectStamp(*data, objectJobHolders, *od);
    }
    BuildSpawnerFields(tiles, m, dataCache, allSDF, enableSDF, &OcclusionData::RenderObjectSDF,
                       &OcclusionData::currentObjectSDF);
    for (TerrainTile* tile : tiles) {
        std::shared_ptr<ObjectData> data = dataCache.objectDatas.Get(tile);
        OcclusionData* od = dataCache.occlusionDatas.Get(tile);
        if (data && od) m.ProcessObjectStamp(*data, objectJobHolders, *od);
    }
}

void SpawnProcessor::RenderDetailStamp(const std::vector<TerrainTile*>& terrains, IDetailModifier& m,
                                       DataCache& dataCache, DetailResultBuffers& resultBuffers) {
    // Details build no distance field, so a single pass is enough. The stamps add their density
    // textures to resultBuffers instead of starting jobs; AddDetailJobs does that once the list is
    // through.
    for (TerrainTile* tile : terrains) {
        if (!SpawnerOverlaps(m, tile)) continue;
        std::shared_ptr<DetailData> dd = dataCache.detailDatas.Get(tile);
        OcclusionData* od = dataCache.occlusionDatas.Get(tile);
        if (dd && od) m.ApplyDetailStamp(*dd, resultBuffers, *od);
    }
}

void SpawnProcessor::FinishedRendereringVegetation(DataCache& dataCache, DetailResultBuffers& resultBuffers) {
    // The stamps are drawn by now and nothing later in the spawn pass samples these maps, so they
    // can go back to the pool before the detail merge takes its own temporaries.
    for (auto& [tile, td] : dataCache.treeDatas)
        if (td) ReleaseMap(tile->world().gpu(), td->treeClearMap);
    for (auto& [tile, dd] : dataCache.detailDatas)
        if (dd) ReleaseMap(tile->world().gpu(), dd->clearMap);
    AddDetailJobs(dataCache, resultBuffers);
}

// Runs after the stamps have queued their jobs, since a tile's lack of a job is the sign that no
// stamp reaches it any more. Tiles whose trees this processor never wrote are left alone, which
// preserves trees from elsewhere.
void SpawnProcessor::ClearTilesWithoutTreeResults(const std::vector<TerrainTile*>& terrains) {
    for (TerrainTile* tile : terrains) {
        auto it = std::find(treeTiles_.begin(), treeTiles_.end(), tile);
        if (it == treeTiles_.end()) continue;
        // Canceled jobs do not count: a tile holding only leftovers of the previous composition
        // gets no new trees, so its old ones are removed.
        bool live = false;
        if (auto* jobs = treeJobHolders.Find(tile))
            for (const auto& j : *jobs) live |= !j->canceled;
        if (live) continue;
        if (tile->terrainData) tile->terrainData->SetTreeInstances({}, false);
        // Forgetting the tile keeps the next composition from clearing it again.
        treeTiles_.erase(it);
    }
}

void SpawnProcessor::CheckDone() {
    // Canceled jobs keep the flag up as well until they are drained from the lists, so it falls
    // only after their readbacks have been dealt with.
    if (treeJobHolders.empty() && detailJobHolders.empty() && objectJobHolders.empty()) IsModifyingTerrain = false;
}

void SpawnProcessor::Cancel(DataCache* dataCache) {
    CancelVegetationJobs(dataCache);
    CancelObjectJobs(dataCache);
}

// Only marks the jobs. They stay in the lists because a readback may still be under way, and the
// per-frame completion disposes them once done.
void SpawnProcessor::CancelVegetationJobs(DataCache* dataCache) {
    for (auto& [tile, jobs] : treeJobHolders)
        for (auto& j : jobs) j->canceled = true;
    for (auto& [tile, jobs] : detailJobHolders)
        for (auto& j : jobs) j->canceled = true;
    if (!dataCache) return;
    for (auto& [tile, td] : dataCache->treeDatas)
        if (td) ReleaseMap(tile->world().gpu(), td->treeClearMap);
    for (auto& [tile, dd] : dataCache->detailDatas)
        if (dd) ReleaseMap(tile->world().gpu(), dd->clearMap);
}

void SpawnProcessor::CancelObjectJobs(DataCache* dataCache) {
    for (auto& [tile, jobs] : objectJobHolders)
        for (auto& j : jobs) j->canceled = true;
    if (!dataCache) return;
    for (auto& [tile, data] : dataCache->objectDatas)
        if (data) ReleaseMap(tile->world().gpu(), data->clearMap);
}

engine::SceneObject* SpawnProcessor::Spawn(TerrainTile* t, const engine::Template& go, engine::Transform* parent,
                                           bool asTemplate) {
    (void)asTemplate;
    // The tile supplies the world to instantiate in, so a null tile yields null and callers have
    // to check the result.
    if (!t) return nullptr;
    engine::World& world = t->world();
    return parent ? &world.Instantiate(go, *parent) : &world.Instantiate(go);
}

void SpawnProcessor::Despawn(engine::SceneObject* instance) {
    if (instance) instance->world().DestroyImmediate(*instance);
}

void SpawnProcessor::ClearPools() {
    for (Pool& p : pools)
        while (!p.instances.empty()) {
            // Destroyed before being popped; null entries pass through Despawn without effect.
            Despawn(p.instances.top());
            p.instances.pop();
        }
    pools.clear();
}

}  // namespace rivlo
