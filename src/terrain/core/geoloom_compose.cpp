// One composition: gather, height pass, maps, splat and hole passes, spawning, write-back.
#include <algorithm>

#include "engine/gpu/gpu_device.hpp"
#include "engine/physics/height_field_collider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/map_gen.hpp"
#include "terrain/roads/road.hpp"
#include "terrain/splines/spline_path.hpp"

namespace rivlo {

using engine::Bounds;
using engine::RenderTexture;
using engine::TerrainTile;
using engine::TextureDesc;

namespace {

// Removes disabled entries in place and keeps the order of the rest, which matters because stamps
// are applied in list order.
template <class T>
void DropDisabled(std::vector<T*>& list) {
    std::erase_if(list, [](T* m) { return !m->IsEnabled(); });
}

// Takes the pointer by reference so that the caller's slot, often a cache entry, becomes null
// along with the release. A second call on the same slot then does nothing instead of returning
// the texture to the pool twice.
void Release(engine::GpuDevice& gpu, RenderTexture*& t) {
    if (t) gpu.ReleaseTemporary(t);
    t = nullptr;
}

// A height field collider on the tile follows what was written at once, also when the CPU
// copies may lag: its holes through a CPU sync of the hole map (which the tile forwards), its
// heights straight from the tile's height texture (the CPU heights catch up on their own sync,
// which then forwards the same values).
void FollowWithCollider(TerrainTile& tile, bool heights, bool holes) {
    engine::HeightFieldCollider* collider = tile.GetComponent<engine::HeightFieldCollider>();
    if (!collider || !tile.terrainData) return;
    engine::TerrainData& d = *tile.terrainData;
    if (holes) d.SyncTexture(engine::TerrainTextureKind::Holes);
    if (!heights) return;
    const RenderTexture& h = d.heightmapTexture();
    collider->size = {d.size.x, d.size.z};
    // With size.y = 600 the scale is 1200, so a texel at 0.5 stands 600 above the tile's base.
    collider->heightScale = 2 * d.size.y;  // a texel value of 0.5 is the top of the range
    const std::size_t n = static_cast<std::size_t>(h.Width()) * static_cast<std::size_t>(h.Height());
    collider->SetHeights(h.Width(), std::span<const std::uint16_t>(h.DataU16(), n));
}

}  // namespace

// Sorts the result of one hierarchy search by interface. The casts are independent, so a component
// that implements several interfaces lands in several lists and takes part in several passes. The
// lists keep the search order, which is also the order in which stamps are applied.
void Geoloom::GatherModifiers() {
    allModifiers.clear();
    sceneObject().GetComponentsInChildren<IModifier>(allModifiers);
    heightmapModifiers.clear();
    splatmapModifiers.clear();
    holeModifiers.clear();
    for (IModifier* m : allModifiers) {
        if (auto* h = dynamic_cast<IHeightModifier*>(m); h && m->IsEnabled()) heightmapModifiers.push_back(h);
        if (auto* t = dynamic_cast<ITextureModifier*>(m); t && m->IsEnabled()) splatmapModifiers.push_back(t);
        // Hole stamps that are enabled but not valid are left out here, so a scene with only such
        // stamps has an empty list and HolePass treats it as having no holes.
        if (auto* o = dynamic_cast<IHoleModifier*>(m); o && m->IsEnabled() && o->IsValidHoleStamp())
            holeModifiers.push_back(o);
    }
    // From here on allModifiers holds only enabled entries; Modify runs Initialize and Dispose
    // over this list.
    DropDisabled(allModifiers);
    // Distinct entries, first occurrence kept.
    for (std::size_t i = 0; i < allModifiers.size(); ++i)
        allModifiers.erase(std::remove(allModifiers.begin() + static_cast<std::ptrdiff_t>(i) + 1, allModifiers.end(),
                                       allModifiers[i]),
                           allModifiers.end());
}

// Gives each tile of the culled list just the layers of the splat stamps whose bounds meet its
// box. The tile's previous layer list is replaced, so a tile that no stamp meets ends up with an
// empty one.
void Geoloom::SyncLayersWithoutSanitising() {
    for (TerrainTile* tile : terrains()) {
        const Bounds box = TileBox(tile);
        layerScratch_.clear();
        for (ITextureModifier* m : splatmapModifiers)
            if (m->GetBounds().Intersects(box)) m->InqTerrainLayers(*tile, layerScratch_);
        // Distinct layers in first-occurrence order; empty references are dropped (they would
        // take a layer position and an alpha channel of their own).
        TerrainLayerList distinct;
        // Layers are compared by object, not by content: [A, null, B, A] becomes [A, B], while two
        // separate layers with equal settings both stay.
        for (const auto& layer : layerScratch_)
            if (layer && std::find(distinct.begin(), distinct.end(), layer) == distinct.end()) distinct.push_back(layer);
        tile->terrainData->SetTerrainLayers(std::move(distinct));
    }
}

// Each stamp gets the result so far in current and a second buffer, other, for its output.
// Ownership of the returned texture passes to the caller; Modify stores it in the cache and
// WriteBack releases it.
RenderTexture* Geoloom::GenerateHeightmap(HeightmapData& heightmapData,
                                          const std::vector<IHeightModifier*>& heightmapModifiers,
                                          const Bounds& terrainBounds, OcclusionData& od) {
    TerrainTile& tile = *heightmapData.terrain;
    engine::GpuDevice& gpu = tile.world().gpu();
    TextureDesc d = tile.terrainData->heightmapDescriptor();
    d.width = d.height = tile.terrainData->heightmapTexture().Width();
    d.randomWrite = true;
    RenderTexture* current = gpu.GetTemporary(d, kHeightRt1Name);
    RenderTexture* other = gpu.GetTemporary(d, kHeightRt2Name);
    current->SetWrap(engine::WrapMode::Clamp);
    other->SetWrap(engine::WrapMode::Clamp);
    // Both buffers come from a pool and may hold old contents. Zeroing them gives the first stamp
    // a flat base and makes the result 0 where no stamp applies.
    gpu.Clear(*current, {0, 0, 0, 0});
    gpu.Clear(*other, {0, 0, 0, 0});
    // The buffers swap only when a stamp reports true; after false, current is still the valid
    // result. For stamps returning true, false, true the result moves from rt1 to rt2, stays
    // there, then returns to rt1.
    for (IHeightModifier* m : heightmapModifiers)
        if (m->GetBounds().Intersects(terrainBounds) && m->ApplyHeightStamp(current, other, heightmapData, od))
            std::swap(current, other);
    gpu.SetActive(nullptr);
    // After an odd number of swaps other is the buffer taken as rt1, so the release goes by role,
    // not by the name used when it was taken.
    gpu.ReleaseTemporary(other);
    return current;
}

// Runs the passes in dependency order: layers, heights, normals, splats, holes, roads and
// spawning, then write-back. An inactive composer returns before any event or state change except
// noAsyncReadback. On a full run _isModifyingTerrain is not cleared here, since spawn work may
// outlast this call.
void Geoloom::Modify(bool writeToCPU, bool noAsync, bool boundsCull) {
    (void)boundsCull;
    noAsyncReadback = noAsync;
    if (!isActiveAndEnabled()) return;

    _isModifyingTerrain = true;
    CancelModify(false);
    OnBeginUpdating.Invoke();
    _isHeightSyncd = false;
    // The sync has to come first because the first one also creates spawnProcessor, which is used
    // below without a null check. The tile list is then saved before culling narrows it, as the
    // layer sanitising needs the full list.
    SyncTerrainList();
    unculled_ = terrains();
    CullTerrainList(boundsSet);
    if (terrains().empty()) {
        CancelModify(true);
        return;
    }
    // A copy, so that every later pass walks the same tiles in the same order even if the member
    // list changes.
    const std::vector<TerrainTile*> tiles = terrains();

    GatherModifiers();
    spawnProcessor->InitSystem();

    // The pending road region and systems are consumed once: cached spline renders inside the
    // region are cleared, then both are reset so the next composition starts without them.
    if (roadUpdateBounds) {
        for (RoadSystem* rs : roadSystems)
            if (rs && rs->splinePath) rs->splinePath->ClearSplineRenders(*roadUpdateBounds);
    }
    roadUpdateBounds.reset();
    roadSystems.clear();

    for (IModifier* m : allModifiers) m->Initialize();

    // Sanitising works on the tiles from before culling, so tiles outside the invalidated region
    // can be updated too; the other branch touches only the culled ones.
    if (options.settings.keepLayersInSync)
        SanatizeTerrainLayers(splatmapModifiers, unculled_);
    else
        SyncLayersWithoutSanitising();
    // Filters again because a splat stamp may have been disabled since gathering, for example
    // during Initialize; it should not request maps or be applied.
    DropDisabled(splatmapModifiers);

    // The flags are not reset per tile: one stamp that needs a map turns it on for all composed
    // tiles, whether or not its bounds meet them.
    bool needCurvatureMap = false, needFlowMap = false;
    for (TerrainTile* tile : tiles) {
        for (ITextureModifier* m : splatmapModifiers) {
            needCurvatureMap |= m->NeedCurvatureMap();
            needFlowMap |= m->NeedFlowMap();
        }
        for (IHoleModifier* m : holeModifiers) {
            needCurvatureMap |= m->NeedCurvatureMap();
            needFlowMap |= m->NeedFlowMap();
        }
        spawnProcessor->InitTerrain(tile, invalidateType, needCurvatureMap, needFlowMap);
    }

    dataCache = std::make_unique<DataCache>();
    DataCache& cache = *dataCache;
    // The first tile's resolutions set the size of the masks, normal maps and curvature maps for
    // all tiles, so the tiles are expected to share them. With rh = 1025 and ra = 512 the mask
    // size is max(512, 1024) = 1024; with 257 and 256 it is raised to 512.
    const int rh = tiles.front()->terrainData->heightmapTexture().Width();
    const int ra = tiles.front()->terrainData->alphamapResolution;
    const int maskSize = MaskSize(rh, ra);

    const int n = static_cast<int>(tiles.size());
    for (int i = 0; i < n; ++i) {
        TerrainTile* tile = tiles[static_cast<std::size_t>(i)];
        Report("heights", i, n);
        HeightmapData data(tile);
        OcclusionData& od = cache.AddOcclusionData(tile, maskSize);
        cache.heightMaps[tile] = GenerateHeightmap(data, heightmapModifiers, TileBox(tile), od);
    }
    Report("heights", n, n);
    // Seaming needs the heights of all tiles, so it cannot move into the loop above. It also has
    // to precede the normals, which are generated from the whole set of height maps and would
    // otherwise show the unseamed edges.
    SeamHeightMaps(cache);
    for (int i = 0; i < n; ++i) {
        TerrainTile* tile = tiles[static_cast<std::size_t>(i)];
        Report("normals", i, n);
        cache.normalMaps[tile] = MapGen::GenerateNormalMap(tile, cache.heightMaps, rh, rh);
    }
    Report("normals", n, n);

    for (int i = 0; i < n; ++i) {
        TerrainTile* tile = tiles[static_cast<std::size_t>(i)];
        Report("splats", i, n);
        const Bounds box = TileBox(tile);
        RenderTexture* curvature = needCurvatureMap ? MapGen::GenerateCurvatureMap(tile, cache.normalMaps, ra, ra) : nullptr;
        RenderTexture* flow = needFlowMap ? MapGen::GenerateFlowMap(tile, cache.heightMaps) : nullptr;
        // Null is stored when a map is not needed; the hole pass gets that null, and Release
        // accepts it.
        cache.curvatureMaps[tile] = curvature;
        cache.flowMaps[tile] = flow;
        TextureData data(tile, 0, cache.heightMaps.Get(tile), cache.normalMaps.Get(tile), curvature, flow);
        GenerateSplatmaps(data, splatmapModifiers, box, *cache.occlusionDatas.Get(tile));
        // The splat step leaves its two result textures in data. The cache takes them over for the
        // hole pass and spawning, and WriteBack releases them.
        cache.indexMaps[tile] = data.indexMap;
        cache.weightMaps[tile] = data.weightMap;
    }
    Report("splats", n, n);

    HolePass(tiles);

    for (auto& [road, rs] : roadJobs)
        if (road && rs) road->LaunchJobs(*rs);
    Report("spawning", 0, 1);
    spawnProcessor->GenerateSpawnables(tiles, cache);
    Report("spawning", 1, 1);
    // Road launch and spawning run after the first seam pass and work with the same cache, so the
    // edges are matched once more before anything is written into the tiles.
    SeamHeightMaps(cache);
    SeamAlphaMaps(cache);

    WriteBack(tiles, writeToCPU);

    for (IModifier* m : allModifiers) m->Dispose();

    // The first composition after enabling brings the CPU heights up to date even when writeToCPU
    // is false. No composed tile lags afterwards, so the list of lagging tiles is emptied.
    if (firstUpdate) {
        for (TerrainTile* tile : tiles) tile->terrainData->SyncHeightmap();
        modifiedTerrains.clear();
        firstUpdate = false;
    }
}

// Builds a hole map per tile while hole stamps exist. Without stamps, holeCount tells whether the
// previous composition had some: going from 2 to 0 fills the tiles solid once, and later runs do
// nothing here.
void Geoloom::HolePass(const std::vector<TerrainTile*>& tiles) {
    engine::GpuDevice& g = gpu();
    DataCache& cache = *dataCache;
    const int n = static_cast<int>(tiles.size());
    if (!holeModifiers.empty()) {
        holeCount = static_cast<int>(holeModifiers.size());
        for (int i = 0; i < n; ++i) {
            TerrainTile* tile = tiles[static_cast<std::size_t>(i)];
            Report("holes", i, n);
            HoleData data(tile, cache.heightMaps.Get(tile), cache.normalMaps.Get(tile), cache.curvatureMaps.Get(tile),
                          cache.flowMaps.Get(tile), cache.indexMaps.Get(tile), cache.weightMaps.Get(tile));
            OcclusionData& od = *cache.occlusionDatas.Get(tile);
            const int res = tile->terrainData->holesResolution();
            const TextureDesc d{res, res, engine::TerrainData::kHoleFormat};
            RenderTexture* current = g.GetTemporary(d);
            RenderTexture* other = g.GetTemporary(d);
            // Only current gets a start value, 1 for solid. The swap below is unconditional,
            // unlike in the height pass, so a hole stamp has to write its complete result into
            // other; texels it skips would keep old pool contents.
            g.Clear(*current, {1, 1, 1, 1});
            for (IHoleModifier* m : holeModifiers) {
                // Stamps are checked again because their state may have changed since gathering.
                // If all are skipped, the map stays solid and is still written back.
                if (!m->IsValidHoleStamp() || !m->IsEnabled()) continue;
                m->ApplyHoleStamp(current, other, data, od);
                std::swap(current, other);
            }
            g.SetActive(nullptr);
            g.ReleaseTemporary(other);
            cache.holeMaps[tile] = current;
        }
        Report("holes", n, n);
    } else if (holeCount > 0) {
        // The last hole stamp went away: every composed tile becomes solid once. The copies
        // may leave the CPU holes behind, so they still count as needing a sync.
        holeCount = 0;
        needHoleSync = true;
        for (TerrainTile* tile : tiles) {
            engine::TerrainData& data = *tile->terrainData;
            const int res = data.holesResolution();
            RenderTexture* solid = g.GetTemporary({res, res, engine::TerrainData::kHoleFormat});
            g.Clear(*solid, {1, 1, 1, 1});
            data.CopyRenderTextureToTexture(g, *solid, engine::TerrainTextureKind::Holes, 0, {0, 0, res, res}, {0, 0}, true);
            g.ReleaseTemporary(solid);
            FollowWithCollider(*tile, false, true);
        }
        g.SetActive(nullptr);
    }
}

// Copies the composed maps into the tiles and releases the pooled textures. Holes are written
// whenever a map exists; All also writes splats and heights, Tree writes neither, and other kinds
// write splats only. The releases do not depend on the kind, so a skipped write does not leak a
// texture.
void Geoloom::WriteBack(const std::vector<TerrainTile*>& tiles, bool writeToCPU) {
    engine::GpuDevice& g = gpu();
    DataCache& cache = *dataCache;
    const int n = static_cast<int>(tiles.size());
    for (int i = 0; i < n; ++i) {
        TerrainTile* tile = tiles[static_cast<std::size_t>(i)];
        Report("write-back", i, n);
        if (observer) observer->BeforeWriteBack(*tile, cache);
        engine::TerrainData& data = *tile->terrainData;
        bool holesWritten = false, heightsWritten = false;
        if (!holeModifiers.empty()) {
            // A reference into the cache, so Release also clears the entry; a tile without a map
            // gets a null entry and is skipped.
            RenderTexture*& holes = cache.holeMaps[tile];
            if (holes) {
                g.SetActive(holes);
                data.CopyActiveRenderTextureToTexture(g, engine::TerrainTextureKind::Holes, 0,
                                                      {0, 0, holes->Width(), holes->Height()}, {0, 0}, !writeToCPU);
                needHoleSync = !writeToCPU;
                holesWritten = true;
            }
            Release(g, holes);
        }
        RenderTexture*& index = cache.indexMaps[tile];
        RenderTexture*& weight = cache.weightMaps[tile];
        if (invalidateType != InvalidateType::Tree) RasterizeSplatMaps(tile, index, weight, writeToCPU);
        g.SetActive(nullptr);
        Release(g, index);
        Release(g, weight);

        RenderTexture*& heights = cache.heightMaps[tile];
        if (invalidateType == InvalidateType::All && heights) {
            g.SetActive(heights);
            data.CopyActiveRenderTextureToHeightmap(g, {0, 0, heights->Width(), heights->Height()}, {0, 0},
                                                    writeToCPU ? engine::TerrainHeightSync::HeightAndLod
                                                               : engine::TerrainHeightSync::None);
            heightsWritten = true;
        }
        g.SetActive(nullptr);
        Release(g, cache.flowMaps[tile]);
        Release(g, cache.curvatureMaps[tile]);
        Release(g, cache.normalMaps[tile]);
        Release(g, heights);
        if (OcclusionData* od = cache.occlusionDatas.Get(tile)) od->Dispose();
        // Comes after the copies because the collider reads the tile's own textures; the pooled
        // ones are already released at this point.
        FollowWithCollider(*tile, heightsWritten, holesWritten);
    }
    Report("write-back", n, n);
}

}  // namespace rivlo
