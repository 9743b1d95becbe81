// The alpha-map raster kernel: every result texel holds the weight of its layer position
// (layer 4i + c in channel c of result i) divided by the texel's total, quantised as a texel
// store quantises, for maps of any layers, with every slot filled, repeated and empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "terrain/core/layer_texel.hpp"
#include "terrain/core/splat_kernels.hpp"

namespace rivlo::test {
namespace {

using engine::TextureFormat;

TEST(RasterKernel, ResultsHoldEachPositionsShareOfTheTexel) {
    engine::WorldSettings settings;
    settings.settingsFile = ::testing::TempDir() + "/rivlo-raster-kernel-settings.json";
    settings.workerThreads = 2;
    engine::World world(settings);
    engine::GpuDevice& gpu = world.gpu();
    EnsureSplatKernels(gpu);
    constexpr int kSize = 37;  // not a whole number of thread groups
    constexpr int kResults = 3;
    auto index = gpu.CreateRenderTexture({kSize, kSize, TextureFormat::RGBA8});
    auto weight = gpu.CreateRenderTexture({kSize, kSize, TextureFormat::RGBA8});
    std::uint32_t seed = 12345;
    const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            engine::Vector4 i, w;
            for (int c = 0; c < 3; ++c) {
                // Positions 0 .. 13 (some beyond the 12 the results hold), repeats, empty slots,
            // slots summing to less or more than 1.
                i[c] = static_cast<float>(next() % 14) / 255.0f;
                w[c] = next() % 4 == 0 ? 0.0f : static_cast<float>(next() % 256) / 255.0f / static_cast<float>(1 + next() % 3);
            }
            w.w = static_cast<float>(next() % 256) / 255.0f;
            index->Store(x, y, i);
            weight->Store(x, y, w);
        }
    weight->Store(0, 0, {});  // all on the base layer
    std::vector<std::unique_ptr<engine::RenderTexture>> results;
    engine::ComputeShader* shader = gpu.LoadComputeShader(kRasterToTerrainCompute);
    ASSERT_NE(shader, nullptr);
    const int kernel = shader->FindKernel("CSMain");
    shader->SetTexture(kernel, "_IndexMap", index.get());
    shader->SetTexture(kernel, "_WeightMap", weight.get());
    for (int r = 0; r < kResults; ++r) {
        engine::TextureDesc d{kSize, kSize, TextureFormat::RGBA8};
        d.randomWrite = true;
        results.push_back(gpu.CreateRenderTexture(d));
        shader->SetTexture(kernel, "_Result" + std::to_string(r), results.back().get());
    }
    shader->Keywords().Clear();
    shader->EnableKeyword("_COUNT_" + std::to_string(kResults));
    const int groups = (kSize + kRasterThreads - 1) / kRasterThreads;
    ASSERT_TRUE(gpu.Dispatch(*shader, kernel, groups, groups, 1));

    engine::Texture expected({kSize, kSize, TextureFormat::RGBA8}, "expected");
    for (int r = 0; r < kResults; ++r)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const LayerTexel t = DecodeLayerTexel(index->Load(x, y), weight->Load(x, y));
                const float total = t.Total();
                const float scale = total > 0 ? 1 / total : 0;
                engine::Vector4 a;
                for (int c = 0; c < 4; ++c) a[c] = t.WeightOf(4 * r + c) * scale;
                expected.Store(x, y, a);
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(results[static_cast<std::size_t>(r)]->LoadChannel(x, y, c), expected.LoadChannel(x, y, c))
                        << "result " << r << " texel " << x << ", " << y << " channel " << c;
            }
    EXPECT_EQ(results[0]->LoadChannel(0, 0, 0), 1.0f);
}

}  // namespace
}  // namespace rivlo::test
