/*
 * Scatters objects over terrain tiles and adapts the ground around them. Initialize clears earlier
 * objects, loads the disc pattern and builds the filter material. ApplyObjectStamp then handles
 * one tile: it clears the tile's objects, picks a container, renders the candidates into temporary
 * targets and queues an ObjectJobHolder to read them back. Where a distance field will be needed
 * it also marks the accepted candidates in the shared mask, and ProcessObjectStamp uses the field
 * to change heights and layers. Targets and fields are kept per tile until Dispose, while
 * spawnedInstances and parentObjects record what a later clear has to remove.
 */
#include "terrain/core/object_stamp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/graphics_buffer.hpp"
#include "engine/gpu/texture_2d.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/object_filter_kernel.hpp"
#include "terrain/core/object_job_holder.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/spawn_processor.hpp"
#include "terrain/core/spawn_records.hpp"
#include "terrain/core/splat_stamps.hpp"
#include "terrain/core/terrain_util.hpp"
#include "terrain/trees/poisson_source.hpp"
#include "terrain/trees/tree_kernels.hpp"

namespace rivlo {

using engine::RenderTexture;
using engine::TerrainTile;

namespace {

constexpr engine::EnumEntry kLocks[] = {{0, "None"}, {1, "XY"}, {2, "XZ"}, {3, "YZ"}, {4, "XYZ"}};

// A GUID-shaped name made from the stamp's place in the world, the same on every run.
std::string MakeId(const engine::SceneObject& o) {
    // Hashes the path, a "#" and the object id byte by byte, so two objects with the same path
    // still get different text to hash.
    std::uint64_t h = 1469598103934665603ull;
    for (char c : o.path() + "#" + std::to_string(o.id())) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 1099511628211ull;
    }
    // The last 64 bits of the name are derived from h, so the name is no more unique than the
    // 64-bit hash itself.
    const std::uint64_t g = h * 0x9E3779B97F4A7C15ull;
    char text[40];
    // The groups make 32 hex digits and 4 dashes, 36 characters plus the terminator, which fits
    // the 40-byte buffer.
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(h >> 32),
                  static_cast<unsigned>((h >> 16) & 0xffff), static_cast<unsigned>(h & 0xffff),
                  static_cast<unsigned>(g >> 48), static_cast<unsigned long long>(g & 0xffffffffffffull));
    return text;
}

// A null list stands for every tile, while an empty list matches none.
bool Contains(const std::vector<TerrainTile*>* tiles, TerrainTile* t) {
    return !tiles || std::find(tiles->begin(), tiles->end(), t) != tiles->end();
}

// Marks the mask texel under every candidate with a positive weight (the seeds of the
// stamp's own distance field).
void MarkCandidates(RenderTexture& mask, const RenderTexture& positions) {
    for (int y = 0; y < positions.Height(); ++y)
        for (int x = 0; x < positions.Width(); ++x) {
            const engine::Vector4 p = positions.Load(x, y);
            if (!(p.w > 0)) continue;
            // The positions come from half-float targets, where a value just under 1 can round up
            // to 1. On a 512-texel mask that would address column 512, so the clamp brings it back
            // to 511.
            const int mx = std::clamp(static_cast<int>(p.x * static_cast<float>(mask.Width())), 0, mask.Width() - 1);
            const int my = std::clamp(static_cast<int>(p.z * static_cast<float>(mask.Height())), 0, mask.Height() - 1);
            mask.StoreChannel(mx, my, 0, 1.0f);
        }
}

}  // namespace

// The pointer parameter is never read; its type selects the overload for this enum.
std::span<const engine::EnumEntry> EnumEntries(ObjectStamp::Lock*) { return kLocks; }

// The guid ties a container to its stamp: ParentFor writes the stamp's id here and
// FindParentInScene compares against it.
void ObjectStampHolder::Reflect(engine::Reflector<ObjectStampHolder>& r) { r.Field("guid", &ObjectStampHolder::guid); }

void ObjectStamp::Randomization::Reflect(engine::Reflector<Randomization>& r) {
    r.Field("weight", &Randomization::weight)
        .Field("weightRange", &Randomization::weightRange)
        .Field("rotationRangeX", &Randomization::rotationRangeX)
        .Field("rotationRangeY", &Randomization::rotationRangeY)
        .Field("rotationRangeZ", &Randomization::rotationRangeZ)
        .Field("scaleRangeX", &Randomization::scaleRangeX)
        .Field("scaleRangeY", &Randomization::scaleRangeY)
        .Field("scaleRangeZ", &Randomization::scaleRangeZ)
        .Field("scaleLock", &Randomization::scaleLock)
        .Field("rotationLock", &Randomization::rotationLock)
        .Field("slopeAlignment", &Randomization::slopeAlignment)
        .Field("sink", &Randomization::sink)
        .Field("scaleMultiplierAtBoundaries", &Randomization::scaleMultiplierAtBoundaries)
        .Field("flags", &Randomization::flags);
}

// The container handle and the list of spawned objects are not among the fields added here; the id
// is, and through it the stamp can find its container again.
void ObjectStamp::Reflect(engine::Reflector<ObjectStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("id", &ObjectStamp::id)
        .Field("spawnAsTemplate", &ObjectStamp::spawnAsTemplate)
        .Field("randomizations", &ObjectStamp::randomizations)
        .Field("hideInHierarchy", &ObjectStamp::hideInHierarchy)
        .Field("seed", &ObjectStamp::seed)
        .Field("poissonDiskImage", &ObjectStamp::poissonDiskImage)
        .Field("poissonDiskStrength", &ObjectStamp::poissonDiskStrength)
        .Field("density", &ObjectStamp::density)
        .Field("prototypes", &ObjectStamp::prototypes)
        .Field("occludeOthers", &ObjectStamp::occludeOthers)
        .Field("occludedByOthers", &ObjectStamp::occludedByOthers)
        .Field("minDistanceFromTree", &ObjectStamp::minDistanceFromTree)
        .Field("maxDistanceFromTree", &ObjectStamp::maxDistanceFromTree)
        .Field("minDistanceFromObject", &ObjectStamp::minDistanceFromObject)
        .Field("maxDistanceFromObject", &ObjectStamp::maxDistanceFromObject)
        .Field("minDistanceFromParent", &ObjectStamp::minDistanceFromParent)
        .Field("maxDistanceFromParent", &ObjectStamp::maxDistanceFromParent)
        .Field("sdfClamp", &ObjectStamp::sdfClamp)
        .Field("minHeight", &ObjectStamp::minHeight)
        .Field("heightModAmount", &ObjectStamp::heightModAmount)
        .Field("heightModWidth", &ObjectStamp::heightModWidth)
        .Field("layer", &ObjectStamp::layer)
        .Field("layerWeight", &ObjectStamp::layerWeight)
        .Field("layerWidth", &ObjectStamp::layerWidth)
        .Field("filterSet", &ObjectStamp::filterSet);
}

void ObjectStamp::OnEnable() {
    Stamp::OnEnable();
    // An existing id is kept even if the stamp has since been renamed or moved, because containers
    // in the scene are matched by it.
    if (id.empty()) id = MakeId(sceneObject());
}

// Leaves spawned objects in the scene, and shows them in case they were hidden, since the stamp
// that hid them is going away.
void ObjectStamp::OnDestroy() {
    material.reset();
    heightModMat.reset();
    splatModMat.reset();
    RevealHiddenObjects();
}

std::string ObjectStamp::ContainerName() const { return sceneObject().name() + " (Container)"; }

// Tells whether this stamp reads or needs a distance field. The height and layer conditions match
// the tests in ProcessObjectStamp and have to change together with them.
bool ObjectStamp::NeedSDF() const {
    // A lowering height effect needs the field as much as a raising one.
    return minDistanceFromTree > 0 || maxDistanceFromTree > 0 || minDistanceFromObject > 0 ||
           maxDistanceFromObject > 0 || heightModAmount != 0 || (layer && layerWeight > 0);
}

engine::Bounds ObjectStamp::GetBounds() const { return FilterStampBounds(*this, filterSet, true); }

// Prepares the stamp before its tiles are applied. The clear comes first, while the lists still
// describe the objects of the previous composition; without a composer above the stamp, the
// objects of every tile go.
void ObjectStamp::Initialize() {
    // Only the tiles of this composition lose their objects; every other tile keeps its own.
    Geoloom* composer = sceneObject().GetComponentInParent<Geoloom>(true);
    if (composer) {
        const std::vector<TerrainTile*> tiles = composer->terrains();
        ClearSpawnedInstances(&tiles);
    } else {
        ClearSpawnedInstances();
    }
    // A pattern that is already loaded is kept, so a changed image name has no effect here until
    // poissonDisk is reset.
    if (!poissonDisk && !poissonDiskImage.empty()) {
        std::string error;
        poissonDisk = LoadPoissonPattern(world(), poissonDiskImage, static_cast<std::uint32_t>(seed) + 1u,
                                         sceneObject().name(), error);
        if (!poissonDisk) {
            // Reported once: the stamp places nothing until the scene names a pattern it can use.
            world().log().Error(error);
            poissonDiskImage.clear();
        }
    }
    engine::GpuDevice& gpu = world().gpu();
    // The material is created by shader name, so the kernel has to be registered before that.
    EnsureObjectFilterKernel(gpu);
    material = gpu.CreateMaterial(kObjectFilterShader);
    // Starts the initial keywords from nothing, so that filters switched off since the last run do
    // not leave theirs behind.
    keywordBuilder.ClearInitial();
    if (material) filterSet.PrepareMaterial(transform(), *material, keywordBuilder.initialKeywords);
}

// Gives back the temporary targets and fields of all tiles. Pending jobs can go on without them,
// because a readback copies its texture when it is requested.
void ObjectStamp::Dispose() {
    engine::GpuDevice& gpu = world().gpu();
    // Unbinds the active target first, so that none of the textures is released while still bound.
    gpu.SetActive(nullptr);
    for (auto& [tile, rts] : returnedRTs)
        for (RenderTexture* t : {rts.positionWeight, rts.rotationIndex, rts.scale})
            if (t) gpu.ReleaseTemporary(t);
    returnedRTs.Clear();
    for (auto& [tile, sdf] : sdfs)
        if (sdf) gpu.ReleaseTemporary(sdf);
    sdfs.Clear();
}

// Takes over the texture, which Dispose releases later. A second field for the same tile is logged
// as an error and the older one is released before its pointer is overwritten, so it does not
// leak.
void ObjectStamp::SetSDF(TerrainTile* t, RenderTexture* rt) {
    if (RenderTexture** old = sdfs.Find(t)) {
        world().log().Error("Stamp " + sceneObject().name() + " already generated sdf for " + t->sceneObject().name());
        if (*old) world().gpu().ReleaseTemporary(*old);
    }
    sdfs[t] = rt;
}

// The texture stays owned by the stamp; null means no field was set for the tile.
RenderTexture* ObjectStamp::GetSDF(TerrainTile* t) {
    RenderTexture** f = sdfs.Find(t);
    return f ? *f : nullptr;
}

// The shared container comes first, then the tile's own entry. Handles whose object is gone
// resolve to null and are passed over, so a stale entry never yields a dangling transform.
engine::Transform* ObjectStamp::FindParentObject(TerrainTile* t) const {
    if (engine::SceneObject* p = parentObject.Get()) return &p->transform();
    for (const ParentObjectEntry& e : parentObjects)
        if (e.terrain == t)
            if (engine::SceneObject* o = e.transform.Get()) return &o->transform();
    return nullptr;
}

// Searches the scene for a container carrying this stamp's id and returns the first match. The
// tile is ignored, because one container serves all tiles of a stamp.
engine::Transform* ObjectStamp::FindParentInScene(TerrainTile*) const {
    std::vector<ObjectStampHolder*> holders;
    for (engine::SceneObject* root : world().roots()) {
        holders.clear();
        root->GetComponentsInChildren<ObjectStampHolder>(holders);
        for (ObjectStampHolder* h : holders)
            if (h->guid == id) return &h->sceneObject().transform();
    }
    return nullptr;
}

// Makes sure the stamp has a live container and adds an entry for the tile in each of its three
// paths: the known container, one found in the scene, or a new one.
void ObjectStamp::ParentFor(TerrainTile& tile) {
    // Once one tile has set the container, later tiles return here, so what they spawn shares it
    // and the despawning below does not touch objects of tiles already done.
    if (engine::SceneObject* p = parentObject.Get()) {
        parentObjects.push_back({&tile, p->handle()});
        return;
    }
    // A container of this stamp already in the scene (one the stamp made before it was
    // reloaded) becomes the stamp's container; what it still holds is from an earlier
    // composition, which this one replaces.
    if (engine::Transform* found = FindParentInScene(&tile)) {
        engine::SceneObject& c = found->sceneObject();
        std::vector<engine::SceneObject*> old;
        // The children are collected first, because despawning can change the list being walked.
        for (engine::Transform* child : found->children()) old.push_back(&child->sceneObject());
        for (engine::SceneObject* o : old) SpawnProcessor::Despawn(o);
        parentObject = c.handle();
        parentObjects.push_back({&tile, c.handle()});
        return;
    }
    engine::SceneObject& c = world().CreateObject(ContainerName());
    // Without the guid the container could not be recognised by FindParentInScene later.
    c.AddComponent<ObjectStampHolder>().guid = id;
    c.transform().SetLocalPosition({0, 0, 0});
    c.transform().SetLocalRotation(engine::Quaternion::Identity());
    c.transform().SetLocalScale({1, 1, 1});
    parentObject = c.handle();
    parentObjects.push_back({&tile, c.handle()});
}

// Removes the spawned objects and container entries of the given tiles, or of all tiles for null.
// Entries of other tiles stay, so tiles can be recomposed one at a time.
void ObjectStamp::ClearSpawnedInstances(const std::vector<TerrainTile*>* tiles) {
    engine::SceneObject* parent = parentObject.Get();
    std::erase_if(spawnedInstances, [&](const SpawnedInstance& s) {
        if (!Contains(tiles, s.terrain)) return false;
        engine::SceneObject* o = s.object.Get();
        // The object has already been destroyed elsewhere, so just its record is dropped.
        if (!o) return true;
        if (destroyOnNextClear) {
            // The container and the stamp's own object are spared even if they appear among the
            // records.
            if (o != parent && o != &sceneObject()) world().DestroyImmediate(*o);
        } else {
            SpawnProcessor::Despawn(o);
        }
        return true;
    });
    // The request holds for one call; later clears go back to Despawn.
    destroyOnNextClear = false;
    std::erase_if(parentObjects, [&](const ParentObjectEntry& e) {
        if (!Contains(tiles, e.terrain)) return false;
        // The shared container survives although its entry for the tile is removed: clearing tile
        // A of A and B must not take away the parent of B's objects.
        if (engine::SceneObject* o = e.transform.Get(); o && o != parent) world().DestroyImmediate(*o);
        return true;
    });
}

// Takes the hidden flag off the direct children of the stamp's containers and leaves their other
// flags as they are.
void ObjectStamp::RevealHiddenObjects() {
    std::vector<engine::SceneObject*> seen;
    for (const ParentObjectEntry& e : parentObjects) {
        engine::SceneObject* c = e.transform.Get();
        // Tiles normally share a container, so the same object turns up in several entries and is
        // handled once.
        if (!c || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
        seen.push_back(c);
        for (engine::Transform* child : c->transform().children()) {
            engine::SceneObject& o = child->sceneObject();
            o.SetHideFlags(o.hideFlags() & ~engine::HideFlags::Hidden);
        }
    }
}

// Renders the candidates of one tile and queues their readback. The steps depend on each other:
// clear, container, material inputs, blit, job, mask.
void ObjectStamp::ApplyObjectStamp(ObjectData& td, ObjectJobs& jobs, OcclusionData& od) {
    // These checks come before the clear, so a stamp that cannot run leaves the tile's present
    // objects as they are.
    if (!poissonDisk || prototypes.empty() || !material || !td.terrain || !td.terrain->terrainData) return;
    TerrainTile& tile = *td.terrain;
    engine::TerrainData& data = *tile.terrainData;
    const std::vector<TerrainTile*> only{&tile};
    // The clear has to come before ParentFor, because it erases the tile's container entries and
    // would remove the one just added.
    ClearSpawnedInstances(&only);
    ParentFor(tile);

    // Every template needs a record; missing ones count as enabled defaults.
    if (randomizations.size() < prototypes.size()) randomizations.resize(prototypes.size());
    const FilterSet::TextureWeights& weights = filterSet.GetTextureWeights(data.terrainLayers());
    keywordBuilder.Clear();
    float totalWeights = 0;
    // Has to match the kernel's running sum, which also counts weight + 1 per template, so that a
    // weight of 0 still gets a share.
    for (std::size_t i = 0; i < prototypes.size(); ++i) totalWeights += randomizations[i].weight + 1;

    poissonDisk->SetWrap(engine::WrapMode::Repeat);
    poissonDisk->SetFilter(engine::FilterMode::Point);
    const float s = GetTerrainScalingFactor(&tile);
    // The count grows with the square of the density and of the scaling factor: at factor 1,
    // density 1 gives 512 candidates and density 1.5 gives 1152.
    const float product = ((density * (density * 512.0f)) * s) * s;
    const int instanceCount = static_cast<int>(std::nearbyint(static_cast<double>(product)));
    // No candidates (density 0, or a tile too small for one): nothing to render.
    if (instanceCount <= 0) return;
    // Rounds up to whole rows: 1152 candidates need 3 rows, the last with 128 texels in use; the
    // kernel marks the rest as empty.
    const int yCount = (instanceCount + kCandidateRowWidth - 1) / kCandidateRowWidth;

    engine::Material& m = *material;
    m.SetTexture("_Disc", poissonDisk.get());
    m.SetFloat("_DiscStrength", poissonDiskStrength);
    m.SetFloat("_Density", density);
    m.SetFloat("_InstanceCount", static_cast<float>(instanceCount));
    m.SetTexture("_Heightmap", td.heightMap);
    m.SetTexture("_Normalmap", td.normalMap);
    m.SetTexture("_Curvemap", td.curveMap);
    m.SetTexture("_Flowmap", td.flowMap);
    m.SetFloat("_MinHeight", minHeight);
    m.SetFloat("_NumObjectIndexes", static_cast<float>(prototypes.size()));
    m.SetFloat("_TotalWeights", totalWeights);
    // The kernel lifts objects by the same amount that ApplyHeightEffect adds to the ground under
    // them afterwards, so they end up standing on the changed surface.
    m.SetFloat("_HeightOffset", heightModAmount);
    m.SetVector("_TerrainSize", engine::Vector4{data.size.x, data.size.y, data.size.z, 0});
    const engine::Vector3 origin = tile.GetPosition();
    m.SetVector("_TerrainPosition", engine::Vector4{origin.x, origin.y, origin.z, 0});
    m.SetFloat("_ClearLayer", static_cast<float>(td.layerIndex));
    m.SetTexture("_ClearMask", td.clearMap);
    // The material is reused from tile to tile, so the masks are set to null explicitly; otherwise
    // bindings from an earlier tile would remain.
    m.SetTexture("_PlacementMask", occludedByOthers ? od.terrainMask : nullptr);
    m.SetTexture("_ObjectMask", occludedByOthers ? od.objectMask : nullptr);
    // Divided by the tile size this gives texels per metre, about 1.03 for a resolution of 1025
    // over 1000 m.
    const float heightWidth = static_cast<float>(data.heightmapResolution);
    FilterSet::PrepareSDFFilter(keywordBuilder.keywords, m, transform(), od, heightWidth / data.size.x, sdfClamp,
                                minDistanceFromTree, maxDistanceFromTree, minDistanceFromObject,
                                maxDistanceFromObject, minDistanceFromParent, maxDistanceFromParent);
    m.SetInt("_TerrainPixelCount", data.heightmapResolution);
    m.SetFloat("_ModWidth", std::max(layerWeight, heightModWidth));
    m.SetTexture("_IndexMap", td.indexMap);
    m.SetTexture("_WeightMap", td.weightMap);
    m.SetFloat("_Seed", static_cast<float>(seed));
    m.SetVectorArray("_TextureLayerWeights", weights);
    engine::GraphicsBuffer records(static_cast<int>(prototypes.size()), static_cast<int>(sizeof(Randomization)));
    // Uploads one record per prototype and ignores surplus randomizations, in step with
    // _NumObjectIndexes and _TotalWeights.
    records.SetData(std::span<const Randomization>(randomizations.data(), prototypes.size()));
    m.SetBuffer("_Randomizations", &records);
    filterSet.PrepareTransform(transform(), tile, m, keywordBuilder.keywords, s);
    keywordBuilder.Add("_RECONSTRUCTNORMAL");
    m.SetFloat("_YCount", static_cast<float>(yCount));
    // Comes after the filter and distance setup, which add keywords for this tile; a keyword added
    // later would miss the pass.
    keywordBuilder.Assign(m);

    engine::GpuDevice& gpu = world().gpu();
    engine::TextureDesc desc{kCandidateRowWidth, yCount, engine::TextureFormat::RGBA16F};
    ReturnData rts{gpu.GetTemporary(desc, "ObjectStamp::PositonWeightRT"),
                   gpu.GetTemporary(desc, "ObjectStamp::RotationIndexRT"), gpu.GetTemporary(desc, "ObjectStamp::ScaleRT")};
    // A tile applied twice before Dispose still has targets in the map; they are released before
    // the entry is overwritten, which would lose their pointers.
    if (ReturnData* old = returnedRTs.Find(&tile))
        for (RenderTexture* t : {old->positionWeight, old->rotationIndex, old->scale}) gpu.ReleaseTemporary(t);
    returnedRTs[&tile] = rts;
    // The target order is fixed by the kernel: position and weight, then rotation, then scale with
    // the template index.
    gpu.Blit(poissonDisk.get(), {rts.positionWeight, rts.rotationIndex, rts.scale}, m, 0);
    // The buffer is a local that ends with this function, while the material lives on, so the
    // binding must not outlast it.
    m.SetBuffer("_Randomizations", nullptr);

    engine::NativeArray<std::uint32_t> indexes(static_cast<int>(prototypes.size()), engine::Allocator::Persistent,
                                               world().allocations());
    // Entry i refers to prototype i. The array moves into the holder, which frees it.
    for (int i = 0; i < indexes.Length(); ++i) indexes[i] = static_cast<std::uint32_t>(i);
    // The holder requests its readbacks on construction, so it has to be created after the blit
    // has filled the targets.
    jobs[&tile].push_back(std::make_unique<ObjectJobHolder>(*this, tile, std::move(indexes), rts, Geoloom::noAsyncReadback));

    // The own mask, the seeds of this stamp's distance field (also when only the spawners
    // below need the field).
    const bool selfSDF = heightModAmount != 0 || (layer && layerWeight > 0);
    if (occludeOthers || selfSDF || NeedToGenerateSDFForChilden()) {
        // The mask is allocated when none is present, sized like the terrain mask; without a
        // terrain mask to copy from, no mask is made.
        if (!od.currentObjectMask && od.terrainMask) {
            engine::TextureDesc md = od.terrainMask->Desc();
            md.format = engine::TextureFormat::R8;
            md.randomWrite = true;
            od.currentObjectMask = gpu.GetTemporary(md, "Occlusion::CurrentObjectMask");
        }
        if (od.currentObjectMask) {
            // Clearing matters when the mask is reused: marks of an earlier stamp would otherwise
            // count as this stamp's objects.
            gpu.Clear(*od.currentObjectMask, {0, 0, 0, 0});
            MarkCandidates(*od.currentObjectMask, *rts.positionWeight);
        }
    }
}

// Raises (or lowers) the ground around the objects: the stored height gains amount / RealHeight
// at each object, falling off to nothing at heightModWidth metres.
void ObjectStamp::ApplyHeightEffect(ObjectData& td, OcclusionData& od) {
    if (!td.heightMap) return;
    engine::GpuDevice& gpu = world().gpu();
    // Created on first use and kept until OnDestroy, so later tiles reuse it.
    if (!heightModMat) heightModMat = gpu.CreateMaterial(kTreeHeightModShader);
    if (!heightModMat) return;
    const engine::TerrainData& data = *td.terrain->terrainData;
    engine::Material& m = *heightModMat;
    // The pass reads the height map while writing the result, so it goes to a temporary of the
    // same format and is copied back.
    RenderTexture* tmp = gpu.GetTemporary(td.heightMap->Desc());
    m.SetFloat("_RealHeight", od.RealHeight());
    m.SetTexture("_TreeSDF", od.currentObjectSDF);
    m.SetFloat("_Amount", heightModAmount);
    m.SetTexture("_PlacementMask", nullptr);
    m.SetFloat("_MaskSize", static_cast<float>(od.terrainMask ? od.terrainMask->Width() : 512));
    // Turns metres into height-map texels: 1025 texels over 1000 m and a width of 10 m give 10.25.
    m.SetFloat("_Width", static_cast<float>(td.heightMap->Width()) / data.size.x * heightModWidth);
    gpu.Blit(td.heightMap, *tmp, m, 0);
    gpu.Blit(*tmp, *td.heightMap);
    gpu.SetActive(nullptr);
    gpu.ReleaseTemporary(tmp);
}

// Paints `layer` around the objects: layerWeight at each object, falling off to nothing at
// layerWidth metres, wherever the texture lock leaves room. Unlike the trees' layer effect it
// never applies the filter set and ignores the occlusion mask: the objects stand where they
// stand, and the ground under them follows.
void ObjectStamp::ApplyLayerEffect(ObjectData& td, OcclusionData& od) {
    if (!td.indexMap || !td.weightMap) return;
    engine::TerrainTile& tile = *td.terrain;
    const int index = TerrainUtil::FindTextureChannelIndex(tile, layer);
    // The tile does not use this layer, so there is nothing to paint.
    if (index < 0) return;
    engine::GpuDevice& gpu = world().gpu();
    if (!splatModMat) splatModMat = gpu.CreateMaterial(kTreeSplatModShader);
    if (!splatModMat) return;
    engine::Material& m = *splatModMat;
    // Index and weight maps are both read and rewritten by the same draw, so each needs its own
    // temporary until the copies below.
    RenderTexture* nextIndex = gpu.GetTemporary(td.indexMap->Desc());
    RenderTexture* nextWeight = gpu.GetTemporary(td.weightMap->Desc());
    m.SetTexture("_TreeSDF", od.currentObjectSDF);
    m.SetTexture("_IndexMap", td.indexMap);
    m.SetTexture("_WeightMap", td.weightMap);
    m.SetTexture("_PlacementMask", nullptr);
    m.SetFloat("_MaskSize", static_cast<float>(od.terrainMask ? od.terrainMask->Width() : 512));
    m.SetFloat("_Amount", layerWeight);
    // The width counts in index-map texels here, not height-map texels: 512 texels over 1000 m and
    // 5 m give 2.56.
    m.SetFloat("_Width", static_cast<float>(td.indexMap->Width()) / tile.terrainData->size.x * layerWidth);
    m.SetFloat("_Index", static_cast<float>(index));
    gpu.Draw({nextIndex, nextWeight}, m, 0);
    gpu.Blit(*nextIndex, *td.indexMap);
    gpu.Blit(*nextWeight, *td.weightMap);
    gpu.SetActive(nullptr);
    gpu.ReleaseTemporary(nextIndex);
    gpu.ReleaseTemporary(nextWeight);
}

// Runs after ApplyObjectStamp, once the marked candidates have been turned into
// od.currentObjectSDF; without that field the ground is left as it is.
void ObjectStamp::ProcessObjectStamp(ObjectData& td, ObjectJobs&, OcclusionData& od) {
    if (!poissonDisk || prototypes.empty() || !td.terrain || !td.terrain->terrainData || !od.currentObjectSDF) return;
    // Must come before the two effects, which create their materials from the tree shaders by
    // name.
    EnsureTreeKernels(world().gpu());
    if (heightModAmount != 0) ApplyHeightEffect(td, od);
    if (layer && layerWeight > 0) ApplyLayerEffect(td, od);
}

}  // namespace rivlo
