#pragma once
// The shared bike template on a ground box, ready to ride in a test: scene text, the bike's
// parts, run-time state read through the component's reflected fields, and keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "bike/rivlo_bike_controller.hpp"
#include "bike_test_world.hpp"
#include "engine/core/mathf.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo::testing {

// Ground whose top face is at y = 0, tilted by `slopeDegrees` (rising along +z): a strip of
// 200 m boxes from z = -100 to 1900 (on larger boxes the ray test misses faces close to the
// ray origin).
inline std::string GroundObject(float slopeDegrees = 0) {
    std::string o = R"({"name": "Ground", "rotation": [)" + std::to_string(-slopeDegrees) +
                    R"(, 0, 0], "children": [)";
    for (int i = 0; i < 10; ++i) {
        o += (i ? "," : "") + std::string(R"({"name": "Tile)") + std::to_string(i) +
             R"(", "position": [0, -0.5, )" + std::to_string(i * 200) +
             R"(], "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]})";
    }
    return o + "]}";
}

// The bike template at height y; `overrides` are template overrides, `controllerFields` extra
// RivloBikeController fields (both JSON fragments without the surrounding brackets).
inline std::string BikeObject(float y, const std::string& controllerFields = "",
                              const std::string& overrides = "") {
    std::string o = R"({"template": "templates/bike.json", "name": "Bike", "position": [0, )" +
                    std::to_string(y) + R"(, 0], "overrides": [)";
    if (!controllerFields.empty())
        o += R"({"component": "RivloBikeController", "fields": {)" + controllerFields + "}}";
    if (!overrides.empty()) o += (controllerFields.empty() ? "" : ", ") + overrides;
    return o + "]}";
}

inline std::string Scene(const std::string& objects) {
    return R"({"objects": [)" + objects + "]}";
}

// Height of the wheel parents above flat ground where spring and gravity balance with the
// default suspension: the suspension's travel at rest.
constexpr float kRideHeight = 0.385f;

// One bike riding in its own world.
struct BikeRide {
    BikeTestWorld t;
    RivloBikeController* bike = nullptr;
    engine::Rigidbody* rb = nullptr;
    int grounded = 0, tookOff = 0, gearChanges = 0;

    void Ride(const std::string& sceneText) {
        t.world.time().SetFixedDeltaTime(0.02f);
        t.Load(sceneText);
        bike = &t.Get<RivloBikeController>("Bike");
        rb = bike->bikeReferences.BikeRb;
        ASSERT_NE(rb, nullptr);
        bike->bikeEvents.OnGrounded.AddListener([this] { ++grounded; });
        bike->bikeEvents.OnTakeOff.AddListener([this] { ++tookOff; });
        bike->bikeEvents.OnGearChange.AddListener([this] { ++gearChanges; });
    }
    // On flat ground at its resting height, `settle` seconds after the start.
    void RideOnFlat(const std::string& controllerFields = "", float settle = 1.0f,
                    const std::string& overrides = "") {
        Ride(Scene(GroundObject() + "," + BikeObject(kRideHeight, controllerFields, overrides)));
        Frames(settle);
    }

    // Whole frames of 0.02 s: one physics step each.
    void Frames(float seconds) { t.Tick(static_cast<int>(std::lround(seconds / 0.02f)), 0.02f); }
    void Key(engine::KeyCode key, bool down) { t.world.input().QueueKey(key, down); }
    // The input provider hands keys to the bike in its frame step, after that frame's physics
    // step: a key pressed here drives from the next frame's physics step on.
    void Press(engine::KeyCode key, bool down = true) {
        Key(key, down);
        t.Tick(1, 0.02f);
    }
    // The body's velocity now, in the rotator's frame (localBikeVelocity is the one the last
    // physics step began with).
    engine::Vector3 LocalVelocity() const {
        return bike->bikeReferences.Rotator->InverseTransformDirection(rb->velocity());
    }

    template <typename T>
    T& State(std::string_view name) {
        const engine::FieldInfo* f = bike->type().FindField(name);
        if (f == nullptr) {
            ADD_FAILURE() << "no field " << name;
            static T none{};
            return none;
        }
        return *static_cast<T*>(f->access(bike->type().self(bike)));
    }
    float Speed() { return State<float>("speed"); }
    float Vz() const { return bike->localBikeVelocity.z; }
    // Heading of the rotator about world up, degrees, positive to the right.
    float Yaw() const {
        engine::Vector3 f = bike->bikeReferences.Rotator->forward();
        return std::atan2(f.x, f.z) * engine::mathf::kRad2Deg;
    }
    // Signed angle of a local rotation about one local axis, degrees in -180 ... 180.
    static float Signed(float eulerDegrees) {
        return eulerDegrees > 180 ? eulerDegrees - 360 : eulerDegrees;
    }
};

struct RideFixture : ::testing::Test, BikeRide {};

}  // namespace rivlo::testing
