// Live edits of a scene being ridden: the camera rig leaves its bike when the ride starts, and
// a stamp moved in the file still patches in place, recomposing only its tiles, while the bike
// rides on from where it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bike/camera_controller.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/world.hpp"
#include "scene_watch.hpp"
#include "terrain_session.hpp"

namespace fs = std::filesystem;
using rivlo::app::SceneEditOutcome;

namespace {

// Two 64 m tiles beside a ground strip, a hill on the west tile at `hillZ`, and the bike with
// its camera rig at the start of the strip.
std::string RideScene(float hillZ) {
    return R"({"objects": [
  {"name": "Terrain", "components": [{"type": "Geoloom"}], "children": [
    {"name": "West", "position": [20, 0, 0], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33, "alphamapResolution": 32}}}]},
    {"name": "East", "position": [20, 0, 64], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33, "alphamapResolution": 32}}}]},
    {"name": "Hill", "position": [52, 0, )" + std::to_string(hillZ) + R"(], "scale": [16, 6, 16], "components": [{"type": "HeightStamp", "fields": {"stampImage": "stamps/round_hill.png", "mode": "Add", "version": 2, "falloff": {"filterType": "Box"}}}]}]},
  {"name": "Ground", "position": [0, -0.5, 90], "components": [{"type": "BoxCollider", "fields": {"size": [10, 1, 200]}}]},
  {"template": "templates/bike.json", "name": "Bike", "position": [0, 0.385, 0], "children": [
    {"template": "templates/camera_rig.json", "name": "Rig", "overrides": [
      {"component": "CameraController", "fields": {"bikeController": "Bike"}},
      {"path": "ChaseCamera", "component": "VirtualCamera", "fields": {"follow": "Bike", "lookAt": "Bike"}},
      {"path": "SideCamera", "component": "VirtualCamera", "fields": {"follow": "Bike", "lookAt": "Bike"}}]}]}]})";
}

}  // namespace

TEST(BikeSceneWatch, AStampMovedWhileRidingPatchesInPlaceAndTheBikeRidesOn) {
    const fs::path file = fs::path(::testing::TempDir()) / ("rivlo-ride-watch-" + std::to_string(getpid()) + ".json");
    std::ofstream(file) << RideScene(32);
    rivlo::app::TerrainSession session(fs::path(RIVLO_SOURCE_DIR) / "assets", 2, false);
    std::string error;
    ASSERT_TRUE(session.Load(file, error) && session.ComposeAll(error)) << error;
    engine::World& world = session.world();

    auto* bike = world.Find("Bike")->GetComponent<rivlo::RivloBikeController>();
    ASSERT_NE(bike, nullptr);
    const engine::ObjectHandle bikeObject = bike->sceneObject().handle();
    world.input().QueueKey(engine::KeyCode::W, true);
    for (int i = 0; i < 120; ++i) world.Tick(1.0f / 60);
    rivlo::CameraController* rig = bike->bikeReferences.cameraController;
    ASSERT_NE(rig, nullptr);
    ASSERT_EQ(rig->transform().parent(), nullptr) << "the rig left its bike, as in a ride";
    const engine::ObjectHandle rigObject = rig->sceneObject().handle();
    const float ridden = bike->transform().position().z;
    ASSERT_GT(ridden, 2.0f) << "the bike rides";

    const auto r = rivlo::app::ApplySceneEdit(session, {RideScene(96), {}, true});
    fs::remove(file);
    ASSERT_EQ(r.outcome, SceneEditOutcome::Recomposed) << r.message;
    EXPECT_NE(r.message.find("Terrain/Hill changed; recomposed 2 tiles"), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find("reload"), std::string::npos) << r.message;
    ASSERT_EQ(bikeObject.Get(), &bike->sceneObject()) << "the same bike, not a reloaded one";
    EXPECT_EQ(rigObject.Get(), &rig->sceneObject());
    EXPECT_GE(bike->transform().position().z, ridden) << "the bike rides on from where it was";
    EXPECT_TRUE(bike->sceneObject().activeInHierarchy());
}
