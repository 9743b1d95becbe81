/*
 * Pins down the per-texel samplers with small textures whose results can be worked out by hand.
 * Bilinear sampling places a coordinate at u * width - 0.5 and blends the neighbours; point
 * sampling takes the texel at floor(u * width). The wrap mode decides which texel stands in for an
 * index outside the texture. The last test leaves filter and wrap to the texture's own state.
 */
#include <gtest/gtest.h>

#include "engine/gpu/sampler.hpp"

using namespace engine;

namespace {

// A 4 x 2 R32F ramp: row 0 holds 0, 10, 20, 30; row 1 holds 100 more.
void FillRamp(Texture& t) {
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) t.StoreChannel(x, y, 0, static_cast<float>(10 * x + 100 * y));
}

}  // namespace

TEST(Sampler, BilinearAtCentresAndEdgesWithClampAndRepeat) {
    Texture t({4, 2, TextureFormat::R32F});
    FillRamp(t);
    const float v0 = 0.25f;  // row 0 centre
    struct Case { float u; float clamp; float repeat; };
    const Case cases[] = {
        {0.125f, 0, 0}, {0.375f, 10, 10}, {0.625f, 20, 20}, {0.875f, 30, 30},  // centres
        {0.25f, 5, 5},                                                           // between 0 and 1
        {0.0f, 0, 15}, {1.0f, 30, 15},            // edges: clamp holds, repeat blends 3 with 0
        {-0.25f, 0, 25}, {1.125f, 30, 0},         // outside the texture
        {0.0625f, 0, 7.5f},                       // a quarter texel left of centre 0
    };
    // At u -0.25 the position is -1.5, halfway between texels -2 and -1. Repeat maps them to 2 and
    // 3, giving 25, while clamp holds texel 0.
    for (const Case& c : cases) {
        EXPECT_NEAR(SampleBilinearChannel(t, {c.u, v0}, 0, WrapMode::Clamp), c.clamp, 1e-4) << c.u;
        EXPECT_NEAR(SampleBilinearChannel(t, {c.u, v0}, 0, WrapMode::Repeat), c.repeat, 1e-4) << c.u;
    }
    // Both axes: centre of the 2 x 2 block of texels 1..2 x 0..1, and the vertical edges.
    EXPECT_NEAR(SampleBilinear(t, {0.5f, 0.5f}, WrapMode::Clamp).x, 65.0f, 1e-4);
    // v 0 lies half a texel above the centre of row 0, so repeat blends it equally with row 1: (10
    // + 110) / 2 = 60.
    EXPECT_NEAR(SampleBilinear(t, {0.375f, 0.0f}, WrapMode::Repeat).x, 60.0f, 1e-4);
    // Clamp has no row below row 1 to blend with, so it returns 110 unchanged.
    EXPECT_NEAR(SampleBilinear(t, {0.375f, 1.0f}, WrapMode::Clamp).x, 110.0f, 1e-4);
}

TEST(Sampler, PointTakesTheTexelUnderTheCoordinate) {
    Texture t({4, 2, TextureFormat::R32F});
    FillRamp(t);
    struct Case { float u; float clamp; float repeat; };
    const Case cases[] = {
        {0.2499f, 0, 0}, {0.25f, 10, 10}, {0.999f, 30, 30}, {1.0f, 30, 0}, {-0.01f, 0, 30}, {2.3f, 30, 10},
    };
    // For u 2.3 the texel index is 9. Clamp takes 3, and repeat takes 9 mod 4 = 1, which holds 10.
    for (const Case& c : cases) {
        EXPECT_EQ(SamplePoint(t, {c.u, 0.1f}, WrapMode::Clamp).x, c.clamp) << c.u;
        EXPECT_EQ(SamplePoint(t, {c.u, 0.1f}, WrapMode::Repeat).x, c.repeat) << c.u;
    }
}

TEST(Sampler, SampleFollowsTheTexturesStateAndCentresRecoverQuantisedTexels) {
    Texture t({3, 3, TextureFormat::R16});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) t.StoreChannel(x, y, 0, 0.1f * static_cast<float>(x + 3 * y));
    EXPECT_EQ(t.Filter(), FilterMode::Bilinear);
    EXPECT_EQ(t.Wrap(), WrapMode::Clamp);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const float s = SampleChannel(t, TexelCentreUv(x, y, 3, 3), 0);
            // Blend weights at a centre may be off by a rounding error. Quantising the sample
            // again removes it, so the comparison can be exact.
            EXPECT_EQ(QuantizeChannel(TextureFormat::R16, s), t.LoadChannel(x, y, 0)) << x << "," << y;
        }
    const Vector2 between{0.5f, 1.0f / 6.0f};  // halfway between texels (0,0)..(2,0) centre: texel 1
    // The position is 3 * 1/3 - 0.5 = 0.5, halfway between 0 and 0.1.
    EXPECT_NEAR(SampleChannel(t, {1.0f / 3.0f, 1.0f / 6.0f}, 0), 0.05f, 1e-4);
    t.SetFilter(FilterMode::Point);
    // The same coordinate lies on the border of texels 0 and 1, and point sampling takes the
    // right-hand one.
    EXPECT_EQ(SampleChannel(t, {1.0f / 3.0f, 1.0f / 6.0f}, 0), t.LoadChannel(1, 0, 0));
    t.SetWrap(WrapMode::Repeat);
    // -0.1 * 3 rounds down to texel -1, which repeat turns into 2.
    EXPECT_EQ(Sample(t, {-0.1f, between.y}).x, t.LoadChannel(2, 0, 0));
    // Missing channels: colour 0, alpha 1.
    EXPECT_EQ(Sample(t, between).w, 1.0f);
    EXPECT_EQ(Sample(t, between).y, 0.0f);
}
