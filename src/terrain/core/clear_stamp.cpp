/*
 * Draws a stamp's filtered coverage into the clear maps of one tile, separately for trees, details
 * and objects. Initialize has to run first, since it creates the material that Paint draws with.
 * Each clear method checks its flag and tile, then lends Paint its data's map pointer and layer
 * counter, and Paint replaces the one and raises the other. The stamp methods touch only the
 * counter.
 */
#include "terrain/core/clear_stamp.hpp"

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/data_cache.hpp"
#include "terrain/core/scatter_kernels.hpp"
#include "terrain/core/spawn_records.hpp"
#include "terrain/core/splat_stamps.hpp"

namespace rivlo {

void ClearStamp::Reflect(engine::Reflector<ClearStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("clearTrees", &ClearStamp::clearTrees)
        .Field("clearDetails", &ClearStamp::clearDetails)
        .Field("clearObjects", &ClearStamp::clearObjects)
        .Field("filterSet", &ClearStamp::filterSet);
}

void ClearStamp::Initialize() {
    engine::GpuDevice& gpu = world().gpu();
    EnsureScatterKernels(gpu);
    if (!material) material = gpu.CreateMaterial(kClearFilterShader);
    // Emptied first because PrepareMaterial fills this list again, so a repeated Initialize does
    // not build on the previous keywords.
    keywordBuilder.ClearInitial();
    if (material) filterSet.PrepareMaterial(transform(), *material, keywordBuilder.initialKeywords);
}

engine::Bounds ClearStamp::GetBounds() const { return FilterStampBounds(*this, filterSet, true); }

void ClearStamp::Paint(engine::TerrainTile& tile, engine::RenderTexture*& clearMap, int& layerIndex,
                       engine::RenderTexture* height, engine::RenderTexture* normal, engine::RenderTexture* curve,
                       engine::RenderTexture* flow, engine::RenderTexture* indexMap, engine::RenderTexture* weightMap,
                       const char* name) {
    // Returning here leaves both the caller's map and its layer number as they were.
    if (!material || !clearMap || !tile.terrainData) return;
    engine::Material& m = *material;
    keywordBuilder.Clear();
    keywordBuilder.Add("_RECONSTRUCTNORMAL");
    // The weights follow the tile's own terrain layers, so they are set again for every paint.
    m.SetVectorArray("_TextureLayerWeights", filterSet.GetTextureWeights(tile.terrainData->terrainLayers()));
    m.SetTexture("_Heightmap", height);
    m.SetTexture("_Normalmap", normal);
    m.SetTexture("_Curvemap", curve);
    m.SetTexture("_Flowmap", flow);
    filterSet.PrepareTransform(transform(), tile, m, keywordBuilder.keywords, GetTerrainScalingFactor(&tile));
    // Comes after PrepareTransform, which is handed the keyword list and can still add to it.
    keywordBuilder.Assign(m);
    engine::GpuDevice& gpu = world().gpu();
    // The blit reads the current clear map, so the result needs a second texture of the same
    // description.
    engine::RenderTexture* next = gpu.GetTemporary(clearMap->Desc(), name);
    m.SetFloat("_LayerIndex", static_cast<float>(layerIndex));
    m.SetTexture("_IndexMap", indexMap);
    m.SetTexture("_WeightMap", weightMap);
    gpu.Blit(clearMap, *next, m);
    gpu.SetActive(nullptr);
    gpu.ReleaseTemporary(clearMap);
    // clearMap refers to the caller's own pointer: the caller now holds the new temporary, and the
    // old one must not be used again. A call with layerIndex 2 paints with 2 and leaves 3 for the
    // next stamp.
    clearMap = next;
    ++layerIndex;
}

void ClearStamp::ApplyTreeClear(TreeData& td) {
    if (!clearTrees || !td.terrain) return;
    // Without a data cache the index and weight maps are passed as null.
    DataCache* c = td.dataCache;
    Paint(*td.terrain, td.treeClearMap, td.layerIndex, td.heightMap, td.normalMap, td.curveMap, td.flowMap,
          c ? c->indexMaps.Get(td.terrain) : nullptr, c ? c->weightMaps.Get(td.terrain) : nullptr, "TreeClear");
}

void ClearStamp::ApplyDetailClear(DetailData& dd) {
    if (!clearDetails || !dd.terrain) return;
    DataCache* c = dd.dataCache;
    Paint(*dd.terrain, dd.clearMap, dd.layerIndex, dd.heightMap, dd.normalMap, dd.curveMap, dd.flowMap,
          c ? c->indexMaps.Get(dd.terrain) : nullptr, c ? c->weightMaps.Get(dd.terrain) : nullptr, "DetailClear");
}

void ClearStamp::ApplyObjectClear(ObjectData& od) {
    if (!clearObjects || !od.terrain) return;
    Paint(*od.terrain, od.clearMap, od.layerIndex, od.heightMap, od.normalMap, od.curveMap, od.flowMap, od.indexMap,
          od.weightMap, "ObjectClear");
}

// In the spawn pass a clear stamp only moves later spawners to the next clear layer.
void ClearStamp::ApplyTreeStamp(TreeData& vd, TreeJobs&, OcclusionData&) {
    // Tests the same flag as ApplyTreeClear, so a stamp with tree clearing off takes no layer
    // number in either pass.
    if (clearTrees) ++vd.layerIndex;
}
void ClearStamp::ApplyDetailStamp(DetailData& dd, DetailResultBuffers&, OcclusionData&) {
    if (clearDetails) ++dd.layerIndex;
}
void ClearStamp::ApplyObjectStamp(ObjectData& td, ObjectJobs&, OcclusionData&) {
    if (clearObjects) ++td.layerIndex;
}

}  // namespace rivlo
