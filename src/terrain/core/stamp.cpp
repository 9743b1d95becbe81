/*
 * Ties a stamp's life cycle to the composer: enabling and disabling both go through one helper,
 * which looks the composer up in the stamp's world and does nothing when there is none.
 */
#include "terrain/core/stamp.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"

namespace rivlo {

void Stamp::StripInBuild() {
    world().Destroy(*this);
}

bool Stamp::IsEnabled() const {
    return sceneObject().activeInHierarchy() && enabled();
}

engine::Bounds Stamp::GetBounds() const {
    return UnboundedBox();
}

float Stamp::GetTerrainScalingFactor(const engine::TerrainTile* t) {
    if (!t || !t->terrainData) return 1;
    // A tile 500 wide gives 0.5 and one 2000 wide gives 2; depth is not considered.
    return t->terrainData->size.x / terrainReferenceSize;
}

void Stamp::OnEnable() {
    seenTransformChange_ = transform().changeCount();
    InvalidateComposer();
}

void Stamp::OnDisable() {
    InvalidateComposer();
}

void Stamp::InvalidateComposer() {
    if (Geoloom* composer = Geoloom::instance(world()))
        composer->Invalidate(GetBounds(), InvalidateType::All);
}

}  // namespace rivlo
