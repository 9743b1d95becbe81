// Tree stamps scatter trees over the composed tiles: counts, positions, prototype indexes,
// occlusion between stamps, the height effect, cancellation, the synchronous mode and thread
// independence.
#include <algorithm>
#include <cmath>

#include "engine/gpu/gpu_device.hpp"
#include "engine/jobs/allocator.hpp"
#include "tree_world.hpp"

using namespace rivlo;
using namespace rivlo::test;

// Runs tree stamps through whole compositions on four 256 m tiles and reads the trees back from
// the terrain data. Adding or enabling a stamp invalidates the composer; ticking then composes the
// tiles, and the trees follow some frames later, once the read-back has arrived and the jobs have
// run. Stamps are therefore set up before the first tick, and tree counts are read after the
// finish event. Without filters or occlusion each candidate becomes a tree, so the expected total
// is four times InstanceCount(density, 0.256).
TEST(TreeStamps, OneGlobalStampFillsEveryTileWithTheCandidateCount) {
    TreeWorld w;
    w.world.gpu().SetReadbackLatency(2);
    w.AddTreeStamp("Trees", 8);
    const int frames = w.ComposeAndFinish();
    // ComposeAndFinish gives −1 if the end never comes and 0 if it comes in the composing frame; a
    // read-back latency of 2 rules out both.
    ASSERT_GT(frames, 0);
    EXPECT_LE(frames, 5);
    ASSERT_EQ(TreeStamp::InstanceCount(8, 0.256f), 2147);
    for (engine::TerrainTile* t : w.tiles) {
        const engine::TerrainData& d = *t->terrainData;
        ASSERT_EQ(d.treeInstanceCount(), 2147) << t->sceneObject().name();
        for (const engine::TreeInstance& i : d.treeInstances) {
            // Positions are fractions of the tile, not metres, hence the range 0 to 1 on x and z.
            ASSERT_GE(i.position.x, 0.0f);
            ASSERT_LE(i.position.x, 1.0f);
            ASSERT_GE(i.position.z, 0.0f);
            ASSERT_LE(i.position.z, 1.0f);
            ASSERT_NEAR(i.position.y, 0.0f, 1e-3f);
            ASSERT_GE(i.prototypeIndex, 0);
            ASSERT_LT(i.prototypeIndex, static_cast<int>(d.treePrototypes.size()));
        }
    }
    EXPECT_EQ(w.TreeCount(), 8588);
    // Pooled textures and job arrays must all be back once the composition has finished.
    EXPECT_EQ(w.world.gpu().Pool().InUseCount(), 0);
    EXPECT_EQ(w.world.allocations().LiveAllocations(), 0);
}

namespace {

// A prototype told apart from others by its bend factor.
TreePrototypeSerializable Prototype(float bend) {
    TreePrototypeSerializable p;
    p.bendFactor = bend;
    return p;
}

// Composed height (metres) of the tile's GPU height map at tile uv.
float HeightAt(const engine::TerrainTile& t, float u, float v) {
    const engine::RenderTexture& h = t.terrainData->heightmapTexture();
    // uv 1 lands on the last texel, not one past it. Capping the cell at size − 2 keeps its right
    // and upper neighbours inside the map: with 513 texels, u = 1 gives fx = 512, x0 = 511 and tx
    // = 1.
    const float fx = u * static_cast<float>(h.Width() - 1), fz = v * static_cast<float>(h.Height() - 1);
    const int x0 = std::min(static_cast<int>(fx), h.Width() - 2), z0 = std::min(static_cast<int>(fz), h.Height() - 2);
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    auto at = [&](int x, int z) { return h.LoadChannel(x, z, 0); };
    const float a = at(x0, z0) + (at(x0 + 1, z0) - at(x0, z0)) * tx;
    const float b = at(x0, z0 + 1) + (at(x0 + 1, z0 + 1) - at(x0, z0 + 1)) * tx;
    // The map stores heights at half scale, so a stored 0.05 on a tile 100 m high is 0.05 · 2 ·
    // 100 = 10 m.
    return (a + (b - a) * tz) * 2.0f * t.terrainData->size.y;
}

}  // namespace

TEST(TreeStamps, TreesOfALaterStampKeepTheirDistanceFromAnEarlierOne) {
    TreeWorld w;
    TreeStamp& first = w.AddTreeStamp("Sparse", 2);
    // The two stamps need differing prototypes: equal ones would share an index, and TreesOf could
    // not separate the stamps' trees.
    first.prototypes = {Prototype(1)};
    TreeStamp& second = w.AddTreeStamp("Dense", 8);
    second.prototypes = {Prototype(2)};
    second.minDistanceFromTree = 5;
    ASSERT_GT(w.ComposeAndFinish(), 0);
    const auto a = TreesOf(w.tiles, 0), b = TreesOf(w.tiles, 1);
    // Minimum sizes keep the distance check meaningful, since NearestDistance of an empty set is
    // huge and would pass.
    ASSERT_GT(a.size(), 400u);
    ASSERT_GT(b.size(), 500u);
    EXPECT_GE(NearestDistance(a, b), 5.0f - 1.3f);
}

TEST(TreeStamps, ChildrenKeepAwayFromAParentThatOccludesNothing) {
    // The parent keeps nobody else away, but its child asks for its field: the parent must still
    // mark its own trees for that field to exist.
    TreeWorld w;
    TreeStamp& parent = w.AddTreeStamp("Parent", 2);
    parent.prototypes = {Prototype(1)};
    parent.occludeOthers = false;
    TreeStamp& child = w.AddTreeStamp("Child", 8, &parent.transform());
    child.prototypes = {Prototype(2)};
    child.minDistanceFromParent = 5;
    // The child's distance to its parent has to raise this request even though occludeOthers is
    // off. Testing it before composing separates a missing request from a wrong field.
    ASSERT_TRUE(parent.NeedToGenerateSDFForChilden());
    ASSERT_GT(w.ComposeAndFinish(), 0);
    const auto a = TreesOf(w.tiles, 0), b = TreesOf(w.tiles, 1);
    ASSERT_GT(b.size(), 500u);
    EXPECT_GE(NearestDistance(a, b), 5.0f - 1.3f);
}

TEST(TreeStamps, TheHeightEffectRaisesAndLowersTheGroundAroundEveryTree) {
    for (float amount : {2.0f, -2.0f}) {
        SCOPED_TRACE(amount);
        TreeWorld w;
        // A base at 10 m so that lowering has room.
        auto& base = w.AddModifier<TestHeightModifier>("Base");
        // Stored heights are metres over twice the tile height of 100 m, so 10 m is 0.05.
        base.add = 10.0f / 200.0f;
        TreeStamp& s = w.AddTreeStamp("Sparse", 1);
        s.heightModAmount = amount;
        s.heightModWidth = 5;
        ASSERT_GT(w.ComposeAndFinish(), 0);
        const auto trees = w.TreePositions();
        // Density 1 gives 512 · 0.065536 = 33.55, so 34 trees a tile and 136 in all; so few leave
        // plenty of untouched ground between them.
        ASSERT_EQ(trees.size(), 4u * static_cast<std::size_t>(TreeStamp::InstanceCount(1, 0.256f)));
        for (engine::TerrainTile* t : w.tiles) {
            const engine::Vector3 corner = t->GetPosition();
            for (const engine::TreeInstance& i : t->terrainData->treeInstances) {
                ASSERT_NEAR(HeightAt(*t, i.position.x, i.position.z), 10.0f + amount, 0.05f);
                // The tree's y is a fraction of the tile height and must include the stamp's own
                // height change: 0.12 for +2 m, 0.08 for −2 m.
                ASSERT_NEAR(i.position.y * t->terrainData->size.y, 10.0f + amount, 0.05f) << "trees stand on the ground";
            }
            const engine::RenderTexture& h = t->terrainData->heightmapTexture();
            int far = 0;
            for (int z = 0; z < h.Height(); z += 4)
                for (int x = 0; x < h.Width(); x += 4) {
                    // 513 texels span 256 m, so neighbours are 0.5 m apart and every fourth one
                    // samples the ground each 2 m.
                    const engine::Vector2 p{corner.x + 0.5f * static_cast<float>(x), corner.z + 0.5f * static_cast<float>(z)};
                    // Ground within the 5 m effect width, plus a margin, is left out. The trees of
                    // all tiles are tested because one just across a border may reach this texel.
                    if (NearestDistance({p}, trees) < 6.5f) continue;
                    ++far;
                    // The tolerance is 200 / 65535 m, about 3 mm: one step of a 16-bit height.
                    ASSERT_NEAR(h.LoadChannel(x, z, 0) * 200.0f, 10.0f, 1e-3f * 200.0f / 65.535f) << x << "," << z;
                }
            // Guards against a loop that skipped every texel and so checked nothing.
            EXPECT_GT(far, 1000);
        }
    }
}

TEST(TreeStamps, ASecondCompositionCancelsTheFirstWhoseTreesAreNeverWritten) {
    TreeWorld w;
    // The long latency keeps the first generation's read-back pending when the second composition
    // starts.
    w.world.gpu().SetReadbackLatency(3);
    TreeStamp& s = w.AddTreeStamp("Trees", 8);
    w.Tick();  // the composition of the first generation
    ASSERT_EQ(w.events.size(), 2u);
    s.density = 4;  // the second generation places fewer trees
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    std::vector<int> counts;
    bool busyUntilFinish = true;
    for (int i = 0; i < 12 && w.FinishedCount() == 0; ++i) {
        w.Tick();
        counts.push_back(w.TreeCount());
        // The flag is sampled in unfinished frames alone, as it may drop in the frame that reports
        // the finish.
        if (w.FinishedCount() == 0) busyUntilFinish &= SpawnProcessor::IsModifyingTerrain;
    }
    ASSERT_EQ(w.FinishedCount(), 1u);
    EXPECT_TRUE(busyUntilFinish);
    EXPECT_TRUE(w.composer->spawnProcessor->treeJobHolders.empty());
    // Density 4 gives 537 trees a tile, 2148 in all. A total of 8588 would be the cancelled
    // generation, and a value in between a half-written set.
    for (int c : counts) EXPECT_TRUE(c == 0 || c == 4 * TreeStamp::InstanceCount(4, 0.256f)) << c;
    EXPECT_EQ(w.TreeCount(), 4 * TreeStamp::InstanceCount(4, 0.256f));
    std::vector<std::string> kinds;
    // Events read like "Begin@12"; the frame number is cut off so that just their order is
    // compared.
    for (const std::string& e : w.events) kinds.push_back(e.substr(0, e.find('@')));
    // Each composition announces a cancel before it begins, even the first with nothing to cancel,
    // and just the second one finishes.
    EXPECT_EQ(kinds, (std::vector<std::string>{"Cancel", "Begin", "Cancel", "Begin", "Finished"}));
    // Extra frames give late results of the cancelled generation time to arrive; they must not
    // cause another finish or leave anything allocated.
    w.Tick(4);
    EXPECT_EQ(w.FinishedCount(), 1u);
    EXPECT_EQ(w.world.allocations().LiveAllocations(), 0);
    EXPECT_EQ(w.world.gpu().Pool().InUseCount(), 0);
}

TEST(TreeStamps, SynchronousModeKeepsIdenticalTreesUntilReplacedAndDropsThemWhenAPrototypeChanges) {
    TreeWorld w;
    TreeStamp& s = w.AddTreeStamp("Trees", 4);
    // Adding the stamp has already invalidated the composer; without this reset the next tick
    // would compose again by itself.
    w.composer->needUpdate = false;  // compose by hand instead of by the enable invalidation
    w.composer->Modify(false, true, false);
    w.Tick();
    const int expected = 4 * TreeStamp::InstanceCount(4, 0.256f);
    ASSERT_EQ(w.TreeCount(), expected) << "complete after the first frame's tree step";
    // A copy, because the next composition replaces the tile's own list.
    const std::vector<engine::TreeInstance> before = w.tiles[0]->terrainData->treeInstances;

    w.composer->Modify(false, false, false);
    // Read with no tick in between, so it shows what Modify itself does to existing trees.
    EXPECT_EQ(w.TreeCount(), expected) << "an identical composition keeps the trees until it replaces them";
    ASSERT_GT(w.ComposeAndFinish(), 0);
    // Equal element by element, so order and random draws repeat as well as the count.
    EXPECT_EQ(w.tiles[0]->terrainData->treeInstances, before);

    s.prototypes[0].bendFactor = 0.5f;
    w.composer->Modify(false, false, false);
    EXPECT_EQ(w.TreeCount(), 0) << "a changed prototype clears the trees at once";
    ASSERT_GT(w.ComposeAndFinish(), 0);
    EXPECT_EQ(w.TreeCount(), expected);
}

TEST(TreeStamps, DisablingAStampRemovesItsTreesEvenWhenAnotherSharesItsPrototype) {
    TreeWorld w;
    TreeStamp& a = w.AddTreeStamp("A", 2);
    TreeStamp& b = w.AddTreeStamp("B", 4);
    // Without this, B would give up candidates close to A's trees and the total would fall short
    // of 4 · (134 + 537) = 2684.
    b.occludedByOthers = false;
    ASSERT_GT(w.ComposeAndFinish(), 0);
    ASSERT_EQ(w.TreeCount(), 4 * (TreeStamp::InstanceCount(2, 0.256f) + TreeStamp::InstanceCount(4, 0.256f)));
    b.SetEnabled(false);
    ASSERT_GT(w.ComposeAndFinish(), 0);
    // Both stamps use the default prototype, so the index cannot tell whose trees remain; the
    // count of 536 shows that B's are gone.
    EXPECT_EQ(w.TreeCount(), 4 * TreeStamp::InstanceCount(2, 0.256f));
    a.SetEnabled(false);
    EXPECT_EQ(w.ComposeAndFinish(), 0) << "no spawner: done in the composing frame";
    EXPECT_EQ(w.TreeCount(), 0);
}

TEST(TreeStamps, ResultsDoNotDependOnTheThreadCount) {
    // Noise, two weighted prototypes and a height range bring the random draws into the result, so
    // a dependence on thread timing would have somewhere to show.
    auto run = [](int threads) {
        TreeWorld w(threads);
        TreeStamp& s = w.AddTreeStamp("Trees", 6);
        s.filterSet.weightNoise.noiseType = NoiseType::FBM;
        s.filterSet.weightNoise.frequency = 8;
        s.prototypes.resize(2);
        s.prototypes[1].bendFactor = 1;
        s.randomizations.resize(2);
        s.randomizations[1].weight = 3;
        s.randomizations[0].scaleHeightRange = {0.5f, 1.5f};
        // An EXPECT, since a fatal assertion returns without a value and cannot be used in a
        // lambda that returns the trees.
        EXPECT_GT(w.ComposeAndFinish(), 0);
        std::vector<engine::TreeInstance> all;
        for (engine::TerrainTile* t : w.tiles)
            all.insert(all.end(), t->terrainData->treeInstances.begin(), t->terrainData->treeInstances.end());
        return all;
    };
    const auto one = run(1);
    EXPECT_GT(one.size(), 1000u);
    // Without noise there would be 4 · 1208 = 4832 trees; fewer proves that the weights took
    // effect.
    EXPECT_LT(one.size(), 4u * static_cast<std::size_t>(TreeStamp::InstanceCount(6, 0.256f))) << "the noise thins them";
    // Compares order too, so eight threads must write the trees in the same sequence as one.
    EXPECT_EQ(one, run(8));
}

TEST(TreeStamps, PrototypesWithoutRandomisationRecordsStillPlaceTrees) {
    TreeWorld w;
    TreeStamp& s = w.AddTreeStamp("Trees", 1);
    // Leaves one prototype with no record beside it; all 34 candidates a tile must still be
    // placed, without an error logged.
    s.randomizations.clear();
    ASSERT_GT(w.ComposeAndFinish(), 0);
    EXPECT_EQ(w.TreeCount(), 4 * TreeStamp::InstanceCount(1, 0.256f));
    EXPECT_TRUE(w.Errors().empty());
}

TEST(TreeStamps, NoDiscOrNoPrototypesPlacesNothing) {
    TreeWorld w;
    TreeStamp& a = w.AddTreeStamp("NoDisc", 2);
    a.poissonDisk.reset();
    TreeStamp& b = w.AddTreeStamp("NoPrototypes", 2);
    b.prototypes.clear();
    // A working stamp beside the two empty ones gives the composition trees to wait for, and its
    // 136 trees must be the whole total.
    w.AddTreeStamp("Trees", 1);
    ASSERT_GT(w.ComposeAndFinish(), 0);
    EXPECT_EQ(w.TreeCount(), 4 * TreeStamp::InstanceCount(1, 0.256f));
}
