// A playing particle effect allocates nothing per frame once its store is sized.
#include <gtest/gtest.h>

#include "support/allocation_counter.hpp"

#include <cstdlib>
#include <new>

#include "engine/animation/particle_system.hpp"
#include "engine/scene/world.hpp"

namespace engine {
namespace {

// Compares the heap allocations of a world running a busy particle effect with those of a world
// holding one empty object. Both worlds are warmed up for five frames and then measured over
// fifty, so the world's own per-frame allocations cancel out. The counts are differences of a
// running total, so only one world may tick during a measurement.
long AllocationsOver(World& world, int frames) {
    const long before = HeapAllocations();
    for (int i = 0; i < frames; ++i) world.Tick(0.02f);
    return HeapAllocations() - before;
}

TEST(ParticleSystemMemory, SteadyStateFramesAllocateNothing) {
    WorldSettings settings;
    settings.settingsFile = ::testing::TempDir() + "/rivlo-particles-alloc-settings.json";
    World baseline(settings);
    baseline.CreateObject("Empty");
    AllocationsOver(baseline, 5);
    const long worldOwn = AllocationsOver(baseline, 50);

    World world(settings);
    SceneObject& o = world.CreateObject("Smoke");
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.rateOverTime = 200;
    ps.rateOverDistance = 10;
    ps.startLifetime = 0.5f;
    ps.maxParticles = 500;
    AllocationsOver(world, 5);
    // Emitting, moving and retiring particles every frame.
    const long before = HeapAllocations();
    for (int i = 0; i < 50; ++i) {
        // Each 0.1 m step adds one particle to the four owed by time. At a life of 25 frames that
        // settles near 125, well below the cap, and retiring starts halfway through the run.
        o.transform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
        world.Tick(0.02f);
    }
    EXPECT_GT(ps.particleCount(), 50);
    EXPECT_EQ(HeapAllocations() - before, worldOwn) << "no more than the world's own frame work";
}

}  // namespace
}  // namespace engine
