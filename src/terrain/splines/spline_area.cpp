/*
 * Gives a spline area its bounds and its per-tile distance field. GetSDF asks for the tile's
 * renderer, RenderField draws the field with the area's resolution, range and noise, and GetBounds
 * caches a box wide enough for that range.
 */
#include "terrain/splines/spline_area.hpp"

#include <algorithm>

#include "engine/scene/world.hpp"
#include "engine/splines/spline_container_component.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/splines/spline_bounds.hpp"

namespace rivlo {

namespace {
constexpr engine::EnumEntry kSdfRes[] = {{256, "k256"}, {512, "k512"}, {1024, "k1024"}, {2048, "k2048"}};
}

// The pointer only selects the overload by its type and is not read.
std::span<const engine::EnumEntry> EnumEntries(SplinePath::SDFRes*) {
    return kSdfRes;
}

void SplineArea::Reflect(engine::Reflector<SplineArea>& r) {
    Stamp::ReflectStamp(r);
    r.Field("spline", &SplineArea::spline)
        .Field("sdfRes", &SplineArea::sdfRes)
        .Field("maxSDF", &SplineArea::maxSDF)
        .Field("positionNoise", &SplineArea::positionNoise);
}

engine::Bounds SplineArea::GetBounds() const {
    // The field reaches maxSDF from the outline on every side, so the size grows by twice it.
    if (IsUnsetBounds(bounds_))
        bounds_ = SplinePath::ComputeBounds(spline, 2.0f * std::max(maxSDF, positionNoise.amplitude * 0.5f));
    return bounds_;
}

void SplineArea::RenderField(SplineRenderer& renderer, const engine::TerrainTile& terrain) {
    const engine::SplineContainer& sc = spline->container();
    const engine::Spline* first = sc.FirstSpline();
    // The first spline alone decides the mode for the whole container.
    const auto mode = first && first->Closed() ? SplineRenderer::RenderDesc::Mode::Area
                                               : SplineRenderer::RenderDesc::Mode::Path;
    renderer.Render(world().gpu(), &sc, terrain, &positionNoise, nullptr, static_cast<int>(sdfRes), maxSDF, mode,
                    kNumSteps);
}

engine::RenderTexture* SplineArea::GetSDF(engine::TerrainTile* terrain) {
    SplineRenderer* r = GetSplineRenderer(terrain);
    return r ? r->splineSDF.get() : nullptr;
}

}  // namespace rivlo
