#pragma once
// The detail stamp: fills one detail layer (grass, small plants) of every tile it covers with
// a density map drawn by "Hidden/Geoloom/DetailFilter" at the tile's detail resolution, where
// its filter set, the clear map, the tile's detail occlusion and its distance rules allow.
// Every density map of one prototype on one tile is merged into one and read back once.
#include <memory>

#include "engine/core/vector.hpp"
#include "engine/gpu/material.hpp"
#include "terrain/core/detail_prototype.hpp"
#include "terrain/core/filter_set.hpp"
#include "terrain/core/spawner.hpp"
#include "terrain/core/stamp.hpp"

namespace rivlo {

// A shared detail prototype asset; a stamp that names one places its prototype instead.
struct DetailPrototypeSettings {
    static constexpr const char* kTypeName = "DetailPrototypeSettings";
    DetailPrototypeSerializable prototype;
    static void Reflect(engine::Reflector<DetailPrototypeSettings>& r);
};

class DetailStamp : public Stamp, public IDetailModifier {
public:
    static constexpr const char* kTypeName = "DetailStamp";
    static constexpr const char* kDescription =
        "Fills a detail layer (grass, small plants) of the tiles it covers where its filters and falloff allow.";

    DetailPrototypeSerializable prototype;
    std::shared_ptr<DetailPrototypeSettings> settings;
    FilterSet filterSet;
    std::unique_ptr<engine::Material> material;  // made anew for every composition
    bool occludedByOthers = true;
    float minDistanceFromTree = 0, maxDistanceFromTree = 0;
    float minDistanceFromObject = 0, maxDistanceFromObject = 0;
    float minDistanceFromParent = 0, maxDistanceFromParent = 0;
    bool sdfClamp = false;
    engine::Vector2 weightRange{0, 999999};

    static void Reflect(engine::Reflector<DetailStamp>& r);

    // settings' prototype when set and different, else the stamp's own.
    const DetailPrototypeSerializable& PrototypeInEffect() const;

    void Initialize() override;
    void Dispose() override {}
    void OnDestroy() override { material.reset(); }
    FilterSet* GetFilterSet() override { return &filterSet; }
    engine::Bounds GetBounds() const override;
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    void StripInBuild() override { Stamp::StripInBuild(); }

    bool UsesOtherTreeSDF() const override { return minDistanceFromTree > 0 || maxDistanceFromTree > 0; }
    bool UsesOtherObjectSDF() const override { return minDistanceFromObject > 0 || maxDistanceFromObject > 0; }
    bool NeedParentSDF() const override { return minDistanceFromParent > 0 || maxDistanceFromParent > 0; }
    engine::RenderTexture* GetSDF(engine::TerrainTile*) override { return nullptr; }

    bool NeedDetailClear() const override { return false; }
    void ApplyDetailClear(DetailData&) override {}
    void ApplyDetailStamp(DetailData& dd, DetailResultBuffers& resultBuffers, OcclusionData& od) override;
    void InqDetailPrototypes(std::vector<DetailPrototypeSerializable>& prototypes) override;
    bool NeedCurvatureMap() const override { return filterSet.NeedCurvatureMap(); }
    bool NeedFlowMap() const override { return filterSet.NeedFlowMap(); }
    bool NeedSDF() const override { return false; }
};

}  // namespace rivlo
