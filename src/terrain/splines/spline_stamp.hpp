#pragma once
// The base of the stamps drawn from a spline (areas and paths): the spline container of their
// own object, one distance field per tile it reaches (rendered on the first request, again
// when the stamp needs a wider range, kept until cleared), and the cached bounds. Enabling
// fills in the spline before the composer is invalidated over the bounds; disabling and
// destroying forget every field.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/bounds.hpp"
#include "terrain/core/stamp.hpp"
#include "terrain/splines/spline_renderer.hpp"

namespace engine {
class SplineContainerComponent;
class TerrainTile;
}  // namespace engine

namespace rivlo {

class SplineStamp : public Stamp {
public:
    engine::SplineContainerComponent* spline = nullptr;  // the object's own when enabled

    // The tile's field, rendered when the tile has none yet and lies within GetBounds(), or
    // rendered again when the stamp's range grew past the one it was drawn with; null for a
    // tile out of reach or a stamp with nothing to draw. The overlap test repeats on every call.
    SplineRenderer* GetSplineRenderer(engine::TerrainTile* terrain);
    // Forgets every field and the cached bounds.
    void ClearSplineRenders();
    // Renders the field of every tile of the composer afresh.
    void UpdateSplineSDFs();
    void ClearCachedBounds() { bounds_ = {}; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // The range (metres) the stamp's fields must hold now.
    virtual float FieldRange() const = 0;
    // Whether there is anything to draw.
    virtual bool HasSplines() const;
    virtual void RenderField(SplineRenderer& renderer, const engine::TerrainTile& terrain) = 0;

    // In the order the tiles were first rendered (walking them is deterministic).
    std::vector<std::pair<engine::TerrainTile*, std::unique_ptr<SplineRenderer>>> splineRenderers_;
    mutable engine::Bounds bounds_;
};

}  // namespace rivlo
