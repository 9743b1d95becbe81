/*
 * Exercises the raster side of the device: draws, blits, clears and region copies, together with
 * the material values a pass reads. The fixture registers two small shaders, and the tests create
 * materials from them, run a pass and compare the target's texels with values worked out on the
 * CPU. Expected values go through the same quantisation as the target format, so the comparisons
 * can be exact. A refused call returns false and leaves its reason in LastError, which holds one
 * message, so it has to be read before the next failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/sampler.hpp"

using namespace engine;

namespace {

// The id is computed at compile time; setting "_Color" by name on a material reaches the same
// value.
constexpr PropertyId kColor = PropertyToId("_Color");

// A device with the small shaders these tests draw with.
struct PassFixture : ::testing::Test {
    // GoogleTest builds a new fixture for every test, so each one starts with an empty trace and
    // unused shader names.
    GpuDevice gpu;
    PassFixture() {
        gpu.Shaders().Register("Test/Fill", {
            {"Colour", TexelPass([](const PassContext& c, Vector2, int, int) { return c.Vector(kColor); })},
            {"Uv", TexelPass([](const PassContext&, Vector2 uv, int, int) { return Vector4{uv.x, uv.y, 0, 1}; })},
        });
        // Target 0 = 2 * source, target 1 = 1 - source (or the source itself with _PASS).
        // A third target, when bound, gets the texel's integer coordinates.
        gpu.Shaders().Register("Test/Split", {
            {"Split", MrtTexelPass([](const PassContext& c, Vector2 uv, int x, int y, std::span<Vector4, 3> out) {
                 // A blit binds its source under this id. A plain draw has none, and the pointer
                 // is null.
                 const Texture* src = c.Tex(kMainTexId);
                 // The fallback 0.25 gives a draw without a source a recognisable result.
                 const float s = src ? SampleChannel(*src, uv, 0) : 0.25f;
                 out[0] = {2 * s, 0, 0, 0};
                 out[1] = {c.IsKeywordEnabled("_PASS") ? s : 1 - s, 0, 0, 0};
                 // The span has three slots however many targets are bound, so a pass may fill
                 // them all.
                 out[2] = {static_cast<float>(x), static_cast<float>(y), 0, 0};
             })},
        });
    }
};

}  // namespace

TEST_F(PassFixture, MrtBlitWritesEveryTargetInOnePass) {
    RenderTexture src({8, 4, TextureFormat::R32F}, "src");
    // Every texel gets its own value, from 0 to 0.31, so a misplaced texel shows. Both 2 * s and 1
    // - s stay within 0 to 1, which the R8 target needs.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) src.StoreChannel(x, y, 0, 0.01f * static_cast<float>(x + 8 * y));
    auto mat = gpu.CreateMaterial("Test/Split");
    ASSERT_TRUE(mat);
    RenderTexture a({8, 4, TextureFormat::R16F}, "a");
    RenderTexture b({8, 4, TextureFormat::R8}, "b");
    gpu.Trace().SetEnabled(true);
    ASSERT_TRUE(gpu.Blit(&src, {&a, &b}, *mat, 0)) << gpu.LastError();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const float s = src.LoadChannel(x, y, 0);
            EXPECT_EQ(a.LoadChannel(x, y, 0), QuantizeHalf(2 * s)) << x << "," << y;
            EXPECT_EQ(b.LoadChannel(x, y, 0), DecodeUNorm8(EncodeUNorm8(1 - s))) << x << "," << y;
        }
    // One entry with two targets proves a single pass, not one pass per target.
    ASSERT_EQ(gpu.Trace().Entries().size(), 1u);
    EXPECT_EQ(gpu.Trace().Entries()[0].targets.size(), 2u);

    // Three targets, drawn without a source: the pass sees no "_MainTex".
    RenderTexture c({8, 4, TextureFormat::RGBA32F}, "c");
    mat->EnableKeyword("_PASS");
    ASSERT_TRUE(gpu.Draw({&a, &b, &c}, *mat)) << gpu.LastError();
    // Without a source s is 0.25, so target 0 gets 0.5. With "_PASS" on, target 1 gets s itself
    // instead of 0.75.
    EXPECT_EQ(a.LoadChannel(3, 2, 0), 0.5f);
    EXPECT_EQ(b.LoadChannel(3, 2, 0), DecodeUNorm8(EncodeUNorm8(0.25f)));
    EXPECT_EQ(c.Load(7, 3), (Vector4{7, 3, 0, 0}));
    // The trace was not cleared, so the draw follows the blit as entry 1.
    EXPECT_EQ(gpu.Trace().Entries()[1].op, GpuOp::Draw);
}

// White is the fill colour and new textures read 0, so a rejected pass that wrote anything would
// show in the zero checks at the end.
TEST_F(PassFixture, RejectedPassesLeaveTargetsUntouched) {
    auto mat = gpu.CreateMaterial("Test/Fill");
    mat->SetVector("_Color", Vector4{1, 1, 1, 1});
    RenderTexture a({4, 4, TextureFormat::R8}, "a");
    RenderTexture small({2, 4, TextureFormat::R8}, "small");
    RenderTexture d({4, 4, TextureFormat::R8}), e({4, 4, TextureFormat::R8});
    struct Case { bool ok; const char* error; };
    // The calls run here, in list order, while the array is being built; only their results are
    // kept, as each failure overwrites LastError. The case that binds d as "_Read" has to stay
    // last: the binding remains on the material, and an earlier case uses d as a target.
    const Case cases[] = {
        {gpu.Blit(nullptr, a, *mat, 2), "\"Test/Fill\" pass 2: the shader has 2 passes"},
        {gpu.Blit(nullptr, a, *mat, -1), "\"Test/Fill\" pass -1: the shader has 2 passes"},
        {gpu.Draw({&a, &small}, *mat), "\"Test/Fill\" pass 0: targets differ in size"},
        {gpu.Blit(&a, a, *mat), "\"Test/Fill\" pass 0: the source is also a target"},
        {gpu.Draw({&a, &d, &e, &small}, *mat), "\"Test/Fill\" pass 0: 4 targets (1 to 3 allowed)"},
        {gpu.Draw({&a, &a}, *mat), "\"Test/Fill\" pass 0: a target is bound twice"},
        {(mat->SetTexture("_Read", &d), gpu.Draw(d, *mat)), "\"Test/Fill\" pass 0: a target is also bound in the material"},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.ok) << c.error;
    // Re-run each to read its message.
    gpu.Blit(nullptr, a, *mat, 2);
    // Expects the full message, so the wording of the errors is part of what is tested.
    EXPECT_EQ(gpu.LastError(), cases[0].error);
    gpu.Draw({&a, &small}, *mat);
    // rfind with position 0 tests for a prefix, since this message may carry more detail after the
    // common part.
    EXPECT_EQ(gpu.LastError().rfind(cases[2].error, 0), 0u) << gpu.LastError();
    // d is still bound as "_Read" from the case list, so this draw fails again for the same
    // reason.
    gpu.Draw(d, *mat);
    EXPECT_EQ(gpu.LastError(), cases[6].error);
    EXPECT_EQ(d.LoadChannel(0, 0, 0), 0.0f);
    EXPECT_EQ(a.LoadChannel(1, 1, 0), 0.0f);
    EXPECT_EQ(small.LoadChannel(1, 1, 0), 0.0f);
    // An unknown shader name gives a null material and sets the error.
    EXPECT_EQ(gpu.CreateMaterial("Test/Missing"), nullptr);
    EXPECT_EQ(gpu.LastError(), "no shader named \"Test/Missing\"");
    // The name was already registered by the fixture, and the pass list is empty; the call is
    // refused.
    EXPECT_FALSE(gpu.Shaders().Register("Test/Fill", {}));
}

TEST_F(PassFixture, PassesEvaluateTexelCentres) {
    auto mat = gpu.CreateMaterial("Test/Fill");
    RenderTexture t({4, 2, TextureFormat::RGBA32F});
    // Pass 1 is "Uv", which writes its own coordinates into the target.
    ASSERT_TRUE(gpu.Draw(t, *mat, 1));
    // Coordinates are (x + 0.5) / width and (y + 0.5) / height: texel (0, 0) of 4 by 2 gives 0.125
    // and 0.25, and texel (3, 1) gives 0.875 and 0.75.
    EXPECT_EQ(t.Load(0, 0), (Vector4{0.125f, 0.25f, 0, 1}));
    EXPECT_EQ(t.Load(3, 1), (Vector4{0.875f, 0.75f, 0, 1}));
}

TEST_F(PassFixture, MaterialValuesByNameAndIdWithGlobalFallback) {
    auto mat = gpu.CreateMaterial("Test/Fill");
    RenderTexture tex({2, 2, TextureFormat::R8}, "tex");
    GraphicsBuffer buf(4, 4);
    mat->SetFloat("_F", 1.5f);
    // Setters take a name or an id, and both lead to the same entry.
    mat->SetInt(PropertyToId("_I"), 7);
    mat->SetVector("_V2", Vector2{1, 2});
    mat->SetVector("_V3", Vector3{1, 2, 3});
    // Scale and offset are stored beside the texture as one vector under "_Tex_ST", scale first.
    mat->SetTexture("_Tex", &tex, Vector2{2, 3}, Vector2{0.5f, 0.25f});
    mat->SetTexture("_None", nullptr);
    const float weights[] = {1, 2, 3};
    mat->SetFloatArray("_W", weights);
    const Vector4 vecs[] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    mat->SetVectorArray("_Vs", vecs);
    mat->SetBuffer("_Buf", &buf);
    Matrix4x4 m = Matrix4x4::Translate({1, 2, 3});
    gpu.Globals().SetMatrix("_GlobalM", m);
    // "_F" is set on both sides with different values, to show which one a pass sees.
    gpu.Globals().SetFloat("_F", 9.0f);
    gpu.Globals().SetFloat("_G", 4.0f);

    const TextureDesc targets[] = {{1, 1, TextureFormat::R8}};
    // The context is built by hand, so lookups can be tested without drawing. The null argument is
    // the source texture, which is why kMainTexId finds nothing below.
    const PassContext c(*mat, gpu.Globals(), nullptr, targets, 0);
    EXPECT_EQ(c.Float(PropertyToId("_F")), 1.5f);     // the material wins over the global
    EXPECT_EQ(c.Float(PropertyToId("_G")), 4.0f);     // unset on the material: the global
    // A name set nowhere reads as zero and is not an error.
    EXPECT_EQ(c.Float(PropertyToId("_Unset")), 0.0f);
    EXPECT_EQ(c.Int(PropertyToId("_I")), 7);
    EXPECT_EQ(mat->GetInt("_I"), 7);
    // Shorter vectors are padded with zeros up to four components.
    EXPECT_EQ(c.Vector(PropertyToId("_V2")), (Vector4{1, 2, 0, 0}));
    EXPECT_EQ(c.Vector(PropertyToId("_V3")), (Vector4{1, 2, 3, 0}));
    EXPECT_EQ(c.Tex(PropertyToId("_Tex")), &tex);
    EXPECT_EQ(c.Vector(PropertyToId("_Tex_ST")), (Vector4{2, 3, 0.5f, 0.25f}));
    // A texture that was never set reports scale 1 and offset 0, which leaves coordinates
    // unchanged.
    EXPECT_EQ(mat->GetTextureScaleOffset("_Other"), (Vector4{1, 1, 0, 0}));
    EXPECT_EQ(c.Tex(PropertyToId("_None")), nullptr);
    // Setting a null texture still makes an entry, so Has is true although the lookup gives null.
    EXPECT_TRUE(mat->Has("_None"));
    EXPECT_EQ(c.Tex(kMainTexId), nullptr);
    EXPECT_EQ(*c.FloatArray(PropertyToId("_W")), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(c.VectorArray(PropertyToId("_Vs"))->size(), 2u);
    EXPECT_EQ(c.Buffer(PropertyToId("_Buf")), &buf);
    EXPECT_EQ(c.Matrix(PropertyToId("_GlobalM")), m);
    // A value of another kind under the same name replaces the old one.
    mat->SetInt("_F", 3);
    // A name holds one kind of value at a time: storing an int removes the float.
    EXPECT_EQ(mat->FindFloat(PropertyToId("_F")), nullptr);
    EXPECT_EQ(mat->GetInt("_F"), 3);

    // Keyword sets: Assign replaces the whole set and keeps its order.
    mat->EnableKeyword("_OLD");
    // The repeated "_B" is dropped and its first position kept; the order is not sorted.
    const std::string next[] = {"_B", "_A", "_B"};
    mat->Keywords().Assign(next);
    EXPECT_EQ(mat->Keywords().Keywords(), (std::vector<std::string>{"_B", "_A"}));
    EXPECT_FALSE(mat->IsKeywordEnabled("_OLD"));
    mat->DisableKeyword("_B");
    EXPECT_EQ(mat->Keywords().ToString(), "_A");
}

TEST_F(PassFixture, ClearsQuantiseOnce) {
    RenderTexture holes({3, 3, TextureFormat::R8});
    RenderTexture water({3, 3, TextureFormat::RGBA16F});
    ASSERT_TRUE(gpu.Clear(holes, Color{1, 1, 1, 1}));
    // 0.00013 has no exact half-float form, so the stored value must equal one direct rounding of
    // the input.
    ASSERT_TRUE(gpu.Clear(water, Color{0.00013f, 0, 0, 0}));
    EXPECT_EQ(holes.LoadChannel(2, 2, 0), 1.0f);
    EXPECT_EQ(water.Load(1, 2), (Vector4{QuantizeHalf(0.00013f), 0, 0, 0}));
}

TEST_F(PassFixture, PlainBlitRescalesBilinearlyOrTransfersExactly) {
    RenderTexture src({2, 2, TextureFormat::R32F}, "src");
    // The values follow x + 2 * y, which makes the bilinear results easy to work out.
    src.StoreChannel(0, 0, 0, 0);
    src.StoreChannel(1, 0, 0, 1);
    src.StoreChannel(0, 1, 0, 2);
    src.StoreChannel(1, 1, 0, 3);
    RenderTexture big({4, 4, TextureFormat::R32F}, "big");
    ASSERT_TRUE(gpu.Blit(src, big));
    // Target column x samples the source at (x + 0.5) / 2 - 0.5, which is -0.25, 0.25, 0.75 and
    // 1.25. The two outer ones clamp to the edge texels, giving 0 and 1.
    const float row0[] = {0, 0.25f, 0.75f, 1};
    // Row 1 lies a quarter of the way from source row 0 to row 1, which adds 2 * 0.25 = 0.5 to
    // each column.
    const float row1[] = {0.5f, 0.75f, 1.25f, 1.5f};
    for (int x = 0; x < 4; ++x) {
        EXPECT_NEAR(big.LoadChannel(x, 0, 0), row0[x], 1e-6) << x;
        EXPECT_NEAR(big.LoadChannel(x, 1, 0), row1[x], 1e-6) << x;
    }
    // Equal sizes: every texel passes unchanged apart from the target format's quantisation.
    RenderTexture same({4, 4, TextureFormat::R16F}, "same");
    ASSERT_TRUE(gpu.Blit(big, same));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(same.LoadChannel(x, y, 0), QuantizeHalf(big.LoadChannel(x, y, 0)));
    // Downscale with point filtering takes texels 1 and 3 of each axis.
    big.SetFilter(FilterMode::Point);
    // Each target centre falls on the border between two source texels: 0.25 * 4 = 1 and 0.75 * 4
    // = 3. Bilinear filtering would average the neighbours there, while point filtering picks the
    // upper one.
    RenderTexture half({2, 2, TextureFormat::R32F});
    ASSERT_TRUE(gpu.Blit(big, half));
    EXPECT_EQ(half.LoadChannel(0, 0, 0), big.LoadChannel(1, 1, 0));
    EXPECT_EQ(half.LoadChannel(1, 1, 0), big.LoadChannel(3, 3, 0));
}

TEST_F(PassFixture, RegionCopiesAreExactAndChecked) {
    RenderTexture src({6, 5, TextureFormat::R16}, "src");
    RenderTexture dst({4, 4, TextureFormat::R16}, "dst");
    // Each texel holds a distinct 16-bit code, 1000 * y + x, so exact equality identifies where it
    // came from.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) src.StoreChannel(x, y, 0, DecodeUNorm16(static_cast<std::uint16_t>(1000 * y + x)));
    // Ones mark what the copy must not touch; the source never holds 1, as its largest code is
    // 4005.
    dst.Fill({1, 0, 0, 0});
    ASSERT_TRUE(gpu.CopyTexture(src, RectInt{3, 1, 2, 3}, dst, 1, 0)) << gpu.LastError();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x < 3 && y < 3;
            // The block moves from (3, 1) to (1, 0), so a target texel reads the source 2 to the
            // right and 1 down: (1, 0) comes from (3, 1).
            const float want = inside ? src.LoadChannel(x + 2, y + 1, 0) : 1.0f;
            EXPECT_EQ(dst.LoadChannel(x, y, 0), want) << x << "," << y;
        }
    RenderTexture other({4, 4, TextureFormat::R16F}, "other");
    EXPECT_FALSE(gpu.CopyTexture(src, RectInt{0, 0, 2, 2}, other, 0, 0));
    EXPECT_EQ(gpu.LastError(), "copy \"src\" -> \"other\": formats differ (R16, R16F)");
    // Columns 5 and 6 are asked for, but the source ends at 5. In the next case the target ends at
    // 3 and the block would reach 4.
    EXPECT_FALSE(gpu.CopyTexture(src, RectInt{5, 0, 2, 2}, dst, 0, 0));
    EXPECT_EQ(gpu.LastError(), "copy \"src\" -> \"dst\": the region leaves the source");
    EXPECT_FALSE(gpu.CopyTexture(src, RectInt{0, 0, 2, 2}, dst, 3, 0));
    EXPECT_EQ(gpu.LastError(), "copy \"src\" -> \"dst\": the region leaves the target");
    // A whole-texture copy does not rescale, so 6 by 5 into 4 by 4 is refused.
    EXPECT_FALSE(gpu.CopyTexture(src, dst));

    // An overlapping copy within one texture reads the block before writing it.
    RenderTexture strip({1, 4, TextureFormat::R8}, "strip");
    for (int y = 0; y < 4; ++y) strip.StoreChannel(0, y, 0, DecodeUNorm8(static_cast<std::uint8_t>(y + 1)));
    ASSERT_TRUE(gpu.CopyTexture(strip, RectInt{0, 0, 1, 3}, strip, 0, 1));
    // Rows 0 to 2 hold 1, 2, 3 and move down by one. Copying row by row in place would spread the
    // first value and give 1, 1, 1, 1.
    const int want[] = {1, 1, 2, 3};
    for (int y = 0; y < 4; ++y) EXPECT_EQ(EncodeUNorm8(strip.LoadChannel(0, y, 0)), want[y]) << y;
}

TEST(GpuDevice, ResultsDoNotDependOnTheThreadCount) {
    // Runs a draw, a rescaling blit and a dispatch, each reading the result of the one before, and
    // returns the raw bytes of both textures. A difference in any stage therefore shows in the
    // comparison.
    auto run = [](int threads) {
        GpuDevice gpu(threads);
        gpu.Shaders().Register("Test/Wave", {{"Wave", TexelPass([](const PassContext& c, Vector2 uv, int, int) {
            const float f = c.Float(PropertyToId("_Freq"));
            return Vector4{0.5f + 0.5f * std::sin(f * uv.x) * std::cos(f * 1.3f * uv.y), uv.x * uv.y, 0, 0};
        })}});
        gpu.Shaders().RegisterCompute("TestSquare", {{"Square", {8, 8, 1}, [](const ComputeContext& c, ThreadId id) {
            Texture* t = c.Tex(PropertyToId("_Out"));
            // The dispatch rounds up to whole groups: 13 * 8 = 104 threads for 100 columns and 8 *
            // 8 = 64 for 61 rows. The extra ids must not touch the texture.
            if (id.x >= t->Width() || id.y >= t->Height()) return;
            const float v = t->LoadChannel(id.x, id.y, 0);
            // Squaring in place does not depend on the order of threads, since each one reads and
            // writes only its own texel.
            t->StoreChannel(id.x, id.y, 0, v * v);
        }}});
        auto mat = gpu.CreateMaterial("Test/Wave");
        mat->SetFloat("_Freq", 37.0f);
        // Odd sizes such as 257 and 61 do not divide evenly among threads or groups.
        RenderTexture wave({257, 257, TextureFormat::RG16F}), small({100, 61, TextureFormat::R16});
        gpu.Draw(wave, *mat);
        gpu.Blit(wave, small);
        ComputeShader* cs = gpu.LoadComputeShader("TestSquare");
        cs->SetTexture(0, "_Out", &small);
        gpu.Dispatch(*cs, 0, (100 + 7) / 8, (61 + 7) / 8, 1);
        // Bytes are compared, not floats with a tolerance, so the results have to match bit for
        // bit.
        std::vector<std::byte> bytes(wave.Bytes().begin(), wave.Bytes().end());
        bytes.insert(bytes.end(), small.Bytes().begin(), small.Bytes().end());
        return std::make_pair(gpu.ThreadCount(), bytes);
    };
    const auto [oneThreads, one] = run(1);
    // With 0 the device chooses the number of threads itself, so the test can only require at
    // least one.
    const auto [manyThreads, many] = run(0);
    EXPECT_EQ(oneThreads, 1);
    EXPECT_GE(manyThreads, 1);
    EXPECT_EQ(one, many);
    const auto [fourThreads, four] = run(4);
    EXPECT_EQ(fourThreads, 4);
    EXPECT_EQ(one, four);
}
