// Mesh colliders, per-axis constraints, bad collider data and physics components in scene files.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.hpp"
#include "engine/scene/scene_file.hpp"
#include "physics_scene.hpp"

namespace engine::testing {
namespace {

// A flat square of two triangles, wound so that (second - first) × (third - first) points to +y;
// the index order decides which side counts as the top.
std::shared_ptr<PhysicsMesh> Quad(float half, float y) {
    auto m = std::make_shared<PhysicsMesh>();
    m->vertices = {{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}};
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
}

// The three low bits of i pick the sign of x, y and z: i = 5 gives (half, -half, half). No indices
// are filled in, so this mesh suits convex colliders, which need just the points.
std::shared_ptr<PhysicsMesh> Cube(float half) {
    auto m = std::make_shared<PhysicsMesh>();
    for (int i = 0; i < 8; ++i)
        m->vertices.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    return m;
}

// The road's surface is at y = 1, from the object's position, and the crate's half height is 0.5,
// hence the resting height of 1.5.
TEST(MeshCollider, ConcaveGroundCarriesAConvexHullBody) {
    PhysicsScene s;
    SceneObject& ground = s.world.CreateObject("Road");
    ground.transform().SetPosition({0, 1, 0});
    auto& road = ground.AddComponent<MeshCollider>();
    road.SetMesh(Quad(10, 0));
    SceneObject& crate = s.world.CreateObject("Crate");
    crate.transform().SetPosition({2, 4, 3});
    auto& hull = crate.AddComponent<MeshCollider>();
    hull.convex = true;
    hull.SetMesh(Cube(0.5f));
    Rigidbody& rb = crate.AddComponent<Rigidbody>();
    // Kept upright so that the crate lands flat and its top face stays at a known height for the
    // ray below.
    rb.SetFreezeRotation(true);
    s.Steps(100);
    EXPECT_NEAR(rb.position().y, 1.5f, 0.03f) << "the hull rests on the road";
    EXPECT_NEAR(rb.position().x, 2, 1e-3);

    RaycastHit hit;
    // This ray passes well beside the crate and meets the road after 5 - 1 = 4.
    ASSERT_TRUE(Physics::Raycast(s.world, {-5, 5, -5}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, &road);
    EXPECT_NEAR(hit.distance, 4, 1e-4);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5);
    // Straight above the crate, the hull must be reported before the road: its top is at 1.5 + 0.5
    // = 2.
    ASSERT_TRUE(Physics::Raycast(s.world, {2, 5, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, &hull);
    EXPECT_NEAR(hit.point.y, 2, 0.03f) << "within the hull's 1 cm margin";
    Bounds b = hull.bounds();
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-5);
}

// The body is stepped once with an empty collider first, so the mesh has to be picked up by a body
// that already exists.
TEST(MeshCollider, ABodyPicksUpAMeshGivenLater) {
    PhysicsScene s;
    SceneObject& o = s.world.CreateObject("Dummy");
    auto& mc = o.AddComponent<MeshCollider>();
    mc.convex = true;
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    // Without gravity the body stays at the origin, under both rays.
    rb.useGravity = false;
    s.Steps(1);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(s.world, {0, 5, 0}, {0, -1, 0}, hit)) << "no mesh yet";
    mc.SetMesh(Cube(0.5f));
    s.Steps(1);
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, &mc);
    EXPECT_EQ(hit.collider->attachedRigidbody(), &rb);
}

// The shape of a concave mesh follows the body above it: a moving body carries its hull, a
// kinematic one or none the triangles, and each change rebuilds it at the next step.
TEST(MeshCollider, AConcaveMeshFollowsTheBodyAboveIt) {
    PhysicsScene s;
    SceneObject& cart = s.world.CreateObject("Cart");
    SceneObject& tray = s.world.CreateObject("Tray", &cart.transform());
    auto& mc = tray.AddComponent<MeshCollider>();
    mc.SetMesh(Quad(1, 0));
    // Using a hull in place of the triangles logs a warning, so this count tells how often a hull
    // was built. The log is never cleared, so the expected numbers add up through the test.
    auto hulls = [&] { return s.world.log().CountContaining(LogLevel::Warning, "MeshCollider on Cart/Tray"); };
    s.Steps(1);
    EXPECT_EQ(hulls(), 0u) << "static: the triangles";
    Rigidbody& rb = cart.AddComponent<Rigidbody>();
    rb.useGravity = false;
    s.Steps(1);
    EXPECT_EQ(hulls(), 1u) << "a moving body above: its hull";
    EXPECT_EQ(mc.attachedRigidbody(), &rb);
    // A step follows each change. Going kinematic rebuilds the triangles and logs nothing, so just
    // the way back raises the count.
    rb.isKinematic = true;
    s.Steps(1);
    rb.isKinematic = false;
    s.Steps(1);
    EXPECT_EQ(hulls(), 2u) << "kinematic and back: rebuilt twice, the hull once more";
    rb.SetEnabled(false);
    s.Steps(1);
    rb.SetEnabled(true);
    s.Steps(1);
    EXPECT_EQ(hulls(), 3u) << "the body gone and back";
    s.Steps(3);
    EXPECT_EQ(hulls(), 3u) << "nothing changed: nothing rebuilt";
}

TEST(MeshCollider, BadGeometryIsReportedAndCollidesWithNothing) {
    PhysicsScene s;
    SceneObject& o = s.world.CreateObject("Broken");
    auto mesh = Quad(1, 0);
    // The quad has four vertices, so index 9 points past the end.
    mesh->indices = {0, 1, 9};
    o.AddComponent<MeshCollider>().SetMesh(mesh);
    SceneObject& t = s.world.CreateObject("Tile");
    auto& hf = t.AddComponent<HeightFieldCollider>();
    // A resolution of 4 needs 4·4 = 16 heights, and just 10 are given.
    hf.SetHeights(4, std::vector<float>(10, 0.0f));
    s.Steps(1);
    EXPECT_EQ(s.world.log().CountContaining(LogLevel::Error, "MeshCollider on Broken: index 9"),
              1u);
    EXPECT_EQ(
        s.world.log().CountContaining(LogLevel::Error, "HeightFieldCollider on Tile: resolution 4"),
        1u);
    RaycastHit hit;
    // The ray goes down through the area the quad would have covered, so a partly built mesh would
    // be hit.
    EXPECT_FALSE(Physics::Raycast(s.world, {0.5f, 5, 0.5f}, {0, -1, 0}, hit));
    s.Steps(1);
    // Counts all errors, not just the two messages above, so a further error of another kind fails
    // as well.
    EXPECT_EQ(s.world.log().Count(LogLevel::Error), 2u) << "reported once, not every step";
}

// Each frozen axis is pushed along with a free one: gravity on y against motion on x, torque on y
// against torque on x.
TEST(Constraints, FrozenAxesHoldWhileOthersMove) {
    PhysicsScene s;
    Rigidbody& rb = s.Ball("Ball", {0, 10, 0}, 0.5f, 2);
    rb.constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationY;
    rb.SetVelocity({1, 0, 0});
    rb.sceneObject().AddComponent<FixedStepHook>().fn = [&] {
        rb.AddTorque({0, 5, 0}, ForceMode::Acceleration);
        rb.AddTorque({5, 0, 0}, ForceMode::Acceleration);
    };
    s.Steps(10);
    // Exact, since a frozen axis must not move at all, not even by rounding.
    EXPECT_EQ(rb.position().y, 10.0f) << "gravity does not move a frozen axis";
    EXPECT_NEAR(rb.position().x, 10 * kDt, 1e-5);
    EXPECT_EQ(rb.angularVelocity().y, 0.0f);
    // Ten steps of the free torque add up to 5·10·0.02 = 1 rad/s.
    EXPECT_NEAR(rb.angularVelocity().x, 5 * 10 * kDt, 1e-4);
}

TEST(SceneFile, PhysicsComponentsLoadWithTheirFields) {
    PhysicsScene s;
    const std::string text = R"({
      "scene": "Track",
      "objects": [
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [50, 1, 50]}}]},
        {"name": "Bike", "position": [0, 2, 0], "layer": 8,
         "components": [
           {"type": "Rigidbody", "fields": {"mass": 150, "constraints": "FreezeRotation"}},
           {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.5, "direction": 2}}
         ]}
      ]
    })";
    SceneFileContent content;
    std::string error;
    ASSERT_TRUE(ReadSceneText(s.world, text, "track.json", content, error)) << error;
    // The roots are attached and awakened here by the test, in that order, before the world is
    // searched and stepped.
    for (SceneObject* r : content.roots) {
        s.world.AttachRoot(*r);
        s.world.Awaken(*r);
    }
    SceneObject* bike = s.world.Find("Bike");
    ASSERT_NE(bike, nullptr);
    auto* rb = bike->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass, 150.0f);
    EXPECT_TRUE(rb->freezeRotation());
    s.Steps(100);
    // Direction 2 lays the capsule along z, so it rests on its side at its radius of 0.3; the
    // ground's top is at -0.5 + 0.5 = 0.
    EXPECT_NEAR(rb->position().y, 0.3f, 0.03f);
    RaycastHit hit;
    // The mask admits just layer 8, the Bike's, so a hit also shows that the layer was read from
    // the file.
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 5, 0}, {0, -1, 0}, hit, 10, LayerMask::Of(8)));
    EXPECT_EQ(hit.collider, bike->GetComponent<CapsuleCollider>());
}

}  // namespace
}  // namespace engine::testing
