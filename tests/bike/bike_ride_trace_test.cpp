// The example ride: the test scene with the benchmark ride's input script, traced as `rivlo ride` does.
// The same script gives the same bytes twice, and the trace shows the ride's phases.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bike/rivlo_bike_controller.hpp"
#include "bike_test_world.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/field_trace.hpp"
#include "engine/scene/scene_manager.hpp"

namespace rivlo {
namespace {

// Each call to RideTestScene builds its own world, loads the input script and the scene, and ticks
// 1/60 s frames while writing one trace row per frame. The trace comes back as text, and the
// caller may also pass a vector for per-frame samples and a struct that counts events. One test
// compares the text of two runs byte for byte. The other ignores the text and looks up samples by
// time.
struct Sample {
    float speed, vz, lean;
    bool grounded;
};

// Rides `seconds` at 60 frames per second; the CSV trace and one sample per frame.
struct Events {
    int takeOffs = 0, landings = 0;
};

std::string RideTestScene(float seconds, std::vector<Sample>* samples = nullptr,
                          Events* events = nullptr) {
    testing::BikeTestWorld t;
    engine::InputScript script;
    std::string error;
    EXPECT_TRUE(script.Load(RIVLO_SOURCE_DIR "/assets/inputs/ride_benchmark.txt", error)) << error;
    EXPECT_TRUE(
        t.world.scenes().LoadSceneFileNow(RIVLO_SOURCE_DIR "/assets/scenes/bike_test.json"));
    engine::FieldTrace trace;
    EXPECT_TRUE(
        trace.AddColumns("Bike:RivloBikeController.speed,Bike:RivloBikeController."
                         "localBikeVelocity,Bike:Transform.position,"
                         "Bike/"
                         "Rotator:Transform.rotation,Bike:RivloBikeController.currentLeanAngle,"
                         "Bike:RivloBikeController.currentGear",
                         error))
        << error;
    // The listeners go on before the first tick, so the landing raised as the bike starts on the
    // ground is counted as well; the takeOffs + 1 check below relies on it.
    if (events) {
        auto& bike = t.Get<RivloBikeController>("Bike");
        bike.bikeEvents.OnTakeOff.AddListener([events] { ++events->takeOffs; });
        bike.bikeEvents.OnGrounded.AddListener([events] { ++events->landings; });
    }
    engine::InputScriptPlayer player(script);
    std::ostringstream out;
    const int frames = static_cast<int>(seconds * 60);
    for (int frame = 0; frame < frames; ++frame) {
        // Input due at the frame's start is queued before the tick, while the row is stamped with
        // the frame's end: frame 0 applies time 0 and is written as 1/60.
        player.Apply(t.world, frame / 60.0);
        t.world.Tick(1.0f / 60);
        if (frame == 0) {
            EXPECT_TRUE(trace.Begin(t.world, error)) << error;
            trace.WriteHeader(out);
        }
        trace.WriteRow(t.world, out, frame, (frame + 1) / 60.0);
        if (samples) {
            auto& bike = t.Get<RivloBikeController>("Bike");
            samples->push_back({bike.localBikeVelocity.Length(), bike.localBikeVelocity.z,
                                bike.currentLeanAngle, bike.bikeIsGrounded});
        }
    }
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // log.
    EXPECT_EQ(t.world.log().entries().size(), 0u) << t.world.log().entries().front().text;
    return out.str();
}

TEST(BikeRideTrace, TheSameScriptGivesTheSameTraceTwice) {
    std::string first = RideTestScene(12);
    // Two empty or cut-off traces would also be equal, so the size is checked first.
    EXPECT_GT(first.size(), 10000u);
    EXPECT_EQ(first, RideTestScene(12));
}

TEST(BikeRideTrace, TheDemoScriptAcceleratesJumpsTheRampSteersAndBrakes) {
    std::vector<Sample> s;
    Events events;
    RideTestScene(17, &s, &events);
    // Sample 0 is taken after the first tick, so at(4.0f) reads index 240, the state after 241
    // frames. 17 s give 1020 samples, enough for the latest lookup at 16.9 s.
    auto at = [&](float seconds) { return s[static_cast<std::size_t>(seconds * 60)]; };
    EXPECT_LT(at(0.4f).speed, 0.1f) << "standing before the throttle";
    EXPECT_GT(at(4.0f).speed, 25) << "throttle from 0.5 s";
    bool jumped = false;
    for (float time = 4; time < 6; time += 1.0f / 60) jumped = jumped || !at(time).grounded;
    EXPECT_TRUE(jumped) << "the ramp at z = 80 throws the bike";
    EXPECT_GE(events.takeOffs, 1);
    // This also needs every jump to have ended before the ride does.
    EXPECT_EQ(events.landings, events.takeOffs + 1)
        << "the start on the ground, then one landing per jump";
    EXPECT_LT(at(7.0f).lean, -1) << "steering right from 6 s leans right";
    EXPECT_GT(at(10.0f).lean, 1) << "steering left from 9 s leans left";
    EXPECT_GT(at(13.9f).vz, 30);
    EXPECT_LT(at(14.9f).vz, at(13.9f).vz - 30) << "reverse from 14 s brakes at 40 m/s²";
    EXPECT_NEAR(at(16.9f).vz, -3, 0.05f) << "then backs up at reverseMaxSpeed";
}

}  // namespace
}  // namespace rivlo
