/*
 * Holds the masks and distance fields one tile uses during a composition, and turns a current tree
 * or object mask into a distance field. The constructor takes the two occlusion masks; the other
 * textures start null, and the SDF methods do nothing until the matching current mask has been
 * set. Each SDF call joins the tile's mask with its neighbours', floods the result into the
 * current field and, on request, folds that into the accumulated one.
 */
#include "terrain/core/occlusion_data.hpp"

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/jump_flood_sdf.hpp"
#include "terrain/core/map_gen.hpp"
#include "terrain/core/tile_dictionary.hpp"

namespace rivlo {

using engine::RenderTexture;
using engine::TextureDesc;
using engine::TextureFormat;

namespace {

RenderTexture* TakeMask(engine::GpuDevice& gpu, int size, TextureFormat format, bool randomWrite) {
    TextureDesc d;
    d.width = d.height = size;
    d.format = format;
    d.randomWrite = randomWrite;
    RenderTexture* t = gpu.GetTemporary(d, OcclusionData::kMaskName);
    t->SetWrap(engine::WrapMode::Clamp);
    // A pooled texture can still hold the pixels of its last use, so it must be zeroed before
    // anything accumulates in it.
    gpu.Clear(*t, {0, 0, 0, 0});
    return t;
}

}  // namespace

OcclusionData::OcclusionData(engine::TerrainTile* tile, int maskSize)
    : StampData(tile), gpu_(&tile->world().gpu()) {
    terrainMask = TakeMask(*gpu_, maskSize, TextureFormat::RGBA8, true);
    objectMask = TakeMask(*gpu_, maskSize, TextureFormat::R8, false);
}

OcclusionData::~OcclusionData() { Dispose(); }

namespace {

// The distance field of a combined mask (zoom 1.25, downscale 2, half floats) into `current`,
// merged with the accumulated field `accumulated` when `others` is set.
void RenderSDF(engine::GpuDevice& gpu, RenderTexture* combined, RenderTexture*& current, RenderTexture*& accumulated,
               bool others, const char* mergedName) {
    if (current) gpu.ReleaseTemporary(current);
    current = JumpFloodSDF::CreateTemporaryRT(gpu, combined, 0, 1.25f, 2, false);
    // The combined mask is used up here on every path, even when no field came back, so callers
    // must not touch or release it afterwards.
    gpu.ReleaseTemporary(combined);
    if (!others || !current) return;
    auto mat = gpu.CreateMaterial(OcclusionData::kCombineSDFShaderName);
    // Without this material the current field is already the new one, while the accumulated field
    // keeps its earlier content.
    if (!mat) return;
    mat->SetTexture("_SourceA", current);
    mat->SetTexture("_SourceB", accumulated);
    // The accumulated field is a source of this pass, so the result needs a texture of its own,
    // and the old one is released only after the blit. On the first merge there is no old field
    // and the result simply becomes the accumulated one.
    RenderTexture* merged = gpu.GetTemporary(current->Desc(), mergedName);
    gpu.Blit(current, *merged, *mat);
    if (accumulated) gpu.ReleaseTemporary(accumulated);
    accumulated = merged;
}

// The border of the combined masks: a quarter of the mask's width.
int SdfBorder(const RenderTexture& mask) { return mask.Width() / 4; }

}  // namespace

void OcclusionData::RenderTreeSDF(engine::TerrainTile* t, TileDictionary<OcclusionData*>& ods, bool others) {
    OcclusionData* const* entry = ods.Find(t);
    if (!entry || !*entry || !(*entry)->currentTreeMask) return;
    // A mask 512 texels wide gets a border of 128, which brings in what neighbours placed close to
    // the shared edge.
    RenderTexture* combined = MapGen::NineCombineCurrentTreeMask(t, ods, SdfBorder(*(*entry)->currentTreeMask));
    if (combined) RenderSDF(*gpu_, combined, currentTreeSDF, treeSDF, others, "Geoloom::CombinedTreeSDF");
}

void OcclusionData::RenderObjectSDF(engine::TerrainTile* t, TileDictionary<OcclusionData*>& ods, bool others) {
    OcclusionData* const* entry = ods.Find(t);
    if (!entry || !*entry || !(*entry)->currentObjectMask) return;
    RenderTexture* combined = MapGen::NineCombineCurrentObjectMask(t, ods, SdfBorder(*(*entry)->currentObjectMask));
    if (combined) RenderSDF(*gpu_, combined, currentObjectSDF, objectSDF, others, "Geoloom::CombinedObjectSDF");
}

void OcclusionData::Dispose() {
    if (!gpu_) return;
    gpu_->SetActive(nullptr);
    for (RenderTexture** t : {&terrainMask, &treeSDF, &currentTreeMask, &currentTreeSDF, &objectSDF,
                              &currentObjectMask, &currentObjectSDF, &objectMask}) {
        // Nulling each reference is what lets the destructor run this again after an explicit
        // Dispose without releasing a texture twice.
        if (*t) gpu_->ReleaseTemporary(*t);
        *t = nullptr;
    }
}

}  // namespace rivlo
