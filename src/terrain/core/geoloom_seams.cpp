// The composer's seam passes: shared tile borders made to agree after the height pass and again
// after spawning. Heights push the current tile's border into the neighbour's; layers pull the
// neighbour's border into the current tile, its layer positions translated into the tile's.
#include <algorithm>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/height_seamer.hpp"
#include "terrain/core/layer_texel.hpp"
#include "terrain/core/splat_kernels.hpp"

namespace rivlo {

// The count of joined edges is dropped here; mismatched pairs reach the user through the log that
// is passed in.
void Geoloom::SeamHeightMaps(DataCache& cache) { rivlo::SeamHeightMaps(gpu(), terrains(), cache.heightMaps, &log()); }

// Compares the shared pointers, so two layers with equal contents but separate objects do not
// match. The position comes back as a float because the table it fills is uploaded as floats, and
// -1 marks a layer the list does not hold.
float Geoloom::FindIndex(const TerrainLayerList& protos, const std::shared_ptr<engine::TerrainLayer>& layer) {
    const auto it = std::find(protos.begin(), protos.end(), layer);
    return it == protos.end() ? -1.0f : static_cast<float>(it - protos.begin());
}

// Builds the table that turns the neighbour's layer positions into this tile's. With own layers
// {A, B} and the neighbour's {B, C, A}, the first three entries become 1, -1, 0: the slot is the
// neighbour's position, the value is ours.
void Geoloom::MapIndecies(int kernelIndex, engine::TerrainTile& terrain, engine::TerrainTile& neighbor) {
    const TerrainLayerList& own = terrain.terrainData->terrainLayers();
    const TerrainLayerList& theirs = neighbor.terrainData->terrainLayers();
    // The table addresses 32 positions; a neighbour with more layers fills only those.
    const std::size_t n = std::min<std::size_t>(theirs.size(), indexRemap.size());
    for (std::size_t i = 0; i < n; ++i) indexRemap[i] = FindIndex(own, theirs[i]);
    // The buffer exists only while SeamAlphaMaps runs; without it the CPU table is filled and
    // nothing is bound.
    if (!indexRemapBuffer) return;
    indexRemapBuffer->SetData(std::span<const float>(indexRemap));
    if (engine::ComputeShader* shader = gpu().LoadComputeShader(kAlphaSeamerCompute))
        shader->SetBuffer(kernelIndex, "_Mapping", indexRemapBuffer.get());
}

void Geoloom::SeamAlphaMaps(DataCache& cache) {
    engine::GpuDevice& g = gpu();
    EnsureSplatKernels(g);
    engine::ComputeShader* shader = g.LoadComputeShader(kAlphaSeamerCompute);
    if (!shader) return;
    // One buffer of 4-byte floats serves all pairs of this pass and is released after the last
    // tile. It has to exist before MapIndecies is called, which would otherwise bind nothing.
    if (!indexRemapBuffer) indexRemapBuffer = std::make_unique<engine::GraphicsBuffer>(kMaxLayerPositions, 4);
    const std::vector<engine::TerrainTile*>& tiles = terrains();
    const auto inList = [&](const engine::TerrainTile* n) {
        return n && std::find(tiles.begin(), tiles.end(), n) != tiles.end();
    };
    for (engine::TerrainTile* t : tiles) {
        engine::RenderTexture* index = cache.indexMaps.Get(t);
        engine::RenderTexture* weight = cache.weightMaps.Get(t);
        // A tile that no layer was painted on has null maps and takes no part, neither here nor as
        // a neighbour below.
        if (!index || !weight) continue;
        // A border inside the list is visited from both of its tiles with the roles swapped, so
        // the second visit reads what the first one wrote.
        const std::pair<const char*, engine::TerrainTile*> sides[] = {
            {"CSLeft", t->left()}, {"CSRight", t->right()}, {"CSUp", t->top()}, {"CSDown", t->bottom()}};
        for (const auto& [kernelName, n] : sides) {
            engine::RenderTexture* nIndex = inList(n) ? cache.indexMaps.Get(n) : nullptr;
            engine::RenderTexture* nWeight = inList(n) ? cache.weightMaps.Get(n) : nullptr;
            if (!nIndex || !nWeight) continue;
            // Tiles of one composition share a resolution; another size is left out.
            if (nIndex->Width() != index->Width() || nIndex->Height() != index->Height()) {
                log().Warning("Alpha seam between " + t->sceneObject().name() + " and " + n->sceneObject().name() +
                              " skipped: index maps of " + std::to_string(index->Width()) + " and " +
                              std::to_string(nIndex->Width()) + " texels");
                continue;
            }
            const int kernel = shader->FindKernel(kernelName);
            // Redone for each pair, and before the dispatch, because the table depends on both
            // tiles' layer lists.
            MapIndecies(kernel, *t, *n);
            shader->SetTexture(kernel, "_TerrainIndex", index);
            shader->SetTexture(kernel, "_TerrainWeight", weight);
            shader->SetTexture(kernel, "_NeighborIndex", nIndex);
            shader->SetTexture(kernel, "_NeighborWeight", nWeight);
            shader->SetInt("_Width", index->Width() - 1);
            shader->SetInt("_Height", index->Height() - 1);
            // The height sets the group count for all four kernels, which also covers the
            // horizontal borders because GenerateSplatmaps creates these maps square. The division
            // rounds up so a partly filled last group still runs.
            g.Dispatch(*shader, kernel, (index->Height() + kAlphaSeamThreads - 1) / kAlphaSeamThreads, 1, 1);
            // The shader object is fetched again by later passes, so no map stays bound to it.
            for (const char* name : {"_TerrainIndex", "_TerrainWeight", "_NeighborIndex", "_NeighborWeight"})
                shader->SetTexture(kernel, name, nullptr);
            shader->SetBuffer(kernel, "_Mapping", nullptr);
        }
    }
    indexRemapBuffer.reset();
}

}  // namespace rivlo
