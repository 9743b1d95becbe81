/*
 * Draws a density map for one detail prototype on one tile and queues it for merging. Initialize
 * has to run first, since it makes the material and collects the keywords that hold for the whole
 * stamp. ApplyDetailStamp then reuses that material tile by tile: it sets the tile's maps,
 * density, distance limits and filters, assigns the keywords and draws into a pooled texture. The
 * texture is handed over through resultBuffers, filed by tile and prototype index.
 */
#include "terrain/core/detail_stamp.hpp"

#include <cmath>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/data_cache.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/scatter_kernels.hpp"
#include "terrain/core/spawn_records.hpp"
#include "terrain/core/splat_stamps.hpp"

namespace rivlo {

void DetailPrototypeSettings::Reflect(engine::Reflector<DetailPrototypeSettings>& r) {
    r.Field("prototype", &DetailPrototypeSettings::prototype);
}

void DetailStamp::Reflect(engine::Reflector<DetailStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("prototype", &DetailStamp::prototype)
        .Field("settings", &DetailStamp::settings)
        .Field("filterSet", &DetailStamp::filterSet)
        .Field("occludedByOthers", &DetailStamp::occludedByOthers)
        .Field("minDistanceFromTree", &DetailStamp::minDistanceFromTree)
        .Field("maxDistanceFromTree", &DetailStamp::maxDistanceFromTree)
        .Field("minDistanceFromObject", &DetailStamp::minDistanceFromObject)
        .Field("maxDistanceFromObject", &DetailStamp::maxDistanceFromObject)
        .Field("minDistanceFromParent", &DetailStamp::minDistanceFromParent)
        .Field("maxDistanceFromParent", &DetailStamp::maxDistanceFromParent)
        .Field("sdfClamp", &DetailStamp::sdfClamp)
        .Field("weightRange", &DetailStamp::weightRange);
}

const DetailPrototypeSerializable& DetailStamp::PrototypeInEffect() const {
    // Returns a reference into the shared settings or into this stamp, so it is valid only while
    // that owner lives and keeps its prototype.
    if (settings && !(settings->prototype == prototype)) return settings->prototype;
    return prototype;
}

void DetailStamp::Initialize() {
    engine::GpuDevice& gpu = world().gpu();
    EnsureScatterKernels(gpu);
    material = gpu.CreateMaterial(kDetailFilterShader);
    keywordBuilder.ClearInitial();
    // Without a material this step is skipped, and ApplyDetailStamp returns at its first check.
    if (material) filterSet.PrepareMaterial(transform(), *material, keywordBuilder.initialKeywords);
}

engine::Bounds DetailStamp::GetBounds() const { return FilterStampBounds(*this, filterSet, true); }

void DetailStamp::InqDetailPrototypes(std::vector<DetailPrototypeSerializable>& prototypes) {
    // Reports the same record that ApplyDetailStamp later looks up with FindDetailIndex. Both go
    // through PrototypeInEffect; if they differed, the lookup could miss the entry.
    prototypes.push_back(PrototypeInEffect());
}

void DetailStamp::ApplyDetailStamp(DetailData& dd, DetailResultBuffers& resultBuffers, OcclusionData& od) {
    const DetailPrototypeSerializable& p = PrototypeInEffect();
    if (!p.IsValid() || !material || !dd.terrain || !dd.terrain->terrainData) return;
    engine::TerrainTile& t = *dd.terrain;
    engine::TerrainData& data = *t.terrainData;
    // May be −1 when the tile does not list the prototype. The map is still drawn and queued under
    // that index, and DetailJobHolder::WriteLayer ignores −1.
    const int index = FindDetailIndex(t, p);
    const FilterSet::TextureWeights& weights = filterSet.GetTextureWeights(data.terrainLayers());

    // The builder is shared by all tiles of the stamp, so the previous tile's keywords are dropped
    // before new ones are added.
    keywordBuilder.Clear();
    keywordBuilder.Add("_RECONSTRUCTNORMAL");
    engine::Material& m = *material;
    m.SetTexture("_ClearMask", dd.clearMap);
    m.SetFloat("_ClearLayer", static_cast<float>(dd.layerIndex));
    m.SetTexture("_Heightmap", dd.heightMap);
    m.SetTexture("_Normalmap", dd.normalMap);
    m.SetTexture("_Curvemap", dd.curveMap);
    m.SetTexture("_Flowmap", dd.flowMap);
    m.SetVector("_WeightRange", engine::Vector4{weightRange.x, weightRange.y, 0, 0});
    if (data.detailScatterMode == engine::DetailScatterMode::CoverageMode) {
        // Below 1 the density value stays at 1/128 and the noise term carries the thinning:
        // density 0.5 gives d2 = 0.25 and 1 − 0.0625 = 0.9375. The term falls to 0 as density
        // nears 1, where the other branch takes over with 1/128 as well. From there the value
        // grows, so density 3 gives 3/128.
        if (p.density < 1) {
            m.SetFloat("_Density", 1.0f / 128);
            const float d2 = p.density * p.density;
            m.SetVector("_DensityNoise", engine::Vector4{1 - d2 * d2, 0.25f, 0, 0});
        } else {
            m.SetFloat("_Density", p.density / 128);
            m.SetVector("_DensityNoise", engine::Vector4{});
        }
    } else {
        m.SetVector("_DensityNoise", engine::Vector4{});
        m.SetFloat("_Density", 1);
    }
    // Reads back the value just set: in coverage mode the keyword is on for every prototype
    // density below 128, in the other case it stays off.
    if (m.GetFloat("_Density") < 1) keywordBuilder.Add("_DENSITYNOISENEEDED");
    // Set to null explicitly, because the material keeps its textures from one tile to the next.
    m.SetTexture("_PlacementMask", occludedByOthers ? od.terrainMask : nullptr);
    const float heightWidth = static_cast<float>(data.heightmapResolution);
    // The ratio is heightmap samples per world unit along x: 513 samples on a tile 1000 wide give
    // 0.513.
    FilterSet::PrepareSDFFilter(keywordBuilder.keywords, m, transform(), od, heightWidth / data.size.x, sdfClamp,
                                minDistanceFromTree, maxDistanceFromTree, minDistanceFromObject,
                                maxDistanceFromObject, minDistanceFromParent, maxDistanceFromParent);
    DataCache* cache = dd.dataCache;
    m.SetTexture("_IndexMap", cache ? cache->indexMaps.Get(&t) : nullptr);
    m.SetTexture("_WeightMap", cache ? cache->weightMaps.Get(&t) : nullptr);
    m.SetVectorArray("_TextureLayerWeights", weights);
    filterSet.PrepareTransform(transform(), t, m, keywordBuilder.keywords, GetTerrainScalingFactor(&t));
    // Has to follow PrepareSDFFilter and PrepareTransform, which add to the same keyword list, and
    // come before the draw.
    keywordBuilder.Assign(m);

    engine::TextureDesc desc;
    desc.width = data.detailWidth();
    desc.height = data.detailHeight();
    // One byte per texel, the layout that DetailJobHolder reads back and widens value by value.
    desc.format = engine::TextureFormat::R8;
    engine::GpuDevice& gpu = world().gpu();
    engine::RenderTexture* rt = gpu.GetTemporary(desc, "DetailStamp::rt");
    gpu.Draw(*rt, m);
    // Indexing creates the tile's and the prototype's entry on first use. Further stamps with the
    // same prototype append to the same list, and the texture is not released here because the
    // list now carries it.
    auto& list = resultBuffers[&t][index];
    if (list.empty()) list.reserve(1);
    list.push_back(rt);
}

}  // namespace rivlo
