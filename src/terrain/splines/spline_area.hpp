#pragma once
// A spline area: an outline (or path) drawn as a spline that stamps use as a falloff shape.
// Each tile the area reaches gets the area's distance field on the first request (see
// SplineRenderer for its channels); stamps with a SplineArea falloff read it per tile.
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/type_info.hpp"
#include "terrain/core/noise.hpp"
#include "terrain/core/stamp.hpp"
#include "terrain/splines/spline_path.hpp"
#include "terrain/splines/spline_renderer.hpp"

namespace engine {
class RenderTexture;
class SplineContainerComponent;
class TerrainTile;
}  // namespace engine

namespace rivlo {

class SplineArea : public Stamp {
public:
    static constexpr const char* kTypeName = "SplineArea";
    static constexpr const char* kDescription = "A closed spline outline whose distance field shapes the falloff of the stamps that name it.";
    // Curve steps of an area's field.
    static constexpr int kNumSteps = 128;

    engine::SplineContainerComponent* spline = nullptr;  // the object's own when enabled
    SplinePath::SDFRes sdfRes = SplinePath::SDFRes::k512;
    float maxSDF = 128;  // metres of distance the field holds
    Noise positionNoise;

    static void Reflect(engine::Reflector<SplineArea>& r);

    // The area's distance field over the tile; null when the tile is outside the area's reach
    // or the area has no spline (a falloff then reads 0 there).
    engine::RenderTexture* GetSDF(engine::TerrainTile* terrain);
    SplineRenderer* GetSplineRenderer(engine::TerrainTile* terrain);
    void UpdateSplineSDFs();
    void ClearSplineRenders();
    void ClearCachedBounds() { bounds_ = {}; }
    bool NeedCurvatureMap() const { return false; }

    void Initialize() override {}
    void Dispose() override {}
    // The spline's box grown by maxSDF on every side (the field's whole reach).
    engine::Bounds GetBounds() const override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::vector<std::pair<engine::TerrainTile*, std::unique_ptr<SplineRenderer>>> splineRenderers_;
    mutable engine::Bounds bounds_;
};

}  // namespace rivlo
