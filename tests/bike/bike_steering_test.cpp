// Steering, lean, burnout and wheelie of the shared bike template, one physics step per frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bike_ride_scene.hpp"

namespace rivlo {
namespace {

using engine::KeyCode;
using engine::Vector3;
using testing::BikeObject;
using testing::GroundObject;
using testing::kRideHeight;
using testing::RideFixture;
using testing::Scene;

using BikeSteering = RideFixture;

// Yaw rate in radians per second over one frame at forward speed vz.
float YawRateAt(testing::BikeRide& r, float vz) {
    // The velocity is set just before the tick, so the step starts at exactly vz whatever the bike
    // did before. The yaw difference is not wrapped, so the heading must stay clear of ±180
    // degrees. At 2.35 rad/s one frame turns the bike by 0.047 rad, about 2.7 degrees.
    r.rb->SetVelocity(r.bike->bikeReferences.Rotator->forward() * vz);
    float before = r.Yaw();
    r.t.Tick(1, 0.02f);
    return (r.Yaw() - before) * engine::mathf::kDeg2Rad / 0.02f;
}

TEST_F(BikeSteering, SteeringRightAtTenMetresPerSecondYawsAtTheBicycleModelRate) {
    RideOnFlat();
    // Press runs the frame that hands the key to the bike, so the frame measured in YawRateAt is
    // the first one steered by it.
    Press(KeyCode::D);
    // SteeringCurve(10 / 80) = 0.97: 19.4 degrees of steering; 10 × tan 19.4° / 1.5.
    EXPECT_NEAR(YawRateAt(*this, 10), 2.35f, 0.02f);
    EXPECT_NEAR(State<float>("currentSteerAngle"), 19.4f, 0.05f);
    // D has to be up before A goes down, because both held together cancel to no steering.
    Press(KeyCode::D, false);
    Press(KeyCode::A);
    EXPECT_NEAR(YawRateAt(*this, 10), -2.35f, 0.02f) << "left turns the other way";
    // A is still held, but the negative speed flips the sign: 2 × tan 19.97° / 1.5 is about +0.48
    // rad/s.
    EXPECT_NEAR(YawRateAt(*this, -2), 2 * std::tan(20 * 0.9986f * engine::mathf::kDeg2Rad) / 1.5f,
                0.02f)
        << "reversing turns the other way round";
}

TEST(BikeSteeringLimits, SteeringAnglesBelowTheTurnThresholdDoNotTurn) {
    struct Case {
        const char* name;
        std::string fields, overrides;
        bool turns;
    };
    const Case cases[] = {
        // 0.57° × 0.97 is 0.0096 rad, below 0.01; 0.6° × 0.97 is above.
        {"0.57 degrees", R"("bikeSettings": {"drivableLayerMask": [0], "maxTurnAngle": 0.57})", "",
         false},
        {"0.6 degrees", R"("bikeSettings": {"drivableLayerMask": [0], "maxTurnAngle": 0.6})", "",
         true},
        {"wheels at one point", "",
         R"({"path": "Rotator/Wheelie/Lean/FrontWheelParent", "position": [0, 0, -0.75]})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fields and overrides are part of the scene text, so each case loads a bike of its own.
        testing::BikeRide r;
        r.RideOnFlat(c.fields, 1.0f, c.overrides);
        r.Press(KeyCode::D);
        float rate = YawRateAt(r, 10);
        // With both wheels at one point the wheelbase is zero, and dividing by it would give
        // infinity or NaN.
        EXPECT_TRUE(std::isfinite(rate));
        // A steered bike is well above this limit: 0.6° × 0.97 is 0.0102 rad, and 10 × 0.0102 /
        // 1.5 gives about 0.07 rad/s. Without the turn threshold the 0.57° case would reach about
        // 0.06 and fail here.
        EXPECT_EQ(rate > 0.01f, c.turns) << rate;
    }
}

TEST_F(BikeSteering, TheBikeLeansIntoTheTurnByTheLeanCurveAndUnwindsWhenReleased) {
    RideOnFlat();
    Press(KeyCode::D);
    t.Tick(50, 0.02f);
    EXPECT_NEAR(bike->currentLeanAngle, -40 * 0.2f, 1e-3f) << "LeanCurve(0) = 0.2, to the right";
    // Signed turns an Euler angle such as 352 into -8, so it can be compared with the lean angle.
    float roll = Signed(bike->bikeReferences.LeanTransform->localEulerAngles().z);
    EXPECT_NEAR(roll, -8, 0.1f);
    EXPECT_GT(bike->bikeReferences.LeanTransform->up().x, 0.1f) << "the top rolled to the right";
    // Moving faster leans further, up to maxLeanAngle at maxSpeed.
    for (float v : {40.0f, 80.0f}) {
        rb->SetVelocity(bike->bikeReferences.Rotator->forward() * v);
        t.Tick(1, 0.02f);
        // One frame is enough because currentLeanAngle follows the speed directly.
        EXPECT_NEAR(bike->currentLeanAngle, -40 * bike->bikeCurves.LeanCurve.Evaluate(v / 80), 0.5f)
            << v;
    }
    // The loop compares against the curve itself; this pins its end, so LeanCurve(1) has to be
    // about 1.
    EXPECT_NEAR(bike->currentLeanAngle, -40, 0.5f);
    rb->SetVelocity({});
    t.Tick(5, 0.02f);
    Press(KeyCode::A);  // both held: no steering
    // At 10 per second the lean input loses 0.2 per 0.02 s frame, so five frames take it from 1 to
    // 0.
    t.Tick(5, 0.02f);
    EXPECT_EQ(bike->CurrentSteerInput, 0);
    EXPECT_EQ(bike->currentLeanAngle, 0) << "the lean input unwinds at 10 per second";
    // The transform's roll trails currentLeanAngle, which is already zero, so it gets two more
    // seconds to come upright.
    t.Tick(100, 0.02f);
    EXPECT_NEAR(Signed(bike->bikeReferences.LeanTransform->localEulerAngles().z), 0, 0.05f);
}

TEST(BikeSteeringInAir, AirborneTurnAndLeanFollowTheirSwitches) {
    struct Case {
        bool steer, lean;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string("steer ") + (c.steer ? "on" : "off") + ", lean " +
                     (c.lean ? "on" : "off"));
        testing::BikeRide r;
        std::string flags = R"("bikeSettings": {"drivableLayerMask": [0], "canSteerInAir": )" +
                            std::string(c.steer ? "true" : "false") + R"(, "canLeanInAir": )" +
                            (c.lean ? "true" : "false") + "}";
        // From 200 m up, the half second of falling ends far above the ground.
        r.Ride(Scene(GroundObject() + "," + BikeObject(200, flags)));
        r.Press(KeyCode::D);
        float before = r.Yaw();
        r.t.Tick(25, 0.02f);
        EXPECT_FALSE(r.bike->bikeIsGrounded);
        // 25 frames of 0.02 s are 0.5 s, so 50 degrees per second shows as a 25 degree change of
        // heading.
        EXPECT_NEAR((r.Yaw() - before) / 0.5f, c.steer ? 50 : 0, 0.01f) << "degrees per second";
        float k =
            r.bike->bikeCurves.LeanCurve.Evaluate(r.Speed() / 80);  // the fall counts as speed
        EXPECT_NEAR(r.bike->currentLeanAngle, c.lean ? -40 * k : 0, 0.01f);
    }
}

TEST_F(BikeSteering, InTheAirWithoutAirLeanHeldSteeringKeepsTheLeanAndReleasingUnwindsIt) {
    RideOnFlat();
    Press(KeyCode::D);
    t.Tick(50, 0.02f);
    ASSERT_NEAR(bike->currentLeanAngle, -8, 0.01f);
    // Lifting the body 50 m puts the wheels out of reach of the ground while D stays held; the
    // next frame lets the bike notice.
    rb->MovePosition(rb->position() + Vector3{0, 50, 0});
    t.Tick(1, 0.02f);
    ASSERT_FALSE(bike->bikeIsGrounded);
    // Unwinding would take only about five frames, so a lean still at -8 after 25 shows that
    // nothing touched it.
    t.Tick(25, 0.02f);
    EXPECT_NEAR(bike->currentLeanAngle, -8, 0.01f) << "no lean call while steering in the air";
    Press(KeyCode::D, false);
    t.Tick(25, 0.02f);
    EXPECT_EQ(bike->currentLeanAngle, 0);
}

TEST_F(BikeSteering, AStandingBurnoutWithSteeringSpinsTheBikeOnTheSpot) {
    RideOnFlat();
    // Throttle and brake are queued without a tick, so they reach the bike in the same frame as
    // the A key pressed below.
    Key(KeyCode::W, true);
    Key(KeyCode::S, true);
    Press(KeyCode::A);
    t.Tick(1, 0.02f);
    EXPECT_TRUE(bike->isDoingBurnout);
    EXPECT_TRUE(State<bool>("isBournoutRotating"));
    EXPECT_EQ(State<float>("rotationDirection"), -1);
    // With the frame above this makes 25 frames, or 0.5 s: at a rate of 1 per second the fade
    // stands at 0.5.
    t.Tick(24, 0.02f);
    EXPECT_NEAR(State<float>("burnoutLerp"), 0.5f, 0.03f)
        << "fades in at burnoutSmoothness per second";
    // Another second would carry the fade to 1.5, so an exact 1 shows that it is clamped. The turn
    // rate is measured only after this, at full strength.
    t.Tick(50, 0.02f);
    EXPECT_EQ(State<float>("burnoutLerp"), 1);
    float before = Yaw();
    t.Tick(50, 0.02f);
    EXPECT_NEAR((Yaw() - before) / 1.0f, -10, 0.05f)
        << "burnoutRotationSpeed degrees per second, to the left";
    EXPECT_LT(Speed(), 1);
    EXPECT_GT(LocalVelocity().x, 0) << "the body slides along the rotator's right";
    EXPECT_NEAR(Signed(bike->bikeReferences.RearWheel->localEulerAngles().x), 0, 180)
        << "spun, and finite";
}

TEST_F(BikeSteering, LeftShiftLiftsTheFrontIntoAWheelieAndReleasingDropsIt) {
    RideOnFlat();
    Press(KeyCode::LeftShift);
    t.Tick(150, 0.02f);
    engine::Transform& wheelie = *bike->bikeReferences.WheelieTransform;
    EXPECT_TRUE(bike->isDoingWheelie);
    // A negative pitch about local x raises the front.
    EXPECT_NEAR(Signed(wheelie.localEulerAngles().x), -30, 0.5f);
    EXPECT_FALSE(bike->frontWheelIsGrounded);
    // On a 1.5 m wheelbase, 30 degrees lift the front by 1.5 × sin 30° = 0.75 m; the 0.5 m limit
    // leaves room for suspension travel.
    EXPECT_GT(bike->bikeReferences.FrontWheel->position().y -
                  bike->bikeReferences.RearWheel->position().y,
              0.5f);
    // The wheelie pitch sits on a child of the rotator, so the rotator itself stays upright.
    EXPECT_NEAR(bike->bikeReferences.Rotator->up().y, 1, 1e-4f) << "the body levels out";
    Press(KeyCode::LeftShift, false);
    t.Tick(150, 0.02f);
    EXPECT_FALSE(bike->isDoingWheelie);
    EXPECT_NEAR(Signed(wheelie.localEulerAngles().x), 0, 0.5f);
    EXPECT_TRUE(bike->frontWheelIsGrounded);
}

// Degrees a wheel turned about its axle over one frame at forward speed 10.
float WheelTurn(testing::BikeRide& r, engine::Transform& wheel) {
    // Setting the speed afresh on each call keeps the bike moving even with a brake held, so a
    // wheel that does not turn is locked, not just standing on a stopped bike.
    r.rb->SetVelocity(r.bike->bikeReferences.Rotator->forward() * 10);
    engine::Quaternion before = wheel.localRotation();
    r.t.Tick(1, 0.02f);
    engine::Quaternion after = wheel.localRotation();
    EXPECT_NEAR(after.Norm(), 1, 1e-5f);
    // With y and z exactly zero the rotation is purely about the local x axis, the axle.
    EXPECT_EQ(after.y, 0);
    EXPECT_EQ(after.z, 0);
    return engine::Angle(before, after);
}

TEST_F(BikeSteering, WheelsSpinAboutTheirAxlesAndStopUnderTheirBrakes) {
    RideOnFlat();
    engine::Transform& front = *bike->bikeReferences.FrontWheel;
    engine::Transform& rear = *bike->bikeReferences.RearWheel;
    // 10 / 0.5 × 0.02 is 0.4 rad, about 22.9 degrees per frame.
    const float rolling = 10 / 0.5f * 0.02f * engine::mathf::kRad2Deg;  // vz / r × dt
    WheelTurn(*this, front);
    EXPECT_NEAR(WheelTurn(*this, front), rolling, 0.2f);
    EXPECT_NEAR(WheelTurn(*this, rear), rolling, 0.2f);
    Press(KeyCode::Space);
    EXPECT_NEAR(WheelTurn(*this, front), rolling, 0.2f) << "the hand brake holds the rear only";
    EXPECT_NEAR(WheelTurn(*this, rear), 0, 1e-3f);
    // The hand brake is released first, so that the rear wheel's lock below comes from S alone.
    Press(KeyCode::Space, false);
    Press(KeyCode::S);
    EXPECT_NEAR(WheelTurn(*this, front), 0, 1e-3f) << "braking against the motion locks both";
    EXPECT_NEAR(WheelTurn(*this, rear), 0, 1e-3f);
}

TEST(BikeWheelieOnSlopes, NoWheelieOnGroundSteeperThanTwentyDegrees) {
    for (float slope : {15.0f, 25.0f}) {
        SCOPED_TRACE(slope);
        testing::BikeRide r;
        // The ride height is measured square to the ground, so straight up it grows by 1 / cos:
        // 0.385 becomes about 0.425 at 25 degrees. The extra 0.1 starts the bike just above its
        // rest height, and the half second after it lets the bike settle.
        r.Ride(Scene(GroundObject(slope) + "," +
                     BikeObject(kRideHeight / std::cos(slope * engine::mathf::kDeg2Rad) + 0.1f)));
        r.Frames(0.5f);
        r.Press(KeyCode::LeftShift);
        r.t.Tick(60, 0.02f);
        bool steep = slope > 20;
        EXPECT_EQ(r.bike->isDoingWheelie, !steep);
        float pitch = testing::BikeRide::Signed(
            r.bike->bikeReferences.WheelieTransform->localEulerAngles().x);
        // The wheelie has 1.2 s to rise here against 3 s on flat ground, so its pitch gets a wider
        // tolerance than the bike that must stay down.
        EXPECT_NEAR(pitch, steep ? 0 : -30, steep ? 0.5f : 3.0f);
    }
}

}  // namespace
}  // namespace rivlo
