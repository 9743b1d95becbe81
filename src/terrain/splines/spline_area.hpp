#pragma once
// A spline area: an outline (or path) drawn as a spline that stamps use as a falloff shape.
// Each tile the area reaches gets the area's distance field on the first request (see
// SplineRenderer for its channels); stamps with a SplineArea falloff read it per tile.
#include "engine/scene/type_info.hpp"
#include "terrain/core/noise.hpp"
#include "terrain/splines/spline_path.hpp"
#include "terrain/splines/spline_stamp.hpp"

namespace engine {
class RenderTexture;
class TerrainTile;
}  // namespace engine

namespace rivlo {

class SplineArea : public SplineStamp {
public:
    static constexpr const char* kTypeName = "SplineArea";
    static constexpr const char* kDescription = "A closed spline outline whose distance field shapes the falloff of the stamps that name it.";
    // Curve steps of an area's field.
    static constexpr int kNumSteps = 128;

    SplinePath::SDFRes sdfRes = SplinePath::SDFRes::k512;
    float maxSDF = 128;  // metres of distance the field holds
    Noise positionNoise;

    static void Reflect(engine::Reflector<SplineArea>& r);

    // The area's distance field over the tile; null when the tile is outside the area's reach
    // or the area has no spline (a falloff then reads 0 there).
    engine::RenderTexture* GetSDF(engine::TerrainTile* terrain);
    bool NeedCurvatureMap() const { return false; }

    void Initialize() override {}
    void Dispose() override {}
    // The spline's box grown by maxSDF on every side (the field's whole reach).
    engine::Bounds GetBounds() const override;

protected:
    float FieldRange() const override { return maxSDF; }
    // Closed outlines draw as areas (negative inside), open splines as paths.
    void RenderField(SplineRenderer& renderer, const engine::TerrainTile& terrain) override;
};

}  // namespace rivlo
