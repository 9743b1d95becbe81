// The exact parts around the tree kernel: candidate counts, the unpack of read-back texels, the
// random texture and the stamp's revision and records.
#include <gtest/gtest.h>

#include "engine/gpu/half.hpp"
#include "engine/jobs/allocator.hpp"
#include "terrain/core/tree_job_holder.hpp"
#include "terrain/trees/random_texture.hpp"
#include "terrain/trees/tree_stamp.hpp"
#include "terrain/trees/xorshift.hpp"

using namespace rivlo;

// Checks the exact, value-level parts of tree placement without composing a world. Candidate
// counts come from density and scale, then rows from the count. The unpack job is fed hand-made
// texels, the random texture is compared with a generator replayed from the same seed, and the
// stamp's records are checked bit by bit. Inputs are chosen so that rounding, skipping and slot
// choice each show up in an exact result.
TEST(TreeRecords, CandidateCountsAndRows) {
    struct Case {
        float density, scale;
        int count, rows;
    };
    // The count is 512 · density² · scale², rounded, so density enters squared: {2, 0.5} gives 512
    // · 4 · 0.25 = 512. A row holds 512 candidates and a started row counts whole: 2147 needs 5
    // rows because 4 hold just 2048.
    const Case cases[] = {
        {8, 0.256f, 2147, 5},   // round(64 · 512 · 0.256²)
        {1, 1, 512, 1},         // one full row
        {1, 0.03125f, 0, 0},    // 0.5 rounds to even 0: no candidates, no rows
        {0, 1, 0, 0},
        {2, 0.5f, 512, 1},
        {1.0010005f, 1, 513, 2},  // one candidate over a row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        const int n = TreeStamp::InstanceCount(c.density, c.scale);
        EXPECT_EQ(n, c.count);
        EXPECT_EQ(TreeStamp::YCount(n), c.rows);
    }
}

TEST(TreeRecords, UnpackSkipsUnplacedTexelsAndPrototypesTheTileLacks) {
    engine::AllocationTracker tracker;
    // The texels go through half precision like read-back data, so 0.1 is stored slightly off
    // while 0.25 and 0.5 stay exact.
    auto half4 = [](float x, float y, float z, float w) {
        return Half4{engine::FloatToHalf(x), engine::FloatToHalf(y), engine::FloatToHalf(z), engine::FloatToHalf(w)};
    };
    // x, y, z hold the position and w the weight; a tree needs a weight above 0, so 0.5 passes
    // while 0 and −1 do not.
    const std::vector<Half4> placement = {half4(0.25f, 0.1f, 0.5f, 1), half4(0.5f, 0, 0.5f, 0), half4(0.75f, 0.2f, 0.1f, -1),
                                          half4(0.1f, 0.05f, 0.9f, 0.5f), half4(0.2f, 0, 0.2f, 1), half4(0.3f, 0, 0.3f, 1)};
    // x draws the prototype slot; y, z and w become height scale, width scale and rotation.
    const std::vector<Half4> randoms = {half4(1.5f, 2, 3, 0.5f), half4(0, 1, 1, 0), half4(0, 1, 1, 0),
                                        half4(-1.5f, 1, 1, 1), half4(0, 1, 1, 0), half4(2, 1, 1, 0)};
    const std::vector<int> indexes = {3, 7, -1};  // a mapping of −1: the tile lacks that prototype
    UnpackTreeInstanceJob job;
    // The job reports its result through a one-element array, and the tree array has room for the
    // case where every texel places a tree.
    job.count = engine::NativeArray<int>(1, engine::Allocator::TempJob, tracker);
    job.trees = engine::NativeArray<engine::TreeInstance>(static_cast<int>(placement.size()), engine::Allocator::TempJob, tracker);
    job.placementData = placement;
    job.randomData = randoms;
    job.treeIndexes = indexes;
    job.Execute();
    // Texel 0: draw 1.5 → slot 1 → 7. Texels 1, 2: weight 0 and −1. Texel 3: draw −1.5 → −1 →
    // slot 2 (modulo kept non-negative) → −1 → skipped. Texel 4: slot 0 → 3. Texel 5: slot 2 → −1.
    ASSERT_EQ(job.count[0], 2);
    const engine::TreeInstance& a = job.trees[0];
    EXPECT_EQ(a.prototypeIndex, 7);
    EXPECT_FLOAT_EQ(a.position.x, 0.25f);
    EXPECT_NEAR(a.position.y, 0.2f, 1e-3f) << "twice the stored height";
    EXPECT_FLOAT_EQ(a.heightScale, 2);
    EXPECT_FLOAT_EQ(a.widthScale, 3);
    EXPECT_FLOAT_EQ(a.rotation, 0.5f);
    EXPECT_EQ(a.color, (engine::Color32{255, 255, 255, 255}));
    // The second tree comes from texel 4 but sits at index 1: results are packed in texel order,
    // with no gaps for skipped texels.
    EXPECT_EQ(job.trees[1].prototypeIndex, 3);
    // Both arrays must be disposed before the tracker is read, or they would still count as live.
    job.count.Dispose();
    job.trees.Dispose();
    EXPECT_EQ(tracker.LiveAllocations(), 0);
}

TEST(TreeRecords, RandomTextureHoldsTheGeneratorsDrawsInRowOrder) {
    const engine::Texture2D& t = RandomTexture();
    ASSERT_EQ(t.Width(), 64);
    ASSERT_EQ(t.Format(), engine::TextureFormat::RGBA16F);
    // A fresh generator with the texture's seed replays its contents: four draws per texel in the
    // order x, y, z, w, along each row and then on to the next.
    XorShift32 rng{8381406u};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 64; ++x) {
            const engine::Vector4 v = t.Load(x, y);
            // The texture stores halves, so the draw is quantised the same way before the exact
            // comparison.
            for (float c : {v.x, v.y, v.z, v.w}) ASSERT_EQ(c, engine::QuantizeHalf(rng.Next()));
        }
    // Peek maps the untouched state to [0, 1) by its top 23 bits: 8381406 >> 9 = 16369, over 2^23
    // about 0.00195.
    EXPECT_FLOAT_EQ(XorShift32{8381406u}.Peek(), static_cast<float>(8381406u >> 9) / 8388608.0f);
}

TEST(TreeRecords, RandomisationFlagsAndRevision) {
    TreeStamp::Randomization r;
    r.flags = 0;
    EXPECT_TRUE(r.disabled()) << "bit 4 clear means disabled";
    EXPECT_TRUE(r.randomRotation());
    EXPECT_TRUE(r.densityByWeight());
    EXPECT_TRUE(r.randomScale());
    EXPECT_FALSE(r.lockScaleWidthHeight());
    r.setRandomRotation(false);
    r.setLockScaleWidthHeight(true);
    // Turning rotation off sets a bit rather than clearing one, which is why zeroed flags read as
    // random rotation on.
    EXPECT_EQ(r.flags, 0x4 | 0x2);

    TreeStamp s;
    s.randomizations.resize(2);
    s.randomizations[0].flags = 0;
    s.randomizations[1].flags = 0x40;
    // The revision adds bit 0x10 and keeps the others, so 0x40 becomes 0x50. A second call must
    // leave records alone, or one disabled since then would be enabled again.
    s.Revision();
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.randomizations[0].flags, 0x10);
    EXPECT_EQ(s.randomizations[1].flags, 0x50);
    s.randomizations[0].flags = 0;
    s.Revision();
    EXPECT_EQ(s.randomizations[0].flags, 0) << "revised once only";
}
