// Invalidation merging, culling and the order of the composer's events.
#include <gtest/gtest.h>

#include "terrain/core/composer_world.hpp"

using namespace rivlo;
using namespace rivlo::test;
using engine::Bounds;
using engine::TerrainTile;
using engine::Vector3;

namespace {

// A small box in the middle of tile (x, z) of a grid of 100 m tiles from the origin.
Bounds InTile(int x, int z) { return Bounds({100.0f * x + 50, 0, 100.0f * z + 50}, {10, 10, 10}); }

std::vector<TerrainTile*> Tiles(ComposerWorld& w, std::initializer_list<std::pair<int, int>> xz, int n) {
    std::vector<TerrainTile*> out;
    for (auto [x, z] : xz) out.push_back(&w.Tile(x, z, n));
    return out;
}

}  // namespace

TEST(ComposerInvalidation, MergesRegionsAndKinds) {
    ComposerWorld w;
    Geoloom& g = *w.composer;
    g.Invalidate(InTile(0, 0), InvalidateType::Splats);
    EXPECT_TRUE(g.needUpdate);
    EXPECT_TRUE(g.boundsSet);
    EXPECT_EQ(g.invalidateBounds, InTile(0, 0));
    g.Invalidate(InTile(2, 1), InvalidateType::Splats);
    EXPECT_EQ(g.invalidateBounds, Bounds::FromMinMax({45, -5, 45}, {255, 5, 155}));
    EXPECT_EQ(g.invalidateType, InvalidateType::Splats);  // same kind stays
    g.Invalidate(InTile(0, 0), InvalidateType::Tree);
    EXPECT_EQ(g.invalidateType, InvalidateType::All);  // kinds that differ become All
    // An unbounded invalidation makes the region unbounded; boundsSet keeps its value.
    g.Invalidate(std::nullopt, InvalidateType::All);
    EXPECT_EQ(g.invalidateBounds, UnboundedBox());
    EXPECT_TRUE(g.boundsSet);
    // A fresh pending composition takes the first kind as it is.
    g.needUpdate = false;
    g.Invalidate(std::nullopt, InvalidateType::Tree);
    EXPECT_EQ(g.invalidateType, InvalidateType::Tree);
}

TEST(ComposerInvalidation, ABoundedThenUnboundedInvalidationComposesEveryTile) {
    ComposerWorld w;
    w.Grid(3, 3);
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    w.composer->Invalidate(InTile(2, 2), InvalidateType::All);
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_EQ(raise.calls.applied, w.tiles);
}

TEST(ComposerCulling, TheFirstBoundedCompositionReachesBackToTheOriginThenNarrows) {
    ComposerWorld w;
    w.Grid(3, 3);
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    // First bounded composition: united with the empty box at the origin, so the row from the
    // origin to the stamp is composed.
    w.composer->Invalidate(InTile(2, 0), InvalidateType::All);
    w.Tick();
    EXPECT_EQ(raise.calls.applied, Tiles(w, {{0, 0}, {1, 0}, {2, 0}}, 3));
    EXPECT_EQ(w.composer->lastInvalidBounds, InTile(2, 0));
    EXPECT_FALSE(w.composer->boundsSet);  // cleared once the composition finished

    // The second is united with the first region only.
    raise.calls.applied.clear();
    w.composer->Invalidate(InTile(2, 2), InvalidateType::All);
    w.Tick();
    EXPECT_EQ(raise.calls.applied, Tiles(w, {{2, 0}, {2, 1}, {2, 2}}, 3));

    // A bounded and then an unbounded invalidation compose every tile and leave an unbounded
    // region behind, with which no union is made.
    w.composer->Invalidate(InTile(0, 0), InvalidateType::All);
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_EQ(raise.calls.applied.size(), 3u + 9u);
    raise.calls.applied.clear();
    w.composer->Invalidate(InTile(1, 1), InvalidateType::All);
    w.Tick();
    EXPECT_EQ(raise.calls.applied, Tiles(w, {{1, 1}}, 3));

    // The box of a global texture stamp (x-extent 49999.5) is exactly at the threshold: no union.
    raise.calls.applied.clear();
    w.composer->lastInvalidBounds = Bounds({0, 0, 0}, {99999, 999999, 99999});
    w.composer->Invalidate(InTile(0, 2), InvalidateType::All);
    w.Tick();
    EXPECT_EQ(raise.calls.applied, Tiles(w, {{0, 2}}, 3));
}

TEST(ComposerCulling, AnExplicitListIsNeverNarrowed) {
    ComposerWorld w;
    w.Grid(3, 3);
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    w.composer->explicitTerrains = Tiles(w, {{0, 0}, {2, 2}}, 3);
    w.composer->Invalidate(InTile(2, 2), InvalidateType::All);
    w.composer->lastInvalidBounds = UnboundedBox();  // no union with the origin
    w.Tick();
    EXPECT_EQ(raise.calls.applied, Tiles(w, {{0, 0}, {2, 2}}, 3));
}

TEST(ComposerEvents, CancelBeginAndFinishedFallInOneFrameWithoutSpawners) {
    ComposerWorld w;
    w.Grid(2, 2);
    w.Tick(2);
    w.events.clear();
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    EXPECT_TRUE(w.events.empty());  // the composition runs in the next frame
    w.Tick();
    const std::string f = std::to_string(w.world.time().frameCount());
    EXPECT_EQ(w.events, (std::vector<std::string>{"Cancel@" + f, "Begin@" + f, "Finished@" + f}));
    EXPECT_FALSE(w.composer->IsModifyingTerrain());
    EXPECT_FALSE(w.composer->needUpdate);
    w.Tick(3);
    EXPECT_EQ(w.events.size(), 3u);  // nothing more without a new invalidation
}

TEST(ComposerEvents, ACompositionLeftWithoutTilesIsAbandoned) {
    ComposerWorld w;
    w.Grid(2, 2, {100, 50, 100}, 33, {1000, 0, 1000});
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    w.Tick();
    w.events.clear();
    // Far from every tile, and the union with the origin box does not reach them either.
    w.composer->Invalidate(Bounds({-5000, 0, -5000}, {10, 10, 10}), InvalidateType::All);
    w.Tick();
    const std::string f = std::to_string(w.world.time().frameCount());
    EXPECT_EQ(w.events, (std::vector<std::string>{"Cancel@" + f, "Begin@" + f, "Cancel@" + f, "Finished@" + f}));
    EXPECT_TRUE(raise.calls.applied.empty());
    EXPECT_EQ(raise.calls.initialized, 0);
}

TEST(ComposerEvents, ADisabledComposerKeepsItsInvalidationButDoesNotCompose) {
    ComposerWorld w;
    w.Grid(1, 1);
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    w.composer->SetEnabled(false);
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_TRUE(w.composer->needUpdate);
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(Geoloom::instance(), nullptr);  // cleared when disabled
    w.composer->SetEnabled(true);
    EXPECT_EQ(Geoloom::instance(w.world), w.composer);  // found again by a search
    w.Tick();
    EXPECT_EQ(raise.calls.applied.size(), 1u);
}
