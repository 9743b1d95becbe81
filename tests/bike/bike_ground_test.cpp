// Ground contact of the shared bike template: ray lengths, the first physics step before any
// probe, settling on the suspension, take-off and landing events, and the over-compression lift.
#include <gtest/gtest.h>

#include "bike_ride_scene.hpp"
#include "engine/animation/particle_system.hpp"

namespace rivlo {
namespace {

using engine::Vector3;
using testing::BikeObject;
using testing::GroundObject;
using testing::kRideHeight;
using testing::RideFixture;
using testing::Scene;

using BikeGround = RideFixture;

TEST_F(BikeGround, TheTemplateRidesWithDefaultRaysAndAStoppedSmokeUnderTheRearWheel) {
    Ride(Scene(GroundObject() + "," + BikeObject(kRideHeight)));
    t.Tick();
    EXPECT_NEAR(State<float>("maxFrontRaycastDistance"), 1.0176f, 1e-4f);
    EXPECT_FLOAT_EQ(State<float>("maxRearRaycastDistance"), 1.0f);
    EXPECT_FLOAT_EQ(State<float>("wheelbase"), 1.5f);
    EXPECT_FALSE(rb->useGravity) << "the controller applies gravity itself";
    engine::Transform* smoke = bike->bikeReferences.RearWheel->Find("TireSmoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->localPosition(), (Vector3{0, 0.5f, 0}));
    EXPECT_FALSE(smoke->sceneObject().GetComponent<engine::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(t.world.log().entries().empty());
}

TEST_F(BikeGround, TheFirstPhysicsStepRunsBeforeTheFirstProbeWithGravityOnly) {
    Ride(Scene(GroundObject() + "," + BikeObject(kRideHeight)));
    t.Tick(1, 0.02f);
    EXPECT_FLOAT_EQ(rb->velocity().y, -9.81f * 0.02f) << "no suspension in step 1";
    EXPECT_TRUE(bike->bikeIsGrounded) << "the frame after it probes the ground";
    EXPECT_EQ(grounded, 1) << "a bike that starts on the ground lands in its first frame";
    t.Tick(1, 0.02f);
    EXPECT_GT(rb->velocity().y, -9.81f * 0.02f * 2 + 0.05f) << "step 2 has the spring";
}

TEST(BikeGroundDrop, DroppedOnFlatGroundItSettlesAtItsRideHeight) {
    for (float startHeight : {kRideHeight, 0.9f}) {
        SCOPED_TRACE(startHeight);
        testing::BikeRide r;
        auto& [t, bike, rb, grounded, tookOff, gearChanges] = r;
        r.Ride(Scene(GroundObject() + "," + BikeObject(startHeight)));
        for (int frame = 0; frame < 240; ++frame) t.Tick(1, 1.0f / 60);  // 4 s at 60 Hz
        EXPECT_NEAR(rb->position().y, kRideHeight, 0.005f);
        EXPECT_NEAR(rb->velocity().y, 0, 0.01f);
        EXPECT_NEAR(bike->localBikeVelocity.z, 0, 0.01f);
        EXPECT_EQ(grounded, 1);
        EXPECT_EQ(tookOff, 0);
        // The front ray is longer, so its wheel sits a little higher: the rotator noses up.
        EXPECT_NEAR(r.Yaw(), 0, 1e-3f);
        EXPECT_NEAR(bike->bikeReferences.RearWheel->position().y, 0.5f, 0.005f)
            << "the tyre touches the ground";
    }
}

TEST_F(BikeGround, AirborneTheBikeFallsUnderItsOwnGravityAndEventsFollowTheRays) {
    Ride(Scene(GroundObject() + "," + BikeObject(3.0f)));
    Key(engine::KeyCode::W, true);
    t.Tick(10, 0.02f);
    EXPECT_FALSE(bike->bikeIsGrounded);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.2f, 1e-4f) << "own gravity only";
    EXPECT_FLOAT_EQ(rb->velocity().z, 0) << "no drive in the air";
    EXPECT_EQ(grounded + tookOff, 0) << "a bike that starts in the air raises nothing";
    for (int i = 0; i < 100 && !bike->bikeIsGrounded; ++i) t.Tick(1, 0.02f);
    EXPECT_EQ(grounded, 1);
    EXPECT_EQ(tookOff, 0);
}

TEST_F(BikeGround, AnOverCompressedSuspensionLiftsTheBodyOnce) {
    // The ray origins start 0.1 above the ground (closer, the ray test misses the box); the capsule
    // is off so that only the suspension holds the bike.
    const std::string noCapsule =
        R"({"path": "Rotator/Wheelie/Lean/Model/Body", "component": "CapsuleCollider", "enabled": false})";
    Ride(Scene(GroundObject() + "," + BikeObject(-0.5f + 0.11f, "", noCapsule)));
    t.Tick(1, 0.02f);  // step 1 without hits, then the probe: both wheels nearly fully in
    ASSERT_TRUE(bike->frontWheelIsGrounded && bike->rearWheelIsGrounded)
        << rb->position().y << " " << bike->bikeReferences.RearWheelParent->position().y << " "
        << bike->bikeReferences.RearWheelParent->up().y;
    float before = rb->position().y;
    t.Tick(1, 0.02f);
    EXPECT_TRUE(State<bool>("bikeSnappedToGround"));
    float cfs = State<float>("compressionForSnap");
    EXPECT_GT(cfs, 0.85f);
    // With both wheels fully in (cfs 0.983) the same weighting gives 0.479.
    float expectedSnap = (0.9659f * 1.0176f + 1.0f) * 0.5f * (cfs - 0.5f);
    EXPECT_NEAR(State<float>("snapDistance"), expectedSnap, 1e-3f);
    EXPECT_NEAR((0.9659f * 1.0176f + 1.0f) * 0.5f * (0.983f - 0.5f), 0.479f, 1e-3f);
    EXPECT_NEAR(rb->position().y - before, expectedSnap, 0.03f)
        << "the lift plus one step of motion";
    for (int i = 0; i < 50; ++i) {
        float y = rb->position().y;
        t.Tick(1, 0.02f);
        EXPECT_LT(rb->position().y - y, 0.15f) << "no second lift, step " << i;
    }
    EXPECT_NEAR(rb->position().y, kRideHeight, 0.1f) << "and then it rides on its spring";
}

TEST_F(BikeGround, AFrontWheelParentAboveTheRearKeepsItsAngleToTheModelOnTheGround) {
    // The wheel-parent line points 7.6 degrees above the model's forward. Aligned, the model
    // tips nose down so that the parent line follows the wheel line again.
    Ride(Scene(
        GroundObject() + "," +
        BikeObject(
            kRideHeight + 0.2f, "",
            R"({"path": "Rotator/Wheelie/Lean/FrontWheelParent", "position": [0, 0.2, 0.75]})")));
    Frames(3);
    EXPECT_NEAR(bike->projectedForwardOffsetAngle, -7.595f, 0.01f);
    const BikeReferences& r = bike->bikeReferences;
    float wheelLineRise = r.FrontWheel->position().y - r.RearWheel->position().y;
    float parentLineRise = r.FrontWheelParent->position().y - r.RearWheelParent->position().y;
    EXPECT_NEAR(parentLineRise, wheelLineRise, 0.01f);
    EXPECT_LT(r.Rotator->forward().y, -0.1f) << "nose down";
}

}  // namespace
}  // namespace rivlo
