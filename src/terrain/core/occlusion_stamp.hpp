#pragma once
// The occlusion stamp: writes weighted occlusion into the tiles' masks inside its filtered
// area, for the stamps after it: height (terrain mask R), texture (the texture lock of the
// weight map), tree (B), detail (A) and object (the object mask). Each pass acts only when its
// weight is above zero ("Hidden/Geoloom/OccludeLayer"). It places nothing itself.
#include <memory>
#include <vector>

#include "engine/gpu/material.hpp"
#include "terrain/core/filter_set.hpp"
#include "terrain/core/spawner.hpp"
#include "terrain/core/stamp.hpp"

namespace rivlo {

class OcclusionStamp : public Stamp,
                       public IHeightModifier,
                       public ITextureModifier,
                       public ITreeModifier,
                       public IDetailModifier,
                       public IObjectModifier {
public:
    static constexpr const char* kTypeName = "OcclusionStamp";
    static constexpr const char* kDescription =
        "Keeps later height, texture and scatter stamps out of its filtered area, each by its own weight.";

    float occludeHeightWeight = 0;
    float occludeTextureWeight = 0;
    float occludeTreeWeight = 0;
    float occludeDetailWeight = 0;
    float occludeObjectWeight = 0;
    FilterSet filterSet;
    std::unique_ptr<engine::Material> material;

    static void Reflect(engine::Reflector<OcclusionStamp>& r);

    void Initialize() override;
    void Dispose() override {}
    void OnDestroy() override { material.reset(); }
    FilterSet* GetFilterSet() override { return &filterSet; }
    engine::Bounds GetBounds() const override;
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    void StripInBuild() override { Stamp::StripInBuild(); }
    engine::RenderTexture* GetSDF(engine::TerrainTile*) override { return nullptr; }
    bool NeedCurvatureMap() const override { return filterSet.NeedCurvatureMap(); }
    bool NeedFlowMap() const override { return filterSet.NeedFlowMap(); }
    bool OccludesOthers() const override { return true; }
    bool NeedSDF() const override { return false; }

    // The tile's stamp matrix, sizes and filter transform on `material`.
    void PrepareMaterial(engine::Material& m, OcclusionData& od, std::vector<std::string>& keywords);
    // Blits the terrain mask through the material into a fresh pooled mask.
    void Render(OcclusionData& od);

    bool ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest, HeightmapData& heightmapData,
                          OcclusionData& od) override;
    bool ApplyTextureStamp(engine::RenderTexture* indexSrc, engine::RenderTexture* indexDest,
                           engine::RenderTexture* weightSrc, engine::RenderTexture* weightDest,
                           TextureData& splatmapData, OcclusionData& od) override;
    void InqTerrainLayers(engine::TerrainTile&, TerrainLayerList&) override {}

    bool NeedTreeClear() const override { return false; }
    void ApplyTreeClear(TreeData&) override {}
    void ApplyTreeStamp(TreeData& vd, TreeJobs& jobs, OcclusionData& od) override;
    void ProcessTreeStamp(TreeData&, TreeJobs&, OcclusionData&) override {}
    void InqTreePrototypes(std::vector<TreePrototypeSerializable>&) override {}

    bool NeedDetailClear() const override { return false; }
    void ApplyDetailClear(DetailData&) override {}
    void ApplyDetailStamp(DetailData& dd, DetailResultBuffers& resultBuffers, OcclusionData& od) override;
    void InqDetailPrototypes(std::vector<DetailPrototypeSerializable>&) override {}

    bool NeedObjectClear() const override { return false; }
    void ApplyObjectClear(ObjectData&) override {}
    void ApplyObjectStamp(ObjectData& td, ObjectJobs& jobs, OcclusionData& od) override;
    void ProcessObjectStamp(ObjectData&, ObjectJobs&, OcclusionData&) override {}

private:
    // The spawn-pass set-up: the tile's maps and layer weights, then the mask selector.
    void PrepareSpawnPass(OcclusionData& od, engine::RenderTexture* height, engine::RenderTexture* normal,
                          engine::RenderTexture* curve, engine::RenderTexture* flow, engine::RenderTexture* indexMap,
                          engine::RenderTexture* weightMap, engine::Vector4 mask);
};

}  // namespace rivlo
