// What a composition writes back: heights through the ping-pong pair, holes, and what it
// leaves alone; its pooled textures and native buffers; thread-count independence.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/height_field_collider.hpp"
#include "terrain/core/composer_world.hpp"

using namespace rivlo;
using namespace rivlo::test;
using engine::Bounds;
using engine::TerrainTile;

namespace {

// A box over the left half of tile (0, 0) of 100 m tiles.
const Bounds kLeftHalf = Bounds::FromMinMax({-1, -10, -1}, {49, 10, 101});

// Fills every height sample with one value. The fraction is of the tile's size y, which is twice
// the value stored in the height texture, so 0.3 reads back through HeightAt as about 0.15.
void SetAllHeights(TerrainTile& t, float fraction) {
    const int r = t.terrainData->heightmapResolution;
    t.terrainData->SetHeights(0, 0, r, r, std::vector<float>(static_cast<std::size_t>(r * r), fraction));
}

}  // namespace

TEST(ComposerHeights, ModifiersPingPongIntoTheTileAndUntouchedTilesComposeToZero) {
    ComposerWorld w;
    w.Grid(2, 1);
    // The old heights are deliberately not zero, so a zero found on tile 1 later shows that the
    // composition wrote it.
    for (TerrainTile* t : w.tiles) SetAllHeights(*t, 0.3f);  // never read by a composition
    auto& first = w.AddModifier<TestHeightModifier>("first");
    first.box = Bounds::FromMinMax({-1, -10, -1}, {99, 10, 110});  // tile 0 only
    auto& skips = w.AddModifier<TestHeightModifier>("skips");
    skips.writes = false;  // answers false: no swap
    skips.box = first.box;
    auto& second = w.AddModifier<TestHeightModifier>("second");
    second.box = kLeftHalf;
    second.add = 0.0625f;

    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    const TerrainTile& t0 = *w.tiles[0];
    // Height pass texel x evaluates the world at (x + 0.5) · scale: 3.125 m a texel here.
    EXPECT_EQ(ComposerWorld::HeightAt(t0, 0, 0), R16(R16(0.125f) + 0.0625f));
    EXPECT_EQ(ComposerWorld::HeightAt(t0, 15, 7), R16(R16(0.125f) + 0.0625f));
    // The box of "second" ends at x = 49. Texel 15 is evaluated at 15.5 · 3.125 = 48.4, inside it,
    // and texel 16 at 16.5 · 3.125 = 51.6, outside, so only the first modifier counts from here
    // on.
    EXPECT_EQ(ComposerWorld::HeightAt(t0, 16, 7), R16(0.125f));
    EXPECT_EQ(ComposerWorld::HeightAt(t0, 31, 31), R16(0.125f));
    EXPECT_EQ(ComposerWorld::HeightAt(t0, 32, 31), 0.0f);  // evaluated at x = 101.6, outside
    // The modifier was called but left no trace in the heights above, so a false answer must keep
    // the previous result as the next modifier's source.
    EXPECT_EQ(skips.calls.applied.size(), 1u);
    EXPECT_TRUE(ComposerWorld::IsFlatAt(*w.tiles[1], 0.0f));
    // The first composition after enabling brings the CPU heights up to date.
    EXPECT_TRUE(t0.terrainData->IsHeightmapSynced());
    // The texture holds 0.125 where the CPU side reports 0.25, hence the factor of 2.
    EXPECT_FLOAT_EQ(t0.terrainData->GetNormalizedHeight(31, 31), 2 * R16(0.125f));  // fraction of size y
    EXPECT_FALSE(w.composer->firstUpdate);
    // The heights were synced at once, so no tile is left waiting for a save-back.
    EXPECT_TRUE(w.composer->modifiedTerrains.empty());
}

TEST(ComposerHeights, SplatsAndTreeCompositionsLeaveHeightsAlone) {
    for (InvalidateType kind : {InvalidateType::Splats, InvalidateType::Tree}) {
        ComposerWorld w;
        w.Grid(1, 1);
        SetAllHeights(*w.tiles[0], 0.3f);
        const float before = ComposerWorld::HeightAt(*w.tiles[0], 0, 0);
        auto& raise = w.AddModifier<TestHeightModifier>("raise");
        w.composer->Invalidate(std::nullopt, kind);
        // Repeating a kind must keep it. Had the two kinds differed, they would have merged into
        // All, which does write heights.
        w.composer->Invalidate(std::nullopt, kind);
        w.Tick();
        EXPECT_EQ(w.composer->invalidateType, kind);
        // Height modifiers still run for these kinds; it is only the write-back to the tile that
        // is left out.
        EXPECT_EQ(raise.calls.applied.size(), 1u) << InvalidateTypeName(kind);
        EXPECT_TRUE(ComposerWorld::IsFlatAt(*w.tiles[0], before)) << InvalidateTypeName(kind);
        // Makes sure the starting heights really reached the texture, so the flatness check does
        // not pass on an untouched tile.
        EXPECT_NE(before, 0.0f);
    }
}

TEST(ComposerHeights, LaterCompositionsLeaveTheCpuHeightsToTheSaveBack) {
    ComposerWorld w;
    w.Grid(3, 1);
    // With three tiles and two allowed per call, the save-back needs exactly two calls, which
    // exposes the state in between.
    w.composer->options.settings.maxHeightSaveBackPerFrame = 2;
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    // The first composition synced the CPU heights itself, so the deferred save-back shows only
    // from this second one on.
    raise.add = 0.25f;
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    const engine::TerrainData& d0 = *w.tiles[0]->terrainData;
    EXPECT_EQ(ComposerWorld::HeightAt(*w.tiles[0], 3, 3), R16(0.25f));
    EXPECT_FALSE(d0.IsHeightmapSynced());
    // The CPU side still reports the first composition's 0.125 while the texture above already
    // holds 0.25.
    EXPECT_FLOAT_EQ(d0.GetNormalizedHeight(3, 3), 2 * R16(0.125f));
    EXPECT_EQ(w.composer->modifiedTerrains, w.tiles);
    EXPECT_FALSE(w.composer->IsHeightSyncd());

    w.composer->RequestHeightSaveback();  // two tiles a call
    EXPECT_TRUE(d0.IsHeightmapSynced());
    EXPECT_FALSE(w.tiles[2]->terrainData->IsHeightmapSynced());
    EXPECT_FALSE(w.composer->IsHeightSyncd());
    w.composer->RequestHeightSaveback();
    EXPECT_TRUE(w.tiles[2]->terrainData->IsHeightmapSynced());
    EXPECT_TRUE(w.composer->IsHeightSyncd());
    EXPECT_FLOAT_EQ(d0.GetNormalizedHeight(3, 3), 2 * R16(0.25f));

    raise.add = 0.0625f;
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    // Unlike RequestHeightSaveback, this one call brings all three tiles up to date despite the
    // limit of two.
    w.composer->SaveBackToTerrain(false);
    EXPECT_TRUE(w.composer->IsHeightSyncd());
    EXPECT_TRUE(w.composer->modifiedTerrains.empty());
    for (TerrainTile* t : w.tiles) EXPECT_FLOAT_EQ(t->terrainData->GetNormalizedHeight(3, 3), 2 * R16(0.0625f));
}

TEST(ComposerHeights, ThePhysicsHeightFieldFollowsEveryHeightWriteBack) {
    ComposerWorld w;
    w.Grid(1, 1);
    TerrainTile& t = *w.tiles[0];
    auto& collider = t.sceneObject().AddComponent<engine::HeightFieldCollider>();
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    w.Tick();
    for (float add : {0.125f, 0.25f}) {  // the second write-back leaves the CPU heights stale
        raise.add = add;
        w.composer->Invalidate(std::nullopt, InvalidateType::All);
        w.Tick();
        ASSERT_EQ(collider.heights().size(), 33u * 33u);
        // Heights are stored row by row, 33 to a row, so this index is column 7 of row 5.
        EXPECT_FLOAT_EQ(collider.heights()[5 * 33 + 7], R16(add));
        EXPECT_FLOAT_EQ(collider.maxHeight(), R16(add) * 100);
    }
    // The collider has the newest heights although the CPU copy is stale, so it cannot have been
    // fed from that copy.
    EXPECT_FALSE(t.terrainData->IsHeightmapSynced());
}

TEST(ComposerHoles, HoleModifiersCutEveryTileAndTheirRemovalResetsHolesOnce) {
    ComposerWorld w;
    w.Grid(2, 1);
    auto& collider = w.tiles[0]->sceneObject().AddComponent<engine::HeightFieldCollider>();
    auto& cut = w.AddModifier<TestHoleModifier>("cut");
    cut.box = kLeftHalf;  // bounds are not tested by the hole pass: tile 1 is visited too
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_EQ(cut.calls.applied, w.tiles);
    EXPECT_EQ(w.composer->holeCount, 1);
    EXPECT_TRUE(w.composer->needHoleSync);
    // This reference is read again after later compositions, so the test relies on the tile
    // keeping the same texture object.
    const engine::RenderTexture& holes = w.tiles[0]->terrainData->holesTexture();
    // Holes belong to the cells between height samples, so 33 samples a side give 32 cells.
    EXPECT_EQ(holes.Width(), 32);
    // Zero marks a hole and one solid ground. Cell 3 spans x from 9.4 to 12.5, inside the box that
    // ends at 49; cell 20 begins at 62.5 and stays solid.
    EXPECT_EQ(holes.LoadChannel(3, 3, 0), 0.0f);
    EXPECT_EQ(holes.LoadChannel(20, 3, 0), 1.0f);
    EXPECT_TRUE(collider.IsHoleCell(3, 3));
    EXPECT_FALSE(collider.IsHoleCell(20, 3));
    EXPECT_TRUE(ComposerWorld::IsFlatAt(*w.tiles[1], 0.0f));

    // Removing the last hole modifier makes every composed tile solid once.
    cut.SetEnabled(false);
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_EQ(w.composer->holeCount, 0);
    EXPECT_EQ(holes.LoadChannel(3, 3, 0), 1.0f);
    EXPECT_FALSE(collider.IsHoleCell(3, 3));
    // The reset's copies may leave the CPU holes of tiles without a collider behind: they
    // still need the save-back.
    EXPECT_TRUE(w.composer->needHoleSync);
    w.composer->SaveBackToTerrain(false);
    EXPECT_FALSE(w.composer->needHoleSync);
    // The CPU copy is checked only after the save-back, since it may lag behind the texture until
    // then.
    EXPECT_FALSE(w.tiles[0]->terrainData->IsHole(3, 3));

    // Later compositions leave the holes alone.
    const bool hole[1] = {false};
    // False means a hole here. This one is cut by hand after the single reset, so it survives only
    // if a composition without hole modifiers no longer touches the holes.
    w.tiles[0]->terrainData->SetHoles(0, 0, 1, 1, hole);
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_EQ(holes.LoadChannel(0, 0, 0), 0.0f);
}

TEST(ComposerResources, EveryPooledTextureAndNativeBufferIsReleasedAlsoWhenCancelled) {
    ComposerWorld w;
    w.Grid(2, 2);
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    auto& paint = w.AddModifier<TestTextureModifier>("paint");
    paint.needCurvature = paint.needFlow = true;  // the optional maps are made and released too
    auto& cut = w.AddModifier<TestHoleModifier>("cut");
    cut.box = kLeftHalf;
    engine::GpuDevice& gpu = w.world.gpu();
    // Marked before the first composition, so the later checks cover every texture taken from the
    // pool since then, including those of the cancelled run.
    const auto mark = gpu.Pool().BeginScope();
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_TRUE(gpu.Pool().Outstanding(mark).empty());
    EXPECT_EQ(gpu.Pool().InUseCount(), 0);
    // These tiles have 33 height samples a side, so the mask gets the lower limit of 512 and not a
    // size near 33.
    EXPECT_EQ(raise.lastMaskSize, 512);

    // A composition cancelled by the next one, and one abandoned for want of tiles.
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.composer->Modify(false, false, false);
    w.composer->Invalidate(Bounds({-5000, 0, -5000}, {1, 1, 1}), InvalidateType::All);
    // An unbounded last region prevents a union with the earlier one. Otherwise the joined box
    // could reach the grid, and the composition would not be abandoned.
    w.composer->lastInvalidBounds = UnboundedBox();
    w.Tick();
    EXPECT_TRUE(gpu.Pool().Outstanding(mark).empty());
    EXPECT_EQ(w.world.allocations().LiveAllocations(), 0);
}

TEST(ComposerMaskSize, FollowsTheFirstTilesResolutions) {
    struct Case {
        int heights, alpha, mask;
    };
    // The cases fit one rule: take the larger of heights − 1 and alpha, then keep it within 512
    // and 1024. For 1025 / 768 that is 1024, 2049 / 2048 is cut to 1024, and 257 / 256 is raised
    // to 512.
    for (Case c : {Case{513, 512, 512}, Case{1025, 1024, 1024}, Case{2049, 2048, 1024}, Case{257, 256, 512},
                   Case{1025, 768, 1024}, Case{769, 768, 768}, Case{33, 32, 512}})
        EXPECT_EQ(Geoloom::MaskSize(c.heights, c.alpha), c.mask) << c.heights << " / " << c.alpha;
}

TEST(ComposerDeterminism, MapsDoNotDependOnTheThreadCount) {
    // Builds a new world on each call, so the two runs share no state and differ only in their
    // thread count.
    auto compose = [](int threads) {
        ComposerWorld w(threads);
        w.Grid(2, 2, {100, 50, 100}, 129);
        auto& a = w.AddModifier<TestHeightModifier>("a");
        a.box = Bounds::FromMinMax({30, -10, 20}, {170, 10, 130});
        auto& b = w.AddModifier<TestHeightModifier>("b");
        b.box = kLeftHalf;
        b.add = 0.01f;
        auto& cut = w.AddModifier<TestHoleModifier>("cut");
        // This box surrounds (100, 100), the corner where all four tiles meet, so every tile gets
        // some hole cells.
        cut.box = Bounds::FromMinMax({90, -10, 90}, {110, 10, 110});
        w.composer->Invalidate(std::nullopt, InvalidateType::All);
        w.Tick();
        // The bytes are copied out because the world and its textures are gone when the lambda
        // returns.
        std::vector<std::byte> bytes;
        for (TerrainTile* t : w.tiles) {
            for (const engine::RenderTexture* m : {&t->terrainData->heightmapTexture(), &t->terrainData->holesTexture()}) {
                const auto b0 = m->Bytes();
                bytes.insert(bytes.end(), b0.begin(), b0.end());
            }
        }
        return bytes;
    };
    const std::vector<std::byte> one = compose(1);
    // Compares raw bytes with no tolerance, so even a difference in the last bit of one texel
    // fails.
    EXPECT_EQ(one, compose(8));
    // Two empty results would also compare equal, so this shows that there was something to
    // compare.
    EXPECT_FALSE(one.empty());
}
