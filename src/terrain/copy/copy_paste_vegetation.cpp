// The copy-paste stamp's tree and detail pastes: the copy's stored trees become candidates of
// each tile with a tree job of their own, its density layers detail layers of each tile's
// matching prototypes.
#include <algorithm>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/copy/copy_paste_stamp.hpp"
#include "terrain/copy/scale_snap.hpp"
#include "terrain/copy/vegetation_paste_kernels.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/height_stamp_common.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/spawn_records.hpp"
#include "terrain/core/splat_stamps.hpp"
#include "terrain/core/terrain_util.hpp"
#include "terrain/core/tree_job_holder.hpp"
#include "terrain/trees/tree_occlusion.hpp"

namespace rivlo {

using engine::RenderTexture;
using engine::TerrainTile;

// False until CopyStamp::Unpack has built both textures, so a copy that is still packed, or whose
// tree bytes were rejected, pastes no trees. OccludesOthers returns the same value, so such a
// stamp marks nothing either.
bool CopyPasteStamp::PastesTrees() const {
    return applyTrees && stamp && stamp->treeData && !stamp->treeData->prototypes.empty() &&
           stamp->treeData->positonsTex && stamp->treeData->randomsTex;
}

// Asks for less than PastesTrees: the prototypes are listed even while the textures are unbuilt.
// They are appended in the copy's order without a search for duplicates, unlike the detail
// prototypes below.
void CopyPasteStamp::InqTreePrototypes(std::vector<TreePrototypeSerializable>& prototypes) {
    if (!applyTrees || !stamp || !stamp->treeData) return;
    const std::vector<TreePrototypeSerializable>& own = stamp->treeData->prototypes;
    prototypes.insert(prototypes.end(), own.begin(), own.end());
}

// One draw turns all stored candidates into candidates of this tile, then the occlusion mask is
// marked and the two result textures go into a new job. Each early return comes before that job is
// queued, so a skipped paste leaves jobs untouched.
void CopyPasteStamp::ApplyTreeStamp(TreeData& vd, TreeJobs& jobs, OcclusionData& od) {
    if (!PastesTrees() || !heightStamp || !vd.terrain || !vd.terrain->terrainData) return;
    TerrainTile& t = *vd.terrain;
    engine::World& w = world();
    engine::GpuDevice& gpu = w.gpu();
    const TreeCopyData& trees = *stamp->treeData;
    // Trees stand on the pasted ground: they snap as the heights do.
    const ScaleSnap snap(*this, t, (vd.heightMap ? vd.heightMap->Width() : t.terrainData->heightmapResolution) - 1);

    // Entry i is the tile's own index for the copy's prototype i, because the stored randoms name
    // prototypes by their place in the copy. With copy prototypes A, B and tile prototypes B, C, A
    // the table is 2, 0.
    std::vector<float> indexes(trees.prototypes.size());
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = static_cast<float>(TerrainUtil::FindTreeIndex(t, trees.prototypes[i].templateObject));

    // The builder is a member that other pastes use too, so it is emptied first. PrepareMaterial
    // then adds the falloff's keywords and Assign hands them to the material, which is why these
    // three calls must stay in this order.
    keywordBuilder.Clear();
    EnsureVegetationPasteKernels(gpu);
    const std::unique_ptr<engine::Material> m = gpu.CreateMaterial(kTreePasteShader);
    if (!m) return;
    m->SetTexture("_TreePos", trees.positonsTex.get());
    m->SetTexture("_TreeRand", trees.randomsTex.get());
    m->SetFloatArray("_Indexes", indexes);
    m->SetTexture("_Heightmap", vd.heightMap);
    m->SetTexture("_PlacementMask", od.terrainMask);
    heightStamp->falloff.PrepareMaterial(*m, transform(), keywordBuilder.keywords);
    // Matrices are taken from transform() while snap is alive, so they describe the snapped scale;
    // computed before it, they would place the trees by the unsnapped one.
    m->SetMatrix("_Transform", TerrainUtil::ComputeStampMatrix(t, transform(), false, 0, 0));
    m->SetVector("_NoiseUV", NoiseUvOf(t, GetTerrainScalingFactor(&t)));
    m->SetVector("_RealSize", TerrainUtil::ComputeTerrainSize(t));
    m->SetFloat("_ClearLayer", static_cast<float>(vd.layerIndex));
    m->SetTexture("_ClearMask", vd.treeClearMap);
    m->SetMatrix("_StampTransform", transform().localToWorldMatrix());
    m->SetMatrix("_TerrainTransform", t.transform().worldToLocalMatrix());
    const engine::Vector3 size = t.terrainData->size;
    // Height to width ratio of the tile, never below 1: a tile 500 wide and 1000 high gives 2, one
    // 1000 wide and 600 high gives 1.
    m->SetFloat("_ScaleR", size.y > size.x ? size.y / size.x : 1.0f);
    keywordBuilder.Assign(*m);

    // The targets have the size of the stored data, not of a tile map, since a texel is a tree and
    // not a place on the ground.
    engine::TextureDesc d;
    d.width = trees.dataSize.x;
    d.height = trees.dataSize.y;
    d.format = engine::TextureFormat::RGBA16F;
    std::unique_ptr<RenderTexture> pos = gpu.CreateRenderTexture(d);
    std::unique_ptr<RenderTexture> rnd = gpu.CreateRenderTexture(d);
    gpu.Draw({pos.get(), rnd.get()}, *m, 0);
    // Must run before AddJob, which takes pos by move and leaves the pointer empty.
    TreeUtil::ApplyOcclusion(*pos, od, true, false);

    // The same table again as ints for the job. It is allocated as Persistent and moved into the
    // holder, because the job can outlast this call.
    std::vector<int> mapping(indexes.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) mapping[i] = static_cast<int>(indexes[i]);
    engine::NativeArray<int> treeIndexes(std::span<const int>(mapping), engine::Allocator::Persistent, w.allocations());
    auto holder = std::make_unique<TreeJobHolder>(gpu, w.jobs(), w.allocations());
    holder->AddJob(std::move(pos), std::move(rnd), std::move(treeIndexes), Geoloom::noAsyncReadback);
    jobs[&t].push_back(std::move(holder));
}

// Adds a prototype only if the shared list does not hold an equal one yet, so two stamps or two
// layers with the same prototype ask for it once.
void CopyPasteStamp::InqDetailPrototypes(std::vector<DetailPrototypeSerializable>& prototypes) {
    if (!applyDetails || !stamp || !stamp->detailData) return;
    for (const DetailCopyData::Layer& l : stamp->detailData->layers) {
        // An entry with neither an object nor a texture has nothing to draw and is left out.
        if (!l.prototype.prototype && l.prototype.prototypeTexture.empty()) continue;
        if (std::find(prototypes.begin(), prototypes.end(), l.prototype) == prototypes.end())
            prototypes.push_back(l.prototype);
    }
}

// Draws each stored density layer into a temporary texture of the tile's detail size and hands it
// on through resultBuffers. The temporaries are not released here, since the lists still point to
// them.
void CopyPasteStamp::ApplyDetailStamp(DetailData& dd, DetailResultBuffers& resultBuffers, OcclusionData& od) {
    if (!applyDetails || !stamp || !stamp->detailData || !heightStamp || !dd.terrain || !dd.terrain->terrainData) return;
    TerrainTile& t = *dd.terrain;
    const engine::TerrainData& data = *t.terrainData;
    engine::GpuDevice& gpu = world().gpu();
    EnsureVegetationPasteKernels(gpu);
    // Snapped to the detail map's texels, unlike the trees, which follow the height map. The snap
    // covers the whole loop, so all layers share one scale.
    const ScaleSnap snap(*this, t, data.detailWidth());
    for (const DetailCopyData::Layer& l : stamp->detailData->layers) {
        // A layer whose bytes were empty or rejected has no texture and is skipped; the others are
        // still pasted.
        if (!l.prototype.IsValid() || !l.texture) continue;
        const int index = FindDetailIndex(t, l.prototype);
        // Cleared for each layer, because PrepareMaterial fills the builder anew for each new
        // material.
        keywordBuilder.Clear();
        const std::unique_ptr<engine::Material> m = gpu.CreateMaterial(kDetailPasteShader);
        // Leaves the loop altogether, as every layer needs this same shader.
        if (!m) return;
        m->SetFloat("_Weight", 1);
        m->SetTexture("_ClearMask", dd.clearMap);
        m->SetFloat("_ClearLayer", static_cast<float>(dd.layerIndex));
        m->SetTexture("_PlacementMask", od.terrainMask);
        heightStamp->falloff.PrepareMaterial(*m, transform(), keywordBuilder.keywords);
        m->SetMatrix("_Transform", TerrainUtil::ComputeStampMatrix(t, transform(), false, 0, 0));
        m->SetVector("_NoiseUV", NoiseUvOf(t, GetTerrainScalingFactor(&t)));
        keywordBuilder.Assign(*m);
        // The size comes from the tile and not from the layer's dataSize, so a layer stored at 256
        // x 256 is resampled when the tile's detail map is 512 x 512.
        engine::TextureDesc desc;
        desc.width = data.detailWidth();
        desc.height = data.detailHeight();
        desc.format = engine::TextureFormat::R8;
        RenderTexture* rt = gpu.GetTemporary(desc, "DetailStamp::rt");
        gpu.Blit(l.texture.get(), *rt, *m, 0);
        // Taken by reference so that the push reaches the stored list; the entry is made on first
        // use, and later stamps with this index add to it.
        auto& list = resultBuffers[&t][index];
        if (list.empty()) list.reserve(1);
        list.push_back(rt);
    }
}

}  // namespace rivlo
