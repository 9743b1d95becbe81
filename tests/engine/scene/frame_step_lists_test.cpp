// The world calls each step only on components whose type has it, and never misses one that
// does: an override that is protected, or inherited from a base between it and Component.
#include <gtest/gtest.h>

#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

struct Quiet : Component {
    static constexpr const char* kTypeName = "Quiet";
};

struct Hidden : Component {
    static constexpr const char* kTypeName = "Hidden";
    int frames = 0, fixed = 0, after = 0;

protected:
    void OnFrame() override { ++frames; }
    void OnFixedStep() override { ++fixed; }
    void OnAfterFrame() override { ++after; }
};

struct Inherited : Hidden {
    static constexpr const char* kTypeName = "Inherited";
};

struct FrameOnly : Component {
    static constexpr const char* kTypeName = "FrameOnly";
    int frames = 0;
    void OnFrame() override { ++frames; }
};

TEST(FrameStepLists, EveryComponentWithAStepGetsItAndTheOthersAreLeftOut) {
    EXPECT_FALSE(TypeInfoOf<Quiet>().hasFrame);
    EXPECT_FALSE(TypeInfoOf<Quiet>().hasFixedStep);
    EXPECT_FALSE(TypeInfoOf<Quiet>().hasAfterFrame);
    EXPECT_TRUE(TypeInfoOf<FrameOnly>().hasFrame);
    EXPECT_FALSE(TypeInfoOf<FrameOnly>().hasAfterFrame);

    World world(testing::IsolatedWorldSettings());
    SceneObject& o = world.CreateObject("O");
    o.AddComponent<Quiet>();
    auto& hidden = o.AddComponent<Hidden>();
    auto& inherited = o.AddComponent<Inherited>();
    auto& frameOnly = o.AddComponent<FrameOnly>();
    for (int i = 0; i < 5; ++i) world.Tick(0.02f);  // one fixed step per frame
    for (const Hidden* h :
         {static_cast<const Hidden*>(&hidden), static_cast<const Hidden*>(&inherited)}) {
        EXPECT_EQ(h->frames, 5);
        EXPECT_EQ(h->fixed, 5);
        EXPECT_EQ(h->after, 5);
    }
    EXPECT_EQ(frameOnly.frames, 5);

    // Disabled and re-enabled, destroyed: the lists follow.
    frameOnly.SetEnabled(false);
    world.Tick(0.02f);
    frameOnly.SetEnabled(true);
    world.Tick(0.02f);
    EXPECT_EQ(frameOnly.frames, 6);
    world.Destroy(hidden);
    world.Tick(0.02f);
    world.Tick(0.02f);
    EXPECT_EQ(inherited.frames, 9);
}

}  // namespace
}  // namespace engine
