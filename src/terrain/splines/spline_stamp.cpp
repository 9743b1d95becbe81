/*
 * Keeps one rendered distance field per terrain tile and hands it out on request.
 * GetSplineRenderer is the centre: it reuses, widens or creates a field through the derived
 * class's RenderField, while the enable, disable and destroy hooks and UpdateSplineSDFs decide
 * when the stored fields and cached bounds are dropped.
 */
#include "terrain/splines/spline_stamp.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/splines/spline_container_component.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo {

bool SplineStamp::HasSplines() const {
    return spline != nullptr;
}

SplineRenderer* SplineStamp::GetSplineRenderer(engine::TerrainTile* terrain) {
    if (!terrain || !terrain->terrainData || !HasSplines()) return nullptr;
    for (auto& [tile, renderer] : splineRenderers_) {
        if (tile != terrain) continue;
        // Redrawn into the same renderer object, so pointers handed out earlier stay valid.
        if (renderer->lastMaxSDF < FieldRange()) RenderField(*renderer, *terrain);
        return renderer.get();
    }
    if (!TerrainUtil::ComputeTerrainBounds(terrain).Intersects(GetBounds())) return nullptr;
    auto renderer = std::make_unique<SplineRenderer>();
    bounds_ = {};
    RenderField(*renderer, *terrain);
    // The renderer lives behind a unique_ptr, so growth of the vector does not move it; returned
    // pointers last until ClearSplineRenders.
    splineRenderers_.emplace_back(terrain, std::move(renderer));
    return splineRenderers_.back().second.get();
}

void SplineStamp::ClearSplineRenders() {
    splineRenderers_.clear();
    ClearCachedBounds();
}

void SplineStamp::UpdateSplineSDFs() {
    ClearSplineRenders();
    Geoloom* composer = Geoloom::instance(world());
    if (!composer) return;
    // The composer's list is synced first, because the loop requests fields just for the tiles in
    // it.
    composer->SyncTerrainList();
    for (engine::TerrainTile* tile : composer->terrains()) GetSplineRenderer(tile);
}

void SplineStamp::OnEnable() {
    // The spline first: the base hook invalidates the composer over GetBounds().
    if (!spline) spline = sceneObject().GetComponent<engine::SplineContainerComponent>();
    ClearCachedBounds();
    Stamp::OnEnable();
}

void SplineStamp::OnDisable() {
    Stamp::OnDisable();
    ClearSplineRenders();
}

void SplineStamp::OnDestroy() {
    ClearSplineRenders();
    Stamp::OnDestroy();
}

}  // namespace rivlo
