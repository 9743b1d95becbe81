/*
 * Checks a pool that lends out render textures and takes them back for reuse. GetTemporary prefers
 * a free texture whose descriptor matches exactly and otherwise adds a new one; ReleaseTemporary
 * makes a texture free again. Scopes sit on top of this and report what was taken since they began
 * and is still in use, which is how leaks are found.
 */
#include <gtest/gtest.h>

#include "engine/gpu/render_texture_pool.hpp"

using namespace engine;

TEST(RenderTexturePool, HandsOutOnlyExactDescriptorMatches) {
    RenderTexturePool pool;
    const TextureDesc base{64, 64, TextureFormat::R16, false, true, false};
    RenderTexture* a = pool.GetTemporary(base, "a");
    ASSERT_TRUE(pool.ReleaseTemporary(a));

    // Each variation of one descriptor field gets a new texture, never the free one.
    TextureDesc variants[6] = {base, base, base, base, base, base};
    // Each line moves one field away from base, whose flags are mips off, random write on and sRGB
    // off.
    variants[0].width = 65;
    variants[1].height = 32;
    variants[2].format = TextureFormat::R16F;
    variants[3].mips = true;
    variants[4].randomWrite = false;
    variants[5].srgb = true;
    for (const TextureDesc& d : variants) {
        RenderTexture* t = pool.GetTemporary(d);
        EXPECT_NE(t, a) << Describe(d);
        EXPECT_EQ(t->Desc(), d);
        EXPECT_TRUE(t->IsPooled());
    }
    // The first texture is still free after six near misses, so the exact match gets it back. The
    // name follows the new request.
    RenderTexture* again = pool.GetTemporary(base, "again");
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->Name(), "again");
    // A texture in use is never handed out twice.
    EXPECT_NE(pool.GetTemporary(base), a);
    // Six variants, the reacquired texture and the extra one made because that was busy give 8.
    EXPECT_EQ(pool.InUseCount(), 8);
    EXPECT_EQ(pool.FreeCount(), 0);
}

TEST(RenderTexturePool, ReacquiredTexturesAreZeroedWithDefaultSamplerState) {
    RenderTexturePool pool;
    const TextureDesc d{4, 4, TextureFormat::RGBA16F};
    RenderTexture* t = pool.GetTemporary(d);
    t->Fill({1, 2, 3, 4});
    // Both settings differ from the defaults checked below, so state left over from the earlier
    // user would show.
    t->SetWrap(WrapMode::Repeat);
    t->SetFilter(FilterMode::Point);
    pool.ReleaseTemporary(t);
    RenderTexture* u = pool.GetTemporary(d);
    ASSERT_EQ(u, t);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(u->Load(x, y), (Vector4{0, 0, 0, 0}));
    EXPECT_EQ(u->Wrap(), WrapMode::Clamp);
    EXPECT_EQ(u->Filter(), FilterMode::Bilinear);
}

TEST(RenderTexturePool, ScopesListWhatWasTakenAndNotReleased) {
    RenderTexturePool pool;
    const TextureDesc d{8, 8, TextureFormat::R8};
    // Stays in use while both scopes begin, yet neither may list it.
    RenderTexture* before = pool.GetTemporary(d, "before");  // outside every scope
    const auto outer = pool.BeginScope();
    RenderTexture* kept = pool.GetTemporary(d, "kept");
    const auto inner = pool.BeginScope();
    RenderTexture* tmp = pool.GetTemporary(d, "tmp");
    RenderTexture* leak = pool.GetTemporary({16, 8, TextureFormat::R8}, "leak");
    pool.ReleaseTemporary(tmp);
    // Only the leak is listed: tmp was released, and kept was taken before the inner scope began.
    EXPECT_EQ(pool.Outstanding(inner), (std::vector<std::string>{"leak 16x8 R8 mips=0 rw=0 srgb=0"}));
    pool.ReleaseTemporary(leak);
    EXPECT_TRUE(pool.Outstanding(inner).empty());
    EXPECT_EQ(pool.Outstanding(outer).size(), 1u);
    // A texture reused inside a scope counts for that scope.
    pool.ReleaseTemporary(before);
    // The texture is older than the scope, but what counts is when it was taken, so outer now
    // lists kept and this one.
    RenderTexture* reused = pool.GetTemporary(d, "reused");
    EXPECT_EQ(reused, before);
    EXPECT_EQ(pool.Outstanding(outer).size(), 2u);
    pool.ReleaseTemporary(kept);
    pool.ReleaseTemporary(reused);
    EXPECT_TRUE(pool.Outstanding(outer).empty());
    EXPECT_TRUE(pool.Outstanding(0).empty());
}

TEST(RenderTexturePool, RejectsDoubleAndForeignReleases) {
    RenderTexturePool pool;
    RenderTexture* t = pool.GetTemporary({2, 2, TextureFormat::R8});
    EXPECT_TRUE(pool.ReleaseTemporary(t));
    // The pointer is still known to the pool but no longer in use, so a second release must fail,
    // or the texture could be lent to two users.
    EXPECT_FALSE(pool.ReleaseTemporary(t));
    RenderTexture own({2, 2, TextureFormat::R8});
    EXPECT_FALSE(own.IsPooled());
    EXPECT_FALSE(pool.ReleaseTemporary(&own));
    EXPECT_FALSE(pool.ReleaseTemporary(nullptr));
    // Drops the one free texture, the one released above.
    pool.Trim();
    EXPECT_EQ(pool.FreeCount(), 0);
}
