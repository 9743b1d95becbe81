#pragma once
// Puts a stored piece of terrain (a CopyStamp) back into the world at this stamp's place and
// size, on every tile it covers: its heights through a hidden, disabled companion HeightStamp
// on the same object (an absolute paste), its layers through "Hidden/Geoloom/PasteSplat" with
// the copy's layer positions remapped to each tile's, and its holes through the hole kernel's
// "_COPYPASTE" variant. With applyTrees and applyDetails it also pastes the copy's trees
// ("Hidden/Geoloom/TreePasteStamp", a tree job of its own on each tile, prototypes found on the
// tile by template) and detail densities ("Hidden/Geoloom/DetailPasteStamp", one layer a
// prototype, merged with the detail stamps of that prototype). Every paste uses the
// companion's falloff, and while it runs the stamp's local scale is snapped to whole texels of
// the map it writes (pixelQuantization).
#include <array>
#include <memory>

#include "engine/gpu/material.hpp"
#include "terrain/copy/copy_stamp.hpp"
#include "terrain/core/height_stamp.hpp"
#include "terrain/core/spawner.hpp"
#include "terrain/core/stamp.hpp"

namespace rivlo {

class CopyPasteStamp : public Stamp,
                       public IHeightModifier,
                       public ITextureModifier,
                       public IHoleModifier,
                       public ITreeModifier,
                       public IDetailModifier {
public:
    static constexpr const char* kTypeName = "CopyPasteStamp";
    static constexpr const char* kDescription =
        "Pastes a copied piece of terrain (heights, layers, holes, trees, details) at its place and size on the tiles it covers.";
    static constexpr const char* kTooManyLayers = "Greater than 32 textures on the terrain! Will not be able to preserve area";

    std::shared_ptr<CopyStamp> stamp;
    // What a capture takes (read by capture tools, not by composition).
    bool copyHeights = true, copyTexturing = true, copyTrees = true, copyDetails = true, copyHoles = true;
    bool applyHeights = true;
    bool applyTexturing = true;
    bool applyTrees = false;    // tree candidates
    bool applyDetails = false;  // detail densities
    bool applyHoles = false;
    // Snap the scale to whole texels during each paste and read the copied heights unfiltered.
    bool pixelQuantization = true;
    HeightStamp* heightStamp = nullptr;           // the companion; found or made when enabled
    std::unique_ptr<engine::Material> splatPaste;  // from Initialize to Dispose
    std::array<engine::Texture*, 2> _mrt{};        // the layer paste's two colour targets
    std::array<float, 32> channels{};              // copy layer position → the tile's, −1 absent
    std::int32_t version = 0;

    static void Reflect(engine::Reflector<CopyPasteStamp>& r);

    // The multiple of `increment` nearest to `inputValue` (a tie goes up); the value itself
    // for an increment that is not positive.
    static float FindClosestDivisible(float inputValue, float increment);
    // Snaps the local scale x and z of `stamp` to whole texels of a map `textureSize` texels
    // across tile t (texel = tile size / textureSize); y is kept.
    static void SetTerrainScale(engine::Transform& stamp, const engine::TerrainTile& t, int textureSize);

    void Initialize() override;
    void Dispose() override;
    engine::Bounds GetBounds() const override;
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    void StripInBuild() override { Stamp::StripInBuild(); }

    bool ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest, HeightmapData& heightmapData,
                          OcclusionData& od) override;
    bool ApplyTextureStamp(engine::RenderTexture* indexSrc, engine::RenderTexture* indexDest,
                           engine::RenderTexture* weightSrc, engine::RenderTexture* weightDest,
                           TextureData& splatmapData, OcclusionData& od) override;
    void InqTerrainLayers(engine::TerrainTile& terrain, TerrainLayerList& prototypes) override;
    // Holes are pasted when asked and the copy holds hole bytes; the hole map itself is built
    // on first use, so the first composition after loading pastes them too.
    bool IsValidHoleStamp() const override;
    void ApplyHoleStamp(engine::RenderTexture* src, engine::RenderTexture* dest, HoleData& holeData,
                        OcclusionData& od) override;
    bool NeedCurvatureMap() const override { return false; }
    bool NeedFlowMap() const override { return false; }

    // --- ISpawner: the pasted trees and details keep no distances and need no fields.
    engine::RenderTexture* GetSDF(engine::TerrainTile*) override { return nullptr; }

    // --- ITreeModifier
    bool NeedTreeClear() const override { return false; }
    void ApplyTreeClear(TreeData&) override {}
    // The copy's trees as candidates of vd's tile, marked in its occlusion mask, and a tree job.
    void ApplyTreeStamp(TreeData& vd, TreeJobs& jobs, OcclusionData& od) override;
    void ProcessTreeStamp(TreeData&, TreeJobs&, OcclusionData&) override {}
    void InqTreePrototypes(std::vector<TreePrototypeSerializable>& prototypes) override;
    // Pasted trees keep later spawners away; a stamp that pastes none has nothing to mark.
    bool OccludesOthers() const override { return PastesTrees(); }
    bool NeedSDF() const override { return false; }

    // --- IDetailModifier
    bool NeedDetailClear() const override { return false; }
    void ApplyDetailClear(DetailData&) override {}
    // One density layer for each of the copy's detail layers, under its prototype's index.
    void ApplyDetailStamp(DetailData& dd, DetailResultBuffers& resultBuffers, OcclusionData& od) override;
    void InqDetailPrototypes(std::vector<DetailPrototypeSerializable>& prototypes) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { Dispose(); }

private:
    // applyTrees, a copy with tree data and prototypes, both tree textures built.
    bool PastesTrees() const;
};

}  // namespace rivlo
