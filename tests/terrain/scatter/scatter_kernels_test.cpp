// The scatter kernels on materials set up by hand: detail density with its clear, occlusion,
// distance and thinning rules; the detail merge; clear layers painted and read back by the
// rule the scatter filters share; occlusion masks and the texture lock raised per channel.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/jump_flood_sdf.hpp"
#include "terrain/core/noise_kernels.hpp"
#include "terrain/core/scatter_kernels.hpp"
#include "terrain/core/scatter_rules.hpp"

namespace rivlo {
namespace {

using namespace engine;

// A device with only the scatter kernels registered, so each test binds its own inputs and no
// composer or scene takes part.
struct KernelBench {
    GpuDevice gpu{2};
    KernelBench() { RegisterScatterKernels(gpu.Shaders()); }

    // Sets the defaults the tests share: full weight and a tile of 256 m, given as 0.256 km for
    // the noise. A material keeps its values between draws, so a test changes only what it is
    // checking.
    std::unique_ptr<Material> Make(const char* shader) {
        std::unique_ptr<Material> m = gpu.CreateMaterial(shader);
        m->SetFloat("_Weight", 1);
        m->SetVector("_NoiseUV", {0, 0, 0.256f, 0});
        m->SetVector("_TerrainSize", {256, 100, 256, 0});
        return m;
    }
    std::unique_ptr<RenderTexture> Texture(int size, TextureFormat f, Vector4 fill = {}) {
        auto t = gpu.CreateRenderTexture({size, size, f});
        // Filled even with the default, so that cells a test does not store to are known to be
        // zero.
        t->Fill(fill);
        return t;
    }
};

// On an R8 target the values lie between 0 and 1, so a mean of exactly 1 or 0 shows that every
// cell has that value, not just the average.
float Mean(const Texture& t, int channel) {
    double sum = 0;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) sum += t.LoadChannel(x, y, channel);
    return static_cast<float>(sum / (t.Width() * t.Height()));
}

TEST(ScatterKernels, DetailDensityFollowsDensityClearMaskAndWeightRange) {
    KernelBench k;
    auto m = k.Make(kDetailFilterShader);
    auto rt = k.Texture(32, TextureFormat::R8);
    m->SetFloat("_Density", 1);
    // An upper end far above any weight used here keeps the range rule from interfering until it
    // is tested itself.
    m->SetVector("_WeightRange", {0, 999999, 0, 0});
    ASSERT_TRUE(k.gpu.Draw(*rt, *m));
    EXPECT_EQ(Mean(*rt, 0), 1.0f) << "full weight at density 1 fills every cell";

    m->SetFloat("_Density", 0.5f);
    k.gpu.Draw(*rt, *m);
    // Eight bits cannot hold 0.5: 0.5 × 255 = 127.5 is stored as 128.
    EXPECT_NEAR(rt->LoadChannel(3, 7, 0), 128.0f / 255, 1e-6f);

    // The clear map: a later clear layer (0 > −1) takes the left half away, an earlier one not.
    m->SetFloat("_Density", 1);
    auto clear = k.Texture(32, TextureFormat::RG8);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) clear->Store(x, y, {1, 1.0f / 255, 0, 0});
    m->SetTexture("_ClearMask", clear.get());
    // The green channel holds the clearing layer plus one, so 1 / 255 means layer 0 and zero is
    // left to mean no layer. A spawner at -1 comes before it and is cleared.
    m->SetFloat("_ClearLayer", -1);
    k.gpu.Draw(*rt, *m);
    EXPECT_EQ(rt->LoadChannel(3, 5, 0), 0.0f);
    EXPECT_EQ(rt->LoadChannel(20, 5, 0), 1.0f);
    // Now the spawner's layer equals the clearing one. Only a strictly later clear acts, so the
    // left half fills again.
    m->SetFloat("_ClearLayer", 0);
    k.gpu.Draw(*rt, *m);
    EXPECT_EQ(Mean(*rt, 0), 1.0f) << "a clear stamp acts only on the spawners before it";
    // Unbound so that the next draws show the occlusion rule alone; the mask below is unbound for
    // the same reason.
    m->SetTexture("_ClearMask", nullptr);

    // Detail occlusion is the mask's alpha; the other channels belong to other kinds.
    auto mask = k.Texture(32, TextureFormat::RGBA8, {1, 1, 1, 0.5f});
    m->SetTexture("_PlacementMask", mask.get());
    k.gpu.Draw(*rt, *m);
    EXPECT_NEAR(rt->LoadChannel(9, 9, 0), 127.0f / 255, 1e-6f) << "1 − the stored 128 / 255";
    m->SetTexture("_PlacementMask", nullptr);

    m->SetVector("_WeightRange", {0, 0.5f, 0, 0});
    k.gpu.Draw(*rt, *m);
    EXPECT_EQ(Mean(*rt, 0), 0.0f) << "a weight of 1 lies outside the range 0 .. 0.5";
}

TEST(ScatterKernels, DensityNoiseThinsTheCellsByItsThreshold) {
    KernelBench k;
    auto m = k.Make(kDetailFilterShader);
    auto rt = k.Texture(128, TextureFormat::R8);
    m->SetFloat("_Density", 1);
    m->SetVector("_WeightRange", {0, 999999, 0, 0});
    // The threshold is read only with this keyword on, so setting the vector alone would leave the
    // layer full.
    m->EnableKeyword("_DENSITYNOISENEEDED");
    // Starting at 1 makes the first threshold prove that it drops at least some cells.
    float last = 1.0f;
    for (float threshold : {0.3f, 0.5f, 0.7f}) {
        m->SetVector("_DensityNoise", {threshold, 0.25f, 0, 0});
        k.gpu.Draw(*rt, *m);
        const float kept = Mean(*rt, 0);
        EXPECT_GT(kept, 0.0f) << threshold;
        EXPECT_LT(kept, last) << "a higher threshold keeps fewer cells";
        last = kept;
        // Each cell kept exactly where the simple noise at its world position reaches the
        // threshold (4 m features at _DensityNoise.y 0.25).
        NoiseParams noise;
        noise.kind = NoiseKind::Simple;
        // Noise positions are in kilometres, so 0.25 per metre becomes 250 per kilometre.
        noise.frequency = 250.0f;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                // Sampled at the cell's centre, as the kernel does: cell 0 of 128 lies at 0.5 /
                // 128. A shift of half a cell would flip cells near the threshold and fail the
                // exact comparison.
                const Vector2 uv{(static_cast<float>(x) + 0.5f) / 128.0f, (static_cast<float>(y) + 0.5f) / 128.0f};
                // The noise is mapped from -1 .. 1 to 0 .. 1 and clamped before the comparison. A
                // value equal to the threshold is kept.
                const float n = std::clamp(0.5f + 0.5f * EvaluateNoise(noise, {NoiseWorldKm({0, 0, 0.256f, 0}, uv), uv}), 0.0f, 1.0f);
                ASSERT_EQ(rt->LoadChannel(x, y, 0), n < threshold ? 0.0f : 1.0f) << x << ", " << y << " at " << threshold;
            }
    }
}

TEST(ScatterKernels, DistanceRulesKeepDetailsAwayFromTheFieldsSeeds) {
    KernelBench k;
    // A 512 mask with one seed in the middle of the tile, through the occlusion field layout.
    auto nine = k.Texture(768, TextureFormat::R8);
    nine->Store(384, 384, {1, 0, 0, 1});
    const int side = JumpFloodSDF::FieldSize(768, 1.25f, 2);
    auto field = k.gpu.CreateRenderTexture({side, side, TextureFormat::R16F});
    // The bench registers only the scatter kernels, so the distance field's own must be added
    // before Generate.
    RegisterSdfKernels(k.gpu.Shaders());
    ASSERT_TRUE(JumpFloodSDF::Generate(k.gpu, *nine, *field, 0, 1.25f));
    auto heights = k.Texture(513, TextureFormat::R16);
    // Distances are in mask texels of 0.5 m, so the tolerance of 2 allows an error of 1 m.
    EXPECT_NEAR(FieldDistance(field.get(), 512, {0.5f, 0.5f}, false), 0.0f, 2.0f);
    EXPECT_NEAR(FieldDistance(field.get(), 512, {0.75f, 0.5f}, false), 128.0f, 2.0f) << "a quarter tile is 128 mask texels";

    auto m = k.Make(kDetailFilterShader);
    auto rt = k.Texture(64, TextureFormat::R8);
    m->SetFloat("_Density", 1);
    m->SetVector("_WeightRange", {0, 999999, 0, 0});
    m->SetTexture("_Heightmap", heights.get());
    m->EnableKeyword("_SDFFILTERING");
    m->SetTexture("_PlacementSDF", field.get());
    const float ratio = 513.0f / 256;  // height-map texels per metre
    // The distance is passed in height-map texels: 20 m × 513 / 256 is about 40.1.
    m->SetVector("_DistancesFromTrees", {ratio * 20, 0, 0, 0});
    k.gpu.Draw(*rt, *m);
    EXPECT_EQ(rt->LoadChannel(32, 32, 0), 0.0f) << "at the seed";
    // A cell is 256 / 64 = 4 m, so four and six cells from the seed bracket the 20 m limit, with
    // more room on both sides than the field's tolerance.
    EXPECT_EQ(rt->LoadChannel(32 + 4, 32, 0), 0.0f) << "16 m away";
    EXPECT_EQ(rt->LoadChannel(32 + 6, 32, 0), 1.0f) << "24 m away";
    // The keyword stays on, so this draw still runs the distance rule, only without a field to
    // read.
    m->SetTexture("_PlacementSDF", nullptr);
    k.gpu.Draw(*rt, *m);
    EXPECT_EQ(Mean(*rt, 0), 1.0f) << "a missing field is infinitely far";
}

TEST(ScatterKernels, CombineKeepsTheLargerDensity) {
    KernelBench k;
    auto m = k.gpu.CreateMaterial(kCombineDetailShader);
    auto a = k.Texture(8, TextureFormat::R8, {0.25f, 0, 0, 1});
    auto b = k.Texture(8, TextureFormat::R8, {0.5f, 0, 0, 1});
    auto out = k.Texture(8, TextureFormat::R8);
    // At this one cell the merged texture is the smaller, so the test covers both outcomes: the
    // second input wins elsewhere and the first one wins here.
    b->Store(1, 1, {0.1f, 0, 0, 1});
    m->SetTexture("_Merge", b.get());
    ASSERT_TRUE(k.gpu.Blit(a.get(), *out, *m));
    EXPECT_NEAR(out->LoadChannel(0, 0, 0), 128.0f / 255, 1e-6f);
    // 0.25 × 255 = 63.75 is stored as 64.
    EXPECT_NEAR(out->LoadChannel(1, 1, 0), 64.0f / 255, 1e-6f);
}

TEST(ScatterKernels, ClearLayersPaintInOrderAndClearOnlyEarlierSpawners) {
    KernelBench k;
    auto m = k.Make(kClearFilterShader);
    auto map = k.Texture(16, TextureFormat::RG8);
    auto next = k.Texture(16, TextureFormat::RG8);
    m->SetFloat("_LayerIndex", 0);
    // The pass reads one map while writing the other, so the two swap roles for the second clear.
    // After this one the texels hold coverage 1 and layer code 1 / 255.
    ASSERT_TRUE(k.gpu.Blit(map.get(), *next, *m));
    m->SetFloat("_Weight", 0.5f);
    m->SetFloat("_LayerIndex", 1);
    k.gpu.Blit(next.get(), *map, *m);
    const Vector4 t = map->Load(5, 5);
    // The second clear has only weight 0.5, so coverage stays at the larger 1 while the layer code
    // still moves on to the new layer.
    EXPECT_EQ(t.x, 1.0f) << "the larger coverage stays";
    EXPECT_NEAR(t.y, 2.0f / 255, 1e-6f) << "the highest layer painted + 1";

    // Spawners before both clears, between them, and after both.
    const struct {
        int layer;
        float cleared;
    } cases[] = {{-1, 1}, {0, 1}, {1, 0}};
    for (const auto& c : cases) EXPECT_EQ(ClearAmount({map.get(), c.layer}, {0.3f, 0.3f}), c.cleared) << c.layer;
    // Without a map nothing is cleared, so callers may pass null when no clear stamp exists.
    EXPECT_EQ(ClearAmount({nullptr, -1}, {0.3f, 0.3f}), 0.0f);
    // A weight of 0 must leave the code at 1 / 255 instead of raising it to 5 / 255; otherwise a
    // clear would reach later spawners in places it does not cover.
    EXPECT_EQ(PaintClear({0.25f, 1.0f / 255}, 0, 4).y, 1.0f / 255) << "no coverage, no layer";
}

TEST(ScatterKernels, OcclusionRaisesItsChannelOrTheTextureLock) {
    KernelBench k;
    auto m = k.Make(kOccludeLayerShader);
    auto mask = k.Texture(16, TextureFormat::RGBA8, {0.5f, 0, 0.25f, 0});
    auto out = k.Texture(16, TextureFormat::RGBA8);
    m->SetVector("_Mask", {0, 0, 0.75f, 0});
    ASSERT_TRUE(k.gpu.Blit(mask.get(), *out, *m));
    const Vector4 v = out->Load(4, 4);
    // The tolerance covers the rounding to 8 bits, at most half of 1 / 255, or about 0.002.
    EXPECT_NEAR(v.x, 0.5f, 0.003f) << "other channels pass through";
    EXPECT_NEAR(v.z, 0.75f, 0.003f) << "tree occlusion raised to weight × strength";
    EXPECT_EQ(v.w, 0.0f);
    m->SetVector("_Mask", {0, 0, 0.1f, 0});
    k.gpu.Blit(mask.get(), *out, *m);
    // The result is the larger of the old and new values, so 0.1 leaves the stored 0.25 and the
    // order of occluders does not matter.
    EXPECT_NEAR(out->Load(4, 4).z, 0.25f, 0.003f) << "never lowered";

    auto objects = k.Texture(16, TextureFormat::R8);
    auto objectsOut = k.Texture(16, TextureFormat::R8);
    // A one-channel target keeps only the first component, so that is the one set here.
    m->SetVector("_Mask", {1, 0, 0, 0});
    k.gpu.Blit(objects.get(), *objectsOut, *m);
    EXPECT_EQ(Mean(*objectsOut, 0), 1.0f);

    auto weights = k.Texture(16, TextureFormat::RGBA8, {0.2f, 0.3f, 0, 0});
    // Switches the same shader to splat weights. The keyword stays on for this material, so the
    // plain occlusion cases have to run before it.
    m->EnableKeyword("_ISSPLAT");
    m->SetVector("_Mask", {0, 0.6f, 0, 0});
    k.gpu.Blit(weights.get(), *out, *m);
    const Vector4 w = out->Load(2, 9);
    EXPECT_NEAR(w.x, 0.2f, 0.003f);
    // The mask names the second channel, yet that layer's weight stays at 0.3 instead of rising to
    // 0.6: the value goes to the fourth channel, so locking a texel does not change its mix of
    // layers.
    EXPECT_NEAR(w.y, 0.3f, 0.003f);
    EXPECT_NEAR(w.w, 0.6f, 0.003f) << "the texture lock";
}

}  // namespace
}  // namespace rivlo
