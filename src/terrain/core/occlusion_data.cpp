#include "terrain/core/occlusion_data.hpp"

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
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

void OcclusionData::RenderTreeSDF(engine::TerrainTile*, TileDictionary<OcclusionData*>&, bool) {}

void OcclusionData::RenderObjectSDF(engine::TerrainTile*, TileDictionary<OcclusionData*>&, bool) {}

void OcclusionData::Dispose() {
    if (!gpu_) return;
    gpu_->SetActive(nullptr);
    for (RenderTexture** t : {&terrainMask, &treeSDF, &currentTreeMask, &currentTreeSDF, &objectSDF,
                              &currentObjectMask, &currentObjectSDF, &objectMask}) {
        if (*t) gpu_->ReleaseTemporary(*t);
        *t = nullptr;
    }
}

}  // namespace rivlo
