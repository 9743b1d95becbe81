// The shared filter evaluator on a material set up by hand: bands in simple mode, weight-noise
// operations, the row form against the per-texel form, and its arithmetic atan2.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/sampler.hpp"
#include "terrain/core/filter_evaluator.hpp"
#include "terrain/core/filter_rows.hpp"

namespace rivlo {
namespace {

using namespace engine;

TEST(FilterEvaluator, BandsAndNoiseOperations) {
    FilterBandParams f;
    f.range = {0.2f, 0.4f};
    f.smoothness = {0.1f, 0.0f};
    const struct {
        float v, band;
    } bands[] = {{0.05f, 0}, {0.15f, 0.5f}, {0.2f, 1}, {0.3f, 1}, {0.4f, 1}, {0.41f, 0}};
    for (const auto& b : bands) EXPECT_NEAR(FilterBand(f, b.v), b.band, 1e-6f) << b.v;
    const struct {
        int op;
        float a, b, r;
    } ops[] = {{0, 0.7f, 0.6f, 1}, {1, 0.7f, 0.6f, 0.1f}, {2, 0.5f, 0.5f, 0.25f}, {3, 0.25f, 0.5f, 0.25f},
               {3, 0.75f, 0.5f, 0.75f}, {4, 0.3f, 0.6f, 0.3f}, {5, 0.3f, 0.6f, 0.6f}};
    for (const auto& o : ops) EXPECT_NEAR(CombineNoise(o.op, o.a, o.b), o.r, 1e-6f) << o.op;
}

TEST(FilterEvaluator, FilterAtan2FollowsTheLibraryWithin1e5) {
    for (float y = -3; y <= 3; y += 0.37f)
        for (float x = -3; x <= 3; x += 0.41f) EXPECT_NEAR(FilterAtan2(y, x), std::atan2(y, x), 1e-5f) << y << "," << x;
    EXPECT_EQ(FilterAtan2(0, 0), 0.0f);
}

// The row form of slope and aspect gives the per-texel values to the bit, flat, steep,
// straight-down and every quadrant included, over a row that is not a multiple of the lanes.
TEST(FilterEvaluator, SlopeAndAspectRowsEqualThePerTexelValues) {
    std::vector<float> ex, ey, ez;
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 9; ++k) {
            ex.push_back(static_cast<float>(i) / 8);
            ez.push_back(static_cast<float>(k) / 8);
            ey.push_back(static_cast<float>((i + k) % 5) / 4);
        }
    ex.push_back(0.5f), ey.push_back(1.0f), ez.push_back(0.5f);
    const int n = static_cast<int>(ex.size());
    std::vector<float> h(ex.size()), slope(ex.size()), aspect(ex.size());
    NormalSlopeAspectRow(ex.data(), ey.data(), ez.data(), n, h.data(), slope.data(), aspect.data());
    for (std::size_t i = 0; i < ex.size(); ++i) {
        const float nx = 2 * ex[i] - 1, ny = 2 * ey[i] - 1, nz = 2 * ez[i] - 1;
        const float horizontal = std::sqrt(nx * nx + nz * nz);
        float a = horizontal > 1e-6f ? FilterAtan2(nx, nz) : 0.0f;
        if (a < 0) a += 2 * std::numbers::pi_v<float>;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(slope[i]), std::bit_cast<std::uint32_t>(FilterAtan2(horizontal, ny))) << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(aspect[i]), std::bit_cast<std::uint32_t>(a)) << i;
    }
}

// The lane form of the strength gives FilterStrength's values to the bit for every falloff
// shape and easing, bands with and without smoothness, a filter weight above 1 (factors
// below zero), a turned stamp matrix and a row that is not a multiple of the lanes.
TEST(FilterEvaluator, StrengthRowsEqualThePerTexelStrength) {
    Texture map({4, 4, TextureFormat::R16});
    FilterSetParams p;
    p.heightmap = &map;
    p.normalmap = &map;
    p.weight = 0.9f;
    p.filters[0] = {true, false, 1.0f, {0.1f, 0.3f}, {0.05f, 0.0f}, {}, nullptr};
    p.filters[1] = {true, false, 2.5f, {0.2f, 0.9f}, {0.1f, 0.2f}, {}, nullptr};
    p.filters[2] = {true, false, 0.5f, {1.0f, 4.0f}, {0.0f, 0.5f}, {}, nullptr};
    p.transform = Matrix4x4::TRS({0.1f, -0.2f, 0}, Quaternion::Euler(0, 0, 30), {1.3f, 0.8f, 1});
    constexpr int n = 203;
    std::vector<float> in[3];
    for (int i = 0; i < n; ++i) {
        in[0].push_back(0.4f * static_cast<float>(i % 17) / 16);
        in[1].push_back(1.2f * static_cast<float>(i % 23) / 22);
        in[2].push_back(6.2f * static_cast<float>(i % 29) / 28);
    }
    const UvRow row{{-0.1f, 0.43f}, {1.3f / n, 0.1f / n}};
    ASSERT_TRUE(FilterStrengthRowFits(p));
    for (FalloffShape shape : {FalloffShape::Global, FalloffShape::Box, FalloffShape::Range})
        for (FalloffEasing e : {FalloffEasing::Linear, FalloffEasing::Smoothstep, FalloffEasing::EaseIn, FalloffEasing::EaseOut,
                                FalloffEasing::EaseInOut}) {
            p.falloff.shape = shape;
            p.falloff.easing = e;
            p.falloff.range = e == FalloffEasing::EaseIn ? Vector2{0.6f, 0.6f} : Vector2{0.5f, 0.95f};
            float strength[n];
            FilterStrengthRow(p, row, {in[0].data(), in[1].data(), in[2].data(), nullptr, nullptr}, n, strength);
            int between = 0;
            for (int i = 0; i < n; ++i) {
                FilterInputs f;
                for (int k = 0; k < 3; ++k) f.value[static_cast<std::size_t>(k)] = in[k][static_cast<std::size_t>(i)];
                const float expected = FilterStrength(p, row.At(i), f);
                ASSERT_EQ(std::bit_cast<std::uint32_t>(strength[i]), std::bit_cast<std::uint32_t>(expected))
                    << static_cast<int>(shape) << " " << static_cast<int>(e) << " at " << i;
                between += expected > 0.0f && expected < 1.0f;
            }
            EXPECT_GT(between, 10);
        }
    p.filters[3].enabled = true;
    p.curvemap = &map;
    EXPECT_FALSE(FilterStrengthRowFits(p)) << "curvature is read per texel";
}

// Rows a small stamp does not reach are all 0 without reading a map; every row still gives the
// per-texel strengths (its zeros to the bit), for box and range falloffs, a turned stamp, a
// filter weight above 1 and a placement mask.
TEST(FilterEvaluator, RowsOutsideTheFootprintGiveThePerTexelStrength) {
    Texture heights({33, 33, TextureFormat::R16});
    Texture mask({64, 64, TextureFormat::RGBA8});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x < 33 && y < 33) heights.Store(x, y, {static_cast<float>((x * 7 + y * 3) % 33) / 40.0f, 0, 0, 0});
            mask.Store(x, y, {0, static_cast<float>((x + y) % 5) / 4.0f, 0, 0});
        }
    FilterSetParams p;
    p.heightmap = &heights;
    p.weight = 0.9f;
    p.filters[0] = {true, false, 2.5f, {0.1f, 0.5f}, {0.05f, 0.1f}, {}, nullptr};
    for (float turn : {0.0f, 25.0f})
    for (FalloffShape shape : {FalloffShape::Box, FalloffShape::Range})
        for (const Texture* placement : {static_cast<const Texture*>(nullptr), static_cast<const Texture*>(&mask)}) {
            p.falloff.shape = shape;
            p.falloff.range = {0.3f, 0.9f};
            p.placementMask = placement;
            // A stamp a fifth of the tile across, off centre, square to the tile or turned:
            // most rows miss it.
            p.transform = Matrix4x4::TRS({0.5f, 0.5f, 0}, Quaternion::Euler(0, 0, turn), {5, 5, 1}) *
                          Matrix4x4::Translate({-0.6f, -0.35f, 0});
            constexpr int n = 64;
            int inside = 0;
            for (int y = 0; y < n; ++y) {
                float row[n];
                EvaluateFilterSetRow(p, y, n, n, row);
                const UvRow uv = TargetUvRow(y, n, n);
                for (int x = 0; x < n; ++x) {
                    // The row form reads the maps along the row (equal within rounding); where
                    // the per-texel strength is 0 the row's must be that very 0.
                    const float expected = EvaluateFilterSet(p, uv.At(x));
                    if (expected == 0.0f)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(row[x]), std::bit_cast<std::uint32_t>(expected))
                            << static_cast<int>(shape) << " at " << x << ", " << y;
                    else
                        ASSERT_NEAR(row[x], expected, 1e-5f) << static_cast<int>(shape) << " at " << x << ", " << y;
                    inside += row[x] > 0.0f;
                }
            }
            EXPECT_GT(inside, 20) << "the stamp reaches some texels";
            EXPECT_LT(inside, n * n / 10) << "and misses most";
        }
}

TEST(FilterEvaluator, TheRowFormGivesThePerTexelValues) {
    GpuDevice gpu(1);
    gpu.Shaders().Register("Test/Filter", {{"p", TexelPass([](auto&, auto, int, int) { return Vector4{}; })}});
    auto heights = gpu.CreateRenderTexture({17, 17, TextureFormat::R16});
    auto normals = gpu.CreateRenderTexture({17, 17, TextureFormat::RGBA8});
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            heights->Store(x, y, {0.02f * static_cast<float>(x), 0, 0, 1});
            normals->Store(x, y, {0.5f + 0.02f * static_cast<float>(x), 0.8f, 0.5f - 0.02f * static_cast<float>(y), 1});
        }
    std::unique_ptr<Material> m = gpu.CreateMaterial("Test/Filter");
    for (const char* k : {"_HEIGHTFILTER", "_SLOPEFILTER", "_ANGLEFILTER", "_USEFALLOFFRANGE"}) m->EnableKeyword(k);
    m->SetFloat("_Weight", 0.9f);
    m->SetFloat("_HeightWeight", 1);
    m->SetVector("_HeightRange", {0.1f, 0.2f, 0, 0});
    m->SetVector("_HeightSmoothness", {0.05f, 0.05f, 0, 0});
    m->SetFloat("_SlopeWeight", 0.7f);
    m->SetVector("_SlopeRange", {0.2f, 0.6f, 0, 0});
    m->SetVector("_SlopeSmoothness", {0.1f, 0.1f, 0, 0});
    m->SetFloat("_AngleWeight", 1);
    m->SetVector("_AngleRange", {1, 4, 0, 0});
    m->SetVector("_AngleSmoothness", {0.5f, 0.5f, 0, 0});
    m->SetVector("_Falloff", {0.5f, 1, 0, 0});
    m->SetVector("_NoiseUV", {0, 0, 1, 0});
    m->SetVector("_TerrainSize", {100, 50, 100, 0});
    m->SetTexture("_Heightmap", heights.get());
    m->SetTexture("_Normalmap", normals.get());
    const TextureDesc target{16, 16, TextureFormat::RGBA8};
    const PassContext c(*m, gpu.Globals(), nullptr, std::span<const TextureDesc>(&target, 1), 0);
    const FilterSetParams p = ReadFilterSet(c, 16);
    float row[16];
    int positive = 0;
    for (int y = 0; y < 16; ++y) {
        EvaluateFilterSetRow(p, y, 16, 16, row);
        for (int x = 0; x < 16; ++x) {
            EXPECT_NEAR(row[x], EvaluateFilterSet(p, TexelCentreUv(x, y, 16, 16)), 1e-5f) << x << "," << y;
            positive += row[x] > 0.01f;
        }
    }
    EXPECT_GT(positive, 10);   // the filters pass somewhere
    EXPECT_LT(positive, 256);  // and not everywhere
}

}  // namespace
}  // namespace rivlo
