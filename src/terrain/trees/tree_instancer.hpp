#pragma once
// Brings the trees of the composer's tiles (the composer above it, else the tiles below it) into
// the scene near the main camera: every tree instance within
// `radius` of it (scaled by the quality level: half at the lowest, all at the highest) becomes
// an instance of its prototype's template, so that, with the template's collider, it is solid
// for the bikes. The renderer draws every tile's trees itself, near and far, so the placed
// instances' mesh renderers are switched off unless `drawPlaced` asks for them. Objects are pooled per prototype and moved as the camera goes; the set is
// rebuilt when the camera has moved `refreshDistance` or a tile's trees changed, so a steady
// frame allocates nothing. The pools are grown when the trees change, to what the densest
// woods within the reach can need, so that riding into them does not instantiate either.
#include <memory>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/terrain/terrain_prototypes.hpp"

namespace engine {
class SceneObject;
class TerrainTile;
}  // namespace engine

namespace rivlo {

class TreeInstancer : public engine::Component {
public:
    static constexpr const char* kTypeName = "TreeInstancer";
    static constexpr const char* kDescription = "Places the trees of the tiles below it as template instances near the camera, so they are drawn and solid.";

    float radius = 150;          // metres, at the highest quality level
    float refreshDistance = 10;  // metres the camera moves before the set is rebuilt
    int maxTrees = 1500;         // at most this many placed at once
    bool drawPlaced = false;     // also draw the placed instances (for renderers that draw no terrain trees)

    static void Reflect(engine::Reflector<TreeInstancer>& r);

    // Trees placed now (for tests and tools).
    int PlacedCount() const { return placed_; }
    // Rebuilds the placed set around `centre` now.
    void PlaceAround(engine::Vector3 centre);

    void OnFrame() override;
    void OnDestroy() override;

private:
    struct Pool {
        std::shared_ptr<engine::Template> templateObject;
        std::vector<engine::SceneObject*> objects;
        int used = 0;
    };
    struct TileState {
        engine::TerrainTile* tile = nullptr;
        const void* data = nullptr;
        std::size_t count = 0;
    };
    Pool& PoolFor(const std::shared_ptr<engine::Template>& t);
    bool TreesChanged();
    float Reach() const;
    static engine::Vector3 WorldPosition(const engine::TerrainTile& tile, const engine::TreeInstance& t);
    // Grows the pools, when the trees change, to what the densest woods can need, so that riding
    // into them later instantiates nothing.
    void FillPools();
    engine::SceneObject& AddToPool(Pool& pool);

    std::vector<Pool> pools_;
    std::vector<TileState> seen_;
    std::vector<engine::TerrainTile*> tiles_;
    engine::Vector3 lastCentre_{1e30f, 1e30f, 1e30f};
    int placed_ = 0;
};

}  // namespace rivlo
