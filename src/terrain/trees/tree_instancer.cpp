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

TreeInstancer::Pool& TreeInstancer::PoolFor(const std::shared_ptr<engine::Template>& t) {
    for (Pool& p : pools_)
        if (p.templateObject == t) return p;
    pools_.push_back({t, {}, 0});
    return pools_.back();
}

bool TreeInstancer::TreesChanged() {
    // The tiles of the composer above (the woods sit beside the tiles), else those below.
    if (const Geoloom* composer = sceneObject().GetComponentInParent<Geoloom>(true)) {
        const std::vector<engine::TerrainTile*>& list = composer->terrains();
        tiles_.assign(list.begin(), list.end());
    } else {
        tiles_.clear();
        sceneObject().GetComponentsInChildren<engine::TerrainTile>(tiles_);
    }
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
    const bool moved = engine::Distance(centre, lastCentre_) >= refreshDistance;
    if (TreesChanged() || moved) PlaceAround(centre);
}

void TreeInstancer::PlaceAround(Vector3 centre) {
    lastCentre_ = centre;
    if (tiles_.empty()) TreesChanged();
    const engine::QualityLevels& q = world().quality();
    const float scale = q.count() > 1 ? 0.5f + 0.5f * static_cast<float>(q.current()) / static_cast<float>(q.count() - 1) : 1.0f;
    const float reach = radius * scale, reach2 = reach * reach;
    for (Pool& p : pools_) p.used = 0;
    placed_ = 0;
    for (engine::TerrainTile* tile : tiles_) {
        const engine::TerrainData* d = tile->terrainData.get();
        if (!d || !tile->isActiveAndEnabled()) continue;
        const Vector3 corner = tile->GetPosition();
        for (const engine::TreeInstance& t : d->treeInstances) {
            if (placed_ >= maxTrees) break;
            const Vector3 p{corner.x + t.position.x * d->size.x, corner.y + t.position.y * d->size.y,
                            corner.z + t.position.z * d->size.z};
            const float dx = p.x - centre.x, dz = p.z - centre.z;
            if (dx * dx + dz * dz > reach2) continue;
            if (t.prototypeIndex < 0 || t.prototypeIndex >= static_cast<int>(d->treePrototypes.size())) continue;
            const std::shared_ptr<engine::Template>& tpl = d->treePrototypes[static_cast<std::size_t>(t.prototypeIndex)].prefab;
            if (!tpl) continue;
            Pool& pool = PoolFor(tpl);
            if (pool.used == static_cast<int>(pool.objects.size())) {
                engine::SceneObject& placed = world().Instantiate(*tpl, transform());
                std::vector<engine::MeshRenderer*> renderers;
                placed.GetComponentsInChildren(renderers, true);
                for (engine::MeshRenderer* r : renderers) r->SetEnabled(drawPlaced);
                pool.objects.push_back(&placed);
            }
            engine::SceneObject* o = pool.objects[static_cast<std::size_t>(pool.used++)];
            o->SetActive(true);
            o->transform().SetPositionAndRotation(p, engine::Quaternion::AngleAxis(t.rotation * 57.29578f, {0, 1, 0}));
            o->transform().SetLocalScale({t.widthScale, t.heightScale, t.widthScale});
            ++placed_;
        }
    }
    for (Pool& p : pools_)
        for (std::size_t i = static_cast<std::size_t>(p.used); i < p.objects.size(); ++i) p.objects[i]->SetActive(false);
}

void TreeInstancer::OnDestroy() { pools_.clear(); }

}  // namespace rivlo
