/*
 * Caches the lists of components to draw and rebuilds one when it is asked for after the world's
 * structure has changed. Each getter asks Stale, refills its list from a search of the world and
 * finishes with MarkBuilt. The getters return references to the cached lists themselves, so a
 * later rebuild changes what a caller still holds.
 */
#include "engine/render/gl/rendered_components.hpp"

#include "engine/animation/particle_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace engine {

template <typename T>
bool RenderedComponents::Stale(const Found<T>& f) const {
    // The version alone is not enough: it starts at 0, which could match the world's before any
    // search was made.
    return !f.built || f.version != world().structureVersion();
}

template <typename T>
void RenderedComponents::MarkBuilt(Found<T>& f) {
    f.built = true;
    f.version = world().structureVersion();
    ++searches_;
}

const std::vector<RenderedComponents::MeshEntry>& RenderedComponents::meshes() {
    if (!Stale(meshes_)) return meshes_.items;
    // The scratch list is a member so that its capacity is kept from one search to the next.
    rendererScratch_.clear();
    world().FindObjectsOfType(rendererScratch_);
    meshes_.items.clear();
    for (MeshRenderer* r : rendererScratch_) meshes_.items.push_back({r, r->GetComponent<MeshFilter>()});
    MarkBuilt(meshes_);
    return meshes_.items;
}

const std::vector<RenderedComponents::ColliderEntry>& RenderedComponents::colliders() {
    if (!Stale(colliders_)) return colliders_.items;
    colliderScratch_.clear();
    world().FindObjectsOfType(colliderScratch_);
    colliders_.items.clear();
    for (Collider* c : colliderScratch_) {
        MeshRenderer* r = c->GetComponent<MeshRenderer>();
        if (!r && c->attachedRigidbody()) r = c->attachedRigidbody()->GetComponent<MeshRenderer>();
        // The filter is looked up on the renderer finally chosen, so it comes from the body's
        // object when the renderer does.
        colliders_.items.push_back({c, r, r ? r->GetComponent<MeshFilter>() : nullptr, c->attachedRigidbody() != nullptr});
    }
    MarkBuilt(colliders_);
    return colliders_.items;
}

const std::vector<TerrainTile*>& RenderedComponents::tiles() {
    if (!Stale(tiles_)) return tiles_.items;
    // The entries are plain pointers, so the search fills the list directly without a scratch
    // list.
    tiles_.items.clear();
    world().FindObjectsOfType(tiles_.items);
    MarkBuilt(tiles_);
    return tiles_.items;
}

const std::vector<ParticleSystem*>& RenderedComponents::particleSystems() {
    if (!Stale(particleSystems_)) return particleSystems_.items;
    particleSystems_.items.clear();
    world().FindObjectsOfType(particleSystems_.items);
    MarkBuilt(particleSystems_);
    return particleSystems_.items;
}

}  // namespace engine
