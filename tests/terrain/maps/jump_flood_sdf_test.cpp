// Jump-flood distance fields and their combination.
#include <gtest/gtest.h>

#include <cmath>

#include "map_fixture.hpp"
#include "terrain/core/jump_flood_sdf.hpp"
#include "terrain/core/map_gen.hpp"

using namespace engine;
using namespace rivlo;
using maps_test::MapDevice;

namespace {

// The tests write only their seed texels, so they rely on the rest of a new mask reading as zero,
// which means no seed.
RenderTexture Mask(int size) { return RenderTexture({size, size, TextureFormat::R8, false, false, false}, "mask"); }

}  // namespace

TEST(JumpFloodSDF, OneSeedGivesTheEuclideanDistanceWithinOneTexel) {
    MapDevice d;
    RenderTexture mask = Mask(256);
    mask.StoreChannel(37, 190, 0, 1.0f);
    RenderTexture field({256, 256, TextureFormat::R16F, false, false, false}, "field");
    // Tracing starts just before the one call under test, so the entry count further down covers
    // the passes of Generate alone.
    d.gpu.Trace().SetEnabled(true);
    // At scale 1 and equal sizes, field texel (x, y) answers for mask texel (x, y), which lets the
    // loop compare plain index differences. The farthest corner, (255, 0), is about 289 texels
    // away, where R16F steps by 0.25, so rounding stays well inside the one-texel limit.
    JumpFloodSDF::Generate(d.gpu, mask, field, 0, 1.0f);
    float worst = 0.0f;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float exact = std::hypot(static_cast<float>(x - 37), static_cast<float>(y - 190));
            worst = std::max(worst, std::fabs(field.LoadChannel(x, y, 0) - exact));
        }
    EXPECT_LE(worst, 1.0f);
    EXPECT_EQ(field.LoadChannel(37, 190, 0), 0.0f);
    // Seed, the exact transform's column scan and row envelope, resolve; the temporaries go back
    // to the pool.
    const auto& e = d.gpu.Trace().Entries();
    // This has to be an ASSERT because the lines after it index four entries. Mask and field are
    // created directly, so a non-zero pool count at the end would mean a temporary was not given
    // back.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].pass, 0);
    EXPECT_EQ(e[1].pass, 3);
    EXPECT_EQ(e[2].pass, 4);
    EXPECT_EQ(e[3].pass, 2);
    EXPECT_EQ(e[0].targets[0].format, TextureFormat::RGBA32F);
    EXPECT_EQ(d.gpu.Pool().InUseCount(), 0);
}

TEST(JumpFloodSDF, ANineCombinedMaskOf512GivesA307Field) {
    MapDevice d;
    RenderTexture self = Mask(512), top = Mask(512);
    self.StoreChannel(256, 256, 0, 1.0f);
    top.StoreChannel(256, 20, 0, 1.0f);  // 20 texels into the tile above
    NineMaps maps;
    maps.edges.self = &self;
    maps.edges.top = &top;
    // A border of 512 / 4 = 128 texels on each side gives 128 + 512 + 128 = 768. The upper border
    // holds only the first 128 rows of the top tile, so its seed at row 20 is inside and lands on
    // combined row 660. The neighbours left unset are null.
    RenderTexture* combined = MapGen::NineCombine(d.gpu, maps, 512 / 4);
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->Width(), 768);
    EXPECT_EQ(combined->Name(), "Geoloom::NineCombine");
    // The size is 768 / (1.25 * 2) = 307.2, cut to 307.
    RenderTexture* field = JumpFloodSDF::CreateTemporaryRT(d.gpu, combined, 0, 1.25f, 2, false);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Width(), 307);
    EXPECT_EQ(field->Height(), 307);
    EXPECT_EQ(field->Format(), TextureFormat::R16F);
    // The field covers the combined image's centre 1 / 1.25, in combined texels: its centre
    // texel is about 0.5 texel from the tile's seed, and the seed above shows through the border.
    EXPECT_LT(field->LoadChannel(153, 153, 0), 2.0f);
    // Field row 300 maps to about 678.2 in combined texels and the upper seed's centre is at
    // 660.5, so the distance is about 17.7. The tile's own seed is over 290 away, so a field that
    // ignored the neighbour would fail here. Distances are in combined texels, not in the field's
    // coarser ones.
    const float centreV = (0.5f + ((300.5f / 307.0f) - 0.5f) / 1.25f) * 768.0f;  // row 300 in combined texels
    const float expect = std::fabs(centreV - (128.0f + 512.0f + 20.0f + 0.5f));
    const float centreU = (0.5f + ((153.5f / 307.0f) - 0.5f) / 1.25f) * 768.0f;
    EXPECT_NEAR(field->LoadChannel(153, 300, 0), std::hypot(expect, centreU - 384.5f), 1.0f);
    d.gpu.ReleaseTemporary(combined);
    d.gpu.ReleaseTemporary(field);
    EXPECT_EQ(JumpFloodSDF::CreateTemporaryRT(d.gpu, nullptr, 0, 1.25f, 2, false), nullptr);
    EXPECT_EQ(JumpFloodSDF::FieldSize(768, 1.25f, 2), 307);
}

TEST(JumpFloodSDF, AnEmptyMaskIsInfinitelyFarAndR8FieldsClampAt255Texels) {
    MapDevice d;
    RenderTexture mask = Mask(64);
    RenderTexture* half = JumpFloodSDF::CreateTemporaryRT(d.gpu, &mask, 0, 1.0f, 1, false);
    EXPECT_EQ(half->LoadChannel(10, 10, 0), kNoSeedDistance);
    mask.StoreChannel(0, 0, 0, 1.0f);
    RenderTexture* r8 = JumpFloodSDF::CreateTemporaryRT(d.gpu, &mask, 0, 1.0f, 1, true);
    EXPECT_EQ(r8->Format(), TextureFormat::R8);
    // An R8 field stores distance / 255, one code per texel: 51 texels are stored as 0.2. The
    // tolerance is just over half a code.
    EXPECT_NEAR(r8->LoadChannel(51, 0, 0) * 255.0f, 51.0f, 0.51f);
    d.gpu.ReleaseTemporary(half);
    d.gpu.ReleaseTemporary(r8);
}

TEST(CombineSDF, TheNearerFieldWinsAndAMissingFieldIsFar) {
    MapDevice d;
    const TextureDesc desc{4, 1, TextureFormat::R16F, false, false, false};
    RenderTexture a(desc), b(desc), out(desc), first(desc);
    // The four columns cover A nearer, B nearer, a tie, and A on a seed at distance 0.
    const float av[] = {1, 5, 9, 0}, bv[] = {3, 2, 9, 7};
    for (int x = 0; x < 4; ++x) {
        a.StoreChannel(x, 0, 0, av[x]);
        b.StoreChannel(x, 0, 0, bv[x]);
    }
    auto mat = d.gpu.CreateMaterial(kCombineSdfShader);
    ASSERT_TRUE(mat);
    mat->SetTexture("_SourceA", &a);
    mat->SetTexture("_SourceB", &b);
    ASSERT_TRUE(d.gpu.Blit(&a, out, *mat));
    const float want[] = {1, 2, 9, 0};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out.LoadChannel(x, 0, 0), want[x]);
    mat->SetTexture("_SourceB", nullptr);  // the first merge
    ASSERT_TRUE(d.gpu.Blit(&a, first, *mat));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(first.LoadChannel(x, 0, 0), av[x]);
}

TEST(JumpFloodSDF, ScatteredSeedsGiveTheExactNearestDistanceAtAnyRange) {
    MapDevice d;
    // Unequal sides make a mix-up of width and height show.
    RenderTexture mask({300, 200, TextureFormat::R8, false, false, false}, "mask");
    std::vector<std::pair<int, int>> seeds;
    std::uint32_t s = 12345;
    for (int i = 0; i < 12; ++i) {
        // Unsigned arithmetic wraps by definition, so the seeds are the same on every run. A
        // repeated position would do no harm, since it marks the same texel again and leaves the
        // minimum unchanged.
        s = s * 1664525u + 1013904223u;
        const int x = static_cast<int>((s >> 8) % 300u), y = static_cast<int>((s >> 20) % 200u);
        seeds.emplace_back(x, y);
        mask.StoreChannel(x, y, 0, 1.0f);
    }
    mask.StoreChannel(299, 0, 0, 1.0f);  // far from most of the image
    seeds.emplace_back(299, 0);
    RenderTexture field({300, 200, TextureFormat::R16F, false, false, false}, "field");
    JumpFloodSDF::Generate(d.gpu, mask, field, 0, 1.0f);
    float worst = 0.0f;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            float exact = 1e9f;
            for (auto [sx, sy] : seeds) exact = std::min(exact, std::hypot(static_cast<float>(x - sx), static_cast<float>(y - sy)));
            // The error is relative because half precision rounds in proportion to the value, by
            // at most about 0.0005 of it, which fits the 1e-3 limit. The divisor is kept at 1 or
            // more so that seed texels, where the exact distance is 0, do not divide by zero.
            worst = std::max(worst, std::fabs(field.LoadChannel(x, y, 0) - exact) / std::max(1.0f, exact));
        }
    EXPECT_LT(worst, 1e-3f) << "exact up to half precision";
}
