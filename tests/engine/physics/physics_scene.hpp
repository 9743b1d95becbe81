#pragma once
// Small scene builders shared by the physics tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/collision.hpp"
#include "engine/physics/height_field_collider.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/world.hpp"

namespace engine::testing {

inline WorldSettings PhysicsTestSettings() {
    WorldSettings s;
    s.settingsFile = ::testing::TempDir() + "/rivlo-physics-test-settings.json";
    return s;
}

constexpr float kDt = 0.02f;

// Runs a callback in every fixed step, before the physics step.
struct FixedStepHook : Component {
    std::function<void()> fn;
    void OnFixedStep() override {
        if (fn) fn();
    }
};

// Counts and keeps the collisions its object receives.
struct CollisionLog : Component {
    struct Entry {
        Collision collision;
        std::vector<ContactPoint> contacts;
        Vector3 velocityInHandler;
    };
    std::vector<Entry> entries;
    void OnCollision(const Collision& c) override {
        Entry e{c, {c.contacts.begin(), c.contacts.end()}, {}};
        if (auto* rb = GetComponent<Rigidbody>()) e.velocityInHandler = rb->velocity();
        entries.push_back(e);
    }
};

// A world with a static ground box whose top face is at y = 0.
struct PhysicsScene {
    World world{PhysicsTestSettings()};
    PhysicsWorld& physics = world.system<PhysicsWorld>();

    SceneObject& Ground(float friction = 0.6f, int layer = 0) {
        SceneObject& g = world.CreateObject("Ground");
        g.SetLayer(layer);
        g.transform().SetPosition({0, -0.5f, 0});
        auto& box = g.AddComponent<BoxCollider>();
        box.size = {200, 1, 200};
        box.friction = friction;
        return g;
    }

    // A dynamic body with a sphere of radius r at p.
    Rigidbody& Ball(const std::string& name, Vector3 p, float radius = 0.5f, float mass = 1) {
        SceneObject& o = world.CreateObject(name);
        o.transform().SetPosition(p);
        o.AddComponent<SphereCollider>().radius = radius;
        Rigidbody& rb = o.AddComponent<Rigidbody>();
        rb.mass = mass;
        rb.angularDrag = 0;
        return rb;
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    }
};

}  // namespace engine::testing
