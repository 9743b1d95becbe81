#pragma once
// The spline path stamp: the distance field of a road system's spline per tile, rendered on
// demand and kept until the path changes. The field's range follows the path's widths
// (ComputeMaxSDF); carving and painting with it are not built yet.
#include <memory>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "terrain/core/easing.hpp"
#include "terrain/core/noise.hpp"
#include "terrain/splines/spline_renderer.hpp"
#include "terrain/splines/spline_width_data.hpp"

namespace engine {
class SplineContainerComponent;
class SplineContainer;
class TerrainTile;
}  // namespace engine

namespace rivlo {

class SplinePath : public engine::Component {
public:
    static constexpr const char* kTypeName = "SplinePath";

    enum class SDFRes { k256 = 256, k512 = 512, k1024 = 1024, k2048 = 2048 };
    enum class SearchQuality { VeryLow = 64, Low = 128, Medium = 256, High = 512, VeryHigh = 1024, ExtremelyHigh = 2048 };

    engine::SplineContainerComponent* spline = nullptr;
    Noise positionNoise;
    Noise widthNoise;
    SDFRes sdfRes = SDFRes::k512;
    SearchQuality searchQuality = SearchQuality::Medium;
    bool modifyHeightMap = true;
    float width = 1;        // metres from the centre line carved flat
    float smoothness = 2;   // metres of embankment beyond it
    bool modifySplatMap = true;
    float splatWidth = 1;
    float splatSmoothness = 2;
    bool clearTrees = true;
    float treeWidth = 1;
    float treeSmoothness = 3;
    bool clearDetails = true;
    float detailWidth = 1;
    float detailSmoothness = 3;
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
    engine::Bounds GetBounds();
    SplineRenderer* GetSplineRenderer(engine::TerrainTile* terrain);
    // Forgets the fields of tiles overlapping `bounds` grown by ComputeMaxSDF() on every side,
    // or every field without a box, and the cached bounds.
    void ClearSplineRenders(const engine::Bounds& bounds);
    void ClearSplineRenders();
    void UpdateSplineSDFs();
    void ClearCachedBounds() { bounds_ = {}; }

    void OnEnable() override;
    void OnDisable() override { ClearSplineRenders(); }
    void OnDestroy() override { ClearSplineRenders(); }

private:
    // In the order the tiles were first rendered.
    std::vector<std::pair<engine::TerrainTile*, std::unique_ptr<SplineRenderer>>> splineRenderers_;
    engine::Bounds bounds_;
};

std::span<const engine::EnumEntry> EnumEntries(SplinePath::SDFRes*);

}  // namespace rivlo
