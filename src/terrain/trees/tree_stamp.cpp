/*
 * Scatters a stamp's trees over terrain tiles in two steps. ApplyTreeStamp renders candidates into
 * a pair of targets per tile and marks them in the occlusion masks; ProcessTreeStamp later shapes
 * the ground and layers around them and hands the targets to a job. Between the two, the tile's
 * tree distance field has to be built, since both effects read it. Initialize must come first, as
 * it makes the material and the prototype records, and Dispose ends the run. The targets and
 * prototype mappings are kept by tile, so several tiles can be in progress at once.
 */
#include "terrain/trees/tree_stamp.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/data_cache.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/splat_stamps.hpp"
#include "terrain/core/terrain_util.hpp"
#include "terrain/core/tree_job_holder.hpp"
#include "terrain/trees/poisson_source.hpp"
#include "terrain/trees/random_texture.hpp"
#include "terrain/trees/tree_kernels.hpp"
#include "terrain/trees/tree_occlusion.hpp"

namespace rivlo {

using engine::RenderTexture;
using engine::TerrainTile;

void TreeStamp::Randomization::Reflect(engine::Reflector<Randomization>& r) {
    r.Field("weight", &Randomization::weight)
        .Field("scaleHeightRange", &Randomization::scaleHeightRange)
        .Field("scaleWidthRange", &Randomization::scaleWidthRange)
        .Field("sink", &Randomization::sink)
        .Field("scaleMultiplierAtBoundaries", &Randomization::scaleMultiplierAtBoundaries)
        .Field("weightRange", &Randomization::weightRange)
        .Field("flags", &Randomization::flags);
}

void TreeStamp::Reflect(engine::Reflector<TreeStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("version", &TreeStamp::version)
        .Field("prototypes", &TreeStamp::prototypes)
        .Field("randomizations", &TreeStamp::randomizations)
        .Field("seed", &TreeStamp::seed)
        .Field("poissonDiskImage", &TreeStamp::poissonDiskImage)
        .Field("poissonDiskStrength", &TreeStamp::poissonDiskStrength)
        .Field("density", &TreeStamp::density)
        .Field("occludeOthers", &TreeStamp::occludeOthers)
        .Field("occludedByOthers", &TreeStamp::occludedByOthers)
        .Field("minDistanceFromTree", &TreeStamp::minDistanceFromTree)
        .Field("maxDistanceFromTree", &TreeStamp::maxDistanceFromTree)
        .Field("minDistanceFromObject", &TreeStamp::minDistanceFromObject)
        .Field("maxDistanceFromObject", &TreeStamp::maxDistanceFromObject)
        .Field("minDistanceFromParent", &TreeStamp::minDistanceFromParent)
        .Field("maxDistanceFromParent", &TreeStamp::maxDistanceFromParent)
        .Field("sdfClamp", &TreeStamp::sdfClamp)
        .Field("minHeight", &TreeStamp::minHeight)
        .Field("heightModAmount", &TreeStamp::heightModAmount)
        .Field("heightModWidth", &TreeStamp::heightModWidth)
        .Field("layer", &TreeStamp::layer)
        .Field("layerWeight", &TreeStamp::layerWeight)
        .Field("layerWidth", &TreeStamp::layerWidth)
        .Field("applyFilteringToTextureMod", &TreeStamp::applyFilteringToTextureMod)
        .Field("filterSet", &TreeStamp::filterSet);
}

// The count grows with the square of both density and scale: density 1 at scale 1 gives 512,
// density 2 gives 2048, and density 1 at scale 0.5 gives 128. A product of exactly 0.5 rounds to
// 0.
int TreeStamp::InstanceCount(float density, float scalingFactor) {
    const float product = ((density * (density * 512.0f)) * scalingFactor) * scalingFactor;
    const double rounded = std::nearbyint(static_cast<double>(product));  // ties to even
    // The negated test also turns a result that is not a number into 0, and the cap is applied
    // before the cast because converting a double too large for an int is undefined.
    if (!(rounded > 0.0)) return 0;
    return rounded > 1e8 ? 100000000 : static_cast<int>(rounded);
}

// Switches on the records of a stamp whose version is still 0. Raising the version makes this
// happen once; otherwise each enabling of the stamp would switch prototypes back on that had been
// disabled.
void TreeStamp::Revision() {
    if (version != 0) return;
    version = 1;
    for (Randomization& r : randomizations) r.flags |= Randomization::kEnabledBit;
}

void TreeStamp::OnEnable() {
    Stamp::OnEnable();
    Revision();
}

void TreeStamp::OnDestroy() {
    material.reset();
    heightModMat.reset();
    splatModMat.reset();
    Stamp::OnDestroy();
}

engine::Bounds TreeStamp::GetBounds() const { return FilterStampBounds(*this, filterSet, true); }

// Tells ApplyTreeStamp whether an own mask is needed for spawners below, even if this stamp has no
// use for it. The search can return this stamp itself, which must not count as its own child.
bool TreeStamp::NeedToGenerateSDFForChilden() const {
    std::vector<ISpawner*> below;
    sceneObject().GetComponentsInChildren<ISpawner>(below);
    for (ISpawner* s : below)
        if (s != static_cast<const ISpawner*>(this) && s->NeedParentSDF()) return true;
    return false;
}

// Takes over the texture, which Dispose later gives back. A second field for the same tile is
// reported and replaces the first; the old one is released unless it is the same texture, which
// would otherwise be stored after its release.
void TreeStamp::SetSDF(TerrainTile* t, RenderTexture* rt) {
    if (RenderTexture** old = sdfs.Find(t)) {
        world().log().Error("Stamp " + sceneObject().name() + " already generated sdf for " + (t ? t->sceneObject().name() : ""));
        if (*old && *old != rt) world().gpu().ReleaseTemporary(*old);
    }
    sdfs[t] = rt;
}

void TreeStamp::InqTreePrototypes(std::vector<TreePrototypeSerializable>& list) {
    list.insert(list.end(), prototypes.begin(), prototypes.end());
}

// The layer has to be among the tile's layers by the time of ProcessTreeStamp, which leaves the
// layer effect out if it finds no channel for it.
void TreeStamp::InqTerrainLayers(TerrainTile&, TerrainLayerList& list) {
    if (layer) list.push_back(layer);
}


void TreeStamp::LoadPoissonDisk() {
    if (poissonDisk || poissonDiskImage.empty() || diskTried_) return;
    // Tried once: a missing pattern is reported once and the stamp places nothing.
    diskTried_ = true;
    std::string error;
    poissonDisk = LoadPoissonPattern(world(), poissonDiskImage, 1u, sceneObject().name(), error);
    if (!error.empty()) world().log().Error(error);
}

// Prepares what is common to all tiles and must run before ApplyTreeStamp. If the material cannot
// be made, ApplyTreeStamp finds none and places nothing. Old prototype mappings are dropped, since
// the prototypes may have changed.
void TreeStamp::Initialize() {
    if (prototypes.empty()) return;
    LoadPoissonDisk();
    engine::GpuDevice& gpu = world().gpu();
    EnsureTreeKernels(gpu);
    prototypeMappings.Clear();
    if (!material) material = gpu.CreateMaterial(kVegetationFilterShader);
    if (!material) return;
    // One record per prototype: missing ones are made enabled with the defaults.
    std::vector<Randomization> records = randomizations;
    // Surplus records are cut off as well, so the buffer's count equals the number of prototypes.
    // The kernel takes its prototype count from this buffer, and the picked index must also be
    // valid in the tile's mapping.
    records.resize(prototypes.size());
    randomizationBuffer = std::make_unique<engine::GraphicsBuffer>(static_cast<int>(records.size()),
                                                                   static_cast<int>(sizeof(Randomization)), "_Randomizations");
    randomizationBuffer->SetData(std::span<const Randomization>(records));
    engine::Material& m = *material;
    m.SetTexture("_RandomTex", const_cast<engine::Texture2D*>(&RandomTexture()));
    m.SetTexture("_Disc", poissonDisk.get());
    m.SetFloat("_DiscStrength", poissonDiskStrength);
    m.SetFloat("_MinHeight", minHeight);
    m.SetFloat("_NumTreeIndexes", static_cast<float>(prototypes.size()));
    m.SetFloat("_HeightOffset", heightModAmount);
    m.SetFloat("_ModWidth", std::max(layerWeight, heightModWidth));
    m.SetFloat("_Seed", static_cast<float>(static_cast<std::uint32_t>(seed)));
    // The material refers to the buffer without owning it, so the buffer has to live until the
    // last tile is rendered; Dispose undoes the binding.
    m.SetBuffer("_Randomizations", randomizationBuffer.get());
    if (poissonDisk) {
        poissonDisk->SetWrap(engine::WrapMode::Repeat);
        poissonDisk->SetFilter(engine::FilterMode::Point);
    }
    if (prototypeIndexes.size() != prototypes.size()) prototypeIndexes.assign(prototypes.size(), 0);
    // Keywords that hold for all tiles are gathered here as initial ones; ApplyTreeStamp clears
    // and adds the tile's own on top.
    keywordBuilder.ClearInitial();
    filterSet.PrepareMaterial(transform(), m, keywordBuilder.initialKeywords);
}

// Renders one tile's candidates and stores them for ProcessTreeStamp. The material is shared by
// all tiles, so whatever depends on the tile must be set again here, including textures that are
// null this time.
void TreeStamp::ApplyTreeStamp(TreeData& vd, TreeJobs&, OcclusionData& od) {
    if (!CanPlace() || !material || !vd.terrain) return;
    TerrainTile& tile = *vd.terrain;
    engine::TerrainData& data = *tile.terrainData;
    engine::GpuDevice& gpu = world().gpu();
    textureLayerWeights = filterSet.GetTextureWeights(data.terrainLayers());

    std::vector<int>& mapping = prototypeMappings[&tile];
    // Translates the stamp's prototype numbers, which the kernel writes, into the tile's own. The
    // entries follow the order of the prototypes, like the records.
    mapping.assign(prototypes.size(), -1);
    float totalWeights = 0;
    for (std::size_t i = 0; i < prototypes.size(); ++i) {
        mapping[i] = FindTreeIndex(tile, prototypes[i]);
        // Has to match the sum the kernel builds up while picking: a prototype without a record
        // counts with the default weight, just as the buffer holds a default record for it, and
        // each adds 1.
        totalWeights += (i < randomizations.size() ? randomizations[i].weight : Randomization{}.weight) + 1;
    }

    keywordBuilder.Clear();
    engine::Material& m = *material;
    m.SetFloat("_ClearLayer", static_cast<float>(vd.layerIndex));
    m.SetTexture("_ClearMask", vd.treeClearMap);
    m.SetTexture("_Heightmap", vd.heightMap);
    m.SetTexture("_Normalmap", vd.normalMap);
    m.SetTexture("_Curvemap", vd.curveMap);
    m.SetTexture("_Flowmap", vd.flowMap);
    m.SetVectorArray("_TextureLayerWeights", textureLayerWeights);
    m.SetFloat("_TotalWeights", totalWeights);
    // Without a mask the kernel skips the occlusion test, so the stamp ignores trees placed by
    // others. Its own marks for others do not depend on this.
    m.SetTexture("_PlacementMask", occludedByOthers ? od.terrainMask : nullptr);
    m.SetFloat("_MaskSize", static_cast<float>(od.terrainMask ? od.terrainMask->Width() : 512));
    // Rules of an earlier tile must not outlive it: the filter set sets only the ones in use.
    for (const char* id : {"_DistancesFromTrees", "_DistancesFromObject", "_DistancesFromParent"})
        m.SetVector(id, engine::Vector4{});
    for (const char* id : {"_PlacementSDF", "_PlacementSDF2", "_PlacementSDF3"}) m.SetTexture(id, nullptr);
    const int hmWidth = vd.heightMap ? vd.heightMap->Width() : data.heightmapResolution;
    // Height-map texels per world unit, used to express the distance rules in texels: 512 texels
    // across 1024 units give 0.5, so a distance of 10 becomes 5. The kernel goes on to mask texels
    // from there.
    const float ratio = static_cast<float>(hmWidth) / data.size.x;
    FilterSet::PrepareSDFFilter(keywordBuilder.keywords, m, transform(), od, ratio, sdfClamp, minDistanceFromTree,
                                maxDistanceFromTree, minDistanceFromObject, maxDistanceFromObject, minDistanceFromParent,
                                maxDistanceFromParent);
    m.SetInt("_TerrainPixelCount", hmWidth);
    m.SetTexture("_IndexMap", vd.dataCache ? vd.dataCache->indexMaps.Get(&tile) : nullptr);
    m.SetTexture("_WeightMap", vd.dataCache ? vd.dataCache->weightMaps.Get(&tile) : nullptr);
    keywordBuilder.Add("_RECONSTRUCTNORMAL");
    const float s = GetTerrainScalingFactor(&tile);
    filterSet.PrepareTransform(transform(), tile, m, keywordBuilder.keywords, s);
    // Comes after the last keyword is added, as later additions would not reach the material for
    // this tile.
    keywordBuilder.Assign(m);

    const int instanceCount = InstanceCount(density, s);
    // No candidates (density 0, a small tile): nothing to render and no job for this tile.
    if (instanceCount <= 0) return;
    // The rows of 512 texels must hold all candidates: 1000 of them need at least 2 rows, and the
    // 24 texels left over come out with weight 0.
    const int yCount = YCount(instanceCount);
    m.SetInt("_InstanceCount", instanceCount);
    m.SetInt("_YCount", yCount);

    engine::TextureDesc d;
    d.width = kCandidateRowWidth;
    d.height = yCount;
    d.format = engine::TextureFormat::RGBA16F;
    std::unique_ptr<RenderTexture> pos = gpu.CreateRenderTexture(d, kPositionWeightName);
    std::unique_ptr<RenderTexture> rnd = gpu.CreateRenderTexture(d);
    // Plain pointers for the duration of the blit; the local owners keep the textures alive. They
    // are cleared right after, so the member never points at targets that a job has since taken
    // and freed.
    _mrt = {pos.get(), rnd.get()};
    gpu.Blit(poissonDisk.get(), {_mrt[0], _mrt[1]}, m, 0);
    _mrt = {};
    // Has to happen while pos still owns the texture, before it moves into the map. Marking now
    // also lets stamps that run later on this tile avoid these trees.
    TreeUtil::ApplyOcclusion(*pos, od, occludeOthers, NeedSDF() || NeedToGenerateSDFForChilden());
    posWeightRTs[&tile] = std::move(pos);
    randomsRTs[&tile] = std::move(rnd);
}

// Raises or lowers the ground around this stamp's trees. It needs the distance field in
// od.currentTreeSDF, built from the mask that ApplyTreeStamp filled.
void TreeStamp::ApplyHeightEffect(TreeData& vd, OcclusionData& od) {
    engine::GpuDevice& gpu = world().gpu();
    if (!heightModMat) heightModMat = gpu.CreateMaterial(kTreeHeightModShader);
    if (!heightModMat || !vd.heightMap) return;
    const engine::TerrainData& data = *vd.terrain->terrainData;
    engine::Material& m = *heightModMat;
    // The kernel reads the height map while writing, so the result goes to a temporary of the same
    // format and is copied back afterwards.
    RenderTexture* tmp = gpu.GetTemporary(vd.heightMap->Desc());
    m.SetFloat("_RealHeight", od.RealHeight());
    m.SetTexture("_TreeSDF", od.currentTreeSDF);
    m.SetFloat("_Amount", heightModAmount);
    // Passed whatever occludedByOthers says, for this kernel uses the mask's R channel, the height
    // lock, and not the tree channel.
    m.SetTexture("_PlacementMask", od.terrainMask);
    m.SetFloat("_MaskSize", static_cast<float>(od.terrainMask ? od.terrainMask->Width() : 512));
    // Converts world units to height-map texels: a map of 1024 texels across 512 units turns a
    // width of 5 into 10.
    m.SetFloat("_Width", static_cast<float>(vd.heightMap->Width()) / data.size.x * heightModWidth);
    gpu.Blit(vd.heightMap, *tmp, m, 0);
    gpu.Blit(*tmp, *vd.heightMap);
    gpu.SetActive(nullptr);
    gpu.ReleaseTemporary(tmp);
}

// Paints the stamp's layer around its trees. The caller has already checked that the layer has a
// channel on this tile, so the index set below is not negative.
void TreeStamp::ApplyLayerEffect(TreeData& vd, OcclusionData& od) {
    engine::GpuDevice& gpu = world().gpu();
    TerrainTile& tile = *vd.terrain;
    if (!splatModMat) splatModMat = gpu.CreateMaterial(kTreeSplatModShader);
    if (!splatModMat || !vd.dataCache) return;
    RenderTexture* index = vd.dataCache->indexMaps.Get(&tile);
    RenderTexture* weight = vd.dataCache->weightMaps.Get(&tile);
    if (!index || !weight) return;
    engine::Material& m = *splatModMat;
    // The filters are set up anew because this material is separate from the one used for the
    // candidates; with them the paint fades where the stamp itself fades.
    if (applyFilteringToTextureMod) {
        KeywordBuilder kb;
        kb.Add("_RECONSTRUCTNORMAL");
        kb.Add("_APPLYFILTER");
        filterSet.PrepareTransform(transform(), tile, m, kb.keywords, 1);
        filterSet.PrepareMaterial(transform(), m, kb.initialKeywords);
        m.SetTexture("_Heightmap", vd.heightMap);
        m.SetTexture("_Normalmap", vd.normalMap);
        m.SetTexture("_Curvemap", vd.curveMap);
        m.SetTexture("_Flowmap", vd.flowMap);
        m.SetVectorArray("_TextureLayerWeights", textureLayerWeights);
        kb.Assign(m);
    }
    // Index and weight maps describe a texel together, so both are written to temporaries from the
    // unchanged originals and both are copied back. Updating one alone would pair weights with the
    // wrong layers.
    RenderTexture* nextIndex = gpu.GetTemporary(index->Desc());
    RenderTexture* nextWeight = gpu.GetTemporary(weight->Desc());
    m.SetTexture("_TreeSDF", od.currentTreeSDF);
    m.SetTexture("_IndexMap", index);
    m.SetTexture("_WeightMap", weight);
    m.SetTexture("_PlacementMask", od.terrainMask);
    m.SetFloat("_MaskSize", static_cast<float>(od.terrainMask ? od.terrainMask->Width() : 512));
    m.SetFloat("_Amount", layerWeight);
    m.SetFloat("_Width", static_cast<float>(index->Width()) / tile.terrainData->size.x * layerWidth);
    m.SetFloat("_Index", static_cast<float>(TerrainUtil::FindTextureChannelIndex(tile, layer)));
    gpu.Draw({nextIndex, nextWeight}, m, 0);
    gpu.Blit(*nextIndex, *index);
    gpu.Blit(*nextWeight, *weight);
    gpu.SetActive(nullptr);
    gpu.ReleaseTemporary(nextIndex);
    gpu.ReleaseTemporary(nextWeight);
}

// Finishes a tile after its distance field exists. Ownership of the two candidate targets passes
// to the job, so a tile can be processed once per ApplyTreeStamp.
void TreeStamp::ProcessTreeStamp(TreeData& vd, TreeJobs& jobs, OcclusionData& od) {
    if (!CanPlace() || !vd.terrain) return;
    TerrainTile& tile = *vd.terrain;
    std::unique_ptr<RenderTexture>* pos = posWeightRTs.Find(&tile);
    std::unique_ptr<RenderTexture>* rnd = randomsRTs.Find(&tile);
    // This is the normal way out for a tile that had no candidates.
    if (!pos || !rnd || !*pos || !*rnd) return;
    // The height effect goes first, so that a filtered layer effect reads the height map with the
    // mounds already in it. A negative amount is valid here, whereas a layer weight has to be
    // positive.
    if (heightModAmount != 0) ApplyHeightEffect(vd, od);
    if (layer && layerWeight > 0 && TerrainUtil::FindTextureChannelIndex(tile, layer) >= 0) ApplyLayerEffect(vd, od);

    engine::World& w = world();
    const std::vector<int>& mapping = prototypeMappings[&tile];
    // The job may still be reading back after this call, while the next Initialize clears the
    // mappings, so it is given a persistent array of its own.
    engine::NativeArray<int> indexes(std::span<const int>(mapping), engine::Allocator::Persistent, w.allocations());
    auto holder = std::make_unique<TreeJobHolder>(w.gpu(), w.jobs(), w.allocations());
    holder->AddJob(std::move(*pos), std::move(*rnd), std::move(indexes), Geoloom::noAsyncReadback);
    // The entries hold empty pointers after the moves; removing them makes a repeated call leave
    // at the check above instead of adding a second job.
    posWeightRTs.Remove(&tile);
    randomsRTs.Remove(&tile);
    jobs[&tile].push_back(std::move(holder));
}

// Ends a run but keeps the materials and the pattern for the next one. The active target is reset
// first, so that no texture is released while still bound.
void TreeStamp::Dispose() {
    engine::GpuDevice& gpu = world().gpu();
    gpu.SetActive(nullptr);
    for (auto& [tile, rt] : sdfs)
        if (rt) gpu.ReleaseTemporary(rt);
    sdfs.Clear();
    randomizationBuffer.reset();
    // The material outlives the buffer and would otherwise keep a dangling pointer to it until the
    // next Initialize.
    if (material) material->SetBuffer("_Randomizations", nullptr);
    // Candidates of tiles that never got processed (no record) are dropped here.
    posWeightRTs.Clear();
    randomsRTs.Clear();
}

}  // namespace rivlo
