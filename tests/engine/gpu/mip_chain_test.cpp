// Mip chains: level sizes, the box rule, regeneration after device writes and level selection.
#include <gtest/gtest.h>

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/sampler.hpp"

using namespace engine;

TEST(MipChain, LevelsHalveDownToOneTexelAndOnlyDescriptorsWithMipsHaveThem) {
    // The first flag after the format asks for mips.
    RenderTexture t({513, 40, TextureFormat::R8, true, false, false});
    // The larger side decides the count: 513 needs nine halvings to reach 1, which makes ten
    // levels with level 0.
    ASSERT_EQ(t.MipCount(), 10);
    const int widths[] = {513, 256, 128, 64, 32, 16, 8, 4, 2, 1};
    // Halving rounds down, so 5 becomes 2, and a side that has reached 1 stays there while the
    // other goes on.
    const int heights[] = {40, 20, 10, 5, 2, 1, 1, 1, 1, 1};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(t.MipLevel(k).Width(), widths[k]);
        EXPECT_EQ(t.MipLevel(k).Height(), heights[k]);
    }
    // A level past the end gives the last one; a texture without mips gives itself for any level
    // asked here.
    EXPECT_EQ(&t.MipLevel(99), &t.MipLevel(9));
    RenderTexture plain({513, 40, TextureFormat::R8});
    EXPECT_EQ(plain.MipCount(), 1);
    EXPECT_EQ(&plain.MipLevel(2), &plain);
}

TEST(MipChain, EachLevelIsTheRoundedMeanOfTwoByTwoTexelsInEveryFormat) {
    for (TextureFormat f : {TextureFormat::R8, TextureFormat::R16, TextureFormat::RG16F, TextureFormat::RGBA32F}) {
        SCOPED_TRACE(std::string(FormatName(f)));
        Texture2D t({5, 4, f, true, false, false});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) t.Store(x, y, Vector4{0.1f * static_cast<float>(x), 0.05f * static_cast<float>(y), 0, 1});
        // The writes above went to level 0 only. Apply builds the other levels from it, so it must
        // come before they are read.
        t.Apply();
        const Texture& l1 = t.MipLevel(1);
        ASSERT_EQ(l1.Width(), 2);
        // Averages the four texels as stored, that is after level 0 was quantised, then rounds the
        // mean to the format once more. Level 1 texel (1, 0) uses columns 2 and 3 of rows 0 and 1.
        const auto mean = [&](int c, int x, int y) {
            const float m = ((t.LoadChannel(2 * x, 2 * y, c) + t.LoadChannel(2 * x + 1, 2 * y, c)) +
                             (t.LoadChannel(2 * x, 2 * y + 1, c) + t.LoadChannel(2 * x + 1, 2 * y + 1, c))) * 0.25f;
            return QuantizeChannel(f, m);
        };
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_NEAR(l1.LoadChannel(x, y, 0), mean(0, x, y), 1e-6f) << x << "," << y;
        // Texel 4 of an odd row falls off the end of level 1 (as a GPU's box filter drops it).
        EXPECT_EQ(t.MipLevel(2).Width(), 1);
    }
}

TEST(MipChain, DeviceWritesRebuildTheChainAndThePoolZeroesIt) {
    GpuDevice gpu(1);
    const TextureDesc d{8, 8, TextureFormat::RGBA8, true, false, false};
    RenderTexture* t = gpu.GetTemporary(d);
    gpu.Clear(*t, Color{1, 0.5f, 0, 1});
    // After a uniform clear every level holds the same colour, so any texel of level 0 will do for
    // comparison.
    EXPECT_EQ(t->MipLevel(3).Load(0, 0), t->Load(5, 5));
    RenderTexture src({8, 8, TextureFormat::RGBA8});
    src.Fill(Vector4{0, 0, 1, 1});
    gpu.CopyTexture(src, RectInt{0, 0, 4, 4}, *t, 0, 0);  // a quarter of level 0
    // The copied 4 by 4 block covers texels 0 and 1 of level 1 on each axis. Texel (3, 3) averages
    // columns and rows 6 and 7, which still hold the clear colour.
    EXPECT_EQ(t->MipLevel(1).Load(0, 0), (Vector4{0, 0, 1, 1}));
    EXPECT_EQ(t->MipLevel(1).Load(3, 3), (Vector4{1, DecodeUNorm8(EncodeUNorm8(0.5f)), 0, 1}));
    gpu.ReleaseTemporary(t);
    RenderTexture* again = gpu.GetTemporary(d);
    // The pool returns the same texture for an equal descriptor, so the zero below proves that the
    // lower levels were reset too.
    ASSERT_EQ(again, t);
    EXPECT_EQ(again->MipLevel(2).Load(1, 1), (Vector4{0, 0, 0, 0}));
    gpu.ReleaseTemporary(again);
}

TEST(MipChain, LevelOfDetailPicksTheNearestLevel) {
    RenderTexture t({64, 64, TextureFormat::R8, true, false, false});
    EXPECT_EQ(PassMipLevel(t, 64, 0.0f), 0.0f);
    // The level is log2 of the size ratio plus the bias: 64 / 16 = 4 gives 2.
    EXPECT_EQ(PassMipLevel(t, 16, 0.0f), 2.0f) << "a quarter-size target reads two levels down";
    EXPECT_EQ(PassMipLevel(t, 64, 1.5f), 1.5f);
    // log2(64 / 128) is -1, and the bias makes it -2; negative levels clamp to 0.
    EXPECT_EQ(PassMipLevel(t, 128, -1.0f), 0.0f);
    EXPECT_EQ(&MipForLod(t, 1.49f), &t.MipLevel(1));
    // Halves round up, so the switch from level 1 to level 2 comes at exactly 1.5.
    EXPECT_EQ(&MipForLod(t, 1.5f), &t.MipLevel(2));
    // 64 texels make levels 0 to 6, and larger values stop at the last.
    EXPECT_EQ(&MipForLod(t, 40.0f), &t.MipLevel(6));
}
