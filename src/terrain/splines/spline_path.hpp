#pragma once
// The spline path stamp: the distance field of a road system's spline per tile, rendered on
// demand and kept until the path changes, carves the heights along the spline (flattened to
// the spline's own height, optionally trenched) in the height pass. The field's range follows
// the path's widths (ComputeMaxSDF), and marks the occlusion masks along it. Painting a layer
// along it is not built yet.
#include <memory>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/core/curve.hpp"
#include "terrain/core/built_texture.hpp"
#include "terrain/core/easing.hpp"
#include "terrain/core/modifier.hpp"
#include "terrain/core/noise.hpp"
#include "terrain/core/stamp.hpp"
#include "terrain/splines/spline_renderer.hpp"
#include "terrain/splines/spline_width_data.hpp"

namespace engine {
class SplineContainerComponent;
class SplineContainer;
class TerrainTile;
}  // namespace engine

namespace rivlo {

class SplinePath : public Stamp, public IHeightModifier {
public:
    static constexpr const char* kTypeName = "SplinePath";

    enum class SDFRes { k256 = 256, k512 = 512, k1024 = 1024, k2048 = 2048 };
    enum class CombineMode { Override = 0, Max = 1, Min = 2, Blend = 9 };
    enum class SearchQuality { VeryLow = 64, Low = 128, Medium = 256, High = 512, VeryHigh = 1024, ExtremelyHigh = 2048 };

    CombineMode heightBlendMode = CombineMode::Override;
    engine::SplineContainerComponent* spline = nullptr;  // the object's own when enabled
    Noise positionNoise;
    Noise widthNoise;
    SDFRes sdfRes = SDFRes::k512;
    SearchQuality searchQuality = SearchQuality::Medium;
    bool modifyHeightMap = true;
    float width = 1;        // metres from the centre line carved flat
    float smoothness = 2;   // metres of embankment beyond it
    float trench = 0;       // metres below the spline, positive downwards
    bool useTrenchCurve = false;
    engine::Curve trenchCurve = engine::Curve::Flat({{0, 1}, {1, 1}});  // across the width
    float blend = 1;        // strength of the Max, Min and Blend combines
    Easing embankmentEasing;
    bool modifySplatMap = true;
    float splatWidth = 1;
    float splatSmoothness = 2;
    bool clearTrees = true;
    float treeWidth = 1;
    float treeSmoothness = 3;
    bool clearDetails = true;
    float detailWidth = 1;
    float detailSmoothness = 3;
    bool useTreeCurve = false;
    engine::Curve treeCurve = engine::Curve::Flat({{0, 1}, {1, 1}});  // across width + smoothness
    bool useDetailCurve = false;
    engine::Curve detailCurve = engine::Curve::Flat({{0, 1}, {1, 1}});
    bool clearObjects = false;
    float objectWidth = 1;
    float objectSmoothness = 3;
    bool treatAsSplineArea = false;
    bool occludeHeightMod = false;
    float occludeHeightWidth = 1;
    float occludeHeightSmoothness = 3;
    bool occludeTextureMod = false;
    float occludeTextureWidth = 1;
    float occludeTextureSmoothness = 3;
    Easing splineWidthEasing;
    std::vector<SplineWidthData> splineWidths;

    // The box of every spline of a container, each grown by `expand` in size (expand / 2 a
    // side) with the vertical range −100000 … 100000; the empty box without a container or
    // spline.
    static engine::Bounds ComputeBounds(const engine::SplineContainer* container, float expand);
    static engine::Bounds ComputeBounds(engine::SplineContainerComponent* container, float expand);

    // The field's range: the farthest reach of any enabled effect, plus the widest width data
    // point, plus 3 m of margin.
    float ComputeMaxSDF() const;
    // The spline's box grown by twice ComputeMaxSDF(), so every tile within reach is composed.
    engine::Bounds GetBounds() const override;
    SplineRenderer* GetSplineRenderer(engine::TerrainTile* terrain);
    // Forgets the fields of tiles overlapping `bounds` grown by ComputeMaxSDF() on every side,
    // or every field without a box, and the cached bounds.
    void ClearSplineRenders(const engine::Bounds& bounds);
    void ClearSplineRenders();
    void UpdateSplineSDFs();
    void ClearCachedBounds() { bounds_ = {}; }

    // The curves' look-up textures, built when missing; clear one after editing its curve.
    BuiltTexture cachedSplineTrenchWeight;
    BuiltTexture cachedSplineTreeWeight;
    BuiltTexture cachedSplineDetailWeight;
    engine::Texture2D* UpdateCachedTrenchCurve();
    engine::Texture2D* UpdateCachedTreeWeight();
    engine::Texture2D* UpdateCachedDetailWeight();
    void ClearCachedSplineTrenchCurve() { cachedSplineTrenchWeight.reset(); }
    void ClearCachedSplineTreeCurve() { cachedSplineTreeWeight.reset(); }
    void ClearCachedSplineDetailCurve() { cachedSplineDetailWeight.reset(); }

    void Initialize() override;
    void Dispose() override {}
    // Where the tile has a field: carves its heights when `modifyHeightMap` (the answer), and
    // writes the tree, detail, height and texture occlusion into the record's terrain mask and,
    // with `clearObjects`, the object occlusion into its object mask.
    bool ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest, HeightmapData& heightmapData,
                          OcclusionData& od) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // In the order the tiles were first rendered.
    std::vector<std::pair<engine::TerrainTile*, std::unique_ptr<SplineRenderer>>> splineRenderers_;
    bool CarveHeights(engine::RenderTexture& field, engine::RenderTexture* source, engine::RenderTexture& dest,
                      HeightmapData& heightmapData);
    void WriteMasks(engine::RenderTexture& field, OcclusionData& od);

    mutable engine::Bounds bounds_;
    std::unique_ptr<engine::Material> heightMaterial_;
    std::unique_ptr<engine::Material> maskMaterial_;
};

std::span<const engine::EnumEntry> EnumEntries(SplinePath::SDFRes*);

}  // namespace rivlo
