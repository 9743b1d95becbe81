// Object stamps on the scatter world: the per-frame budget, containers, objects on the
// ground, re-compositions that replace rather than add, bounded compositions that keep other
// tiles' objects, a template index out of range, and the ground effects around objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/gpu/texture_2d.hpp"
#include "terrain/core/object_filter_kernel.hpp"
#include "terrain/core/object_stamp.hpp"
#include "terrain/core/terrain_util.hpp"
#include "terrain/scatter/scatter_world.hpp"
#include "terrain/splat/splat_world.hpp"

using namespace rivlo;
using namespace rivlo::test;

namespace {

// A Poisson disc that puts every candidate at its cell's centre.
std::shared_ptr<engine::Texture2D> CentredDisc(engine::GpuDevice& gpu) {
    // The device hands over a uniquely owned texture; release() passes that ownership to the
    // shared pointer, which the stamp then keeps.
    std::shared_ptr<engine::Texture2D> disc(gpu.CreateTexture2D({16, 16, engine::TextureFormat::RGBA8}).release());
    disc->Fill({0.5f, 0.5f, 0, 1});
    return disc;
}

// The density giving `perTile` candidates on a 256 m tile.
float DensityFor(int perTile) { return std::sqrt(static_cast<float>(perTile) / (512.0f * 0.256f * 0.256f)); }

// The stamp's name matters: Container() looks for "Rocks (Container)". The returned reference is
// valid only while the stamp's scene object lives.
ObjectStamp& AddRocks(ScatterWorld& w, int perTile, int templates = 1) {
    ObjectStamp& s = w.AddModifier<ObjectStamp>("Rocks");
    for (int i = 0; i < templates; ++i) s.prototypes.push_back(w.Prop("Rock " + std::to_string(i)));
    s.poissonDisk = CentredDisc(w.world.gpu());
    // Candidates grow with the square of the density, hence the root in DensityFor: 750 / (512 ×
    // 0.256²) is about 22.35, so the density is about 4.73.
    s.density = DensityFor(perTile);
    return s;
}

// Null until the stamp has made its container; Placed() counts that as 0 objects.
engine::SceneObject* Container(ScatterWorld& w) { return w.world.Find("Rocks (Container)"); }
std::size_t Placed(ScatterWorld& w) {
    engine::SceneObject* c = Container(w);
    return c ? c->transform().children().size() : 0;
}

}  // namespace

TEST(ObjectScatter, ABudgetOf1501AFrameUnderOneContainerOnTheGround) {
    ScatterWorld w;
    // 750 candidates on four tiles make 3000 objects, just under two frames' budget.
    AddRocks(w, 750);
    w.ComposeAll();
    std::vector<std::size_t> counts;
    for (int frame = 0; frame < 8; ++frame) {
        w.Tick();
        // Recording starts at the first frame with objects, which skips the frames spent waiting
        // for readbacks, and stops once 3000 is reached. A frame without progress in between would
        // be recorded as a repeated count and fail the comparison: 1501 first, then the remaining
        // 1499.
        if (counts.empty() ? Placed(w) > 0 : counts.back() != 3000) counts.push_back(Placed(w));
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{1501, 3000}));
    int roots = 0;
    // Counts matching roots, as the comparison adds 0 or 1; a second container from splitting the
    // work over frames would give 2.
    for (engine::SceneObject* r : w.world.roots()) roots += r->name() == "Rocks (Container)";
    EXPECT_EQ(roots, 1);
    for (engine::Transform* rock : Container(w)->transform().children()) {
        ASSERT_NEAR(rock->position().y, 0.0f, 0.05f);
        ASSERT_EQ(rock->sceneObject().hideFlags(), engine::HideFlags::None);
    }
    EXPECT_EQ(w.FinishedCount(), 1u);

    // Again: the old objects go, the same number come back, under the same container.
    engine::SceneObject* container = Container(w);
    w.ComposeAll();
    // Six frames leave room for the two frames of readback latency and the two frames of placing.
    w.Tick(6);
    EXPECT_EQ(Container(w), container);
    EXPECT_EQ(Placed(w), 3000u);
    EXPECT_EQ(w.world.gpu().Pool().InUseCount(), 0);
    EXPECT_EQ(w.world.allocations().LiveAllocations(), 0);
}

TEST(ObjectScatter, ACompositionBoundedToOneTileKeepsTheOtherTilesObjects) {
    ScatterWorld w;
    AddRocks(w, 750);
    w.ComposeAll();
    w.Tick(6);
    ASSERT_EQ(Placed(w), 3000u);
    std::vector<engine::SceneObject*> elsewhere;
    for (engine::Transform* rock : Container(w)->transform().children())
        if (rock->position().x > 256 || rock->position().z > 256) elsewhere.push_back(&rock->sceneObject());
    // Three tiles of 750. The stored pointers are later only compared, never dereferenced, so it
    // does no harm if one of the objects was destroyed.
    ASSERT_EQ(elsewhere.size(), 2250u);

    // The bounds lie wholly within tile 0, which spans 0 to 256 m in x and z, so no neighbour
    // needs composing again.
    w.composer->Invalidate(engine::Bounds::FromMinMax({10, -10, 10}, {200, 10, 200}), InvalidateType::All);
    w.Tick(6);
    EXPECT_EQ(Placed(w), 3000u) << "tile 0 replaced, no duplicates";
    std::size_t kept = 0;
    for (engine::Transform* rock : Container(w)->transform().children())
        kept += std::find(elsewhere.begin(), elsewhere.end(), &rock->sceneObject()) != elsewhere.end();
    EXPECT_EQ(kept, 2250u) << "the other tiles' objects are the same objects";
}

TEST(ObjectScatter, ATemplateIndexOutOfRangeSkipsOnlyThatTexel) {
    ScatterWorld w;
    // A filter that puts every candidate at full weight and names template 3 for candidate 5.
    w.world.gpu().Shaders().Register(
        kObjectFilterShader, {{"Test", engine::MrtTexelPass([](const engine::PassContext& c, engine::Vector2 uv, int x, int y,
                                                                   std::span<engine::Vector4, engine::kMaxColorTargets> out) {
                                  // Candidates are laid out row by row, kCandidateRowWidth to a
                                  // row, so this turns a texel back into its candidate number.
                                  const int i = y * kCandidateRowWidth + x;
                                  const bool live = i < static_cast<int>(c.Float(engine::PropertyToId("_InstanceCount")));
                                  // The fourth component is the weight. Texels past the instance
                                  // count get 0 and so place nothing.
                                  out[0] = {uv.x, 0, uv.y, live ? 1.0f : 0.0f};
                                  out[1] = {0, 0, 0, 1};
                                  // The fourth component is the template index. With three
                                  // templates 0 to 2 are valid, which makes 3 the first index out
                                  // of range.
                                  out[2] = {1, 1, 1, i == 5 ? 3.0f : 0.0f};
                              })}});
    AddRocks(w, 100, 3);
    w.ComposeAll();
    w.Tick(6);
    EXPECT_EQ(w.world.log().CountContaining(engine::LogLevel::Error, "Index out of range 3 of 3"), 4u) << "once a tile";
    // 4 × 100 candidates less one skipped on each tile; the candidates after the bad one are still
    // placed.
    EXPECT_EQ(Placed(w), 396u);
}

TEST(ObjectScatter, HiddenObjectsAreRevealedWhenTheStampGoes) {
    ScatterWorld w(2, 0);
    ObjectStamp& s = AddRocks(w, 10);
    s.hideInHierarchy = true;
    w.ComposeAll();
    w.Tick(3);
    // Asserted rather than expected, because the next line reads the first child.
    ASSERT_EQ(Placed(w), 40u);
    EXPECT_TRUE(Container(w)->transform().children()[0]->sceneObject().hiddenFromHierarchy());
    // The reference s dangles from here on, so the checks below go through the container.
    w.world.DestroyImmediate(s.sceneObject());
    EXPECT_EQ(Placed(w), 40u) << "destroying the stamp keeps its objects";
    EXPECT_FALSE(Container(w)->transform().children()[0]->sceneObject().hiddenFromHierarchy());
}

TEST(ObjectScatter, TheHeightEffectRaisesTheGroundUnderTheObjectsTheyStandOn) {
    ScatterWorld w(2, 0);
    ObjectStamp& s = AddRocks(w, 40);
    s.heightModAmount = 2;
    s.heightModWidth = 5;
    w.ComposeAll();
    w.Tick(3);
    ASSERT_EQ(Placed(w), 160u);
    for (engine::Transform* rock : Container(w)->transform().children()) {
        const engine::Vector3 p = rock->position();
        // Tiles are stored row by row along x, then z: a rock at x 300, z 100 belongs to tile 1. A
        // position on the 256 m line counts to the farther tile.
        const engine::TerrainTile& t = *w.tiles[static_cast<std::size_t>((p.z >= 256 ? 2 : 0) + (p.x >= 256 ? 1 : 0))];
        // The rock's own height is checked as well as the ground's: an object placed on the
        // unraised ground would sit at 0 and be buried 2 m deep.
        ASSERT_NEAR(p.y, 2.0f, 0.05f);
        ASSERT_NEAR(t.SampleHeight(p), 2.0f, 0.1f) << "the ground raised under it";
    }
    EXPECT_NEAR(w.tiles[0]->SampleHeight({3, 0, 3}), 0.0f, 1e-3f) << "far from every object";
}

TEST(ObjectScatter, TheLayerEffectPaintsItsLayerAroundEveryObjectOnly) {
    for (const float weight : {1.0f, 0.0f}) {
        // A new world for each weight, so that dirt painted at weight 1 cannot show up in the run
        // at 0.
        ScatterWorld w(2, 0);
        // The grass covers the ground first and takes layer 0, which leaves index 1 for the dirt.
        // The index check below relies on this, also at weight 0, where the dirt is listed but not
        // painted.
        AddTextureStamp(w, "Grass", Layer("Grass"));
        ObjectStamp& s = AddRocks(w, 40);
        s.layer = Layer("Dirt");
        s.layerWeight = weight;
        s.layerWidth = 4;
        w.ComposeAll();
        w.Tick(3);
        ASSERT_EQ(Placed(w), 160u);
        for (engine::TerrainTile* t : w.tiles) ASSERT_EQ(TerrainUtil::FindTextureChannelIndex(*t, s.layer), 1);
        for (engine::Transform* rock : Container(w)->transform().children()) {
            const engine::Vector3 p = rock->position();
            const int tx = p.x >= 256 ? 1 : 0, tz = p.z >= 256 ? 1 : 0;
            const engine::TerrainTile& t = *w.tiles[static_cast<std::size_t>(2 * tz + tx)];
            // Alpha cells of 0.5 m.
            const int cx = static_cast<int>((p.x - 256.0f * static_cast<float>(tx)) * 2.0f);
            // Relative to the tile's own origin: z 300 lies on the second row, and (300 − 256) × 2
            // gives cell 88.
            const int cz = static_cast<int>((p.z - 256.0f * static_cast<float>(tz)) * 2.0f);
            if (weight > 0) {
                EXPECT_GT(AlphaCode(t, cx, cz, 1), 240) << "dirt under the rock at " << p.x << "," << p.z;
                // Four cells are 2 m, half the layer width of 4. The lower bound of 200 leaves
                // room for some falloff towards the edge.
                EXPECT_GT(AlphaCode(t, cx + 4, cz, 1), 200) << "and 2 m beside it";
            } else {
                EXPECT_EQ(AlphaCode(t, cx, cz, 1), 0) << "a layer weight of 0 paints nothing";
            }
        }
        // The rocks stand about 40 m apart: between them the grass is untouched.
        EXPECT_EQ(AlphaCode(*w.tiles[0], 6, 6, 1), 0);
        EXPECT_EQ(AlphaCode(*w.tiles[0], 6, 6, 0), 255);
    }
}
