// Drive, brakes, rolling resistance and gears of the shared bike template on flat ground,
// one physics step per frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bike_ride_scene.hpp"
#include "engine/audio/audio_source.hpp"

namespace rivlo {
namespace {

using testing::RideFixture;

using BikeDrive = RideFixture;

// Forward speed per step while the throttle is held: the acceleration curve over speed.
TEST_F(BikeDrive, FullThrottleFollowsTheAccelerationCurveUpToMaxSpeedAndNoFurther) {
    // The single threshold lies far above the top speed of 80, so no gear change pauses the drive
    // during the run.
    RideOnFlat(R"("gearSpeeds": [500])");
    Press(engine::KeyCode::W);
    // Rolling already: at rest a hair of backward motion would make the first step a brake.
    rb->SetVelocity({0, 0, 1});
    float maxVz = 0;
    for (int step = 0; step < 1000; ++step) {
        float vz = LocalVelocity().z, speed = LocalVelocity().Length();
        t.Tick(1, 0.02f);
        // The gain of one step is 10 m/s² times the curve at the share of top speed, times 0.02 s.
        // At 40 m/s the curve gives 0.8, so the gain is 0.16 m/s. Near the top it is cut to what
        // is missing to 80, so the bike lands on the limit instead of passing it.
        float expected =
            std::min(10 * bike->bikeCurves.AccelerationCurve.Evaluate(speed / 80) * 0.02f, 80 - vz);
        ASSERT_NEAR(LocalVelocity().z - vz, expected, 0.004f) << "step " << step << " at vz " << vz;
        maxVz = std::max(maxVz, LocalVelocity().z);
    }
    EXPECT_NEAR(LocalVelocity().z, 80, 0.01f);
    EXPECT_LE(maxVz, 80.001f);
}

TEST_F(BikeDrive, CoastingSlowsByTheRollingResistanceAndFadesOutNearStandstill) {
    RideOnFlat();
    rb->SetVelocity({0, 0, 3});
    // Above 1 m/s each step takes 0.02 m/s, so about 100 steps lead from 3 to 1. After that a step
    // takes 2 % of what is left, which nears zero without crossing it.
    for (int step = 0; step < 300; ++step) {
        float vz = LocalVelocity().z;
        t.Tick(1, 0.02f);
        // 1 m/s² along the ground, limited to |vz| × 1 below 1 m/s.
        ASSERT_NEAR(LocalVelocity().z - vz, -std::min(1.0f, std::fabs(vz)) * 0.02f, 0.002f)
            << "step " << step << " at vz " << vz;
        ASSERT_GE(LocalVelocity().z, -1e-3f) << "it never rolls back";
    }
}

TEST_F(BikeDrive, TheHandBrakeStopsTheBikeButNeverReversesIt) {
    RideOnFlat();
    Press(engine::KeyCode::Space);
    rb->SetVelocity({0, 0, 0.1f});
    t.Tick(1, 0.02f);  // reads vz = 0.1: -10 is clamped to -5, a stop within the step
    EXPECT_NEAR(LocalVelocity().z, 0, 1e-3f);
    // A further second with the brake held, in which a brake that pushed backward would show as
    // reverse motion.
    t.Tick(50, 0.02f);
    EXPECT_NEAR(LocalVelocity().z, 0, 1e-3f);
    EXPECT_TRUE(State<bool>("isApplyingHandBrake"));
}

TEST_F(BikeDrive, TheHandBrakeSlipsTheRearWheelOnly) {
    RideOnFlat();
    Press(engine::KeyCode::Space);
    rb->SetVelocity({0, 0, 20});
    t.Tick(5, 0.02f);
    // Five steps of 0.2 m/s take 20 down to 19, so the bike is still moving when the slip values
    // are read.
    EXPECT_NEAR(LocalVelocity().z, 20 - 10 * 0.02f * 5, 0.05f) << "10 m/s² of hand brake";
    EXPECT_EQ(State<float>("forwardSlip_rearWheel"), 1);
    EXPECT_EQ(State<float>("forwardSlip_frontWheel"), 0);
    EXPECT_GE(State<float>("TotalSlip_rearWheel"), 0.5f);
    EXPECT_LT(State<float>("TotalSlip_frontWheel"), 0.01f);
}

TEST_F(BikeDrive, ReverseBrakesAForwardBikeToAStopAndThenBacksUpToReverseMaxSpeed) {
    RideOnFlat();
    Press(engine::KeyCode::S);
    rb->SetVelocity({0, 0, 10});
    int brakingSteps = 0;
    // The step limit ends the loop even if the brake does nothing.
    while (LocalVelocity().z > 0 && brakingSteps < 100) {
        float vz = LocalVelocity().z;
        t.Tick(1, 0.02f);
        ++brakingSteps;
        // The step that brings the bike to a stop is left out, because it may need less than the
        // full 0.8 m/s.
        if (LocalVelocity().z > 0) {
            EXPECT_NEAR(LocalVelocity().z - vz, -40 * 0.02f, 0.01f) << "the brake, 40 m/s²";
        }
        EXPECT_TRUE(State<bool>("isApplyingBrake"));
    }
    // 10 / 0.8 is 12.5, so the stop takes 12 or 13 steps.
    EXPECT_NEAR(brakingSteps, 10 / 0.8f, 1.0f);
    float minVz = 0;
    for (int step = 0; step < 300; ++step) {
        t.Tick(1, 0.02f);
        minVz = std::min(minVz, LocalVelocity().z);
    }
    EXPECT_NEAR(LocalVelocity().z, -3, 0.01f);
    // The lowest speed of the whole run is checked, as the final value alone would hide a short
    // overshoot.
    EXPECT_GE(minVz, -3.001f);
    EXPECT_FALSE(State<bool>("isApplyingBrake"));
}

TEST_F(BikeDrive, GearsFollowTheThresholdsAndEachShiftPausesDriveForThreeTenths) {
    RideOnFlat(R"("gearSpeeds": [5, 10, 15])");
    Press(engine::KeyCode::W);
    struct Shift {
        int gear;
        float speed;
        int pausedSteps;
    };
    std::vector<Shift> shifts;
    int gear = bike->currentGear;
    for (int step = 0; step < 200; ++step) {
        float vz = LocalVelocity().z;
        t.Tick(1, 0.02f);
        if (bike->currentGear != gear) {
            gear = bike->currentGear;
            // The step in which the gear changes is not counted as paused. Later steps with almost
            // no change of speed count for the latest shift, as drive at these speeds adds close
            // to 0.2 m/s a step.
            shifts.push_back({gear, Speed(), 0});
        } else if (!shifts.empty() && std::fabs(LocalVelocity().z - vz) < 1e-3f) {
            ++shifts.back().pausedSteps;  // a step without drive
        }
    }
    // The gear is the number of thresholds exceeded: gear 1 stays up to 10.
    ASSERT_EQ(shifts.size(), 2u);
    EXPECT_EQ(shifts[0].gear, 2);
    EXPECT_GT(shifts[0].speed, 10);
    // One step adds at most 0.2 m/s, so the first speed read above the threshold is still below
    // 10.3.
    EXPECT_LT(shifts[0].speed, 10.3f);
    EXPECT_EQ(shifts[1].gear, 3);
    EXPECT_GT(shifts[1].speed, 15);
    EXPECT_LT(shifts[1].speed, 15.3f);
    for (const Shift& s : shifts)
        EXPECT_NEAR(s.pausedSteps, 15, 1) << "0.3 s of 0.02 s steps, gear " << s.gear;
    EXPECT_EQ(gearChanges, 2);
    EXPECT_EQ(bike->currentGear, 3)
        << "above the last threshold the gear is the count of thresholds";
    EXPECT_TRUE(bike->canAccelerate);
}

TEST_F(BikeDrive, AShiftWhileTheShiftSoundPlaysChangesGearWithoutEventOrPause) {
    // A looping shift sound never ends: only the first shift finds it silent.
    RideOnFlat(
        R"("gearSpeeds": [5, 10, 15])", 1.0f,
        R"({"path": "Sounds/GearShift", "component": "AudioSource", "fields": {"clip": "audio/engine_loop.wav", "loop": true}})");
    engine::AudioSource& engineSound = *bike->bikeAudio.engineSound;
    Press(engine::KeyCode::W);
    int pausedSteps = 0;
    for (int step = 0; step < 150; ++step) {
        float vz = LocalVelocity().z;
        // Set back to full before each step, so a dip always starts from 1 and the expected 0.5 +
        // 0.01 holds for each shift.
        engineSound.SetVolume(1);
        int gear = bike->currentGear;
        t.Tick(1, 0.02f);
        if (bike->currentGear != gear) {
            // Dipped to one half in the physics step; the frame's engine-sound step adds 0.01.
            EXPECT_FLOAT_EQ(engineSound.volume(), 0.51f) << "every shift dips the engine";
        }
        if (std::fabs(LocalVelocity().z - vz) < 1e-3f) ++pausedSteps;
    }
    EXPECT_EQ(bike->currentGear, 3);
    EXPECT_EQ(gearChanges, 1);
    EXPECT_TRUE(bike->bikeAudio.gearShiftSound->isPlaying());
    // The count covers both shifts. A pause for the second one as well would bring it to about 30.
    EXPECT_NEAR(pausedSteps, 15, 1) << "only the first shift pauses";
}

TEST_F(BikeDrive, StopBikeRefusesDriveAndMutesTheEngineUntilStartBike) {
    RideOnFlat();
    bike->StopBike();
    EXPECT_TRUE(bike->bikeAudio.engineSound->mute());
    Press(engine::KeyCode::W);
    t.Tick(25, 0.02f);
    EXPECT_NEAR(LocalVelocity().z, 0, 1e-3f);
    bike->StartBike();
    EXPECT_FALSE(bike->bikeAudio.engineSound->mute());
    t.Tick(25, 0.02f);
    // Half a second at close to 10 m/s² gives almost 5 m/s, and the limit of 4 leaves room for the
    // falling curve.
    EXPECT_GT(LocalVelocity().z, 4);
}

TEST_F(BikeDrive, WithoutGearThresholdsTheBikeStillDrivesInGearOne) {
    RideOnFlat(R"("gearSpeeds": [])");
    Press(engine::KeyCode::W);
    t.Tick(100, 0.02f);
    EXPECT_GT(LocalVelocity().z, 15);
    // With an empty list no threshold is exceeded, yet the gear stays at its starting value of 1
    // and does not fall to 0. Nothing shifts, so there is no event and no pause in the two seconds
    // of drive.
    EXPECT_EQ(bike->currentGear, 1);
    EXPECT_EQ(gearChanges, 0);
}

}  // namespace
}  // namespace rivlo
