// Many ridden bikes, each its own hierarchy: their riders are driven and solved by hierarchy on
// the world's workers, and every pose comes out the same bit for bit as when everything runs in
// creation order on one thread.
#include <gtest/gtest.h>

#include <string>

#include "bike_ride_scene.hpp"
#include "engine/rigging/rig_system.hpp"
#include "engine/scene/transform.hpp"

namespace rivlo {
namespace {

using engine::KeyCode;

constexpr int kBikes = 12;

// Bikes in a row, 8 m apart, and a watcher: a rig that aims one object at another. With
// `crossLinked` the watcher's target is the first bike, in another hierarchy, which keeps the
// whole pose phase in creation order on the calling thread; otherwise it aims at its own child.
std::string Objects(bool crossLinked) {
    std::string o = testing::GroundObject();
    for (int i = 0; i < kBikes; ++i) {
        std::string bike = testing::BikeObject(testing::kRideHeight);
        const std::string x = std::to_string(8 * (i - kBikes / 2));
        bike.replace(bike.find("[0, "), 4, "[" + x + ", ");
        bike.replace(bike.find("\"Bike\""), 6, "\"Bike" + std::to_string(i) + "\"");
        o += "," + bike;
    }
    const std::string target = crossLinked ? "Bike0" : "Watcher/Mark";
    o += R"(, {"name": "Watcher", "position": [0, 2, -5], "components": [{"type": "RigBuilder"}, {"type": "Rig"}],
          "children": [{"name": "Mark", "position": [3, 0, 1]},
            {"name": "Eye", "components": [{"type": "MultiAimConstraint", "fields": {
              "sources": [{"transform": ")" + target + R"(", "weight": 1}]}}]}]})";
    return o;
}

struct Ride {
    std::string poses;  // every transform of every bike, as raw bytes, frame after frame
    bool parallel = false;
};

void AppendPoses(const engine::Transform& t, std::string& out) {
    const engine::Vector3 p = t.position();
    const engine::Quaternion q = t.rotation();
    const float v[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    out.append(reinterpret_cast<const char*>(v), sizeof v);
    for (const engine::Transform* c : t.children()) AppendPoses(*c, out);
}

Ride RideAll(int workerThreads, bool crossLinked) {
    engine::WorldSettings settings = testing::TestSettings();
    settings.workerThreads = workerThreads;
    testing::BikeTestWorld t(settings);
    engine::World& world = t.world;
    world.time().SetFixedDeltaTime(0.02f);
    t.Load(testing::Scene(Objects(crossLinked)));

    Ride ride;
    world.input().QueueKey(KeyCode::W, true);
    for (int frame = 0; frame < 150; ++frame) {
        // Turning and leaning from the second second, so that hips, spine and knees move.
        if (frame == 60) world.input().QueueKey(KeyCode::D, true);
        world.Tick(1.0f / 60);
        for (int i = 0; i < kBikes; ++i) {
            engine::SceneObject* bike = world.Find("Bike" + std::to_string(i));
            EXPECT_NE(bike, nullptr);
            if (bike) AppendPoses(bike->transform(), ride.poses);
        }
    }
    ride.parallel = world.system<engine::RigSystem>().lastPhaseParallel();
    return ride;
}

TEST(RidersInParallel, PoseEveryRiderAsInCreationOrderForAnyThreadCount) {
    const Ride inOrder = RideAll(1, true);
    EXPECT_FALSE(inOrder.parallel);
    ASSERT_FALSE(inOrder.poses.empty());
    // One thread keeps the creation order without the isolation check: the same poses.
    const Ride oneThread = RideAll(1, false);
    EXPECT_FALSE(oneThread.parallel);
    EXPECT_TRUE(oneThread.poses == inOrder.poses);
    for (int threads : {2, 8}) {
        const Ride byHierarchy = RideAll(threads, false);
        EXPECT_TRUE(byHierarchy.parallel) << threads << " threads";
        EXPECT_TRUE(byHierarchy.poses == inOrder.poses) << threads << " threads";
    }
}

}  // namespace
}  // namespace rivlo
