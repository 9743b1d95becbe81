// The bike's engine and skid sound, tyre smoke and skidmark feed. The frame steps are driven
// from hand-set run-time state on a bike whose own frame work is switched off, so each case
// shows one rule; the scenarios at the end ride the shared bike template with its physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bike/bike_input_provider.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "bike/skidmark_controller.hpp"
#include "bike_ride_scene.hpp"
#include "engine/animation/particle_system.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/key_code.hpp"
#include "engine/scene/template.hpp"

namespace rivlo {

// Reaches the controller's effect steps and the run-time state they read.
struct BikeEffectsProbe {
    // The probe keeps no state of its own and only refers to the bike, so it must not outlive it.
    RivloBikeController& b;

    void EngineSound() { b.UpdateEngineSound(); }
    void Skidmarks() { b.UpdateSkidmarks(); }
    void TireSmoke() { b.UpdateTireSmoke(); }
    void SkidSound() { b.UpdateSkidSound(); }
    void Slips(float front, float rear) {
        b.TotalSlip_frontWheel = front;
        b.TotalSlip_rearWheel = rear;
    }
    void HandBrake(bool on) { b.isApplyingHandBrake = on; }
    // bikeIsGrounded is derived from the two wheel flags, so the three can't contradict each
    // other: one wheel down is enough to count as grounded.
    void Wheels(bool front, bool rear) {
        b.frontWheelIsGrounded = front;
        b.rearWheelIsGrounded = rear;
        b.bikeIsGrounded = front || rear;
    }
    // With the bike's own frame work off, no ray fills these in, so a test has to set fresh points
    // before each Skidmarks() call that should move a trail on. Both normals point straight up, as
    // on flat ground.
    void Hits(engine::Vector3 front, engine::Vector3 rear) {
        b.frontWheelHit.point = front;
        b.rearWheelHit.point = rear;
        b.groundNormal_front = {0, 1, 0};
        b.groundNormal_rear = {0, 1, 0};
    }
    int FrontIndex() const { return b.skidmarkIndexFront; }
    int RearIndex() const { return b.skidmarkIndexRear; }
    engine::ParticleSystem* Smoke() const { return b.tireSmoke_ps; }
};

namespace {

using engine::Vector3;
using testing::RideFixture;

// The shared bike standing on flat ground, its own frame and physics work switched off after
// it has started, so that only the effect steps called here change anything.
class BikeEffects : public RideFixture {
protected:
    // The order matters: the scene must be loaded and started before the bike is switched off, and
    // the probe needs the bike pointer that loading sets. A failed ASSERT here keeps the test body
    // from running, so the tests can use both sound sources without a null check.
    void SetUp() override {
        RideOnFlat("", 0.1f);
        bike->SetEnabled(false);
        // A running provider writes all of bikeInput every frame, which would wipe out the pedal
        // values the tests set by hand before the next EngineSound() call.
        bike->GetComponent<BikeInputProvider>()->SetEnabled(false);
        probe = std::make_unique<BikeEffectsProbe>(BikeEffectsProbe{*bike});
        probe->Wheels(true, true);
        engineSound = bike->bikeAudio.engineSound;
        ASSERT_NE(engineSound, nullptr);
        ASSERT_NE(bike->bikeAudio.SkidSound, nullptr);
    }
    // One frame of 0.02 s, then the engine sound step.
    void EngineFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            t.Tick(1, 0.02f);
            probe->EngineSound();
        }
    }

    std::unique_ptr<BikeEffectsProbe> probe;
    engine::AudioSource* engineSound = nullptr;
};

// The targets fit 0.5 + 1.5 * speed / span, with the fraction held at 1. Gear 1 at 40 of 80 gives
// 0.5 + 0.75 = 1.25, top gear 5 at 60 of 80 gives 1.625, and gear 1 at 200 stays at 2.0.
TEST_F(BikeEffects, ThePitchSettlesWhereTheSpeedSitsWithinTheGear) {
    struct Case {
        int gear;
        float speed, target;
    };
    // Gear n spans 0 ... gearSpeeds[n] (gear 1 up to 80); the top gear spans 0 ... maxSpeed.
    for (Case c : {Case{1, 40, 1.25f}, Case{2, 90, 1.625f}, Case{4, 44, 0.8f}, Case{5, 60, 1.625f},
                   Case{0, 20, 1.25f}, Case{1, 200, 2.0f}}) {
        bike->currentGear = c.gear;
        bike->localBikeVelocity = {0, 0, c.speed};
        // Sixty frames are 1.2 s, enough for 3.6 units of pitch at 3 per second. The whole range
        // from 0.5 to 2 is 1.5, so each case settles whatever pitch the case before it left
        // behind.
        EngineFrames(60);
        EXPECT_NEAR(engineSound->pitch(), c.target, 1e-4f) << "gear " << c.gear << " at " << c.speed;
    }
}

TEST_F(BikeEffects, ThePitchMovesThreeUnitsASecondAndHoldsInTheAir) {
    bike->currentGear = 1;
    bike->localBikeVelocity = {0, 0, 40};
    // The target at this speed is 1.25, far enough away that no step is cut short: one frame moves
    // the pitch by 3 * 0.02 = 0.06.
    engineSound->SetPitch(0.5f);
    EngineFrames(1);
    EXPECT_NEAR(engineSound->pitch(), 0.56f, 1e-5f);
    probe->Wheels(false, false);
    EngineFrames(10);
    EXPECT_NEAR(engineSound->pitch(), 0.56f, 1e-5f) << "airborne: the pitch holds";
    probe->Wheels(false, true);
    EngineFrames(1);
    EXPECT_NEAR(engineSound->pitch(), 0.62f, 1e-5f) << "one wheel down is grounded";
}

TEST_F(BikeEffects, AStandingRevBouncesOffTheLimiter) {
    struct Case {
        bool burnout, handBrake;
        float speed;
        bool revs;
    };
    // Revving on the spot needs the throttle, a speed below 5 and either a burnout or the hand
    // brake. The 4.9 and 5 cases sit on both sides of the speed limit, and the last case has
    // neither burnout nor brake.
    for (Case c : {Case{true, false, 0, true}, Case{false, true, 4.9f, true}, Case{true, false, 5, false},
                   Case{false, false, 0, false}}) {
        bike->isDoingBurnout = c.burnout;
        probe->HandBrake(c.handBrake);
        bike->bikeInput.Accelerate = 1;
        bike->localBikeVelocity = {0, 0, c.speed};
        bike->currentGear = 1;
        // Each case starts from the same pitch, since the frame indices checked below count from
        // 0.5.
        engineSound->SetPitch(0.5f);

        std::vector<float> pitches;
        for (int i = 0; i < 300; ++i) {
            EngineFrames(1);
            pitches.push_back(engineSound->pitch());
        }
        if (!c.revs) {
            // Following the speed, the pitch at 5 of gear 1's 80 is only 0.5 + 1.5 * 0.0625 =
            // 0.594, so anything near 0.7 would mean that the engine is revving.
            EXPECT_LT(pitches.back(), 0.7f) << "speed " << c.speed << ": the pitch follows the speed";
            continue;
        }
        // Climbing at 1 per second from 0.5: the limiter first bites after about 1.45 s.
        EXPECT_NEAR(pitches[60], 1.72f, 1e-3f);
        // Once the limiter works, the pitch repeats every ten frames: it climbs from 1.76 to 1.94
        // in nine steps of 0.02, then the next climb to 1.96 passes 1.95 and loses 0.2, back to
        // 1.76. The 220 frames examined hold about 22 such drops.
        int drops = 0;
        float lowest = 10, highest = 0;
        // The first drop comes at about index 72. Starting at 80 leaves out the long climb from
        // 0.5, which would otherwise set the lowest value.
        for (std::size_t i = 80; i < pitches.size(); ++i) {
            const float step = pitches[i] - pitches[i - 1];
            if (step < 0) {
                ++drops;
                EXPECT_NEAR(step, 0.02f - 0.2f, 1e-3f) << "a climb of one frame and the limiter's drop";
            } else {
                EXPECT_NEAR(step, 0.02f, 1e-4f);
            }
            lowest = std::min(lowest, pitches[i]);
            highest = std::max(highest, pitches[i]);
        }
        EXPECT_GE(drops, 15) << "over and over";
        EXPECT_GT(highest, 1.92f);
        // The climb and the drop happen within the same step, so a pitch above 1.95 is not seen
        // from outside, and the peak that remains is 1.94.
        EXPECT_LE(highest, 1.9501f) << "never left above the limiter's threshold";
        EXPECT_NEAR(lowest, 1.76f, 0.015f);
    }
}

TEST_F(BikeEffects, TheVolumeStepsByOneHundredthAFrameTowardThePedals) {
    engineSound->SetVolume(0.5f);
    bike->bikeInput.Accelerate = 1;
    EngineFrames(10);
    EXPECT_NEAR(engineSound->volume(), 0.6f, 1e-4f);
    // Only 40 of these frames are needed to get from 0.6 to 1. The other 60 show that the volume
    // stops there.
    EngineFrames(100);
    EXPECT_FLOAT_EQ(engineSound->volume(), 1);
    bike->bikeInput.Accelerate = 0;
    bike->bikeInput.Reverse = 1;
    // If reverse were ignored, five frames would already have taken the volume down to 0.95.
    EngineFrames(5);
    EXPECT_FLOAT_EQ(engineSound->volume(), 1) << "reverse counts as a pedal";
    bike->bikeInput.Reverse = 0;
    EngineFrames(3);
    EXPECT_NEAR(engineSound->volume(), 0.97f, 1e-4f);
    // Every gear change dips it to one half.
    bike->CurrntGearProperty(2);
    EXPECT_FLOAT_EQ(engineSound->volume(), 0.5f);
}

TEST_F(BikeEffects, SmokeStartsAboveARearSlipOfOneHalf) {
    engine::ParticleSystem* smoke = probe->Smoke();
    ASSERT_NE(smoke, nullptr);
    EXPECT_FALSE(smoke->isEmitting()) << "stopped at creation";
    // The rear slip sits exactly on the threshold, which must be exceeded, while the front wheel
    // slips fully to show that it has no say.
    probe->Slips(1, 0.5f);
    probe->TireSmoke();
    EXPECT_FALSE(smoke->isEmitting()) << "0.5 is not enough, and the front wheel never smokes";
    probe->Slips(0, 0.5001f);
    probe->TireSmoke();
    EXPECT_TRUE(smoke->isEmitting());
    probe->TireSmoke();
    EXPECT_TRUE(smoke->isEmitting()) << "left running";
    probe->Slips(0, 0.2f);
    probe->TireSmoke();
    EXPECT_FALSE(smoke->isEmitting());
}

TEST_F(BikeEffects, TheSkidSoundIsHeardFromASlipOfOneTenthAtThatVolume) {
    engine::AudioSource* skid = bike->bikeAudio.SkidSound;
    struct Case {
        float front, rear;
        bool muted;
        float volume;
    };
    for (Case c : {Case{0.0999f, 0.05f, true, 0.0999f}, Case{0.1f, 0, false, 0.1f}, Case{0.02f, 0.7f, false, 0.7f},
                   Case{0, 0, true, 0}}) {
        probe->Slips(c.front, c.rear);
        probe->SkidSound();
        EXPECT_EQ(skid->mute(), c.muted) << c.front << " / " << c.rear;
        EXPECT_FLOAT_EQ(skid->volume(), c.volume) << c.front << " / " << c.rear;
    }
}

TEST_F(BikeEffects, EachGroundedWheelLaysItsOwnTrailAndAnAirborneFrameEndsBoth) {
    SkidmarkController* marks = bike->skidmarkController;
    ASSERT_NE(marks, nullptr);
    probe->Slips(1, 1);
    for (int i = 0; i < 3; ++i) {
        const float z = 0.5f * static_cast<float>(i);
        // The front contact stays 10 units ahead of the rear one and both move on by half a unit a
        // round, so neither wheel's trail can be mistaken for the other's.
        probe->Hits({0, 0, 10 + z}, {0, 0, z});
        probe->Skidmarks();
    }
    // Both wheels draw slots from one shared sequence, front first: 0 and 1, then 2 and 3, then 4
    // and 5. LastIndex therefore skips over the other wheel's slot, linking 4 to 2 and 5 to 3.
    EXPECT_EQ(probe->FrontIndex(), 4);
    EXPECT_EQ(probe->RearIndex(), 5);
    EXPECT_EQ(marks->section(4).LastIndex, 2);
    EXPECT_EQ(marks->section(5).LastIndex, 3);

    // The rear wheel without slip breaks its trail; the front goes on.
    probe->Slips(1, 0);
    probe->Hits({0, 0, 11.5f}, {0, 0, 1.5f});
    probe->Skidmarks();
    EXPECT_EQ(probe->FrontIndex(), 6);
    EXPECT_EQ(probe->RearIndex(), -1);

    probe->Slips(1, 1);
    // The slip stays at 1 here, so it is the missing ground contact alone that ends the trails.
    probe->Wheels(false, false);
    probe->Skidmarks();
    EXPECT_EQ(probe->FrontIndex(), -1);
    EXPECT_EQ(probe->RearIndex(), -1);
    probe->Wheels(true, true);
    probe->Hits({0, 0, 12}, {0, 0, 2});
    probe->Skidmarks();
    EXPECT_EQ(marks->section(probe->FrontIndex()).LastIndex, -1) << "a new trail after landing";
    EXPECT_EQ(marks->section(probe->RearIndex()).LastIndex, -1);
}

TEST_F(BikeEffects, TheBikeSpawnsItsMarksAtTheOriginAndHandsThemItsTyreWidth) {
    SkidmarkController* marks = bike->skidmarkController;
    ASSERT_NE(marks, nullptr);
    // The marks must stay where they were laid. Under a parent that moves, such as the bike, the
    // whole trail would be carried along.
    EXPECT_EQ(marks->transform().parent(), nullptr);
    EXPECT_EQ(marks->transform().position(), Vector3::Zero());
    EXPECT_FLOAT_EQ(marks->SkidmarkWidth, bike->bikeGeometry.RearWheelWidth);
    // A missing or unsuitable template is reported as a warning, so an empty log also shows that
    // both templates were found and used.
    EXPECT_TRUE(t.world.log().entries().empty());
}

TEST_F(BikeEffects, StoppingMutesTheEngineAndAShiftPlaysItsSoundOnce) {
    bike->StopBike();
    EXPECT_TRUE(engineSound->mute());
    bike->StartBike();
    EXPECT_FALSE(engineSound->mute());

    engine::AudioSource* shift = bike->bikeAudio.gearShiftSound;
    ASSERT_NE(shift, nullptr);
    int changes = 0;
    bike->bikeEvents.OnGearChange.AddListener([&] { ++changes; });
    bike->bikeInput.Accelerate = 1;
    bike->localBikeVelocity = {0, 0, 50};
    bike->CurrntGearProperty(2);
    EXPECT_TRUE(shift->isPlaying());
    EXPECT_EQ(changes, 1);
    // No frame is ticked between the two requests, so the first shift's sound can't have finished.
    // The second request is dropped, and its event with it.
    bike->CurrntGearProperty(3);
    EXPECT_EQ(changes, 1) << "no new shift while the last one still sounds";
}

// Bikes whose templates are missing or lack the expected component ride without the piece.
TEST(BikeEffectsSpawn, MissingTemplatesAndComponentsAreReportedAndSkipped) {
    testing::BikeTestWorld t;
    auto bare = std::make_shared<engine::Template>(t.world, "Bare");
    engine::Template bikeTemplate(t.world, "Bike");
    engine::SceneObject& wheel = bikeTemplate.CreateObject("RearWheel");
    // This is the component inside the template, so a change to its references affects the bikes
    // instantiated afterwards and not those already in the world.
    RivloBikeController& original = bikeTemplate.root().AddComponent<RivloBikeController>();
    original.bikeReferences.RearWheel = &wheel.transform();

    // The warnings are checked without a tick in between, so the bike has to spawn its marks and
    // smoke, or report them missing, during Instantiate itself.
    engine::SceneObject& none = t.world.Instantiate(bikeTemplate);
    auto* noneBike = none.GetComponent<RivloBikeController>();
    EXPECT_EQ(noneBike->skidmarkController, nullptr);
    EXPECT_EQ(t.world.log().CountContaining(engine::LogLevel::Warning, "no skidmark template assigned"), 1u);
    EXPECT_EQ(t.world.log().CountContaining(engine::LogLevel::Warning, "no tyre smoke template assigned"), 1u);

    original.bikeReferences.skidmarksTemplate = bare;
    original.bikeReferences.tireSmokeTemplate = bare;
    t.world.log().Clear();
    engine::SceneObject& empty = t.world.Instantiate(bikeTemplate);
    auto* emptyBike = empty.GetComponent<RivloBikeController>();
    EXPECT_EQ(emptyBike->skidmarkController, nullptr);
    EXPECT_EQ(t.world.log().CountContaining(engine::LogLevel::Warning, "Bare holds no SkidmarkController"), 1u);
    EXPECT_EQ(t.world.log().CountContaining(engine::LogLevel::Warning, "Bare holds no ParticleSystem"), 1u);

    // Without them the effect steps do nothing.
    BikeEffectsProbe probe{*emptyBike};
    // Grounded with full slip is the state in which marks, smoke and skid sound would all be due,
    // so the steps really reach the pieces that are absent. This bike was given no sound sources
    // either.
    probe.Wheels(true, true);
    probe.Slips(1, 1);
    probe.Skidmarks();
    probe.TireSmoke();
    probe.SkidSound();
    probe.EngineSound();
    EXPECT_EQ(probe.FrontIndex(), -1);
}

// --- riding the shared bike with its physics -------------------------------------------------

// The sections of the trail ending at `last`, oldest first.
std::vector<const SkidMarkSection*> Trail(const SkidmarkController& marks, int last) {
    std::vector<const SkidMarkSection*> trail;
    // A last of -1 gives an empty trail. The size limit ends the walk even if reused slots were to
    // link the sections in a circle.
    while (last != -1 && static_cast<int>(trail.size()) < SkidmarkController::MaxSkidMarks) {
        // The pointers refer to the controller's own sections, so they show whatever a slot holds
        // later and are valid only while the controller exists.
        trail.insert(trail.begin(), &marks.section(last));
        last = marks.section(last).LastIndex;
    }
    return trail;
}

using BikeEffectsRide = RideFixture;

TEST_F(BikeEffectsRide, HardBrakingFromSpeedLaysAContinuousTrailOnTheGround) {
    RideOnFlat();
    SkidmarkController* marks = bike->skidmarkController;
    ASSERT_NE(marks, nullptr);
    rb->SetVelocity({0, 0, 20});
    Press(engine::KeyCode::S);

    int rearLast = -1, longest = 0;
    for (int frame = 0; frame < 40 && LocalVelocity().z > 0.5f; ++frame) {
        t.Tick(1, 0.02f);
        const int rear = State<int>("skidmarkIndexRear");
        // An index of -1 means that the rear wheel has no trail at the moment, and an unchanged
        // one that it added no section in this frame. Neither gives a new section to compare.
        if (rear == -1 || rear == rearLast) continue;
        // The slip is capped at 1 and the product truncated, so a slip of 0.5 gives an alpha of
        // 127 and full slip gives 255.
        const std::uint8_t alpha = static_cast<std::uint8_t>(std::min(State<float>("TotalSlip_rearWheel"), 1.0f) * 255);
        EXPECT_EQ(marks->section(rear).Colour.a, alpha) << "frame " << frame << ": the alpha follows the slip";
        EXPECT_FALSE(bike->bikeAudio.SkidSound->mute()) << "frame " << frame << ": the skid is heard";
        rearLast = rear;
        longest = std::max(longest, static_cast<int>(Trail(*marks, rear).size()));
    }
    t.Tick(1, 0.02f);
    const std::vector<const SkidMarkSection*> trail = Trail(*marks, rearLast);
    EXPECT_GE(longest, 10) << "one trail, not scattered dots";
    // A trail broken late in the braking would leave a last piece shorter than the longest one
    // seen.
    EXPECT_EQ(static_cast<int>(trail.size()), longest);
    // The first section has no predecessor to join, so a trail of 12 sections has 11 quads and
    // takes 11 uploads.
    EXPECT_EQ(marks->uploadCount(), static_cast<int>(trail.size()) - 1)
        << "both wheels add a quad each frame; one upload per frame";

    const engine::Mesh& mesh = *marks->mesh();
    // Section 0 is skipped because, having no predecessor, it spans no quad whose corners could be
    // checked.
    for (std::size_t k = 1; k < trail.size(); ++k) {
        // The slot is the distance from section 0, which relies on section() returning references
        // into one contiguous array. Each slot owns four vertices, so slot 7 has vertices 28 to
        // 31.
        const int slot = static_cast<int>(trail[k] - &marks->section(0));
        EXPECT_GT(trail[k]->Pos.z, trail[k - 1]->Pos.z) << "laid forward along the braking line";
        for (int corner = 0; corner < 4; ++corner) {
            const Vector3 v = mesh.vertices()[static_cast<std::size_t>(slot * 4 + corner)];
            EXPECT_NEAR(v.y, 0.02f, 1e-3f) << "section " << k;
            EXPECT_NEAR(std::fabs(v.x), 0.25f, 1e-3f) << "half the rear tyre's width either side";
        }
    }
}

TEST_F(BikeEffectsRide, RidingStraightAtASteadySpeedLaysNoMarks) {
    RideOnFlat(R"("gearSpeeds": [500])");
    SkidmarkController* marks = bike->skidmarkController;
    ASSERT_NE(marks, nullptr);
    Press(engine::KeyCode::W);
    rb->SetVelocity({0, 0, 15});
    t.Tick(100, 0.02f);
    // The bike has to have gained speed under throttle, or the absence of marks would prove
    // little.
    EXPECT_GT(LocalVelocity().z, 15);
    // nextSlot still at 0 says more than an index of -1, which also appears after a trail has
    // ended.
    EXPECT_EQ(marks->nextSlot(), 0);
    EXPECT_EQ(marks->uploadCount(), 0);
    EXPECT_EQ(State<int>("skidmarkIndexRear"), -1);
    EXPECT_TRUE(bike->bikeAudio.SkidSound->mute());
    EXPECT_FALSE(BikeEffectsProbe{*bike}.Smoke()->isEmitting());
}

}  // namespace
}  // namespace rivlo
