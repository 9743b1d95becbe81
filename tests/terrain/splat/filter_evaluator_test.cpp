// The shared filter evaluator on a material set up by hand: bands in simple mode, weight-noise
// operations, the row form against the per-texel form, and its arithmetic atan2.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/sampler.hpp"
#include "terrain/core/filter_evaluator.hpp"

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
