/*
 * Turns a stamp's filter set and one tile's maps into a single GPU pass, painting a layer into the
 * index and weight maps or cutting the hole map. Initialize registers the kernels, makes the
 * material and gathers the keywords that hold for every tile; it has to run first, because the
 * apply methods return without drawing while the material is null. Each apply call then rebinds
 * the tile's maps and rebuilds the per-tile keywords on that one material, so nothing
 * tile-specific may be expected to survive to the next call.
 */
#include "terrain/core/splat_stamps.hpp"

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/falloff_override.hpp"
#include "terrain/core/paint_falloff_area.hpp"
#include "terrain/core/splat_kernels.hpp"
#include "terrain/core/stamp_data.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/terrain_util.hpp"
#include "terrain/splines/spline_area.hpp"

namespace rivlo {

namespace {

// Reaches every tile whose box comes within this of the origin in x and z.
constexpr engine::Vector3 kGlobalExtents{49999.5f, 499999.5f, 49999.5f};

}  // namespace

engine::Bounds FilterStampBounds(const Stamp& stamp, const FilterSet& filterSet, bool paintAreaClamps) {
    const FalloffFilter* f = &filterSet.falloffFilter;
    // Only an enabled override counts for bounds (the falloff itself takes it either way).
    if (auto* o = stamp.sceneObject().GetComponentInParent<FalloffOverride>(true); o && o->isActiveAndEnabled())
        f = &o->filter;
    // A shaped falloff never looks at the paint area. A spline-area falloff with no area assigned
    // falls through to the footprint of the stamp's transform.
    if (f->filterType != FalloffFilter::FilterType::Global) {
        if (f->filterType == FalloffFilter::FilterType::SplineArea && f->splineArea) return f->splineArea->GetBounds();
        return TerrainUtil::GetBounds(stamp.transform());
    }
    if (paintAreaClamps && f->paintArea && f->paintArea->clampOutsideOfBounds) return f->paintArea->GetBounds();
    engine::Bounds b;
    b.extents = kGlobalExtents;
    return b;
}

// --- TextureStamp

void TextureStamp::Reflect(engine::Reflector<TextureStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("layer", &TextureStamp::layer)
        .Field("filterSet", &TextureStamp::filterSet)
        .Field("ignoreOcclusion", &TextureStamp::ignoreOcclusion);
}

void TextureStamp::Initialize() {
    // The kernels come first because the material is created from a shader name they register.
    engine::GpuDevice& gpu = world().gpu();
    EnsureSplatKernels(gpu);
    if (!material) material = gpu.CreateMaterial(kSplatFilterShader);
    _mrt = {};
    keywordBuilder.ClearInitial();
    if (material) filterSet.PrepareMaterial(transform(), *material, keywordBuilder.initialKeywords);
}

// Drops only the target pointers, which belong to the caller; the material stays for the next
// Initialize.
void TextureStamp::Dispose() { _mrt = {}; }

engine::Bounds TextureStamp::GetBounds() const {
    return FilterStampBounds(*this, filterSet, true);
}

void TextureStamp::InqTerrainLayers(engine::TerrainTile&, TerrainLayerList& prototypes) {
    // An empty layer is reported too; the composer drops it.
    prototypes.push_back(layer);
}

// False means nothing was drawn and both destination maps are untouched, so the sources still hold
// the current layers. True means the destinations hold the result.
bool TextureStamp::ApplyTextureStamp(engine::RenderTexture* indexSrc, engine::RenderTexture* indexDest,
                                     engine::RenderTexture* weightSrc, engine::RenderTexture* weightDest,
                                     TextureData& data, OcclusionData& od) {
    if (!layer || !material || !data.terrain) return false;
    engine::TerrainTile& t = *data.terrain;
    channelIndex = TerrainUtil::FindTextureChannelIndex(t, layer);
    // A negative index means the tile does not have this layer, so there is no channel to paint.
    if (channelIndex < 0) return false;
    keywordBuilder.Clear();
    engine::Material& m = *material;
    m.SetTexture("_Heightmap", data.heightMap);
    m.SetTexture("_Normalmap", data.normalMap);
    m.SetTexture("_Curvemap", data.curveMap);
    m.SetTexture("_Flowmap", data.flowMap);
    m.SetTexture("_PlacementMask", ignoreOcclusion ? nullptr : od.terrainMask);
    // The width stands for both axes, so the index map is taken to be square.
    const float w = static_cast<float>(indexSrc->Width());
    m.SetVector("_AlphaMapSize", engine::Vector4{w, w, 0, 0});
    filterSet.PrepareTransform(transform(), t, m, keywordBuilder.keywords, 1);
    // The kernel adds 0.5 and truncates to get the integer back: channel 5 arrives as 5.0, becomes
    // 5.5 and reads as 5.
    m.SetFloat("_Channel", static_cast<float>(channelIndex));
    m.SetTexture("_WeightMap", weightSrc);
    m.SetTexture("_IndexMap", indexSrc);
    // Assigned only after PrepareTransform has had its chance to add keywords, and before the draw
    // that depends on them.
    keywordBuilder.Assign(m);
    // The order is fixed by the kernel, which writes the index to target 0 and the weight to
    // target 1.
    _mrt = {indexDest, weightDest};
    world().gpu().Draw({_mrt[0], _mrt[1]}, m, 0);
    return true;
}

// --- HoleStamp

void HoleStamp::Reflect(engine::Reflector<HoleStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("filterSet", &HoleStamp::filterSet);
}

void HoleStamp::Initialize() {
    engine::GpuDevice& gpu = world().gpu();
    // The same call registers the hole shader along with the splat one.
    EnsureSplatKernels(gpu);
    if (!material) material = gpu.CreateMaterial(kHoleStampShader);
    keywordBuilder.ClearInitial();
    if (material) filterSet.PrepareMaterial(transform(), *material, keywordBuilder.initialKeywords);
}

engine::Bounds HoleStamp::GetBounds() const {
    // With false, a clamping paint area does not shrink the box of a global hole stamp.
    return FilterStampBounds(*this, filterSet, false);
}

void HoleStamp::ApplyHoleStamp(engine::RenderTexture* src, engine::RenderTexture* dest, HoleData& data, OcclusionData&) {
    if (!material || !data.terrain || !dest) return;
    engine::TerrainTile& t = *data.terrain;
    // Looked up per tile, since the weights follow the order of that tile's own layer list.
    const FilterSet::TextureWeights& weights = filterSet.GetTextureWeights(t.terrainData->terrainLayers());
    keywordBuilder.Clear();
    keywordBuilder.Add("_RECONSTRUCTNORMAL");
    engine::Material& m = *material;
    m.SetTexture("_Heightmap", data.heightMap);
    m.SetTexture("_Normalmap", data.normalMap);
    m.SetTexture("_Curvemap", data.curveMap);
    m.SetTexture("_Flowmap", data.flowMap);
    m.SetTexture("_IndexMap", data.indexMap);
    m.SetTexture("_WeightMap", data.weightMap);
    m.SetVectorArray("_TextureLayerWeights", weights);
    filterSet.PrepareTransform(transform(), t, m, keywordBuilder.keywords, GetTerrainScalingFactor(&t));
    keywordBuilder.Assign(m);
    // src reaches the kernel as the main texture, and a null one reads as fully solid. A texel of
    // 1 under strength 0.25 comes out as 0.75.
    world().gpu().Blit(src, *dest, m, 0);
}

}  // namespace rivlo
