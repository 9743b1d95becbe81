#pragma once
// A small world with a character that carries a RigBuilder and one Rig, and helpers to add bones
// and targets to it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/mathf.hpp"
#include "engine/rigging/multi_aim_constraint.hpp"
#include "engine/rigging/multi_parent_constraint.hpp"
#include "engine/rigging/multi_rotation_constraint.hpp"
#include "engine/rigging/rig.hpp"
#include "engine/rigging/two_bone_ik_constraint.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"

namespace engine::testing {

inline WorldSettings RigWorldSettings(const std::string& name) {
    WorldSettings s;
    s.settingsFile = ::testing::TempDir() + "/rivlo-rig-" + name + "-settings.json";
    return s;
}

struct RigScene {
    World world;
    SceneObject& character;
    RigBuilder& builder;
    Rig& rig;

    explicit RigScene(const std::string& name)
        : world(RigWorldSettings(name)),
          character(world.CreateObject("Character")),
          builder(character.AddComponent<RigBuilder>()),
          rig(world.CreateObject("Rig", &character.transform()).AddComponent<Rig>()) {}

    Transform& Object(const char* name, Vector3 position, Transform* parent = nullptr) {
        Transform& t = world.CreateObject(name, parent).transform();
        if (parent)
            t.SetLocalPosition(position);
        else
            t.SetPosition(position);
        return t;
    }
    // A constraint on its own object below the rig, evaluated after those added before it.
    template <typename C>
    C& Add(const char* name) {
        return world.CreateObject(name, &rig.transform()).AddComponent<C>();
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Tick(1.0f / 60);
    }
};

inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace engine::testing
