#include "terrain/splines/spline_area.hpp"

#include <algorithm>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/splines/spline_container_component.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/terrain_util.hpp"
#include "terrain/splines/spline_bounds.hpp"

namespace rivlo {

namespace {
constexpr engine::EnumEntry kSdfRes[] = {{256, "k256"}, {512, "k512"}, {1024, "k1024"}, {2048, "k2048"}};
}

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

SplineRenderer* SplineArea::GetSplineRenderer(engine::TerrainTile* terrain) {
    if (!terrain || !terrain->terrainData || !spline) return nullptr;
    const engine::SplineContainer& sc = spline->container();
    const engine::Spline* first = sc.FirstSpline();
    const auto mode = first && first->Closed() ? SplineRenderer::RenderDesc::Mode::Area
                                               : SplineRenderer::RenderDesc::Mode::Path;
    auto render = [&](SplineRenderer& r) {
        r.Render(world().gpu(), &sc, *terrain, &positionNoise, nullptr, static_cast<int>(sdfRes), maxSDF, mode,
                 kNumSteps);
    };
    for (auto& [tile, renderer] : splineRenderers_) {
        if (tile != terrain) continue;
        if (renderer->lastMaxSDF < maxSDF) render(*renderer);
        return renderer.get();
    }
    if (!TerrainUtil::ComputeTerrainBounds(terrain).Intersects(GetBounds())) return nullptr;
    auto renderer = std::make_unique<SplineRenderer>();
    bounds_ = {};
    render(*renderer);
    splineRenderers_.emplace_back(terrain, std::move(renderer));
    return splineRenderers_.back().second.get();
}

engine::RenderTexture* SplineArea::GetSDF(engine::TerrainTile* terrain) {
    SplineRenderer* r = GetSplineRenderer(terrain);
    return r ? r->splineSDF.get() : nullptr;
}

void SplineArea::UpdateSplineSDFs() {
    ClearSplineRenders();
    if (!spline) return;
    Geoloom* composer = Geoloom::instance(world());
    if (!composer) return;
    composer->SyncTerrainList();
    for (engine::TerrainTile* tile : composer->terrains()) GetSplineRenderer(tile);
}

void SplineArea::ClearSplineRenders() {
    splineRenderers_.clear();
    ClearCachedBounds();
}

void SplineArea::OnEnable() {
    // The spline first: the base hook invalidates the composer over GetBounds().
    if (!spline) spline = sceneObject().GetComponent<engine::SplineContainerComponent>();
    ClearCachedBounds();
    Stamp::OnEnable();
}

void SplineArea::OnDisable() {
    Stamp::OnDisable();
    ClearSplineRenders();
}

void SplineArea::OnDestroy() {
    ClearSplineRenders();
    Stamp::OnDestroy();
}

}  // namespace rivlo
