#pragma once
// What the spawners of one tile use to keep things apart during a composition: the terrain
// occlusion mask (RGBA8: R height, G texture, B tree, A detail occlusion), the object mask (R8)
// and the tree and object masks and distance fields that spawners write. Lives from the height
// pass of a composition to the tile's write-back, where the composer disposes it.
#include "terrain/core/stamp_data.hpp"

namespace engine {
class GpuDevice;
}

namespace rivlo {

template <class V>
class TileDictionary;

class OcclusionData : public StampData {
public:
    // Takes the two masks from the device's pool (maskSize², named "OcclusionData::mask",
    // clamped, cleared to zero).
    OcclusionData(engine::TerrainTile* tile, int maskSize);
    ~OcclusionData() override;
    OcclusionData(const OcclusionData&) = delete;
    OcclusionData& operator=(const OcclusionData&) = delete;

    engine::RenderTexture* terrainMask = nullptr;
    engine::RenderTexture* treeSDF = nullptr;
    engine::RenderTexture* currentTreeMask = nullptr;
    engine::RenderTexture* currentTreeSDF = nullptr;
    engine::RenderTexture* objectSDF = nullptr;
    engine::RenderTexture* currentObjectMask = nullptr;
    engine::RenderTexture* currentObjectSDF = nullptr;
    engine::RenderTexture* objectMask = nullptr;

    static constexpr const char* kCombineSDFShaderName = "Hidden/Geoloom/CombineSDF";
    static constexpr const char* kMaskName = "OcclusionData::mask";

    // Distance fields of the current tree (object) masks of t and its neighbours (combined with
    // a border of a quarter mask; zoom 1.25, downscale 2, half floats), replacing the current
    // field; merged into the accumulated field when `others` is set. Nothing happens when t has
    // no record or no current mask.
    void RenderTreeSDF(engine::TerrainTile* t, TileDictionary<OcclusionData*>& ods, bool others);
    void RenderObjectSDF(engine::TerrainTile* t, TileDictionary<OcclusionData*>& ods, bool others);

    // Makes no render texture active and releases every texture the record holds; the
    // references become null. Safe to call twice.
    void Dispose();

private:
    engine::GpuDevice* gpu_ = nullptr;
};

}  // namespace rivlo
