// Many ridden bikes, each its own hierarchy: their frame steps run by hierarchy on the world's
// workers, and every pose, sound setting, skidmark and event comes out the same as when the
// steps run one bike after another, for any thread count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bike/skidmark_controller.hpp"
#include "bike_ride_scene.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/scene/transform.hpp"

namespace rivlo {
namespace {

using engine::KeyCode;

constexpr int kBikes = 12;

std::string Objects() {
    std::string o = testing::GroundObject();
    for (int i = 0; i < kBikes; ++i) {
        // Low gear speeds, so that every bike shifts within the first second.
        std::string bike = testing::BikeObject(testing::kRideHeight, R"("gearSpeeds": [2, 4, 6, 8, 10])");
        const std::string x = std::to_string(8 * (i - kBikes / 2));
        bike.replace(bike.find("[0, "), 4, "[" + x + ", ");
        bike.replace(bike.find("\"Bike\""), 6, "\"Bike" + std::to_string(i) + "\"");
        o += "," + bike;
    }
    return o;
}

enum class Setup {
    Listening,    // a listener on every bike's landing and take-off: the frame steps run in order
    Free,         // nothing keeps the bikes from their own workers
    CrossLinked,  // the first bike names a part of the second: everything runs in order again
};

struct Ride {
    std::string poses;    // every transform of every bike, as raw bytes, frame after frame
    std::string effects;  // per bike and frame: events raised so far, engine and skid sound
    std::string events;   // landings, take-offs and gear changes in the order delivered
    std::string marks;    // every skidmark section of every bike at the end
    std::uint64_t parallelRuns = 0;
};

template <typename T>
void Append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void AppendPoses(const engine::Transform& t, std::string& out) {
    Append(out, t.position());
    Append(out, t.rotation());
    for (const engine::Transform* c : t.children()) AppendPoses(*c, out);
}

Ride RideAll(int workerThreads, Setup setup) {
    engine::WorldSettings settings = testing::TestSettings();
    settings.workerThreads = workerThreads;
    testing::BikeTestWorld t(settings);
    engine::World& world = t.world;
    world.time().SetFixedDeltaTime(0.02f);
    t.Load(testing::Scene(Objects()));

    Ride ride;
    RivloBikeController* bikes[kBikes] = {};
    for (int i = 0; i < kBikes; ++i) {
        engine::SceneObject* o = world.Find("Bike" + std::to_string(i));
        EXPECT_NE(o, nullptr);
        if (o == nullptr) return ride;
        bikes[i] = o->GetComponent<RivloBikeController>();
        const char tag = static_cast<char>('a' + i);
        bikes[i]->bikeEvents.OnGearChange.AddListener([&ride, tag] { ride.events += {'G', tag}; });
        if (setup == Setup::Listening) {
            bikes[i]->bikeEvents.OnGrounded.AddListener([&ride, tag] { ride.events += {'L', tag}; });
            bikes[i]->bikeEvents.OnTakeOff.AddListener([&ride, tag] { ride.events += {'T', tag}; });
        }
    }
    // A part the bike's steps never move, but one in another hierarchy.
    if (setup == Setup::CrossLinked) bikes[0]->bikeReferences.BodyMesh = bikes[1]->bikeReferences.Rotator;

    world.input().QueueKey(KeyCode::W, true);
    for (int frame = 0; frame < 240; ++frame) {
        // Turning hard from the second second, so that the tyres slip and lay marks.
        if (frame == 60) world.input().QueueKey(KeyCode::D, true);
        if (frame == 180) world.input().QueueKey(KeyCode::Space, true);
        world.Tick(1.0f / 60);
        for (RivloBikeController* b : bikes) {
            AppendPoses(b->transform(), ride.poses);
            Append(ride.effects, b->bikeEvents.OnGrounded.fireCount());
            Append(ride.effects, b->bikeEvents.OnTakeOff.fireCount());
            for (const engine::AudioSource* s : {b->bikeAudio.engineSound, b->bikeAudio.SkidSound}) {
                Append(ride.effects, s->pitch());
                Append(ride.effects, s->volume());
                Append(ride.effects, s->mute());
            }
        }
    }
    for (RivloBikeController* b : bikes) {
        const SkidmarkController* marks = b->skidmarkController;
        EXPECT_NE(marks, nullptr);
        if (marks == nullptr) continue;
        for (int slot = 0; slot < marks->MaxSkidMarks; ++slot) {
            const SkidMarkSection& s = marks->section(slot);
            Append(ride.marks, s.Posl);
            Append(ride.marks, s.Posr);
            Append(ride.marks, s.Colour.a);
            Append(ride.marks, s.LastIndex);
        }
    }
    ride.parallelRuns = world.parallelStepRuns();
    return ride;
}

TEST(BikesInParallel, RideEveryBikeAsInOrderForAnyThreadCount) {
    const Ride inOrder = RideAll(1, Setup::Listening);
    EXPECT_EQ(inOrder.parallelRuns, 0u);
    ASSERT_FALSE(inOrder.poses.empty());
    // The ride lays marks, lands and shifts gears: there is something to compare.
    EXPECT_NE(inOrder.marks.find_first_not_of('\0'), std::string::npos);
    EXPECT_NE(inOrder.events.find('L'), std::string::npos);
    EXPECT_NE(inOrder.events.find('G'), std::string::npos);
    std::string gearChanges;
    for (std::size_t i = 0; i < inOrder.events.size(); i += 2)
        if (inOrder.events[i] == 'G') gearChanges += inOrder.events.substr(i, 2);
    for (int threads : {1, 2, 8}) {
        const Ride byHierarchy = RideAll(threads, Setup::Free);
        // One thread keeps the list order: nothing would run beside anything.
        if (threads > 1) {
            EXPECT_GT(byHierarchy.parallelRuns, 100u) << threads << " threads";
        }
        EXPECT_TRUE(byHierarchy.poses == inOrder.poses) << threads << " threads";
        EXPECT_TRUE(byHierarchy.effects == inOrder.effects) << threads << " threads";
        EXPECT_TRUE(byHierarchy.marks == inOrder.marks) << threads << " threads";
        EXPECT_EQ(byHierarchy.events, gearChanges) << threads << " threads";
    }
}

TEST(BikesInParallel, ABikeNamingAnotherHierarchyKeepsTheFrameStepsInOrder) {
    const Ride inOrder = RideAll(1, Setup::Listening);
    const Ride crossLinked = RideAll(8, Setup::CrossLinked);
    EXPECT_EQ(crossLinked.parallelRuns, 0u);
    EXPECT_TRUE(crossLinked.poses == inOrder.poses);
    EXPECT_TRUE(crossLinked.effects == inOrder.effects);
}

}  // namespace
}  // namespace rivlo
