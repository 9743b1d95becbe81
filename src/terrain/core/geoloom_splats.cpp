// The composer's splat steps: painting a tile's index and weight maps with the texture
// modifiers, rasterising them into the tile's alpha maps, and giving every tile one layer list.
#include <algorithm>
#include <string>

#include "engine/gpu/gpu_device.hpp"
#include "engine/terrain/terrain_layer.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/splat_kernels.hpp"
#include "terrain/core/stamp_data.hpp"

namespace rivlo {

using engine::RenderTexture;
using engine::TextureDesc;

namespace {

constexpr const char* kSplatMapNames[4] = {"Geoloom::GenerateSplats::indexMap0", "Geoloom::GenerateSplats::weightMap0",
                                           "Geoloom::GenerateSplats::indexMap1", "Geoloom::GenerateSplats::weightMap1"};
constexpr const char* kBackToTerrainName = "Geoloom:BackToTerrain";
constexpr const char* kResultNames[kMaxAlphaTextures] = {"_Result0", "_Result1", "_Result2", "_Result3",
                                                         "_Result4", "_Result5", "_Result6", "_Result7"};

}  // namespace

// Paints with two pairs of maps in turn: a modifier reads one pair and writes the other. On
// success the final pair is handed over in splatmapData and is not released here. On an early
// return both pointers are null, which RasterizeSplatMaps takes as "leave the tile alone".
void Geoloom::GenerateSplatmaps(TextureData& splatmapData, const std::vector<ITextureModifier*>& modifiers,
                                const engine::Bounds& terrainBounds, OcclusionData& od) {
    splatmapData.indexMap = nullptr;
    splatmapData.weightMap = nullptr;
    engine::TerrainTile* t = splatmapData.terrain;
    if (modifiers.empty() || !t || !t->terrainData || t->terrainData->terrainLayers().empty()) return;
    layerScratch_.clear();
    // Asked only to learn whether there is anything to paint; with no layer from any modifier, no
    // temporaries are taken.
    for (ITextureModifier* m : modifiers) m->InqTerrainLayers(*t, layerScratch_);
    if (layerScratch_.empty()) return;

    engine::GpuDevice& g = gpu();
    const int ra = t->terrainData->alphamapResolution;
    TextureDesc d{ra, ra, engine::TextureFormat::RGBA8};
    d.randomWrite = true;
    RenderTexture* maps[4];
    // All four maps start at zero, so the first modifier to paint reads a blank pair.
    for (int i = 0; i < 4; ++i) {
        maps[i] = g.GetTemporary(d, kSplatMapNames[i]);
        g.SetActive(maps[i]);
        g.Clear(*maps[i], {0, 0, 0, 0});
    }
    g.SetActive(nullptr);
    for (RenderTexture* m : maps) {
        // Index maps hold layer positions, so filtering must not mix them: halfway between
        // positions 2 and 6 lies 4, an unrelated layer.
        m->SetFilter(engine::FilterMode::Point);
        m->SetWrap(engine::WrapMode::Clamp);
    }
    RenderTexture *index = maps[0], *weight = maps[1], *spareIndex = maps[2], *spareWeight = maps[3];
    // Last to first: the modifier first in the hierarchy paints last and wins.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
        // A modifier that does not reach the tile is passed over without a swap, so the current
        // pair stays the input for the next one.
        if (!(*it)->GetBounds().Intersects(terrainBounds)) continue;
        // True means the result is in the spare pair, so the roles change; false keeps the old
        // pair current. After two painting modifiers the result is back in maps[0] and maps[1],
        // after three it is in maps[2] and maps[3].
        if ((*it)->ApplyTextureStamp(index, spareIndex, weight, spareWeight, splatmapData, od)) {
            std::swap(index, spareIndex);
            std::swap(weight, spareWeight);
        }
    }
    g.SetActive(nullptr);
    // The swaps decide which pair is spare by now, so the release goes by role and not by position
    // in maps.
    g.ReleaseTemporary(spareIndex);
    g.ReleaseTemporary(spareWeight);
    splatmapData.indexMap = index;
    splatmapData.weightMap = weight;
}

void Geoloom::RasterizeSplatMaps(engine::TerrainTile* terrain, RenderTexture* indexMap, RenderTexture* weightMap,
                                 bool writeToCPU) {
    if (!terrain || !terrain->terrainData) return;
    engine::TerrainData& data = *terrain->terrainData;
    const int n = std::min(data.alphamapTextureCount(), kMaxAlphaTextures);
    // Without maps (no layer painted) the tile's alpha maps stay as they are.
    if (n == 0 || !indexMap || !weightMap) return;
    engine::GpuDevice& g = gpu();
    EnsureSplatKernels(g);
    engine::ComputeShader* shader = g.LoadComputeShader(kRasterToTerrainCompute);
    if (!shader) return;
    const int kernel = shader->FindKernel("CSMain");
    shader->SetTexture(kernel, "_WeightMap", weightMap);
    shader->SetTexture(kernel, "_IndexMap", indexMap);
    // The results copy size and format from the tile's first alpha map, so the copy below moves
    // whole textures without scaling.
    const RenderTexture& reference = data.alphamapTexture(0);
    TextureDesc d{reference.Width(), reference.Height(), reference.Format()};
    d.randomWrite = true;
    RenderTexture* results[kMaxAlphaTextures] = {};
    for (int i = 0; i < n; ++i) {
        results[i] = g.GetTemporary(d, kBackToTerrainName);
        shader->SetTexture(kernel, kResultNames[i], results[i]);
    }
    // The shader is shared between calls, so the keyword of a tile with another count must go
    // first. Three alpha maps select "_COUNT_3"; a single one runs with no keyword at all.
    shader->Keywords().Clear();
    if (n > 1) shader->EnableKeyword("_COUNT_" + std::to_string(n));
    g.Dispatch(*shader, kernel, (d.width + kRasterThreads - 1) / kRasterThreads,
               (d.height + kRasterThreads - 1) / kRasterThreads, 1);
    for (int i = 0; i < n; ++i) {
        // The copy reads whichever render texture is active, so each result is made active just
        // before it. The last argument is the inverse of writeToCPU.
        g.SetActive(results[i]);
        data.CopyActiveRenderTextureToTexture(g, engine::TerrainTextureKind::Alphamap, i,
                                              {0, 0, results[i]->Width(), results[i]->Height()}, {0, 0}, !writeToCPU);
        g.SetActive(nullptr);
        // Unbound before the release, so the shader does not hold a texture that has gone back to
        // the pool.
        shader->SetTexture(kernel, kResultNames[i], nullptr);
        g.ReleaseTemporary(results[i]);
    }
    shader->SetTexture(kernel, "_WeightMap", nullptr);
    shader->SetTexture(kernel, "_IndexMap", nullptr);
    g.SetActive(nullptr);
}

// Gives the tiles one common list, so a layer position means the same layer on each of them.
// Sorting by name makes the order independent of the modifiers' order, as long as the names
// differ; equal names keep their first-occurrence order.
void Geoloom::SanatizeTerrainLayers(const std::vector<ITextureModifier*>& modifiers,
                                    const std::vector<engine::TerrainTile*>& allTerrains) {
    layerScratch_.clear();
    for (engine::TerrainTile* tile : terrains())
        for (ITextureModifier* m : modifiers) m->InqTerrainLayers(*tile, layerScratch_);
    // Empty references out, distinct entries in first-occurrence order, then by name.
    TerrainLayerList newLayers;
    // Null entries have to be gone before the sort, whose comparison dereferences both sides.
    for (const auto& layer : layerScratch_)
        if (layer && std::find(newLayers.begin(), newLayers.end(), layer) == newLayers.end()) newLayers.push_back(layer);
    std::stable_sort(newLayers.begin(), newLayers.end(),
                     [](const auto& a, const auto& b) { return a->name < b->name; });
    // A single differing tile is enough to set the list on all of the composer's tiles; when all
    // of them match, none is written.
    bool mismatch = false;
    for (engine::TerrainTile* tile : allTerrains)
        if (tile && tile->terrainData && !DoTerrainLayersMatch(newLayers, tile->terrainData->terrainLayers())) mismatch = true;
    if (!allTerrains.empty() && mismatch)
        for (engine::TerrainTile* tile : terrains())
            if (tile && tile->terrainData) tile->terrainData->SetTerrainLayers(newLayers);
    // The scratch list ends up holding the cleaned list, and listeners get it even when no tile
    // had to change.
    layerScratch_ = std::move(newLayers);
    OnTerrainLayersChanged.Invoke(layerScratch_);
}

// Order counts as well as content: {A, B} and {B, A} do not match, because index maps store
// positions.
bool Geoloom::DoTerrainLayersMatch(const TerrainLayerList& a, const TerrainLayerList& b) { return a == b; }

}  // namespace rivlo
