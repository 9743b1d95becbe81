// Road jobs queued for a composition, and the process-wide read-back switch it sets.
#include <gtest/gtest.h>

#include "terrain/core/composer_world.hpp"
#include "terrain/roads/road.hpp"

using namespace rivlo;
using namespace rivlo::test;
using engine::Bounds;

TEST(ComposerRoads, JobsAreQueuedOnceAndClearedByTheCompositionAndTheFrame) {
    ComposerWorld w;
    w.Grid(1, 1);
    Road& a = w.world.CreateObject("a").AddComponent<Road>();
    Road& b = w.world.CreateObject("b").AddComponent<Road>();
    RoadSystem& rs = w.world.CreateObject("rs").AddComponent<RoadSystem>();
    const Bounds first({10, 0, 10}, {4, 4, 4}), second({90, 0, 90}, {4, 4, 4});
    w.composer->AddRoadJob(&a, &rs, first);
    w.composer->AddRoadJob(&a, &rs, second);
    w.composer->AddRoadJob(&b, &rs, second);
    ASSERT_EQ(w.composer->roadJobs.size(), 2u);
    EXPECT_EQ(w.composer->roadSystems, std::vector<RoadSystem*>{&rs});
    EXPECT_EQ(w.composer->roadUpdateBounds, first);  // later boxes wait for the next composition

    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_FALSE(w.composer->roadUpdateBounds.has_value());
    EXPECT_TRUE(w.composer->roadSystems.empty());
    EXPECT_TRUE(w.composer->roadJobs.empty());  // polled once and cleared by the frame loop

    // An abandoned composition cancels queued road jobs.
    w.composer->AddRoadJob(&a, &rs, first);
    w.composer->CancelModify(false);
    EXPECT_EQ(w.composer->roadJobs.size(), 1u);
    w.composer->CancelModify(true);
    EXPECT_TRUE(w.composer->roadJobs.empty());
}

TEST(ComposerRoads, ModifySetsTheSynchronousReadbackSwitch) {
    ComposerWorld w;
    w.Grid(1, 1);
    w.composer->Modify(false, true, false);
    EXPECT_TRUE(Geoloom::noAsyncReadback);
    w.Tick();
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();  // the frame loop composes asynchronously
    EXPECT_FALSE(Geoloom::noAsyncReadback);
}
