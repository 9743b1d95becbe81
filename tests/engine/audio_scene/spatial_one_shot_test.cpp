// One-shots of a positioned source are heard from where the source is: panned toward its side
// of the listener and quieter with distance, following the source when it moves.
#include "audio_scene_fixture.hpp"

#include "engine/scene/transform.hpp"

namespace engine::testing {
namespace {

using audio_test::ConstantClip;

TEST_F(AudioScene, PositionedOneShotsArePannedAndAttenuatedByTheListener) {
    SceneObject& ear = world.CreateObject("Ear");
    ear.AddComponent<AudioListener>();
    SceneObject& bird = world.CreateObject("Bird");
    bird.transform().SetPosition({10, 0, 0});  // 10 m to the listener's right
    auto& s = AddSource(bird, nullptr);
    s.SetSpatialBlend(1);
    s.SetSpatialize(true);
    s.PlayOneShot(ConstantClip(48000, 0.5f));
    world.Tick(kFrame);
    EXPECT_FLOAT_EQ(right.back(), 0.5f / 10) << "minDistance 1 / 10 m";
    EXPECT_EQ(left.back(), 0) << "hard right";

    bird.transform().SetPosition({0, 0, -2.5f});  // behind, in the middle
    world.Tick(kFrame);
    EXPECT_FLOAT_EQ(left.back(), 0.5f / 2.5f);
    EXPECT_FLOAT_EQ(right.back(), 0.5f / 2.5f);

    ear.transform().SetRotation(Quaternion::Euler({0, -90, 0}));  // turned left: the bird is on its left
    world.Tick(kFrame);
    EXPECT_FLOAT_EQ(left.back(), 0.5f / 2.5f);
    EXPECT_EQ(right.back(), 0);
}

}  // namespace
}  // namespace engine::testing
