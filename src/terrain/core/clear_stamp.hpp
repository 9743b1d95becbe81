/*
 * Declares a stamp that takes part in tree, detail and object spawning through three modifier
 * interfaces. For each kind, one flag answers the Need query and also gates the two methods that
 * do work: the clear method, which paints through the shared Paint helper, and the stamp method,
 * which only advances the layer number. The remaining spawn hooks are empty because no candidates
 * are ever produced.
 */
#pragma once
// The clear stamp: takes trees, details or objects away inside its filtered area from the
// spawners before it in the list, by painting the tiles' clear maps one numbered layer after
// another ("Hidden/Geoloom/ClearFilter"). It places nothing itself.
#include <memory>

#include "engine/gpu/material.hpp"
#include "terrain/core/filter_set.hpp"
#include "terrain/core/spawner.hpp"
#include "terrain/core/stamp.hpp"

namespace rivlo {

class ClearStamp : public Stamp, public ITreeModifier, public IDetailModifier, public IObjectModifier {
public:
    static constexpr const char* kTypeName = "ClearStamp";
    static constexpr const char* kDescription =
        "Clears trees, details or objects that earlier stamps scattered, inside its filtered area.";

    bool clearTrees = true;
    bool clearDetails = true;
    bool clearObjects = false;
    // Limits where the stamp clears, and also decides its bounds and whether curvature or flow
    // maps are needed.
    FilterSet filterSet;
    // Owned here and null until Initialize creates it; Paint does nothing while it is null.
    std::unique_ptr<engine::Material> material;

    static void Reflect(engine::Reflector<ClearStamp>& r);

    void Initialize() override;
    // Keeps the material, which a later Initialize reuses; OnDestroy is what frees it.
    void Dispose() override {}
    void OnDestroy() override { material.reset(); }
    FilterSet* GetFilterSet() override { return &filterSet; }
    engine::Bounds GetBounds() const override;
    // A single override serves Stamp and any modifier interface declaring the same function, and
    // gives Stamp's answer to both.
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    void StripInBuild() override { Stamp::StripInBuild(); }
    engine::RenderTexture* GetSDF(engine::TerrainTile*) override { return nullptr; }
    bool NeedCurvatureMap() const override { return filterSet.NeedCurvatureMap(); }
    bool NeedFlowMap() const override { return filterSet.NeedFlowMap(); }
    bool OccludesOthers() const override { return false; }
    bool NeedSDF() const override { return false; }

    bool NeedTreeClear() const override { return clearTrees; }
    void ApplyTreeClear(TreeData& td) override;
    void ApplyTreeStamp(TreeData& vd, TreeJobs& jobs, OcclusionData& od) override;
    void ProcessTreeStamp(TreeData&, TreeJobs&, OcclusionData&) override {}
    // The list is left untouched, so this stamp adds no prototypes to the tile.
    void InqTreePrototypes(std::vector<TreePrototypeSerializable>&) override {}

    bool NeedDetailClear() const override { return clearDetails; }
    void ApplyDetailClear(DetailData& dd) override;
    void ApplyDetailStamp(DetailData& dd, DetailResultBuffers& resultBuffers, OcclusionData& od) override;
    void InqDetailPrototypes(std::vector<DetailPrototypeSerializable>&) override {}

    bool NeedObjectClear() const override { return clearObjects; }
    void ApplyObjectClear(ObjectData& od) override;
    // Leaves jobs and occlusion data alone and changes at most the layer number in td.
    void ApplyObjectStamp(ObjectData& td, ObjectJobs& jobs, OcclusionData& od) override;
    void ProcessObjectStamp(ObjectData&, ObjectJobs&, OcclusionData&) override {}

private:
    // Paints this stamp's coverage at `layerIndex` into `clearMap` (replaced by the result)
    // and raises the layer.
    void Paint(engine::TerrainTile& tile, engine::RenderTexture*& clearMap, int& layerIndex,
               engine::RenderTexture* height, engine::RenderTexture* normal, engine::RenderTexture* curve,
               engine::RenderTexture* flow, engine::RenderTexture* indexMap, engine::RenderTexture* weightMap,
               const char* name);
};

}  // namespace rivlo
