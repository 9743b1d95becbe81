#pragma once
// A spline area: a modifier that stamps use as a falloff shape through its distance field.
// The spline evaluation arrives with the spline issue; until then an area has no distance
// field on any tile and an empty box at the origin.
#include "engine/core/bounds.hpp"
#include "engine/scene/component.hpp"
#include "terrain/core/modifier.hpp"

namespace engine {
class RenderTexture;
class TerrainTile;
}  // namespace engine

namespace rivlo {

class SplineArea : public engine::Component, public virtual IModifier {
public:
    static constexpr const char* kTypeName = "SplineArea";

    // The area's distance field over the tile; null when the tile is outside the area.
    engine::RenderTexture* GetSDF(engine::TerrainTile* terrain) {
        (void)terrain;
        return nullptr;
    }

    void Initialize() override {}
    void Dispose() override {}
    engine::Bounds GetBounds() const override { return {}; }
    bool IsEnabled() const override { return isActiveAndEnabled(); }
    void StripInBuild() override {}
};

}  // namespace rivlo
