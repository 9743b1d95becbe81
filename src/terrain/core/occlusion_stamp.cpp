/*
 * Draws the stamp's filter result into the masks that hold back later stamps, with one weight per
 * kind of content. Initialize makes the single material that all passes share, so each pass first
 * resets the keywords, sets the tile's values, assigns the keywords and then sets _Mask to choose
 * the channel. The height, tree and detail passes redraw the tile's terrain mask, the object pass
 * redraws its object mask, and the texture pass writes to the weight map it is given instead.
 */
#include "terrain/core/occlusion_stamp.hpp"

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/data_cache.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/scatter_kernels.hpp"
#include "terrain/core/spawn_records.hpp"
#include "terrain/core/splat_stamps.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo {

void OcclusionStamp::Reflect(engine::Reflector<OcclusionStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("occludeHeightWeight", &OcclusionStamp::occludeHeightWeight)
        .Field("occludeTextureWeight", &OcclusionStamp::occludeTextureWeight)
        .Field("occludeTreeWeight", &OcclusionStamp::occludeTreeWeight)
        .Field("occludeDetailWeight", &OcclusionStamp::occludeDetailWeight)
        .Field("occludeObjectWeight", &OcclusionStamp::occludeObjectWeight)
        .Field("filterSet", &OcclusionStamp::filterSet);
}

void OcclusionStamp::Initialize() {
    engine::GpuDevice& gpu = world().gpu();
    EnsureScatterKernels(gpu);
    // An existing material is kept when Initialize runs again, but the initial keywords are
    // collected from nothing each time so they don't pile up. If creation fails, the material
    // stays null and every Apply method returns early.
    if (!material) material = gpu.CreateMaterial(kOccludeLayerShader);
    keywordBuilder.ClearInitial();
    if (material) filterSet.PrepareMaterial(transform(), *material, keywordBuilder.initialKeywords);
}

engine::Bounds OcclusionStamp::GetBounds() const { return FilterStampBounds(*this, filterSet, true); }

// Sets what depends on the tile: the stamp's matrix relative to it, its size and the filter
// transforms. One stamp can cover several tiles with the same material, so this has to run again
// for each of them. It dereferences od.terrain unchecked, and it only appends to the keywords, so
// callers test the tile first and call Assign afterwards.
void OcclusionStamp::PrepareMaterial(engine::Material& m, OcclusionData& od, std::vector<std::string>& keywords) {
    engine::TerrainTile& t = *od.terrain;
    m.SetMatrix("_Transform", TerrainUtil::ComputeStampMatrix(t, transform(), false));
    const engine::Vector3 size = TerrainUtil::ComputeTerrainSize(t);
    m.SetVector("_RealSize", engine::Vector4{size.x, size.y, size.z, 0});
    keywords.emplace_back("_RECONSTRUCTNORMAL");
    filterSet.PrepareTransform(transform(), t, m, keywords, GetTerrainScalingFactor(&t));
}

// Callers must have checked the material and finished setting it up, _Mask included, because the
// blit uses it as it stands.
void OcclusionStamp::Render(OcclusionData& od) {
    if (!od.terrainMask) return;
    engine::GpuDevice& gpu = world().gpu();
    // The shader reads the old mask while writing the new one, so the pass needs a second texture
    // of the same description. The old mask goes back to the pool and the record takes ownership
    // of the new one, so a pointer to terrainMask kept from before this call is stale.
    engine::RenderTexture* tmp = gpu.GetTemporary(od.terrainMask->Desc(), "Occlusion::Render::Temp");
    material->SetTexture("_MainTex", od.terrainMask);
    gpu.Blit(od.terrainMask, *tmp, *material);
    gpu.SetActive(nullptr);
    gpu.ReleaseTemporary(od.terrainMask);
    od.terrainMask = tmp;
}

bool OcclusionStamp::ApplyHeightStamp(engine::RenderTexture*, engine::RenderTexture*, HeightmapData&, OcclusionData& od) {
    // Written as a negated comparison so that a NaN weight is skipped along with zero and negative
    // ones.
    if (!(occludeHeightWeight > 0) || !material || !od.terrain) return false;
    engine::Material& m = *material;
    keywordBuilder.Clear();
    PrepareMaterial(m, od, keywordBuilder.keywords);
    keywordBuilder.Assign(m);
    m.SetVector("_Mask", engine::Vector4{occludeHeightWeight, 0, 0, 0});
    Render(od);
    // The result is false even after drawing, since only the occlusion mask changed and neither
    // height texture was written.
    return false;
}

bool OcclusionStamp::ApplyTextureStamp(engine::RenderTexture* indexSrc, engine::RenderTexture* indexDest,
                                       engine::RenderTexture* weightSrc, engine::RenderTexture* weightDest,
                                       TextureData&, OcclusionData& od) {
    if (!(occludeTextureWeight > 0) || !material || !od.terrain || !weightSrc || !weightDest) return false;
    engine::Material& m = *material;
    keywordBuilder.Clear();
    // Has to come after Clear, which would drop it, and before Assign, which hands the keywords to
    // the material.
    keywordBuilder.Add("_ISSPLAT");
    PrepareMaterial(m, od, keywordBuilder.keywords);
    keywordBuilder.Assign(m);
    m.SetVector("_Mask", engine::Vector4{0, occludeTextureWeight, 0, 0});
    m.SetTexture("_MainTex", weightSrc);
    engine::GpuDevice& gpu = world().gpu();
    gpu.Blit(weightSrc, *weightDest, m);
    // The filter changes weights only, so the index map is copied across unchanged to keep the
    // destination pair matched. The result is true because the output now lies in the destination
    // textures.
    if (indexSrc && indexDest) gpu.CopyTexture(*indexSrc, *indexDest);
    return true;
}

// Shared setup of the tree, detail and object passes, which can filter on the finished terrain
// maps as well as on the stamp's shape. It draws nothing: the caller blits afterwards, and the
// mask argument decides which channel that blit affects.
void OcclusionStamp::PrepareSpawnPass(OcclusionData& od, engine::RenderTexture* height, engine::RenderTexture* normal,
                                      engine::RenderTexture* curve, engine::RenderTexture* flow,
                                      engine::RenderTexture* indexMap, engine::RenderTexture* weightMap,
                                      engine::Vector4 mask) {
    engine::Material& m = *material;
    engine::TerrainTile& t = *od.terrain;
    keywordBuilder.Clear();
    PrepareMaterial(m, od, keywordBuilder.keywords);
    if (t.terrainData)
        m.SetVectorArray("_TextureLayerWeights", filterSet.GetTextureWeights(t.terrainData->terrainLayers()));
    m.SetTexture("_Heightmap", height);
    m.SetTexture("_Normalmap", normal);
    m.SetTexture("_Curvemap", curve);
    m.SetTexture("_Flowmap", flow);
    m.SetTexture("_IndexMap", indexMap);
    m.SetTexture("_WeightMap", weightMap);
    keywordBuilder.Assign(m);
    m.SetVector("_Mask", mask);
}

void OcclusionStamp::ApplyTreeStamp(TreeData& vd, TreeJobs&, OcclusionData& od) {
    if (!(occludeTreeWeight > 0) || !material || !od.terrain) return;
    DataCache* c = vd.dataCache;
    // The index and weight maps come from the cache by tile, and null is bound for both when there
    // is no cache. With occludeTreeWeight at 0.5 the mask is (0, 0, 0.5, 0), which selects B, the
    // tree channel of the terrain mask.
    PrepareSpawnPass(od, vd.heightMap, vd.normalMap, vd.curveMap, vd.flowMap, c ? c->indexMaps.Get(od.terrain) : nullptr,
                     c ? c->weightMaps.Get(od.terrain) : nullptr, {0, 0, occludeTreeWeight, 0});
    Render(od);
}

void OcclusionStamp::ApplyDetailStamp(DetailData& dd, DetailResultBuffers&, OcclusionData& od) {
    if (!(occludeDetailWeight > 0) || !material || !od.terrain) return;
    DataCache* c = dd.dataCache;
    // Same path as the tree pass, but the weight sits in the fourth component, for the mask's
    // alpha channel.
    PrepareSpawnPass(od, dd.heightMap, dd.normalMap, dd.curveMap, dd.flowMap, c ? c->indexMaps.Get(od.terrain) : nullptr,
                     c ? c->weightMaps.Get(od.terrain) : nullptr, {0, 0, 0, occludeDetailWeight});
    Render(od);
}

void OcclusionStamp::ApplyObjectStamp(ObjectData& td, ObjectJobs&, OcclusionData& od) {
    if (!(occludeObjectWeight > 0) || !material || !od.terrain || !od.objectMask) return;
    // The object mask has a single channel, so the weight goes in the first component. That is
    // also the height pass's slot, but the two don't mix because they draw to different textures.
    PrepareSpawnPass(od, td.heightMap, td.normalMap, td.curveMap, td.flowMap, td.indexMap, td.weightMap,
                     {occludeObjectWeight, 0, 0, 0});
    engine::GpuDevice& gpu = world().gpu();
    // The same swap as in Render, done here on objectMask because Render works on terrainMask
    // alone.
    engine::RenderTexture* tmp = gpu.GetTemporary(od.objectMask->Desc(), "Occlusion::Render::ObjectMaskTemp");
    material->SetTexture("_MainTex", od.objectMask);
    gpu.Blit(od.objectMask, *tmp, *material);
    gpu.SetActive(nullptr);
    gpu.ReleaseTemporary(od.objectMask);
    od.objectMask = tmp;
}

}  // namespace rivlo
