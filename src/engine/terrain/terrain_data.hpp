#pragma once
// The maps and scatter data of a terrain tile: a 16-bit height map, RGBA8 alpha maps (four
// layers per texture), a hole map, detail layers, tree instances and the prototypes they use.
//
// Each map lives in a texture that GPU passes can copy into (the tile's "GPU copy"). Heights
// and holes also have a CPU copy, which sampling and the physics height field read: copies
// into the textures either update it at once or leave it stale until SyncHeightmap() /
// SyncTexture(), and every CPU update tells the sync listeners (a collider that follows the
// tile). Alpha maps have a single store, so their CPU sync only clears the pending flag.
//
// Layout: texel x runs along local x and texel y along local z, (0, 0) at the −x, −z corner.
// Height texel (i, j) is the vertex at local (i · scale x, j · scale z) with scale = size /
// (resolution − 1); hole texel (i, j) is the cell between vertices i, i + 1 and j, j + 1 (1 =
// solid ground, 0 = hole). Height texel value v stands for 2 · v · size y metres, so 0.5 is the
// top of the height range.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/core/vector.hpp"
#include "engine/gpu/readback.hpp"
#include "engine/gpu/render_texture.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/terrain/terrain_height_source.hpp"
#include "engine/terrain/terrain_layer.hpp"
#include "engine/terrain/terrain_prototypes.hpp"

namespace engine {

class GpuDevice;
class Log;

// What a copy into the height map does to the CPU heights.
enum class TerrainHeightSync { None, HeightAndLod };
// The tile textures other than the height map that passes can copy into.
enum class TerrainTextureKind { Alphamap, Holes };
// What a sync listener is told about.
enum class TerrainSyncKind { Heights, Holes };

class TerrainData {
public:
    static constexpr const char* kTypeName = "TerrainData";
    static constexpr int kMinHeightmapResolution = 3;
    static constexpr int kMaxHeightmapResolution = 4097;
    static constexpr int kMaxMapResolution = 4096;

    // Serialized settings, read when the data is prepared; change them afterwards through the
    // setters below, which keep the maps consistent.
    Vector3 size{64, 32, 64};       // x and z extent, y = height range (metres)
    int heightmapResolution = 33;   // 2^n + 1
    int alphamapResolution = 32;
    int detailResolution = 32;
    DetailScatterMode detailScatterMode = DetailScatterMode::CoverageMode;
    TerrainHeightSource heights;
    std::vector<std::shared_ptr<TerrainLayer>> layers;
    std::vector<TreePrototype> treePrototypes;
    std::vector<TreeInstance> treeInstances;
    std::vector<DetailPrototype> detailPrototypes;

    TerrainData();  // maps of the default settings, flat and solid
    TerrainData(const TerrainData&) = delete;
    TerrainData& operator=(const TerrainData&) = delete;

    static void Reflect(Reflector<TerrainData>& r);

    // Checks the settings (a bad resolution is logged and replaced by the nearest valid one),
    // makes the maps and fills the heights from `heights`. `label` starts every message;
    // `assetRoot` resolves the height file; `origin` is the world position of the tile's −x,
    // −z corner, where noise is sampled. Runs once; later calls do nothing.
    void Prepare(Log& log, const std::string& label, const std::filesystem::path& assetRoot, Vector3 origin);
    // Where a file described this data ("FILE: /json/pointer"); Prepare's messages start there.
    void SetSourceLocation(const std::string& where) { sourceLocation_ = where; }
    const std::string& sourceLocation() const { return sourceLocation_; }
    bool prepared() const { return prepared_; }

    // --- size and resolutions
    void SetSize(Vector3 s);
    // Vertex spacing in x and z, and size y.
    Vector3 heightmapScale() const;
    // (size x / 2, size y / 2, size z / 2) around the centre of the tile's local box.
    Bounds bounds() const;
    // Reallocates the height and hole maps (flat, solid); the resolution is made valid.
    void SetHeightmapResolution(int resolution);
    int holesResolution() const { return holesTexture_->Width(); }
    void SetAlphamapResolution(int resolution);
    void SetDetailResolution(int resolution);
    int detailWidth() const { return detailRes_; }
    int detailHeight() const { return detailRes_; }
    // R16, resolution², no random write: what passes make "like the height map".
    TextureDesc heightmapDescriptor() const;
    static constexpr TextureFormat kHoleFormat = TextureFormat::R8;
    static constexpr TextureFormat kAlphamapFormat = TextureFormat::RGBA8;

    // --- heights (CPU copy)
    std::span<const std::uint16_t> heightCodes() const { return heightCodes_; }
    // Height of vertex (x, z) above the tile, in metres, and as a fraction of size y.
    float GetHeight(int x, int z) const;
    float GetNormalizedHeight(int x, int z) const;
    // Bilinear height above the tile at normalised tile coordinates (0 … 1 across the tile).
    float GetInterpolatedHeight(float u, float v) const;
    // Writes a block of heights given as fractions of size y (1 = the top of the range), into
    // both copies, and tells the listeners.
    void SetHeights(int xBase, int zBase, int width, int depth, std::span<const float> fractions);
    void SetHeightCodes(std::span<const std::uint16_t> codes);  // the whole map

    // --- heights (GPU copy) and copies into it
    const RenderTexture& heightmapTexture() const { return *heightmapTexture_; }
    RenderTexture& heightmapTexture() { return *heightmapTexture_; }
    // Copies `region` of the device's active texture (or of `source`) into the height map at
    // `dest`. An R16 source is copied exactly; other formats convert through their values.
    // With HeightAndLod the CPU heights follow at once; with None they stay as they were until
    // SyncHeightmap(). False, with a message in `error`, when there is no source or the region
    // does not fit; nothing changes then.
    bool CopyActiveRenderTextureToHeightmap(GpuDevice& gpu, RectInt region, Vector2Int dest, TerrainHeightSync sync);
    bool CopyRenderTextureToHeightmap(GpuDevice& gpu, const Texture& source, RectInt region, Vector2Int dest,
                                      TerrainHeightSync sync);
    // Brings the CPU heights up to the height map and tells the listeners.
    void SyncHeightmap();
    bool IsHeightmapSynced() const { return !heightsPending_; }

    // --- alpha maps
    const std::vector<std::shared_ptr<TerrainLayer>>& terrainLayers() const { return layers; }
    // An equal list (same objects in the same order) changes nothing. Otherwise the alpha
    // textures are resized to ⌈layers / 4⌉: weights at kept positions stay, new positions are
    // empty, and a tile that had no layers starts with the first layer everywhere.
    void SetTerrainLayers(std::vector<std::shared_ptr<TerrainLayer>> newLayers);
    int alphamapLayers() const { return static_cast<int>(layers.size()); }
    int alphamapTextureCount() const { return static_cast<int>(alphamapTextures_.size()); }
    RenderTexture& alphamapTexture(int index) { return *alphamapTextures_.at(static_cast<std::size_t>(index)); }
    const RenderTexture& alphamapTexture(int index) const { return *alphamapTextures_.at(static_cast<std::size_t>(index)); }
    // Weight of layer `layer` at alpha texel (x, y); 0 outside.
    float GetAlpha(int x, int y, int layer) const;
    void SetAlpha(int x, int y, int layer, float weight);

    // --- holes
    RenderTexture& holesTexture() { return *holesTexture_; }
    const RenderTexture& holesTexture() const { return *holesTexture_; }
    // CPU copy: true when cell (x, z) is a hole; false outside the map.
    bool IsHole(int x, int z) const;
    // One byte per cell, non-zero for a hole, row z = 0 first.
    std::span<const std::uint8_t> holeMask() const { return holeMask_; }
    // Sets a block of cells (true = solid) in both copies and tells the listeners.
    void SetHoles(int xBase, int zBase, int width, int depth, std::span<const bool> solid);

    // Copies `region` of the active texture (or `source`) into alpha map `index` or the hole
    // map at `dest`: exact when the formats match, converted through values otherwise. The
    // hole CPU copy follows at once unless allowDelayedCPUSync; then it waits for SyncTexture.
    bool CopyActiveRenderTextureToTexture(GpuDevice& gpu, TerrainTextureKind kind, int index, RectInt region,
                                          Vector2Int dest, bool allowDelayedCPUSync);
    bool CopyRenderTextureToTexture(GpuDevice& gpu, const Texture& source, TerrainTextureKind kind, int index,
                                    RectInt region, Vector2Int dest, bool allowDelayedCPUSync);
    void SyncTexture(TerrainTextureKind kind);
    bool IsTextureSynced(TerrainTextureKind kind) const {
        return kind == TerrainTextureKind::Holes ? !holesPending_ : !alphaPending_;
    }

    // --- trees
    // Instances whose prototype index falls outside the new list are removed.
    void SetTreePrototypes(std::vector<TreePrototype> prototypes);
    // With snapToHeightmap, each instance's y becomes the height under it.
    void SetTreeInstances(std::vector<TreeInstance> instances, bool snapToHeightmap);
    int treeInstanceCount() const { return static_cast<int>(treeInstances.size()); }

    // --- details
    // A list that differs from the current one resets every detail layer to zero.
    void SetDetailPrototypes(std::vector<DetailPrototype> prototypes);
    void SetDetailScatterMode(DetailScatterMode mode) { detailScatterMode = mode; }
    // Row-major width × height block of layer `layer` from (xBase, yBase); empty when out of range.
    std::vector<int> GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const;
    // Writes a row-major block (`width` columns) into layer `layer`; the part outside is dropped.
    void SetDetailLayer(int xBase, int yBase, int layer, std::span<const int> values, int width);

    // --- followers
    using SyncListener = std::function<void(TerrainSyncKind)>;
    int AddSyncListener(SyncListener listener);
    void RemoveSyncListener(int id);
    // Count up on every CPU update of the heights or holes.
    std::uint64_t heightsVersion() const { return heightsVersion_; }
    std::uint64_t holesVersion() const { return holesVersion_; }
    // Counts up on every change of the detail prototypes, resolution or layers.
    std::uint64_t detailsVersion() const { return detailsVersion_; }

    // Error of the last failed copy.
    const std::string& lastError() const { return lastError_; }

private:
    void AllocateHeightMaps();
    void AllocateAlphamaps();
    void AllocateDetails();
    bool CopyInto(GpuDevice& gpu, const Texture* source, Texture& target, RectInt region, Vector2Int dest);
    void HeightsChanged();
    void HolesChanged();
    void Notify(TerrainSyncKind kind);
    bool Fail(std::string message);

    // The sizes the maps were made with; the settings above may have been edited since.
    int heightRes() const { return heightmapTexture_->Width(); }
    int alphaRes_ = 0, detailRes_ = 0;
    int alphaLayers_ = 0;  // layers the alpha textures were made for
    bool prepared_ = false;
    std::string sourceLocation_;
    std::vector<std::uint16_t> heightCodes_;
    std::vector<std::uint8_t> holeMask_;
    std::unique_ptr<RenderTexture> heightmapTexture_;
    std::unique_ptr<RenderTexture> holesTexture_;
    std::vector<std::unique_ptr<RenderTexture>> alphamapTextures_;
    std::vector<std::vector<int>> detailLayers_;
    bool heightsPending_ = false, holesPending_ = false, alphaPending_ = false;
    std::uint64_t heightsVersion_ = 0, holesVersion_ = 0, detailsVersion_ = 0;
    std::vector<std::pair<int, SyncListener>> listeners_;
    int nextListener_ = 1;
    std::string lastError_;
};

// t clamped to 0 … 1, NaN to 0: normalised tile coordinates of points outside read the edge.
float ClampUnit(float t);
// The nearest valid height-map resolution (2^n + 1, 3 … 4097).
int ValidHeightmapResolution(int resolution);

}  // namespace engine
