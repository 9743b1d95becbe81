// Ray casts: layers, triggers, distance limits, height fields with holes, inactive objects.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_scene.hpp"

namespace engine::testing {
namespace {

// Casts rays into small worlds and compares the collider, point, distance and normal reported with
// values worked out by hand. Each test builds its own scene, so nothing carries over between
// tests. Wall and Slope place the targets: a box facing the ray along z, and a tilted height
// field. Several tests then change a live object (its activity, layer or pose) and cast again,
// some with no step between, to see when the change reaches the queries. The last test casts no
// ray and checks collider bounds under rotation and scale.
BoxCollider& Wall(PhysicsScene& s, const char* name, float z, int layer, bool trigger = false) {
    SceneObject& o = s.world.CreateObject(name);
    o.SetLayer(layer);
    o.transform().SetPosition({0, 0, z});
    auto& box = o.AddComponent<BoxCollider>();
    box.isTrigger = trigger;
    return box;
}

TEST(Raycast, RespectsTheLayerMaskAndSkipsTriggers) {
    PhysicsScene s;
    // The trigger is the nearest box on the ray and sits on layer 0, which two of the masks below
    // let in. Only the skipping of triggers keeps it out of those results.
    BoxCollider& trigger = Wall(s, "Trigger", 2, 0, true);
    BoxCollider& bikeLayer = Wall(s, "OnLayer3", 5, 3);
    BoxCollider& far = Wall(s, "Far", 8, 0);
    (void)trigger;
    struct Case {
        LayerMask mask;
        Collider* expected;
        float distance;
    };
    // A box is 1 m deep, so its near face lies 0.5 m before its centre: 5 - 0.5 = 4.5 and 8 - 0.5
    // = 7.5. The second mask has every bit but 3, so the ray passes the nearer wall. A null
    // collider means that no hit is expected.
    const Case cases[] = {
        {LayerMask::Everything(), &bikeLayer, 4.5f},
        {LayerMask{~(1u << 3)}, &far, 7.5f},
        {LayerMask::Of(3), &bikeLayer, 4.5f},
        {LayerMask::Of(5), nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = Physics::Raycast(s.world, {0, 0, 0}, {0, 0, 1}, hit, 100, c.mask);
        ASSERT_EQ(found, c.expected != nullptr) << c.mask.value;
        if (!found) continue;
        EXPECT_EQ(hit.collider, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4);
        // The ray leaves the origin along +z, so the z of the point equals the distance.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-4);
        EXPECT_NEAR(hit.normal.z, -1, 1e-4);
    }
}

TEST(Raycast, MaximumDistanceIsInclusiveAndDirectionIsNormalised) {
    PhysicsScene s;
    Wall(s, "Wall", 5, 0);
    RaycastHit hit;
    // The near face is at 5 - 0.5 = 4.5 m, exactly the maximum. The direction has length 3, so a
    // distance counted in direction lengths would read 1.5 instead.
    EXPECT_TRUE(Physics::Raycast(s.world, {0, 0, 0}, {0, 0, 3}, hit, 4.5f));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5);
    EXPECT_FALSE(Physics::Raycast(s.world, {0, 0, 0}, {0, 0, 1}, hit, 4.49f));
    EXPECT_FALSE(Physics::Raycast(s.world, {0, 0, 0}, {0, 0, 0}, hit, 100))
        << "no direction, no hit";
}

TEST(Raycast, CollidersAroundTheOriginAreNotReported) {
    PhysicsScene s;
    s.Ground();
    SceneObject& bike = s.world.CreateObject("Bike");
    bike.transform().SetPosition({0, 1, 0});
    bike.AddComponent<CapsuleCollider>().direction = 2;
    bike.AddComponent<Rigidbody>().isKinematic = true;
    RaycastHit hit;
    // The origin lies inside the capsule, which runs along z around (0, 1, 0). The ray must ignore
    // it and reach the ground's top face at y = 0, 1 m below.
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 1, 0.3f}, {0, -1, 0}, hit, 5));
    EXPECT_EQ(&hit.collider->sceneObject(), s.world.Find("Ground"));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-4);
    // From outside, the same capsule is hit.
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 3, 0}, {0, -1, 0}, hit, 5));
    EXPECT_EQ(&hit.collider->sceneObject(), &bike);
    // The capsule's top is at 1 + 0.5 = 1.5, and 3 - 1.5 = 1.5.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4);
}

// A tilted plane: height = 0.5 × local x over an 8 × 8 m tile with 5 × 5 samples.
HeightFieldCollider& Slope(PhysicsScene& s, Vector3 corner, bool sixteenBit) {
    SceneObject& o = s.world.CreateObject("Tile");
    o.transform().SetPosition(corner);
    auto& hf = o.AddComponent<HeightFieldCollider>();
    // Five samples a side bound four cells, so each cell is 2 m wide.
    hf.size = {8, 8};
    // A full-scale sample stands 4 m high, and the samples reach it over 8 m of x, which gives the
    // slope of 0.5.
    hf.heightScale = 4;
    if (sixteenBit) {
        // Samples are stored row by row along z. Column 4 gives 4 × 16383.75 = 65535, the 16-bit
        // maximum, matching 1.0 in the float branch. The cast drops fractions, an error under 0.1
        // mm at this height scale.
        std::vector<std::uint16_t> samples(25);
        for (int z = 0; z < 5; ++z)
            for (int x = 0; x < 5; ++x)
                samples[z * 5 + x] = static_cast<std::uint16_t>(x * 16383.75f);
        hf.SetHeights(5, samples);
    } else {
        std::vector<float> samples(25);
        for (int z = 0; z < 5; ++z)
            for (int x = 0; x < 5; ++x) samples[z * 5 + x] = x / 4.0f;
        hf.SetHeights(5, samples);
    }
    return hf;
}

TEST(Raycast, HitsAHeightFieldAtItsHeightAndNormal) {
    for (bool sixteenBit : {false, true}) {
        PhysicsScene s;
        Vector3 corner{10, 2, -3};
        HeightFieldCollider& hf = Slope(s, corner, sixteenBit);
        // These are offsets from the tile's corner: points in its first and last cells, and x = 4
        // on the border between two cells.
        const Vector3 local[] = {{3, 0, 5}, {0.5f, 0, 0.5f}, {7.9f, 0, 7.2f}, {4, 0, 1}};
        for (Vector3 l : local) {
            RaycastHit hit;
            Vector3 origin = corner + Vector3(l.x, 10, l.z);
            ASSERT_TRUE(Physics::Raycast(s.world, origin, {0, -1, 0}, hit, 20))
                << l.x << "," << l.z;
            // For x = 3 the surface is at 2 + 1.5 = 3.5. The ray starts at y = 12, so the distance
            // is 8.5.
            float expectedY = corner.y + 0.5f * l.x;
            EXPECT_NEAR(hit.point.y, expectedY, 2e-3) << l.x << "," << l.z;
            EXPECT_NEAR(hit.distance, origin.y - expectedY, 2e-3);
            // The surface y = 0.5x rises towards +x, so its normal leans towards -x.
            Vector3 n = Vector3(-0.5f, 1, 0).Normalized();
            EXPECT_NEAR(hit.normal.x, n.x, 1e-3);
            EXPECT_NEAR(hit.normal.y, n.y, 1e-3);
            EXPECT_NEAR(hit.normal.z, 0, 1e-3);
            EXPECT_EQ(hit.collider, &hf);
        }
        Bounds b = hf.bounds();
        // Heights run from the corner's y = 2 up to 2 + 4 = 6, and x ends at 10 + 8 = 18.
        EXPECT_NEAR(b.min().y, 2, 1e-3);
        EXPECT_NEAR(b.max().y, 6, 1e-3);
        EXPECT_NEAR(b.max().x, 18, 1e-5);
    }
}

TEST(Raycast, HeightFieldHolesAreNotHitAndLetBodiesThrough) {
    PhysicsScene s;
    HeightFieldCollider& hf = Slope(s, {0, 0, 0}, false);
    // Holes are flagged per cell, not per sample: 4 × 4 entries, row by row along z.
    std::vector<std::uint8_t> holes(16, 0);
    holes[2 * 4 + 1] = 1;  // the cell x 2..4 m, z 4..6 m
    hf.SetHoles(holes);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(s.world, {3, 10, 5}, {0, -1, 0}, hit, 20)) << "through the hole";
    ASSERT_TRUE(Physics::Raycast(s.world, {5, 10, 5}, {0, -1, 0}, hit, 20))
        << "the next cell is solid";
    EXPECT_NEAR(hit.point.y, 2.5f, 2e-3);
    // What lies below the hole is hit instead.
    SceneObject& below = s.world.CreateObject("Below");
    // The box's top face is at -2 + 0.1 = -1.9, and x = 2.8, z = 4.8 is within the hole.
    below.transform().SetPosition({2.8f, -2, 4.8f});
    below.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
    ASSERT_TRUE(Physics::Raycast(s.world, {2.8f, 10, 4.8f}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(&hit.collider->sceneObject(), &below);
    EXPECT_NEAR(hit.point.y, -1.9f, 1e-4);

    // With radius 0.2 the ball spans x 3.3 to 3.7 and z 5.3 to 5.7, clear of the hole's edges and
    // of the box below.
    Rigidbody& overHole = s.Ball("OverHole", {3.5f, 3, 5.5f}, 0.2f);
    Rigidbody& overGround = s.Ball("OverGround", {5, 4, 5}, 0.2f);
    // Without rotation the balls cannot roll, so the one on the slope does not roll down towards
    // its low end.
    overHole.SetFreezeRotation(true);
    overGround.SetFreezeRotation(true);
    // Fifty steps are 1 s, a free fall of about 4.9 m, enough to take the first ball from y = 3 to
    // well below -1.
    s.Steps(50);
    EXPECT_LT(overHole.position().y, -1.0f) << "fell through the hole";
    EXPECT_GT(overGround.position().y, 2.0f) << "rests on the slope";
}

TEST(Raycast, DisablingAnObjectRemovesItsBody) {
    PhysicsScene s;
    s.Ground();
    Rigidbody& ball = s.Ball("Ball", {0, 2, 0});
    s.Steps(1);
    EXPECT_EQ(s.physics.bodyCount(), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->attachedRigidbody(), &ball);

    ball.sceneObject().SetActive(false);
    // The count drops as soon as the object is switched off, with no step in between.
    EXPECT_EQ(s.physics.bodyCount(), 0);
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->sceneObject(), s.world.Find("Ground"))
        << "the ray misses the inactive ball";
    s.Steps(5);
    // The one step before the switch-off updated the velocity first and then moved the ball by it,
    // hence g × dt², about 4 mm. Had it kept falling for the five later steps, it would be about
    // 82 mm down.
    EXPECT_NEAR(ball.transform().position().y, 2 - 9.81f * kDt * kDt, 1e-4)
        << "no longer simulated";

    ball.sceneObject().SetActive(true);
    // Cast straight after activation, so the ball must be found again without a step.
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->attachedRigidbody(), &ball);
}

TEST(Raycast, ALiveObjectPutOnAnotherLayerIsSeenOnThatLayer) {
    PhysicsScene s;
    s.Ground();
    Rigidbody& ball = s.Ball("Ball", {0, 2, 0});
    s.Steps(1);
    const LayerMask notThree{~(1u << 3)};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 10, 0}, {0, -1, 0}, hit, 100, notThree));
    EXPECT_EQ(hit.collider->attachedRigidbody(), &ball);

    // The body and then the ground move to layer 3, which the mask leaves out.
    ball.sceneObject().SetLayer(3);
    // No step runs between the layer change and this cast, so the new layer must count at once.
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 10, 0}, {0, -1, 0}, hit, 100, notThree));
    EXPECT_EQ(&hit.collider->sceneObject(), s.world.Find("Ground")) << "the ball is skipped";
    s.world.Find("Ground")->SetLayer(3);
    EXPECT_FALSE(Physics::Raycast(s.world, {0, 10, 0}, {0, -1, 0}, hit, 100, notThree));
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 10, 0}, {0, -1, 0}, hit, 100, LayerMask::Of(3)));
    EXPECT_EQ(hit.collider->attachedRigidbody(), &ball);
    // Contacts do not depend on layers: the ball still rests on the ground.
    s.Steps(50);
    // A resting ball has its centre at its radius, 0.5. Falling through the ground would take it
    // below 0.
    EXPECT_GT(ball.transform().position().y, 0.4f);
}

TEST(Raycast, SyncTransformsAppliesTransformWritesBeforeTheNextStep) {
    PhysicsScene s;
    SceneObject& post = s.world.CreateObject("Post");
    post.AddComponent<BoxCollider>();
    Rigidbody& ball = s.Ball("Ball", {5, 0, 0});
    ball.isKinematic = true;
    s.Steps(1);
    post.transform().SetPosition({0, 0, 10});
    ball.transform().SetPosition({0, 0, 20});
    // Without this call the casts below would depend on a step to carry the new positions over,
    // for the static post and the kinematic body alike.
    s.physics.SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(&hit.collider->sceneObject(), &post);
    // The post's near face is at 10 - 0.5 = 9.5, and the ray starts at -5.
    EXPECT_NEAR(hit.distance, 14.5f, 1e-4);
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 5, 20}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->attachedRigidbody(), &ball);
    EXPECT_FALSE(Physics::Raycast(s.world, {5, 5, 0}, {0, -1, 0}, hit)) << "nothing left there";
}

TEST(Raycast, ChildCollidersMoveWithTheirTransformInsideTheBody) {
    PhysicsScene s;
    SceneObject& root = s.world.CreateObject("Bike");
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    // Without gravity the body stays at the origin, so the heights and offsets below hold after
    // each step.
    rb.useGravity = false;
    SceneObject& rotator = s.world.CreateObject("Rotator", &root.transform());
    auto& cap = rotator.AddComponent<CapsuleCollider>();
    cap.radius = 0.3f;
    cap.height = 2;
    RaycastHit hit;
    s.Steps(1);
    EXPECT_FALSE(Physics::Raycast(s.world, {0.6f, 5, 0}, {0, -1, 0}, hit))
        << "the upright capsule is 0.3 m in radius";
    // The turn about z lays the capsule along x. Its straight part reaches 2 / 2 - 0.3 = 0.7 m
    // each way, so the ray at x = 0.6 meets it at the full radius, y = 0.3.
    rotator.transform().SetLocalRotation(Quaternion::AngleAxis(90, Vector3::Forward()));
    s.Steps(1);
    ASSERT_TRUE(Physics::Raycast(s.world, {0.6f, 5, 0}, {0, -1, 0}, hit))
        << "lying along x after the turn";
    EXPECT_EQ(hit.collider, &cap);
    EXPECT_EQ(hit.collider->attachedRigidbody(), &rb);
    EXPECT_NEAR(hit.point.y, 0.3f, 1e-3);
    EXPECT_EQ(s.physics.staticColliderCount(), 0) << "the child collider belongs to the body";
}

TEST(Colliders, WorldBoundsFollowPoseAndScale) {
    PhysicsScene s;
    SceneObject& o = s.world.CreateObject("O");
    o.transform().SetPosition({1, 2, 3});
    o.transform().SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));
    o.transform().SetLocalScale({2, 2, 2});
    auto& box = o.AddComponent<BoxCollider>();
    box.size = {1, 2, 3};
    box.center = {0, 0, 1};
    auto& cap = o.AddComponent<CapsuleCollider>();
    cap.radius = 0.5f;
    cap.height = 3;
    cap.direction = 2;
    auto& sphere = o.AddComponent<SphereCollider>();
    sphere.radius = 0.25f;
    // Local z turns into world x; sizes double.
    Bounds b = box.bounds();
    // The local centre offset of 1 doubles to 2 and points along world x: 1 + 2 = 3.
    EXPECT_NEAR(b.center.x, 3, 1e-5);
    // Extents are half sizes: 3 × 2 / 2 = 3 from local z, 2 from y, and 1 from local x, which now
    // lies along world z.
    EXPECT_NEAR(b.extents.x, 3, 1e-5);
    EXPECT_NEAR(b.extents.y, 2, 1e-5);
    EXPECT_NEAR(b.extents.z, 1, 1e-5);
    Bounds c = cap.bounds();
    // The capsule's height includes its round ends, so half of 3 doubled gives 3, and the radius
    // doubles to 1.
    EXPECT_NEAR(c.extents.x, 3, 1e-5);
    EXPECT_NEAR(c.extents.y, 1, 1e-5);
    EXPECT_NEAR(c.center.y, 2, 1e-5);
    EXPECT_NEAR(sphere.bounds().extents.z, 0.5f, 1e-6);
}

}  // namespace
}  // namespace engine::testing
