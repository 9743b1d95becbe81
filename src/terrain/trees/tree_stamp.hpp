#pragma once
// The tree stamp: scatters tree instances over the tiles its footprint covers. Per tile it
// renders up to 512 × yCount candidates from its Poisson-disc pattern into two half-float
// textures (position and weight; prototype draw, height and width scale, rotation), filtered
// by its filter set, the clear map, the occlusion mask and its distance rules. It marks its
// trees in the tile's occlusion mask and in its own mask (for its distance field), can raise or
// lower the ground and paint a layer around its trees, and queues a tree job that reads the
// candidates back.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/gpu/graphics_buffer.hpp"
#include "engine/gpu/material.hpp"
#include "engine/gpu/render_texture.hpp"
#include "engine/gpu/texture_2d.hpp"
#include "terrain/core/filter_set.hpp"
#include "terrain/core/spawner.hpp"
#include "terrain/core/stamp.hpp"
#include "terrain/core/tile_dictionary.hpp"
#include "terrain/core/tree_prototype.hpp"

namespace rivlo {

class TreeStamp : public Stamp, public ITreeModifier, public ITextureModifier {
public:
    static constexpr const char* kTypeName = "TreeStamp";
    static constexpr const char* kDescription = "Scatters trees over the tiles it covers, where its filters, clear maps, occlusion and distance rules allow.";
    static constexpr const char* kPositionWeightName = "TreeStamp::PositonWeightRT";

    // One prototype's placement rules, uploaded as a 40-byte record.
    struct Randomization {
        static constexpr const char* kTypeName = "TreeStamp.Randomization";
        float weight = 1;                               // share of the prototype draw (+ 1)
        engine::Vector2 scaleHeightRange{1, 1};
        engine::Vector2 scaleWidthRange{1, 1};
        float sink = 0;                                 // metres into the ground
        float scaleMultiplierAtBoundaries = 1;          // scale where the filter strength is 0
        engine::Vector2 weightRange{0, 1};              // filter strengths that may hold a tree
        std::int32_t flags = kEnabledBit;

        static constexpr std::int32_t kLockBit = 0x2, kFixedRotationBit = 0x4, kNoDensityByWeightBit = 0x8,
                                      kEnabledBit = 0x10, kHeightFilterScaleBit = 0x20, kWeightScaleBit = 0x40,
                                      kFixedScaleBit = 0x80;

        bool lockScaleWidthHeight() const { return flags & kLockBit; }
        bool randomRotation() const { return !(flags & kFixedRotationBit); }
        bool densityByWeight() const { return !(flags & kNoDensityByWeightBit); }
        bool disabled() const { return !(flags & kEnabledBit); }
        bool mapHeightFilterToScale() const { return flags & kHeightFilterScaleBit; }
        bool mapWeightToScale() const { return flags & kWeightScaleBit; }
        bool randomScale() const { return !(flags & kFixedScaleBit); }
        void setLockScaleWidthHeight(bool v) { Set(kLockBit, v); }
        void setRandomRotation(bool v) { Set(kFixedRotationBit, !v); }
        void setDensityByWeight(bool v) { Set(kNoDensityByWeightBit, !v); }
        void setDisabled(bool v) { Set(kEnabledBit, !v); }
        void setMapHeightFilterToScale(bool v) { Set(kHeightFilterScaleBit, v); }
        void setMapWeightToScale(bool v) { Set(kWeightScaleBit, v); }
        void setRandomScale(bool v) { Set(kFixedScaleBit, !v); }

        static void Reflect(engine::Reflector<Randomization>& r);

    private:
        void Set(std::int32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    };
    static_assert(sizeof(Randomization) == 40);

    // --- serialized
    std::int32_t version = 0;
    std::vector<TreePrototypeSerializable> prototypes;
    std::vector<Randomization> randomizations;  // one per prototype, same order
    int seed = 0;  // placement seed (read as unsigned by the kernel)
    std::shared_ptr<engine::Texture2D> poissonDisk;  // the candidate pattern; none places nothing
    // A pattern file (RGBA PNG, offsets in R and G) relative to the asset root, loaded into
    // poissonDisk at the first composition; "generated:N" makes an N × N pattern instead.
    std::string poissonDiskImage;
    float poissonDiskStrength = 1;
    float density = 1;
    bool occludeOthers = true;
    bool occludedByOthers = true;
    float minDistanceFromTree = 0, maxDistanceFromTree = 0;      // metres
    float minDistanceFromObject = 0, maxDistanceFromObject = 0;  // metres
    float minDistanceFromParent = 0, maxDistanceFromParent = 0;  // metres
    bool sdfClamp = false;
    float minHeight = -99999;   // metres above the tile
    float heightModAmount = 0;  // metres raised (lowered when negative) at every tree
    float heightModWidth = 5;   // metres
    std::shared_ptr<engine::TerrainLayer> layer;
    float layerWeight = 0;
    float layerWidth = 5;  // metres
    bool applyFilteringToTextureMod = false;
    FilterSet filterSet;

    // --- run time
    FilterSet::TextureWeights textureLayerWeights{};
    std::unique_ptr<engine::Material> material;
    std::array<engine::Texture*, 2> _mrt{};
    TileDictionary<engine::RenderTexture*> sdfs;  // own fields handed over, pooled
    std::unique_ptr<engine::GraphicsBuffer> randomizationBuffer;
    std::vector<int> prototypeIndexes;
    TileDictionary<std::unique_ptr<engine::RenderTexture>> posWeightRTs;
    TileDictionary<std::unique_ptr<engine::RenderTexture>> randomsRTs;
    TileDictionary<std::vector<int>> prototypeMappings;
    std::unique_ptr<engine::Material> heightModMat;
    std::unique_ptr<engine::Material> splatModMat;

    static void Reflect(engine::Reflector<TreeStamp>& r);

    // Candidates of one tile: round-half-even of ((d · (d · 512)) · s) · s in single precision.
    static int InstanceCount(float density, float scalingFactor);
    // Rows of 512 candidates: ⌈count / 512⌉.
    static int YCount(int instanceCount) { return (instanceCount + 511) / 512; }

    // Older data (version 0) becomes version 1 with every randomisation enabled.
    void Revision();

    // --- IModifier
    void Initialize() override;
    void Dispose() override;
    engine::Bounds GetBounds() const override;
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    void StripInBuild() override { Stamp::StripInBuild(); }
    FilterSet* GetFilterSet() override { return &filterSet; }

    // --- ISpawner
    bool UsesOtherTreeSDF() const override { return minDistanceFromTree > 0 || maxDistanceFromTree > 0; }
    bool UsesOtherObjectSDF() const override { return minDistanceFromObject > 0 || maxDistanceFromObject > 0; }
    bool NeedParentSDF() const override { return minDistanceFromParent > 0 || maxDistanceFromParent > 0; }
    bool NeedToGenerateSDFForChilden() const override;
    void SetSDF(engine::TerrainTile* t, engine::RenderTexture* rt) override;
    engine::RenderTexture* GetSDF(engine::TerrainTile* t) override { return sdfs.Get(t); }

    // --- ITreeModifier
    bool NeedTreeClear() const override { return false; }
    void ApplyTreeClear(TreeData&) override {}
    void ApplyTreeStamp(TreeData& vd, TreeJobs& jobs, OcclusionData& od) override;
    void ProcessTreeStamp(TreeData& vd, TreeJobs& jobs, OcclusionData& od) override;
    void InqTreePrototypes(std::vector<TreePrototypeSerializable>& list) override;
    bool NeedCurvatureMap() const override { return filterSet.NeedCurvatureMap(); }
    bool NeedFlowMap() const override { return filterSet.NeedFlowMap(); }
    bool OccludesOthers() const override { return occludeOthers; }
    // Height effects lower as well as raise, so both signs need the field.
    bool NeedSDF() const override { return heightModAmount != 0 || (layer && layerWeight > 0); }

    // --- ITextureModifier: the layer is painted in the spawn pass, never in the texture pass.
    bool ApplyTextureStamp(engine::RenderTexture*, engine::RenderTexture*, engine::RenderTexture*,
                           engine::RenderTexture*, TextureData&, OcclusionData&) override {
        return false;
    }
    void InqTerrainLayers(engine::TerrainTile& terrain, TerrainLayerList& list) override;

    void OnEnable() override;
    void OnDestroy() override;

private:
    bool CanPlace() const { return poissonDisk && !prototypes.empty(); }
    void LoadPoissonDisk();
    void ApplyHeightEffect(TreeData& vd, OcclusionData& od);
    void ApplyLayerEffect(TreeData& vd, OcclusionData& od);

    bool diskTried_ = false;
};

}  // namespace rivlo
