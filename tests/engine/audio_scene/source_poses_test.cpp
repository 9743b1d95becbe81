// Every frame each live source's voice takes its transform's world position, whichever root
// object it hangs under and however many worker threads read the poses.
#include <cmath>
#include <vector>

#include "audio_scene_fixture.hpp"

namespace engine::testing {
namespace {

struct Car {
    SceneObject* root = nullptr;
    AudioSource* engine = nullptr;
    AudioSource* horn = nullptr;
};

// Forty cars (more than one batch of roots), each with a looping engine under a child object
// and a muted horn on the root; the cars move every frame, one source changes root half way
// and another is destroyed. Returns every voice position after every frame, in car order.
struct Ride {
    std::vector<Vector3> positions;
    std::vector<int> sounding;
};

Ride RideCars(int threads) {
    WorldSettings settings = TestWorldSettings("audio-source-poses");
    settings.workerThreads = threads;
    World world(settings);
    AudioSystem& audio = world.system<AudioSystem>();
    std::vector<Car> cars;
    for (int i = 0; i < 40; ++i) {
        Car c;
        c.root = &world.CreateObject("Car");
        c.root->transform().SetPosition({static_cast<float>(i) * 3, 0, 0});
        c.root->transform().SetLocalScale({1, 1.5f, 1});
        SceneObject& bay = world.CreateObject("Bay", &c.root->transform());
        bay.transform().SetLocalPosition({0, 0.5f, 1.25f});
        c.engine = &bay.AddComponent<AudioSource>();
        c.engine->SetPlayOnAwake(false);
        c.engine->SetClip(audio_test::ConstantClip(4800, 0.25f));
        c.engine->SetLoop(true);
        c.engine->Play();
        c.horn = &c.root->AddComponent<AudioSource>();
        c.horn->SetPlayOnAwake(false);
        c.horn->SetClip(audio_test::ConstantClip(4800, 0.25f));
        c.horn->SetMute(true);
        c.horn->Play();
        cars.push_back(c);
    }
    Ride ride;
    for (int frame = 0; frame < 12; ++frame) {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const float a = 0.3f * static_cast<float>(frame) + static_cast<float>(i);
            cars[i].root->transform().SetPositionAndRotation({static_cast<float>(i) * 3 + std::sin(a), 0, a},
                                                             Quaternion::Euler({0, 20 * a, 0}));
        }
        if (frame == 5) cars[3].engine->sceneObject().transform().SetParent(&cars[30].root->transform(), false);
        if (frame == 7) world.Destroy(cars[9].engine->sceneObject());
        world.Tick(kFrame);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            if (!(frame >= 7 && i == 9)) {
                EXPECT_EQ(cars[i].engine->voice()->Position(), cars[i].engine->transform().position())
                    << "car " << i << ", frame " << frame;
                ride.positions.push_back(cars[i].engine->voice()->Position());
            }
            EXPECT_EQ(cars[i].horn->voice()->Position(), cars[i].root->transform().position());
            ride.positions.push_back(cars[i].horn->voice()->Position());
        }
        ride.sounding.push_back(audio.lastFrame().soundingSources);
    }
    return ride;
}

TEST(AudioSourcePoses, VoicesFollowTheirTransformsOnAnyThreadCount) {
    const Ride one = RideCars(1);
    const Ride eight = RideCars(8);
    EXPECT_EQ(one.sounding.front(), 40) << "the engines sound, the muted horns do not count";
    EXPECT_EQ(one.sounding.back(), 39) << "a destroyed source counts no more";
    EXPECT_EQ(one.sounding, eight.sounding);
    ASSERT_EQ(one.positions.size(), eight.positions.size());
    for (std::size_t i = 0; i < one.positions.size(); ++i) ASSERT_EQ(one.positions[i], eight.positions[i]) << i;
}

}  // namespace
}  // namespace engine::testing
