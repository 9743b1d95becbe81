/*
 * Keeps real scene objects standing in for the terrain's tree instances near the main camera. Each
 * frame OnFrame checks whether the tree data changed or the camera moved far enough; a change
 * first sizes the pools through FillPools, and either one makes PlaceAround reassign pooled
 * objects to the trees in reach. Pools are keyed by template and are not shrunk by placement, so
 * moving about reuses objects instead of creating them.
 */
#include "terrain/trees/tree_instancer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.hpp"
#include "engine/core/quaternion.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"

namespace rivlo {

using engine::Vector3;

void TreeInstancer::Reflect(engine::Reflector<TreeInstancer>& r) {
    r.Field("radius", &TreeInstancer::radius)
        .Field("refreshDistance", &TreeInstancer::refreshDistance)
        .Field("maxTrees", &TreeInstancer::maxTrees)
        .Field("drawPlaced", &TreeInstancer::drawPlaced);
}

// Finds the pool of a template or appends an empty one. The returned reference holds until a new
// template makes pools_ grow.
TreeInstancer::Pool& TreeInstancer::PoolFor(const std::shared_ptr<engine::Template>& t) {
    for (Pool& p : pools_)
        if (p.templateObject == t) return p;
    pools_.push_back({t, {}, 0});
    return pools_.back();
}

// Refreshes tiles_ and compares each tile, the address of its tree array and its tree count with
// the previous call. The tree values themselves are not compared. The new state is stored on the
// way, so a second call straight after reports no change.
bool TreeInstancer::TreesChanged() {
    // The tiles of the composer above (the woods sit beside the tiles), else those below.
    if (const Geoloom* composer = sceneObject().GetComponentInParent<Geoloom>(true)) {
        const std::vector<engine::TerrainTile*>& list = composer->terrains();
        tiles_.assign(list.begin(), list.end());
    } else {
        tiles_.clear();
        sceneObject().GetComponentsInChildren<engine::TerrainTile>(tiles_);
    }
    // Checked before the resize, which would hide a change in the number of tiles.
    bool changed = tiles_.size() != seen_.size();
    seen_.resize(tiles_.size());
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const engine::TerrainData* d = tiles_[i]->terrainData.get();
        const void* data = d ? static_cast<const void*>(d->treeInstances.data()) : nullptr;
        const std::size_t count = d ? d->treeInstances.size() : 0;
        TileState& s = seen_[i];
        if (s.tile != tiles_[i] || s.data != data || s.count != count) changed = true;
        s = {tiles_[i], data, count};
    }
    return changed;
}

void TreeInstancer::OnFrame() {
    const engine::Camera* camera = engine::Camera::Main(world());
    if (!camera) return;
    const Vector3 centre = camera->transform().position();
    // Measured from the last placement, not the last frame, so slow movement adds up until it
    // reaches refreshDistance.
    const bool moved = engine::Distance(centre, lastCentre_) >= refreshDistance;
    // Called whether or not the camera moved, as it also keeps tiles_ and seen_ current.
    const bool changed = TreesChanged();
    if (changed) FillPools();
    if (changed || moved) PlaceAround(centre);
}

float TreeInstancer::Reach() const {
    const engine::QualityLevels& q = world().quality();
    // The lowest quality level gets half the radius and the highest all of it: level 2 of 5 levels
    // (0 … 4) gives 0.5 + 0.5 · 2 / 4 = 0.75. With a single level the full radius applies and the
    // division by zero is avoided.
    const float scale = q.count() > 1 ? 0.5f + 0.5f * static_cast<float>(q.current()) / static_cast<float>(q.count() - 1) : 1.0f;
    return radius * scale;
}

// Tree positions are fractions of the tile's size: with the corner at x = 1000 and a size of 500,
// 0.25 lands at 1125. The tile must have terrain data, which callers check first.
Vector3 TreeInstancer::WorldPosition(const engine::TerrainTile& tile, const engine::TreeInstance& t) {
    const engine::TerrainData& d = *tile.terrainData;
    const Vector3 corner = tile.GetPosition();
    return {corner.x + t.position.x * d.size.x, corner.y + t.position.y * d.size.y, corner.z + t.position.z * d.size.z};
}

void TreeInstancer::FillPools() {
    // Every disc of the reach's radius lies within a block of 2 × 2 square cells as wide as its
    // diameter, so the most trees of a prototype in any such block bounds what its pool can need.
    const float cell = 2 * std::max(Reach(), 1e-3f);
    struct Entry {
        int pool;
        long long x, z;
        auto operator<=>(const Entry&) const = default;
    };
    std::vector<Entry> entries;
    for (engine::TerrainTile* tile : tiles_) {
        const engine::TerrainData* d = tile->terrainData.get();
        if (!d) continue;
        for (const engine::TreeInstance& t : d->treeInstances) {
            if (t.prototypeIndex < 0 || t.prototypeIndex >= static_cast<int>(d->treePrototypes.size())) continue;
            const std::shared_ptr<engine::Template>& tpl = d->treePrototypes[static_cast<std::size_t>(t.prototypeIndex)].prefab;
            if (!tpl) continue;
            const Vector3 p = WorldPosition(*tile, t);
            const int pool = static_cast<int>(&PoolFor(tpl) - pools_.data());
            // floor, not a plain cast, so that −0.3 falls in cell −1 instead of sharing cell 0
            // with 0.3.
            entries.push_back({pool, static_cast<long long>(std::floor(p.x / cell)), static_cast<long long>(std::floor(p.z / cell))});
        }
    }
    // Sorting puts the trees of one pool and cell side by side. Repeats are kept on purpose:
    // equal_range counts them as the number of trees in the cell.
    std::sort(entries.begin(), entries.end());
    auto count = [&](Entry e) {
        auto [lo, hi] = std::equal_range(entries.begin(), entries.end(), e);
        return static_cast<int>(hi - lo);
    };
    std::vector<int> need(pools_.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Each occupied cell is handled once, however many trees it holds.
        if (i > 0 && entries[i] == entries[i - 1]) continue;
        const Entry e = entries[i];
        // The blocks whose lower corner is this cell's or a neighbour's below it.
        for (long long bx = e.x - 1; bx <= e.x; ++bx)
            for (long long bz = e.z - 1; bz <= e.z; ++bz) {
                // Cells with 3, 0, 2 and 1 trees make a block of 6, so the pool needs at least 6
                // objects, capped at maxTrees.
                const int n = count({e.pool, bx, bz}) + count({e.pool, bx + 1, bz}) + count({e.pool, bx, bz + 1}) +
                              count({e.pool, bx + 1, bz + 1});
                need[static_cast<std::size_t>(e.pool)] = std::max(need[static_cast<std::size_t>(e.pool)], std::min(n, maxTrees));
            }
    }
    // All live together before they are put away, so that the physics world keeps a record for
    // each of them as well.
    std::vector<engine::SceneObject*> added;
    for (std::size_t i = 0; i < pools_.size(); ++i)
        while (static_cast<int>(pools_[i].objects.size()) < need[i]) added.push_back(&AddToPool(pools_[i]));
    for (engine::SceneObject* o : added) o->SetActive(false);
}

// Creates one more object under this component's transform. With drawPlaced off just its mesh
// renderers are disabled. The caller decides whether the object stays active, and `used` is left
// for PlaceAround to advance.
engine::SceneObject& TreeInstancer::AddToPool(Pool& pool) {
    engine::SceneObject& placed = world().Instantiate(*pool.templateObject, transform());
    std::vector<engine::MeshRenderer*> renderers;
    placed.GetComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* r : renderers) r->SetEnabled(drawPlaced);
    pool.objects.push_back(&placed);
    return placed;
}

// Hands out pooled objects afresh: `used` counts those taken from each pool in this pass, and
// whatever lies beyond it is deactivated at the end.
void TreeInstancer::PlaceAround(Vector3 centre) {
    lastCentre_ = centre;
    // tiles_ is still empty when placement is requested before a frame has gathered the tiles.
    if (tiles_.empty()) TreesChanged();
    const float reach = Reach(), reach2 = reach * reach;
    for (Pool& p : pools_) p.used = 0;
    placed_ = 0;
    for (engine::TerrainTile* tile : tiles_) {
        const engine::TerrainData* d = tile->terrainData.get();
        // A disabled tile places no trees, though FillPools still counts its trees when sizing the
        // pools.
        if (!d || !tile->isActiveAndEnabled()) continue;
        for (const engine::TreeInstance& t : d->treeInstances) {
            // The cap takes trees in list order, not nearest first. The break leaves one tile's
            // loop, and the remaining tiles stop at the same test.
            if (placed_ >= maxTrees) break;
            const Vector3 p = WorldPosition(*tile, t);
            // Distance is horizontal, matching the x and z cells of FillPools; height plays no
            // part.
            const float dx = p.x - centre.x, dz = p.z - centre.z;
            if (dx * dx + dz * dz > reach2) continue;
            if (t.prototypeIndex < 0 || t.prototypeIndex >= static_cast<int>(d->treePrototypes.size())) continue;
            const std::shared_ptr<engine::Template>& tpl = d->treePrototypes[static_cast<std::size_t>(t.prototypeIndex)].prefab;
            if (!tpl) continue;
            Pool& pool = PoolFor(tpl);
            // Grows the pool on demand if it was not sized for this many trees.
            if (pool.used == static_cast<int>(pool.objects.size())) AddToPool(pool);
            engine::SceneObject* o = pool.objects[static_cast<std::size_t>(pool.used++)];
            o->SetActive(true);
            // The instance's rotation is in radians and AngleAxis takes degrees, so 1.5708 becomes
            // about 90 about the vertical axis.
            o->transform().SetPositionAndRotation(p, engine::Quaternion::AngleAxis(t.rotation * 57.29578f, {0, 1, 0}));
            o->transform().SetLocalScale({t.widthScale, t.heightScale, t.widthScale});
            ++placed_;
        }
    }
    // Surplus objects are switched off only after placement, so those reused in this pass are not
    // turned off and on again.
    for (Pool& p : pools_)
        for (std::size_t i = static_cast<std::size_t>(p.used); i < p.objects.size(); ++i) p.objects[i]->SetActive(false);
}

// Drops the pool records and their template references; the placed objects are not destroyed here.
void TreeInstancer::OnDestroy() { pools_.clear(); }

}  // namespace rivlo
