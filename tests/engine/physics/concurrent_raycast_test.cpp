// Ray casts from many threads at once, between PhysicsWorld's begin and end of parallel steps:
// each thread's hits are those of the same ray cast serially, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/jobs/job_system.hpp"
#include "physics_scene.hpp"

namespace engine::testing {
namespace {

struct Ray {
    Vector3 origin, direction;
    LayerMask mask;
};

// The result of one ray. Equality compares the floats as bytes, so even a last-bit difference, or
// 0 against -0, counts as a mismatch.
struct Answer {
    bool found = false;
    RaycastHit hit;
    bool operator==(const Answer& o) const {
        return found == o.found && hit.collider == o.hit.collider &&
               std::memcmp(&hit.distance, &o.hit.distance, sizeof hit.distance) == 0 &&
               std::memcmp(&hit.point, &o.hit.point, sizeof hit.point) == 0 &&
               std::memcmp(&hit.normal, &o.hit.normal, sizeof hit.normal) == 0;
    }
};

// Boxes, spheres and capsules on two layers over the ground, a height field, and balls that
// have fallen onto them; rays down and slanted across them on each layer and on both.
struct Clutter : PhysicsScene {
    Clutter() {
        world.jobs().SetThreadCount(8);
        Ground();
        for (int i = 0; i < 64; ++i) {
            SceneObject& o = world.CreateObject("Prop" + std::to_string(i));
            // Every third prop, the spheres, goes on layer 2: 22 of the 64. None of the props has
            // a Rigidbody.
            o.SetLayer(i % 3 == 0 ? 2 : 0);
            o.transform().SetPosition({static_cast<float>(i % 8) * 3 - 12, 0.5f, static_cast<float>(i / 8) * 3 - 12});
            o.transform().SetRotation(Quaternion::Euler(0, static_cast<float>(i) * 17, static_cast<float>(i % 5) * 9));
            if (i % 3 == 0)
                o.AddComponent<SphereCollider>().radius = 0.8f;
            else if (i % 3 == 1)
                o.AddComponent<BoxCollider>().size = {1.5f, 1, 2};
            else
                o.AddComponent<CapsuleCollider>();
        }
        SceneObject& field = world.CreateObject("Field");
        field.transform().SetPosition({14, 0, -12});
        auto& hf = field.AddComponent<HeightFieldCollider>();
        std::vector<float> h(17 * 17);
        // The remainder jumps about between 0 and 10, for example k = 3 gives 21 % 11 = 10 and a
        // height of 0.909, so neighbouring cells slope differently.
        for (std::size_t k = 0; k < h.size(); ++k) h[k] = static_cast<float>((k * 7) % 11) / 11.0f;
        hf.size = {16, 16};
        hf.heightScale = 2;
        hf.SetHeights(17, h);
        for (int i = 0; i < 16; ++i)
            Ball("Ball" + std::to_string(i), {static_cast<float>(i % 4) * 5 - 8, 3, static_cast<float>(i / 4) * 5 - 8});
        // Thirty steps let the balls drop from y = 3 before the rays are cast.
        Steps(30);
        for (int x = 0; x < 40; ++x)
            for (int z = 0; z < 40; ++z) {
                // A 40 by 40 grid of origins with two rays each makes 3200 rays.
                const Vector3 o{static_cast<float>(x) - 14, 4, static_cast<float>(z) - 14};
                const LayerMask masks[] = {LayerMask::Of(0), LayerMask::Of(2), LayerMask::Everything()};
                rays.push_back({o, {0, -1, 0}, masks[(x + z) % 3]});
                // This mask depends on x alone, unlike the one above, so the two rays from one
                // origin often look at different layers. The slant along z cycles through 0, 0.2
                // and 0.4.
                rays.push_back({o, {0.3f, -1, 0.2f * static_cast<float>(z % 3)}, masks[x % 3]});
            }
    }
    std::vector<Ray> rays;
};

TEST(ConcurrentRaycast, ManyThreadsFindTheHitsOfTheSerialQuery) {
    Clutter s;
    // Both vectors get their full size up front. Threads then write to separate elements and
    // nothing is reallocated under them.
    std::vector<Answer> serial(s.rays.size()), parallel(s.rays.size());
    for (std::size_t i = 0; i < s.rays.size(); ++i)
        serial[i].found = s.physics.Raycast(s.rays[i].origin, s.rays[i].direction, serial[i].hit, 6, s.rays[i].mask);
    int hits = 0;
    for (const Answer& a : serial) hits += a.found ? 1 : 0;
    // Without enough hits, two lists of misses would match and prove little.
    ASSERT_GT(hits, 1000);

    // Repeated because the threads share out the batches differently from run to run.
    for (int round = 0; round < 3; ++round) {
        // The queries from the workers must lie between this call and OnEndParallelSteps; the call
        // that runs the batches blocks until all are done, so none is left over at the end.
        s.physics.OnBeginParallelSteps();
        // Small batches of 7 split the 3200 rays into 458 pieces, which mixes the threads' work
        // closely.
        s.world.jobs().RunParallelForBatch(static_cast<int>(s.rays.size()), 7, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const Ray& r = s.rays[static_cast<std::size_t>(i)];
                Answer& a = parallel[static_cast<std::size_t>(i)];
                a.found = s.physics.Raycast(r.origin, r.direction, a.hit, 6, r.mask);
            }
        });
        s.physics.OnEndParallelSteps();
        for (std::size_t i = 0; i < s.rays.size(); ++i) ASSERT_TRUE(parallel[i] == serial[i]) << "ray " << i;
    }
}

TEST(ConcurrentRaycast, TellsWhetherRaysOnALayerMayMeetBodies) {
    Clutter s;
    s.world.CreateObject("New");  // a structure change: the answer is unknown until a ray refreshes it
    // While the answer is unknown it has to be true, even for a layer without bodies, so a caller
    // never wrongly assumes that no body can be hit.
    EXPECT_TRUE(s.physics.RaysMaySeeBodies(LayerMask::Of(2)));
    RaycastHit hit;
    // Cast for its side effect of refreshing the answer; the hit is not used.
    s.physics.Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, LayerMask::Of(2));
    EXPECT_TRUE(s.physics.RaysMaySeeBodies(LayerMask::Of(0)));  // the balls
    // Layer 2 holds just the spheres without a Rigidbody, so the refreshed answer turns false.
    EXPECT_FALSE(s.physics.RaysMaySeeBodies(LayerMask::Of(2)));
}

}  // namespace
}  // namespace engine::testing
