#pragma once
// The spline path stamp: the distance field of a road system's spline (or of several splines
// drawn together, `multiSpline`) per tile, rendered on demand and kept until the path changes.
// In the height pass it carves the heights along the spline (flattened to the spline's own
// height, optionally trenched) and marks the occlusion masks along it, which keep trees,
// details and objects off the path; in the texture pass it paints its layer along the spline
// and its embankment layer on the slopes. The field's range follows the path's widths
// (ComputeMaxSDF).
#include <memory>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/core/curve.hpp"
#include "terrain/core/built_texture.hpp"
#include "terrain/core/easing.hpp"
#include "terrain/core/modifier.hpp"
#include "terrain/core/noise.hpp"
#include "terrain/splines/spline_path_desc.hpp"
#include "terrain/splines/spline_renderer.hpp"
#include "terrain/splines/spline_stamp.hpp"
#include "terrain/splines/spline_width_data.hpp"

namespace engine {
class SplineContainerComponent;
class SplineContainer;
class TerrainTile;
struct TerrainLayer;
}  // namespace engine

namespace rivlo {

class SplinePath : public SplineStamp, public IHeightModifier, public ITextureModifier {
public:
    static constexpr const char* kTypeName = "SplinePath";
    static constexpr const char* kDescription =
        "Carves, paints and clears the terrain along a spline: flattened heights, a layer, and no trees, details or objects on it.";

    enum class SDFRes { k256 = 256, k512 = 512, k1024 = 1024, k2048 = 2048 };
    enum class CombineMode { Override = 0, Max = 1, Min = 2, Blend = 9 };
    enum class SearchQuality { VeryLow = 64, Low = 128, Medium = 256, High = 512, VeryHigh = 1024, ExtremelyHigh = 2048 };

    CombineMode heightBlendMode = CombineMode::Override;
    // Several containers drawn into one field; when empty, `spline` is drawn alone.
    std::vector<SplinePathDesc> multiSpline;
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
    Noise heightNoise;      // metres added to the carved heights
    Easing embankmentEasing;
    Noise embankmentNoise;  // metres added to the distance across the embankment (a ragged edge)
    bool modifySplatMap = true;
    std::shared_ptr<engine::TerrainLayer> layer;            // painted along the spline
    float splatWeight = 1;                                  // 0 … 1
    float splatWidth = 1;                                   // metres painted at full weight
    float splatSmoothness = 2;                              // metres of fade beyond it
    bool useTextureCurve = false;
    engine::Curve textureCurve = engine::Curve::Flat({{0, 1}, {1, 1}});  // across width + smoothness
    std::shared_ptr<engine::TerrainLayer> embankmentLayer;  // painted where the carved heights fade
    Noise splatNoise;                                       // metres added to the painted distance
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

    static void Reflect(engine::Reflector<SplinePath>& r);

    // The field's range: the farthest reach of any enabled effect, plus the widest width data
    // point, plus 3 m of margin.
    float ComputeMaxSDF() const;
    // The spline's box grown by twice ComputeMaxSDF(), so every tile within reach is composed.
    engine::Bounds GetBounds() const override;
    // Forgets the fields of tiles overlapping `bounds` grown by ComputeMaxSDF() on every side,
    // or every field without a box, and the cached bounds.
    void ClearSplineRenders(const engine::Bounds& bounds);
    using SplineStamp::ClearSplineRenders;

    // The curves' look-up textures, built when missing; clear one after editing its curve.
    BuiltTexture cachedSplineTrenchWeight;
    BuiltTexture cachedSplineTreeWeight;
    BuiltTexture cachedSplineDetailWeight;
    BuiltTexture cachedSplineTextureWeight;
    engine::Texture2D* UpdateCachedTextureWeight();
    engine::Texture2D* UpdateCachedTrenchCurve();
    engine::Texture2D* UpdateCachedTreeWeight();
    engine::Texture2D* UpdateCachedDetailWeight();
    void ClearCachedSplineTrenchCurve() { cachedSplineTrenchWeight.reset(); }
    void ClearCachedSplineTreeCurve() { cachedSplineTreeWeight.reset(); }
    void ClearCachedSplineDetailCurve() { cachedSplineDetailWeight.reset(); }
    void ClearCachedSplineTextureCurve() { cachedSplineTextureWeight.reset(); }

    // Layer slots on the tile last painted (−1 when the tile does not carry the layer).
    int mainChannelIndex = -1;
    int embankmentChannelIndex = 0;

    void Initialize() override;
    void Dispose() override {}
    // Where the tile has a field: carves its heights when `modifyHeightMap` (the answer), and
    // writes the tree, detail, height and texture occlusion into the record's terrain mask and,
    // with `clearObjects`, the object occlusion into its object mask.
    bool ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest, HeightmapData& heightmapData,
                          OcclusionData& od) override;
    // Where the tile has a field and carries `layer`: paints it (and `embankmentLayer`) into the
    // next index and weight maps.
    bool ApplyTextureStamp(engine::RenderTexture* indexSrc, engine::RenderTexture* indexDest,
                           engine::RenderTexture* weightSrc, engine::RenderTexture* weightDest,
                           TextureData& splatmapData, OcclusionData& od) override;
    void InqTerrainLayers(engine::TerrainTile& terrain, TerrainLayerList& layers) override;
    bool NeedCurvatureMap() const override { return false; }
    bool NeedFlowMap() const override { return false; }

    void OnDestroy() override;

protected:
    float FieldRange() const override { return ComputeMaxSDF(); }
    bool HasSplines() const override;
    void RenderField(SplineRenderer& renderer, const engine::TerrainTile& terrain) override;

private:
    bool CarveHeights(engine::RenderTexture& field, engine::RenderTexture* source, engine::RenderTexture& dest,
                      HeightmapData& heightmapData);
    void WriteMasks(engine::RenderTexture& field, OcclusionData& od);

    std::unique_ptr<engine::Material> heightMaterial_;
    std::unique_ptr<engine::Material> maskMaterial_;
    std::unique_ptr<engine::Material> splatMaterial_;
    std::vector<SplineRenderer::RenderDesc> descViews_;
};

std::span<const engine::EnumEntry> EnumEntries(SplinePath::CombineMode*);
std::span<const engine::EnumEntry> EnumEntries(SplinePath::SearchQuality*);

std::span<const engine::EnumEntry> EnumEntries(SplinePath::SDFRes*);

}  // namespace rivlo
