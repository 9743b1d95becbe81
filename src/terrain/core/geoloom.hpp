#pragma once
// The terrain composer: the one component of a scene that rebuilds its terrain tiles from the
// stamps below it. A stamp that is enabled or disabled invalidates it with its bounds; in the
// next frame the composer recomposes every tile whose box meets the invalidated region (united
// with the previous one): the height pass, seams, normal, curvature and flow maps, the splat
// and hole passes, road launch and spawning, seams again, and the write-back of holes, alpha
// maps and heights into the tiles. Every pooled render texture it takes is released within the
// composition. It polls the spawn processor every frame and raises OnFinishedUpdating after the
// frame in which the spawn work is done.
//
// Heights never start from a tile's existing data: a tile no height modifier touches composes
// to height 0. The physics height field of a tile follows every height write-back.
//
// The splat steps (GenerateSplatmaps, RasterizeSplatMaps, SanatizeTerrainLayers), the seams
// (SeamHeightMaps, SeamAlphaMaps) and the map generation live in files of their own.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event_list.hpp"
#include "engine/scene/type_info.hpp"
#include "terrain/core/composition_observer.hpp"
#include "terrain/core/data_cache.hpp"
#include "terrain/core/invalidate_type.hpp"
#include "terrain/core/modifier.hpp"
#include "terrain/core/options.hpp"
#include "terrain/core/spawn_processor.hpp"

namespace engine {
class GpuDevice;
class GraphicsBuffer;
class RenderTexture;
class TerrainTile;
class World;
}  // namespace engine

namespace rivlo {

class Road;
class RoadSystem;

class Geoloom : public engine::Component {
public:
    static constexpr const char* kTypeName = "Geoloom";
    static constexpr const char* kDescription = "Composes the terrain tiles below it from the stamps below it whenever a stamp changes.";
    static constexpr const char* kHeightRt1Name = "Geoloom::GenerateHeights:rt1";
    static constexpr const char* kHeightRt2Name = "Geoloom::GenerateHeights:rt2";
    static constexpr const char* kHeightSeamShaderName = "GeoloomHeightSeamer";
    static constexpr const char* kAlphaSeamShaderName = "GeoloomAlphaSeamer";
    static constexpr const char* kRasterToTerrainShaderName = "GeoloomRasterToTerrain";
    // A box whose x-extent doubled reaches this counts as unbounded for culling.
    static constexpr float kUnboundedCullSize = 99999;

    using DataCache = rivlo::DataCache;

    // --- serialized
    Options options;
    std::vector<engine::TerrainTile*> explicitTerrains;  // optional hand-set tile list

    // --- static events (process-wide, like the instance)
    static engine::Event<const TerrainLayerList&> OnTerrainLayersChanged;  // after layer sanitising
    static engine::EventList OnFinishedUpdating;
    static engine::EventList OnBeginUpdating;
    static engine::EventList OnCancelUpdating;

    // --- run-time state
    bool needHoleSync = false;  // hole maps were copied with delayed CPU sync
    int holeCount = 0;          // hole modifiers of the last composition that had any
    std::vector<engine::TerrainTile*> _terrains;  // found by search, narrowed by culling
    static Geoloom* _instance;
    std::unique_ptr<SpawnProcessor> spawnProcessor;  // made by the first terrain-list sync
    InvalidateType invalidateType = InvalidateType::All;
    bool needUpdate = false;
    engine::Bounds invalidateBounds;   // union of the regions invalidated since the last composition
    engine::Bounds lastInvalidBounds;  // the region composed last time; the empty box at the origin at first
    bool boundsSet = false;
    bool firstUpdate = false;  // set when enabled: the next composition syncs heights to the CPU
    bool _isHeightSyncd = false;
    bool _isModifyingTerrain = false;
    bool _isAddingHeightStamp = false;
    std::array<float, 32> indexRemap{};
    std::unique_ptr<engine::GraphicsBuffer> indexRemapBuffer;  // exists during an alpha seam pass
    std::vector<std::pair<Road*, RoadSystem*>> roadJobs;
    std::vector<RoadSystem*> roadSystems;
    std::optional<engine::Bounds> roadUpdateBounds;
    static bool noAsyncReadback;  // spawn jobs read GPU results synchronously
    std::vector<IModifier*> allModifiers;
    std::vector<IHeightModifier*> heightmapModifiers;
    std::vector<ITextureModifier*> splatmapModifiers;
    std::vector<IHoleModifier*> holeModifiers;
    std::unique_ptr<DataCache> dataCache;
    std::vector<engine::TerrainTile*> modifiedTerrains;  // tiles whose CPU heights lag
    CompositionObserver* observer = nullptr;  // a tool watching the compositions; not serialized

    Geoloom();
    ~Geoloom() override;

    // The current composer; when none is recorded for this world, the first Geoloom found in
    // it (recorded). Null when the world has none.
    static Geoloom* instance(engine::World& world);
    // The recorded composer, without a search.
    static Geoloom* instance() { return _instance; }

    // explicitTerrains when non-empty and without a missing entry, else _terrains.
    const std::vector<engine::TerrainTile*>& terrains() const;
    void SetTerrains(std::vector<engine::TerrainTile*> tiles) { _terrains = std::move(tiles); }

    bool IsHeightSyncd() const { return _isHeightSyncd; }
    void SetIsHeightSyncd(bool v) { _isHeightSyncd = v; }
    bool IsModifyingTerrain() const { return _isModifyingTerrain; }
    // Turning it from true to false raises OnFinishedUpdating.
    void SetIsModifyingTerrain(bool v);
    bool IsAddingHeightStamp() const { return _isAddingHeightStamp; }
    void SetIsAddingHeightStamp(bool v) { _isAddingHeightStamp = v; }
    bool IsUsingTessvane() const { return false; }

    // explicitTerrains when non-empty, else every tile in the composer's hierarchy.
    std::vector<engine::TerrainTile*> GetAllTerrains() const;
    void SyncTerrainList();
    // Merges a region (none: everything) and a kind into the pending composition, which runs in
    // the next frame.
    void Invalidate(std::optional<engine::Bounds> bounds, InvalidateType type);
    void AddRoadJob(Road* road, RoadSystem* rs, const engine::Bounds& b);
    // Runs one composition now. boundsCull is not read: culling follows boundsSet.
    void Modify(bool writeToCPU, bool noAsync, bool boundsCull);
    void CancelModify(bool cancelRoads);
    void RequestHeightSaveback();
    void SaveBackToTerrain(bool forceFinishSpawnProcssing);
    void RevisionAllStamps() {}
    void CullTerrainList(bool boundsCull);

    // The height pass of one tile: a ping-pong pair through every height modifier whose bounds
    // meet the tile's height box; returns the current buffer (the caller releases it).
    static engine::RenderTexture* GenerateHeightmap(HeightmapData& heightmapData,
                                                    const std::vector<IHeightModifier*>& heightmapModifiers,
                                                    const engine::Bounds& terrainBounds, OcclusionData& od);

    // --- splat steps
    void GenerateSplatmaps(TextureData& splatmapData, const std::vector<ITextureModifier*>& modifiers,
                           const engine::Bounds& terrainBounds, OcclusionData& od);
    void RasterizeSplatMaps(engine::TerrainTile* terrain, engine::RenderTexture* indexMap,
                            engine::RenderTexture* weightMap, bool writeToCPU);
    void SanatizeTerrainLayers(const std::vector<ITextureModifier*>& modifiers,
                               const std::vector<engine::TerrainTile*>& allTerrains);
    static bool DoTerrainLayersMatch(const TerrainLayerList& a, const TerrainLayerList& b);

    // --- seams
    void SeamHeightMaps(DataCache& cache);
    void SeamAlphaMaps(DataCache& cache);
    // Fills indexRemap for the neighbour's layers (at most 32; later entries keep their values),
    // uploads it and binds it as "_Mapping" to the alpha seam kernel.
    void MapIndecies(int kernelIndex, engine::TerrainTile& terrain, engine::TerrainTile& neighbor);
    // Position of `layer` (the same object) in `protos`, or −1.
    static float FindIndex(const TerrainLayerList& protos, const std::shared_ptr<engine::TerrainLayer>& layer);

    // The box a tile is composed against: centre (x + sx/2, y, z + sz/2), the extents of the
    // tile data's bounds; the empty box at the origin for a missing tile or data.
    static engine::Bounds TileBox(const engine::TerrainTile* tile);
    // Occlusion mask size for a composition: max(Ra, Rh − 1), at most 1024, at least 512.
    static int MaskSize(int heightmapResolution, int alphamapResolution);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnAfterFrame() override;

    static void Reflect(engine::Reflector<Geoloom>& r);

private:
    engine::GpuDevice& gpu() const;
    void Report(std::string_view pass, int tile, int tileCount) {
        if (observer) observer->OnPass(pass, tile, tileCount);
    }
    void GatherModifiers();
    void SyncLayersWithoutSanitising();
    void HolePass(const std::vector<engine::TerrainTile*>& tiles);
    void WriteBack(const std::vector<engine::TerrainTile*>& tiles, bool writeToCPU);

    std::vector<engine::TerrainTile*> unculled_;  // the tile list of the composition's start
    TerrainLayerList layerScratch_;
};

}  // namespace rivlo
