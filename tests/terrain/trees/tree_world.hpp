#pragma once
// The tree tests' world: 2 × 2 flat tiles of 256 m (height maps 513, alpha maps 512, mask 512)
// below a composer, tree stamps with a Poisson-disc pattern, and helpers that compose and tick
// until the composer reports the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/composer_world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "terrain/trees/poisson_disc.hpp"
#include "terrain/trees/tree_stamp.hpp"

namespace rivlo::test {

struct TreeWorld : ComposerWorld {
    explicit TreeWorld(int threads = 2) : ComposerWorld(threads) {
        Grid(2, 2, {256, 100, 256}, 513);
        disc = std::shared_ptr<engine::Texture2D>(GeneratePoissonDisc(64, 7));
    }

    // A global stamp with one prototype and no filters.
    TreeStamp& AddTreeStamp(const std::string& name, float density, engine::Transform* parent = nullptr) {
        TreeStamp& s = AddModifier<TreeStamp>(name, parent);
        s.density = density;
        s.poissonDisk = disc;
        s.prototypes.resize(1);
        s.randomizations.resize(1);
        return s;
    }

    // Ticks until OnFinishedUpdating (at most `frames`): the frames from the last composition's
    // start to the finish, or −1. Adding or enabling stamps has invalidated the composer.
    int ComposeAndFinish(int frames = 20) {
        const std::size_t before = FinishedCount();
        for (int i = 1; i <= frames; ++i) {
            Tick();
            if (FinishedCount() > before) return FramesSinceBegin();
        }
        return -1;
    }
    // Frames from the last Begin event to the current frame.
    int FramesSinceBegin() {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->starts_with("Begin@"))
                return static_cast<int>(world.time().frameCount()) - std::stoi(it->substr(6));
        return -1;
    }
    std::size_t FinishedCount() const {
        std::size_t n = 0;
        for (const std::string& e : events) n += e.starts_with("Finished");
        return n;
    }
    int TreeCount() const {
        int n = 0;
        for (engine::TerrainTile* t : tiles) n += t->terrainData->treeInstanceCount();
        return n;
    }
    // Every tree in world x, z.
    std::vector<engine::Vector2> TreePositions() const {
        std::vector<engine::Vector2> out;
        for (engine::TerrainTile* t : tiles) {
            const engine::Vector3 corner = t->GetPosition();
            const engine::Vector3 size = t->terrainData->size;
            for (const engine::TreeInstance& i : t->terrainData->treeInstances)
                out.push_back({corner.x + i.position.x * size.x, corner.z + i.position.z * size.z});
        }
        return out;
    }

    std::shared_ptr<engine::Texture2D> disc;
};

}  // namespace rivlo::test

namespace rivlo::test {

// Smallest distance between a point of `a` and a point of `b` (world metres).
inline float NearestDistance(const std::vector<engine::Vector2>& a, const std::vector<engine::Vector2>& b) {
    float best = 1e30f;
    for (const engine::Vector2& p : a)
        for (const engine::Vector2& q : b) {
            const float dx = p.x - q.x, dz = p.y - q.y;
            best = std::min(best, dx * dx + dz * dz);
        }
    return std::sqrt(best);
}

// World x, z of the trees of one prototype index.
inline std::vector<engine::Vector2> TreesOf(const std::vector<engine::TerrainTile*>& tiles, int prototype) {
    std::vector<engine::Vector2> out;
    for (engine::TerrainTile* t : tiles) {
        const engine::Vector3 corner = t->GetPosition(), size = t->terrainData->size;
        for (const engine::TreeInstance& i : t->terrainData->treeInstances)
            if (i.prototypeIndex == prototype) out.push_back({corner.x + i.position.x * size.x, corner.z + i.position.z * size.z});
    }
    return out;
}

}  // namespace rivlo::test
