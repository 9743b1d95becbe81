#pragma once
// The components the scene renderer draws, found by walking the hierarchy only when the world's
// structure version moved since the last walk: objects that merely move keep their entries.
// Each list is searched on its own, when it is asked for, so a list nobody draws (colliders
// with drawColliders off) costs nothing.
//
// An entry holds only what the structure decides (which components exist and are live, where
// they sit); everything a script can assign as plain data (a filter's mesh, a renderer's
// materials and shadow flags, a collider's trigger flag and sizes) is read from the components
// every frame. The lists live in the world, so they die with it and a new world starts empty.
#include <cstdint>
#include <vector>

#include "engine/scene/world_system.hpp"

namespace engine {

class Collider;
class MeshFilter;
class MeshRenderer;
class ParticleSystem;
class TerrainTile;

class RenderedComponents final : public WorldSystem {
public:
    struct MeshEntry {
        MeshRenderer* renderer;
        MeshFilter* filter;  // the first on the renderer's object, or null
    };
    struct ColliderEntry {
        Collider* collider;
        // One on the same object, else on the object of its rigid body, which draws the body
        // instead while it has a mesh; or null.
        MeshRenderer* renderer;
        MeshFilter* filter;  // the renderer's, or null
        bool moving;             // a live body moves it (an attachedRigidbody)
    };

    explicit RenderedComponents(World& world) : WorldSystem(world) {}

    const std::vector<MeshEntry>& meshes();
    const std::vector<ColliderEntry>& colliders();
    const std::vector<TerrainTile*>& tiles();
    const std::vector<ParticleSystem*>& particleSystems();

    // How many times any list walked the hierarchy; lets tests see that a frame did not.
    std::uint64_t searches() const { return searches_; }

private:
    // A list with the structure version it was found at (none yet: never found).
    template <typename T>
    struct Found {
        std::vector<T> items;
        bool built = false;
        std::uint64_t version = 0;
    };
    template <typename T>
    bool Stale(const Found<T>& f) const;
    template <typename T>
    void MarkBuilt(Found<T>& f);

    Found<MeshEntry> meshes_;
    Found<ColliderEntry> colliders_;
    Found<TerrainTile*> tiles_;
    Found<ParticleSystem*> particleSystems_;
    std::vector<MeshRenderer*> rendererScratch_;
    std::vector<Collider*> colliderScratch_;
    std::uint64_t searches_ = 0;
};

}  // namespace engine
