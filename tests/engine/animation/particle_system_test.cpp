// Particle effects: emission by time and by distance, stopping, the end of a non-looping
// run, the particle cap and repeatable runs. Frames of 0.25 s keep the counts exact.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/particle_system.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

// Ticks small worlds in fixed frames and compares the number of living particles after each frame
// with counts worked out by hand. Emitter sets up a motionless effect, so a test changes just the
// setting it is about, and Counts advances the world and records the totals. Later tests look at
// the particles themselves, for their positions, ages and launch directions. The frame length is a
// power of two, so sums of frame times carry no rounding error.
constexpr float kFrame = 0.25f;

// Tests that don't care about randomness share the default seed; the repeatability test passes its
// own.
WorldSettings TestSettings(std::uint64_t seed = 1) {
    WorldSettings s = testing::IsolatedWorldSettings();
    s.randomSeed = seed;
    return s;
}

// A still emitter whose particles stand still, so only the counts change.
ParticleSystem& Emitter(World& world, float rate, float lifetime) {
    ParticleSystem& ps = world.CreateObject("Smoke").AddComponent<ParticleSystem>();
    ps.rateOverTime = rate;
    ps.startLifetime = lifetime;
    ps.startSpeed = 0;
    return ps;
}

// Each count is taken after its Tick, so the first entry is the state one frame on. The world is
// not reset, and a second call carries on where the first ended.
std::vector<int> Counts(World& world, const ParticleSystem& ps, int frames) {
    std::vector<int> counts;
    for (int i = 0; i < frames; ++i) {
        world.Tick(kFrame);
        counts.push_back(ps.particleCount());
    }
    return counts;
}

TEST(ParticleSystem, EmitsAtTheRateOverTime) {
    World world(TestSettings());
    ParticleSystem& ps = Emitter(world, 10, 100);  // 2.5 particles per frame
    EXPECT_TRUE(ps.isPlaying()) << "plays when enabled";
    // The fraction of a particle is carried over: the totals owed are 2.5, 5, 7.5 and 10, and the
    // whole part of each has been emitted.
    EXPECT_EQ(Counts(world, ps, 4), (std::vector<int>{2, 5, 7, 10}));

    World small(TestSettings());
    ParticleSystem& fine = Emitter(small, 10, 100);
    // Each frame owes 0.2 of a particle, so 50 frames make 10 only if the carried fractions add up
    // without loss.
    for (int i = 0; i < 50; ++i) small.Tick(0.02f);
    EXPECT_EQ(fine.particleCount(), 10) << "rounding loses no particle over 50 frames of 0.02 s";
}

TEST(ParticleSystem, StopEndsTheEmissionAndParticlesLiveOutTheirTime) {
    World world(TestSettings());
    ParticleSystem& ps = Emitter(world, 4, 0.6f);  // one per frame, each lives 2.4 frames
    // A particle emitted at the end of frame 1 is 0.5 s old after frame 3 and 0.75 s after frame
    // 4. That is past its 0.6 s, so the fourth emission merely replaces it and the count stays at
    // 3.
    EXPECT_EQ(Counts(world, ps, 4), (std::vector<int>{1, 2, 3, 3}));
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isStopped()) << "particles still alive";
    EXPECT_EQ(Counts(world, ps, 3), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(ps.isStopped());

    ps.Play();
    EXPECT_EQ(Counts(world, ps, 2), (std::vector<int>{1, 2}));
    ps.Stop(ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());
}

TEST(ParticleSystem, PlayKeepsARunningEffectRunning) {
    World world(TestSettings());
    ParticleSystem& ps = Emitter(world, 10, 100);
    Counts(world, ps, 3);
    const float t = ps.playbackTime();
    ps.Play();
    EXPECT_EQ(ps.playbackTime(), t);
    // Three frames emitted 7 of the 7.5 owed. The remaining 0.5 plus this frame's 2.5 gives 3
    // more, making 10; a restart that dropped the fraction would give 9.
    EXPECT_EQ(Counts(world, ps, 1), (std::vector<int>{10})) << "the fraction owed is kept";
}

TEST(ParticleSystem, ANonLoopingRunEndsAfterItsDuration) {
    World world(TestSettings());
    ParticleSystem& ps = Emitter(world, 4, 0.3f);
    ps.looping = false;
    ps.duration = 0.5f;  // two frames: two particles
    EXPECT_EQ(Counts(world, ps, 2), (std::vector<int>{1, 2}));
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying()) << "until its last particle is gone";
    // The particles were emitted at 0.25 s and 0.5 s and live 0.3 s. At 0.75 s the first is gone,
    // and at 1 s the second is too.
    EXPECT_EQ(Counts(world, ps, 2), (std::vector<int>{1, 0}));
    EXPECT_FALSE(ps.isPlaying());
}

TEST(ParticleSystem, RateOverDistanceSpreadsParticlesAlongThePath) {
    World world(TestSettings());
    ParticleSystem& ps = Emitter(world, 0, 100);
    ps.rateOverDistance = 4;
    world.Tick(kFrame);
    EXPECT_EQ(ps.particleCount(), 0) << "standing still emits nothing";
    // A move of 1 m at 4 particles per metre gives one every 0.25 m, placed along the path and not
    // all at its end.
    ps.transform().SetPosition({1, 0, 0});
    world.Tick(kFrame);
    ASSERT_EQ(ps.particleCount(), 4);
    std::vector<float> xs;
    for (const Particle& p : ps.particles()) xs.push_back(p.position.x);
    EXPECT_EQ(xs, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    // The first particle belongs a quarter of the way along, so it has already lived the other
    // three quarters of the frame, 0.1875 s.
    EXPECT_FLOAT_EQ(ps.particles()[0].age, 0.75f * kFrame) << "emitted earlier in the frame";
}

TEST(ParticleSystem, TheParticleCapHoldsAndTheStoreIsReused) {
    World world(TestSettings());
    ParticleSystem& ps = Emitter(world, 100, 100);
    ps.maxParticles = 10;
    world.Tick(kFrame);
    // One frame owes 25 particles, so the cap of 10 is reached before this pointer is taken. An
    // unchanged pointer later means that the store was not reallocated.
    const Particle* store = ps.particles().data();
    Counts(world, ps, 5);
    EXPECT_EQ(ps.particleCount(), 10);
    EXPECT_EQ(ps.particles().data(), store);
}

TEST(ParticleSystem, MovesParticlesInTheConeAndRepeatsForTheSameSeed) {
    auto run = [](std::uint64_t seed) {
        World world(TestSettings(seed));
        ParticleSystem& ps = Emitter(world, 20, 100);
        ps.startSpeed = 3;
        ps.shapeAngle = 30;
        ps.gravityModifier = 1;
        ps.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // forward is +x
        world.Tick(kFrame);
        // The particles are copied out because the world and its store end with this call.
        return std::vector<Particle>(ps.particles().begin(), ps.particles().end());
    };
    const std::vector<Particle> a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(a.size(), 5u);
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].velocity, b[i].velocity);
        // One differing velocity is enough, since single directions could coincide by chance.
        differs |= !(a[i].velocity == c[i].velocity);
        // Launched at 3 m/s within 30 degrees of +x, then pulled down for its age.
        const Vector3 launch = a[i].velocity - Vector3{0, -9.81f, 0} * a[i].age;
        EXPECT_NEAR(launch.Length(), 3.0f, 1e-4f);
        // With gravity's share removed, x divided by the speed is the cosine of the angle to +x.
        // Within 30 degrees it is at least about 0.866.
        EXPECT_GE(launch.x / 3.0f, std::cos(30.0f * 3.14159265f / 180.0f) - 1e-5f);
    }
    EXPECT_TRUE(differs) << "another seed gives other directions";
}

TEST(ParticleSystem, InstantiatedThenStoppedStaysQuiet) {
    World world(TestSettings());
    Template tpl(world, "TireSmoke");
    tpl.root().AddComponent<ParticleSystem>();
    SceneObject& wheel = world.CreateObject("RearWheel");
    // The smoke becomes a child of the wheel, which is why deactivating the wheel below reaches
    // it.
    SceneObject& smoke = world.Instantiate(tpl, wheel.transform());
    ParticleSystem* ps = smoke.GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->isPlaying());
    // Stopped before the first Tick, so not even one frame's particles may appear.
    ps->Stop();
    EXPECT_EQ(Counts(world, *ps, 3), (std::vector<int>{0, 0, 0}));
    ps->Play();
    EXPECT_GT(Counts(world, *ps, 1).back(), 0);
    wheel.SetActive(false);
    EXPECT_TRUE(ps->isStopped()) << "deactivation stops and clears";
}

}  // namespace
}  // namespace engine
