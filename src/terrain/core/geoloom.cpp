// The composer's lifecycle, tile lists, invalidation, culling, frame loop and CPU save-back.
#include "terrain/core/geoloom.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/roads/road.hpp"
#include "terrain/splines/spline_path.hpp"

namespace rivlo {

using engine::Bounds;
using engine::TerrainTile;

// These events are static, so listeners hear from the composers of all worlds, not from one in
// particular.
engine::Event<const TerrainLayerList&> Geoloom::OnTerrainLayersChanged;
engine::EventList Geoloom::OnFinishedUpdating;
engine::EventList Geoloom::OnBeginUpdating;
engine::EventList Geoloom::OnCancelUpdating;
// A plain pointer that owns nothing. OnDisable, OnDestroy and the destructor each clear it if it
// points at the composer concerned.
Geoloom* Geoloom::_instance = nullptr;
bool Geoloom::noAsyncReadback = false;

Geoloom::Geoloom() {
    // Starting capacities to spare early reallocations, not limits.
    allModifiers.reserve(256);
    heightmapModifiers.reserve(64);
    splatmapModifiers.reserve(64);
    holeModifiers.reserve(16);
    layerScratch_.reserve(256);
}

Geoloom::~Geoloom() {
    // The comparison keeps one composer's end from clearing the pointer to another.
    if (_instance == this) _instance = nullptr;
}

// Finds the composer of the given world, searching only when the remembered one belongs elsewhere
// or is gone. Null means that the world has none.
Geoloom* Geoloom::instance(engine::World& world) {
    if (_instance && &_instance->world() == &world) return _instance;
    if (Geoloom* found = world.FindObjectOfType<Geoloom>()) _instance = found;
    // After a failed search _instance may still point at another world's composer, which must not
    // be handed out here.
    return _instance && &_instance->world() == &world ? _instance : nullptr;
}

engine::GpuDevice& Geoloom::gpu() const { return world().gpu(); }

void Geoloom::Reflect(engine::Reflector<Geoloom>& r) {
    r.Field("options", &Geoloom::options)
        .Field("explicitTerrains", &Geoloom::explicitTerrains)
        .State("needUpdate", &Geoloom::needUpdate)
        .State("invalidateType", &Geoloom::invalidateType)
        .State("invalidateBounds", &Geoloom::invalidateBounds)
        .State("lastInvalidBounds", &Geoloom::lastInvalidBounds)
        .State("boundsSet", &Geoloom::boundsSet)
        .State("holeCount", &Geoloom::holeCount)
        .State("needHoleSync", &Geoloom::needHoleSync)
        .State("firstUpdate", &Geoloom::firstUpdate)
        .State("_isHeightSyncd", &Geoloom::_isHeightSyncd)
        .State("_isModifyingTerrain", &Geoloom::_isModifyingTerrain)
        .Operation("RequestHeightSaveback", &Geoloom::RequestHeightSaveback)
        .Operation("SaveBackToTerrain", &Geoloom::SaveBackToTerrain)
        .Operation("RevisionAllStamps", &Geoloom::RevisionAllStamps);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Geoloom::OnCreate() {
    // The composer created last becomes the remembered one, replacing any other.
    _instance = this;
    SyncTerrainList();
}

void Geoloom::OnEnable() { firstUpdate = true; }

// Enabling does not set the pointer again; the next call to instance() finds the composer by
// searching.
void Geoloom::OnDisable() {
    if (_instance == this) _instance = nullptr;
}

void Geoloom::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void Geoloom::SetIsModifyingTerrain(bool v) {
    // Only a change from true to false counts as finished, so setting false twice raises the event
    // once. The flag is stored before the event, so listeners already read the new value.
    const bool finished = _isModifyingTerrain && !v;
    _isModifyingTerrain = v;
    if (finished) OnFinishedUpdating.Invoke();
}

// ---------------------------------------------------------------------------------------------
// Tile lists

const std::vector<TerrainTile*>& Geoloom::terrains() const {
    // A single null entry puts the whole hand-set list out of use, and the searched list is
    // returned instead. The reference points into the composer, so it must not be held across a
    // change to either list.
    if (!explicitTerrains.empty() && std::find(explicitTerrains.begin(), explicitTerrains.end(), nullptr) == explicitTerrains.end())
        return explicitTerrains;
    return _terrains;
}

// Returns a copy that is not narrowed by culling, unlike terrains(). The search covers this
// object's children whatever terrainSearchMethod says, and a hand-set list comes back as it is,
// null entries included.
std::vector<TerrainTile*> Geoloom::GetAllTerrains() const {
    if (!explicitTerrains.empty()) return explicitTerrains;
    std::vector<TerrainTile*> tiles;
    sceneObject().GetComponentsInChildren<TerrainTile>(tiles);
    return tiles;
}

namespace {

bool HasData(const TerrainTile* t) { return t && t->terrainData; }

std::string NoDataMessage(const TerrainTile& t) {
    return "Terrain " + t.sceneObject().name() +
           " does not TerrainData and is not a valid Orvane terrain, removing from Geoloom update";
}

}  // namespace

// Rebuilds the list of tiles to work on. A complete hand-set list has priority and ends the call
// early; with a null entry, or with no tile left that has data, the search is used instead.
// Because _terrains is filled again from the scene, this also brings back tiles that
// CullTerrainList took out.
void Geoloom::SyncTerrainList() {
    if (!spawnProcessor) spawnProcessor = std::make_unique<SpawnProcessor>(this);

    if (!explicitTerrains.empty()) {
        bool allPresent = true;
        for (TerrainTile* t : explicitTerrains) {
            if (!t) {
                log().Error("Explicit terrain list has Null terrain in it, please fix");
                allPresent = false;
                break;
            }
            if (!t->drawInstanced) t->drawInstanced = true;
        }
        if (allPresent) {
            // A hand-set tile without data would fail in its records: it is dropped like a
            // searched one.
            for (std::size_t i = 0; i < explicitTerrains.size();) {
                // After an erase the next tile moves into position i, so the index advances only
                // past tiles that are kept.
                if (HasData(explicitTerrains[i])) {
                    ++i;
                    continue;
                }
                log().Error(NoDataMessage(*explicitTerrains[i]));
                explicitTerrains.erase(explicitTerrains.begin() + static_cast<std::ptrdiff_t>(i));
            }
            // If every hand-set tile was dropped, the list is now empty and the search below takes
            // over.
            if (!explicitTerrains.empty()) return;
        }
    }

    _terrains.clear();
    if (options.settings.terrainSearchMethod == TerrainSearchMethod::AllInScene)
        world().FindObjectsOfType<TerrainTile>(_terrains);
    else
        sceneObject().GetComponentsInChildren<TerrainTile>(_terrains);

    if (terrains().empty()) return;
    for (std::size_t i = 0; i < terrains().size();) {
        TerrainTile* t = terrains()[i];
        if (!t || !t->terrainData) {
            log().Error(t ? NoDataMessage(*t) : std::string("Terrain is null, removing from Geoloom update"));
            // terrains() gives a read-only reference, so the tile is removed from a copy that then
            // replaces _terrains. The index stays, as the following tile now sits at i.
            std::vector<TerrainTile*> rest = terrains();
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            _terrains = std::move(rest);
            continue;
        }
        t->drawInstanced = true;
        ++i;
    }
}

// Gives an empty default box for a tile without data. The tile's position is its corner, so half
// the size is added in x and z: a corner at 1000 with a size of 500 has its centre at 1250.
Bounds Geoloom::TileBox(const TerrainTile* tile) {
    if (!tile || !tile->terrainData) return {};
    const engine::Vector3 p = tile->GetPosition();
    const engine::Vector3 size = tile->terrainData->size;
    Bounds b;
    b.center = {p.x + size.x / 2, p.y, p.z + size.z / 2};
    b.extents = tile->terrainData->bounds().extents;
    return b;
}

// Takes the larger resolution and keeps the result within 512 to 1024. The 1 is taken off because
// a heightmap has one sample more than it has cells: 1025 gives 1024, 2049 is capped at 1024, and
// 257 with a 256 alphamap is raised to 512.
int Geoloom::MaskSize(int heightmapResolution, int alphamapResolution) {
    int size = std::min(std::max(alphamapResolution, heightmapResolution - 1), 1024);
    return size <= 512 ? 512 : size;
}

// ---------------------------------------------------------------------------------------------
// Invalidation and culling

void Geoloom::Invalidate(std::optional<Bounds> bounds, InvalidateType type) {
    // The first box of a round replaces the old region, and later ones enlarge it. A call without
    // a box asks for everything.
    if (!boundsSet && bounds) {
        invalidateBounds = *bounds;
        boundsSet = true;
    } else if (bounds) {
        invalidateBounds.Encapsulate(*bounds);
    } else {
        invalidateBounds = UnboundedBox();
    }
    // With no update pending the type is taken as it is. A different type on top of a pending one
    // widens the request to All, so neither is lost.
    if (!needUpdate)
        invalidateType = type;
    else if (type != invalidateType)
        invalidateType = InvalidateType::All;
    // Only marks the work; OnFrame does it. Several calls before the next frame therefore lead to
    // one Modify.
    needUpdate = true;
}

void Geoloom::CullTerrainList(bool boundsCull) {
    if (boundsCull) {
        Bounds cull = invalidateBounds;
        // The previous region is included because something that moved must also be redone where
        // it used to be. Extents are half sizes, hence the factor 2; an earlier region of
        // unbounded size is left out, or it would defeat the culling.
        if (2 * lastInvalidBounds.extents.x < kUnboundedCullSize) cull.Encapsulate(lastInvalidBounds);
        // Stores the new region alone, not the enlarged one, so the culling box does not grow from
        // update to update.
        lastInvalidBounds = invalidateBounds;
        std::vector<TerrainTile*> kept;
        for (TerrainTile* t : terrains())
            if (TileBox(t).Intersects(cull)) kept.push_back(t);
        // Assigned only after the loop, which may be walking _terrains itself through terrains().
        _terrains = std::move(kept);
    }
    if (modifiedTerrains.empty()) {
        modifiedTerrains = terrains();
    } else if (invalidateType == InvalidateType::All) {
        // The search before adding keeps a tile from waiting twice for the save-back.
        for (TerrainTile* t : terrains())
            if (std::find(modifiedTerrains.begin(), modifiedTerrains.end(), t) == modifiedTerrains.end())
                modifiedTerrains.push_back(t);
    }
}

// ---------------------------------------------------------------------------------------------
// Roads and cancellation

void Geoloom::AddRoadJob(Road* road, RoadSystem* rs, const Bounds& b) {
    // Asking again for the same road in the same system adds no second job, so OnFrame processes
    // the pair once.
    const std::pair<Road*, RoadSystem*> job{road, rs};
    if (std::find(roadJobs.begin(), roadJobs.end(), job) == roadJobs.end()) roadJobs.push_back(job);
    if (std::find(roadSystems.begin(), roadSystems.end(), rs) == roadSystems.end()) roadSystems.push_back(rs);
    if (!roadUpdateBounds) roadUpdateBounds = b;
}

void Geoloom::CancelModify(bool cancelRoads) {
    // Listeners are told before the spawn work and the road jobs are cancelled.
    OnCancelUpdating.Invoke();
    if (spawnProcessor) spawnProcessor->Cancel(dataCache.get());
    // Without cancelRoads the queued jobs stay and are handled by the next OnFrame.
    if (cancelRoads) {
        for (auto& [road, rs] : roadJobs)
            if (road) road->CancelJobs();
        roadJobs.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void Geoloom::OnFrame() {
    if (needUpdate) {
        // Cleared before the call, so an Invalidate made while Modify runs is kept for the next
        // frame instead of being wiped.
        needUpdate = false;
        Modify(false, false, false);
    }
    // Follows Modify within the same frame. CheckDone comes further down, after the trees, details
    // and objects have had their turn.
    if (spawnProcessor) {
        spawnProcessor->ApplyTrees();
        spawnProcessor->ApplyDetails();
        spawnProcessor->ApplyObjects();
    }
    if (dataCache) {
        for (auto& [tile, objectData] : dataCache->objectDatas) {
            if (!objectData || !objectData->clearMap) continue;
            // The active target is unset first, so the map is not still bound when it goes back to
            // the pool.
            gpu().SetActive(nullptr);
            gpu().ReleaseTemporary(objectData->clearMap);
            // The null marks the map as returned; otherwise the next frame would release it a
            // second time.
            objectData->clearMap = nullptr;
        }
    }
    if (spawnProcessor) spawnProcessor->CheckDone();
    for (auto& [road, rs] : roadJobs)
        if (road && rs) road->ProcessJobs(*rs);
    // The queue lasts one frame: jobs are processed once and dropped, and those with a null road
    // or system are dropped unprocessed.
    roadJobs.clear();
}

void Geoloom::OnAfterFrame() {
    // The composer's own flag lags behind the processor's static one, and the difference between
    // them marks the end of an update. Clearing boundsSet lets the next Invalidate start a fresh
    // region.
    if (_isModifyingTerrain && !SpawnProcessor::IsModifyingTerrain) {
        SetIsModifyingTerrain(false);
        boundsSet = false;
    }
}

// ---------------------------------------------------------------------------------------------
// CPU save-back

void Geoloom::RequestHeightSaveback() {
    if (_isHeightSyncd || modifiedTerrains.empty()) return;
    // At least one tile is taken even if the option is 0 or negative, so the queue always shrinks.
    // With ten tiles and a limit of 4, three calls handle 4, 4 and 2.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, options.settings.maxHeightSaveBackPerFrame)),
                                                modifiedTerrains.size());
    for (std::size_t i = 0; i < n; ++i)
        if (TerrainTile* t = modifiedTerrains[i]; t && t->terrainData) t->terrainData->SyncHeightmap();
    // Null tiles and tiles without data are removed along with the others, so they cannot block
    // the queue.
    modifiedTerrains.erase(modifiedTerrains.begin(), modifiedTerrains.begin() + static_cast<std::ptrdiff_t>(n));
    if (modifiedTerrains.empty()) _isHeightSyncd = true;
}

// Does the whole save-back at once, for alphamaps and heights and, where flagged, holes. It starts
// by syncing the list, so tiles culled from the last update are covered too.
void Geoloom::SaveBackToTerrain(bool forceFinishSpawnProcssing) {
    SyncTerrainList();
    // Applies spawn results that are ready before the textures are read back; without the flag
    // they are left to OnFrame.
    if (forceFinishSpawnProcssing && spawnProcessor) {
        spawnProcessor->ApplyTrees();
        spawnProcessor->ApplyDetails();
        spawnProcessor->ApplyObjects();
    }
    for (TerrainTile* t : terrains()) {
        if (!t || !t->terrainData) continue;
        t->terrainData->SyncTexture(engine::TerrainTextureKind::Alphamap);
        t->terrainData->SyncHeightmap();
        if (needHoleSync) t->terrainData->SyncTexture(engine::TerrainTextureKind::Holes);
    }
    // With all tiles copied, the pending queue and the hole flag are reset, and
    // RequestHeightSaveback returns at once while _isHeightSyncd stays true.
    needHoleSync = false;
    modifiedTerrains.clear();
    _isHeightSyncd = true;
}

}  // namespace rivlo
